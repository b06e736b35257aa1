#!/usr/bin/env bash
# usage: run.sh BUILD_DIR — the message list against a plain list, in Chromium and a WebKitGTK window; needs client packages.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(mkdir -p "${1:-build}/bench" && cd "${1:-build}" && pwd)
view="$build/bench/message_list_view"
if [[ ! -x $view || $here/wk_view.c -nt $view ]]; then
  cc -O2 -o "$view" "$here/wk_view.c" $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)
fi
export NO_AT_BRIDGE=1
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" node "$here/run.mjs" "$view"
