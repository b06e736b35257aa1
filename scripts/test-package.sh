#!/usr/bin/env bash
# Builds the Debian package from a built host tree and runs lintian on it: any error or warning
# fails; informational tags are shown.
set -euo pipefail
build=${1:?usage: test-package.sh <host build directory>}
rm -f "$build"/packages/quillnest_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/packages/quillnest_*.deb)
[[ -f ${debs[0]} ]] || { echo "test-package: cpack wrote no package in $build/packages"; exit 1; }
echo "lintian ${debs[*]}"
lintian --fail-on error,warning --display-info "${debs[@]}"
echo "test-package: lintian passed"
