#!/usr/bin/env bash
# usage: run.sh BUILD_DIR — builds the bare baseline and compares it with the host.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
mkdir -p "$build/bench"
bare="$build/bench/bare_host"
if [[ ! -x $bare || $here/bare_host.c -nt $bare ]]; then
  cc -O2 -o "$bare" "$here/bare_host.c" $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)
fi
export NO_AT_BRIDGE=1
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" \
  /usr/bin/python3 "$here/measure.py" "$build/host/quillnest" "$bare"
