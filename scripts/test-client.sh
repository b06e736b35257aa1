#!/usr/bin/env bash
# Client, local-service and end-to-end tests (make has already built client/dist).
# One suite at a time: the machine is shared.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[[ -f $root/client/dist/index.html ]] || { echo "test-client.sh: client/dist is missing; run 'make client' first" >&2; exit 1; }

echo "== client unit tests"
(cd "$root/client" && npx tsc -b && npx tsc -p "$root/bench/message-list" && npx eslint . && node scripts/check-imports.mjs && npx vitest run)

echo "== local service tests"
(cd "$root/devservice" && npx tsc --noEmit -p . && npx vitest run)

echo "== end-to-end tests (Chromium against the local service)"
(cd "$root/client" && npx playwright test)

echo "== gateway reliability (50 cut/restore cycles through the fault proxy)"
node "$root/bench/gateway-reliability/run.mjs" "$root/client/dist"
