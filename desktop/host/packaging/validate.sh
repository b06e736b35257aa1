#!/usr/bin/env bash
# Validates the configured desktop entry and AppStream metainfo; any remark from desktop-file-validate fails.
set -euo pipefail
desktop=$1 metainfo=$2
out=$(desktop-file-validate "$desktop" 2>&1) || { echo "$out"; exit 1; }
[[ -z $out ]] || { echo "$out"; exit 1; }
appstreamcli validate --no-net "$metainfo"
