#!/usr/bin/env bash
# usage: run.sh BUILD_DIR — idle CPU of the host (sign-in page, and signed in on #général through the test
# build when it exists; the local service's port must be free) against the bare window with a 225 ms timer.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
"$here/../host-startup/build-bare.sh" "$build"
export NO_AT_BRIDGE=1
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  openbox --sm-disable >/dev/null 2>&1 &
  log=$(mktemp)
  /usr/bin/python3 "$0/../../desktop/host/tests/integration/desktop_stubs.py" "$log" &
  sleep 1
  /usr/bin/python3 "$0/measure.py" "$1/host/quillnest" "$1/bench/bare_host" "$1/host/quillnest-testable"' "$here" "$build"
