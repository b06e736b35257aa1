#!/usr/bin/env bash
# The client inside the real desktop host (its test build), under Xvfb and a private session bus.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export QN_TESTABLE_BIN=${QN_TESTABLE_BIN:-$root/build/host/quillnest-testable}
[[ -x $QN_TESTABLE_BIN ]] || { echo "test-desktop.sh: $QN_TESTABLE_BIN is missing; run 'make test-host' first" >&2; exit 1; }
export NO_AT_BRIDGE=1
# Optional arguments: test files relative to client/ (default: every scenario).
[[ $# -gt 0 ]] || set -- e2e-desktop/
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  openbox --sm-disable >/dev/null 2>&1 &
  export QN_STUBS_LOG=$(mktemp)
  /usr/bin/python3 "$0/desktop/host/tests/integration/desktop_stubs.py" "$QN_STUBS_LOG" &
  cd "$0/client" && node --test --test-concurrency=1 "$@"' "$root" "$@"
