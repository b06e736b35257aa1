#!/usr/bin/env bash
# Runs every benchmark; each prints its figures and ratios against a baseline from the same run.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
status=0
for dir in "$here"/*/; do
  name=$(basename "$dir")
  if [[ -x $dir/run.sh ]]; then
    echo "== $name"; "$dir/run.sh" "$build" || status=1
  elif [[ -f $dir/run.mjs ]]; then
    echo "== $name"; node "$dir/run.mjs" || status=1
  fi
done
exit $status
