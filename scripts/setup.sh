#!/usr/bin/env bash
# Idempotent set-up: system packages, then Node packages.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/install-system.sh"
"$here/install-node.sh"
