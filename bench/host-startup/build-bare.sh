#!/usr/bin/env bash
# Builds the bare WebKitGTK baseline into BUILD_DIR/bench/bare_host.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$1/bench"
bare="$1/bench/bare_host"
if [[ ! -x $bare || $here/bare_host.c -nt $bare ]]; then
  cc -O2 -o "$bare" "$here/bare_host.c" $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)
fi
