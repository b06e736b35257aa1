#!/usr/bin/env bash
# usage: run.sh BUILD_DIR — a two-party voice call in Salon vocal between the host (test build, signed in as bob)
# and Chromium (alice, fake devices): CPU % of one core on each side, and the delay the page-to-host audio path
# adds (a click leaves the page's worklet → its Opus packet leaves the host's encoder). The local service's port
# must be free.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
if [[ ! -x $build/host/quillnest-testable ]]; then
  echo "voice: skipped (no test build; make test-host builds quillnest-testable)"
  exit 0
fi
export NO_AT_BRIDGE=1
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  openbox --sm-disable >/dev/null 2>&1 &
  log=$(mktemp)
  /usr/bin/python3 "$0/../../desktop/host/tests/integration/desktop_stubs.py" "$log" &
  QN_TESTABLE_BIN="$1/host/quillnest-testable" node "$0/run.mjs"' "$here" "$build"
