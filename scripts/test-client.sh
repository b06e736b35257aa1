#!/usr/bin/env bash
# Client unit tests (the client bundle is already built by make).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root/client" && npx vitest run
