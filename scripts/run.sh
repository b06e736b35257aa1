#!/usr/bin/env bash
# Starts the local service (when present) in the background, waits until it answers, then the host in the foreground.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
host_bin=$1
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
if [[ -f $root/devservice/package.json ]]; then
  origin=$(cd "$root" && node --input-type=module -e "import('./scripts/build-settings.mjs').then((m) => console.log(m.buildSettings().serviceOrigin))")
  hostport=${origin#*://}; hostport=${hostport%%/*}
  port=${hostport##*:}; [[ $port == "$hostport" ]] && port=80
  # The Vite dev server's origin is trusted only when the host loads it (make run DEV_SERVER=ON).
  dev=()
  [[ ${DEV_SERVER:-OFF} =~ ^(ON|on|1|TRUE|true|YES|yes)$ ]] && dev=(--dev)
  # node itself (no npm or tsx wrapper in between), so the kill below reaches the service.
  (cd "$root/devservice" && exec node --import tsx src/main.ts --port "$port" "${dev[@]}") &
  pids+=($!)
  for _ in $(seq 1 100); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
    kill -0 "${pids[0]}" 2>/dev/null || { echo "run.sh: the local service did not start" >&2; exit 1; }
    sleep 0.2
  done
fi
"$host_bin"
