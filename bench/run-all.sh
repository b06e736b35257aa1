#!/usr/bin/env bash
# Runs every benchmark; each prints its figures and ratios against a baseline from the same run.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
status=0
for bench in "$here"/*/run.sh; do
  echo "== $(basename "$(dirname "$bench")")"
  "$bench" "$build" || status=1
done
exit $status
