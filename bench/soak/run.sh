#!/usr/bin/env bash
# usage: run.sh BUILD_DIR — the soak on the host's test build, under Xvfb and a private session bus (the local
# service's port must be free). SOAK_SWITCHES, SOAK_MESSAGES and SOAK_IDLE_SECONDS shorten it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
export QN_TESTABLE_BIN=${QN_TESTABLE_BIN:-$build/host/quillnest-testable}
if [[ ! -x $QN_TESTABLE_BIN ]]; then
  echo "soak: skipped (no test build; make test-host builds quillnest-testable)"
  exit 0
fi
export NO_AT_BRIDGE=1
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  openbox --sm-disable >/dev/null 2>&1 &
  /usr/bin/python3 "$0/../../desktop/host/tests/integration/desktop_stubs.py" "$(mktemp)" &
  sleep 1
  node "$0/run.mjs"' "$here"
