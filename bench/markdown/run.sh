#!/usr/bin/env bash
# usage: run.sh [BUILD_DIR] — the markdown renderer against markdown-it; needs client and bench/node packages.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
NODE_ENV=production TSX_TSCONFIG_PATH="$here/../../client/tsconfig.json" exec node --import "$here/../node/node_modules/tsx/dist/esm/index.mjs" --import ./register.mjs run.mts
