#!/usr/bin/env bash
# Starts the local service (when present) in the background, then the host in the foreground.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
host_bin=$1
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
if [[ -f $root/devservice/package.json ]]; then
  (cd "$root/devservice" && npm run --silent start) &
  pids+=($!)
fi
"$host_bin"
