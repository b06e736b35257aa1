#!/usr/bin/env bash
# usage: run.sh BUILD_DIR — builds the bare baseline and compares it with the host.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
"$here/build-bare.sh" "$build"
bare="$build/bench/bare_host"
export NO_AT_BRIDGE=1
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" \
  /usr/bin/python3 "$here/measure.py" "$build/host/quillnest" "$bare"
