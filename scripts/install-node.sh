#!/usr/bin/env bash
# Runs `npm ci` in each Node package whose lock file changed since the last install.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
for dir in client devservice bench/node; do
  pkg="$root/$dir"
  [[ -f $pkg/package-lock.json ]] || continue
  stamp="$pkg/node_modules/.qn-installed"
  if [[ -f $stamp && $stamp -nt $pkg/package-lock.json ]]; then continue; fi
  echo "npm ci in $dir"
  (cd "$pkg" && npm ci --no-audit --no-fund --loglevel=error)
  touch "$stamp"
done
