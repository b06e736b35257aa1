#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks the layout the package ships.
set -euo pipefail
build=$1 id=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
cmake --install "$build" --prefix "$root/usr" >/dev/null
expected=(
  bin/quillnest
  share/applications/$id.desktop
  share/metainfo/$id.metainfo.xml
  share/icons/hicolor/scalable/apps/$id.svg
  share/doc/quillnest/copyright
  share/doc/quillnest/changelog.gz
  share/man/man1/quillnest.1.gz
)
for s in 32 64 128 256; do expected+=("share/icons/hicolor/${s}x$s/apps/$id.png"); done
for f in 0 1 2 3 4 5 6 7; do expected+=("lib/quillnest/icons/tray-frames/f$f.png"); done
status=0
for f in "${expected[@]}"; do
  [[ -s $root/usr/$f ]] || { echo "missing: usr/$f"; status=1; }
done
[[ -x $root/usr/bin/quillnest ]] || { echo "usr/bin/quillnest is not executable"; status=1; }
png_size() {  # width and height from the IHDR chunk
  local b; read -ra b < <(od -An -tu1 -j16 -N8 "$1")
  echo "$(( (b[2] << 8) | b[3] ))x$(( (b[6] << 8) | b[7] ))"
}
for s in 32 64 128 256; do
  f=$root/usr/share/icons/hicolor/${s}x$s/apps/$id.png
  [[ -s $f && $(png_size "$f") == "${s}x$s" ]] || { echo "icon ${s}x$s is missing or the wrong size"; status=1; }
done
grep -qx "Icon=$id" "$root/usr/share/applications/$id.desktop" 2>/dev/null \
  || { echo "the desktop entry does not name the installed icon $id"; status=1; }
[[ $status -eq 0 ]] || exit 1
# Cross-checks the desktop entry, metainfo and icon together as installed.
appstreamcli validate-tree --no-net "$root"
