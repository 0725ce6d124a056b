#!/usr/bin/env bash
# Builds the Debian package of a build folder and checks what it installs.
# Usage: check-package.sh <build folder> <application id>
set -euo pipefail
build=$1
app_id=$2

. "$(dirname "$(realpath "$0")")/../tests/support/require-tools.sh"
require_tools "the package check" cpack:cmake dpkg-deb:dpkg dpkg-shlibdeps:dpkg-dev \
  desktop-file-validate:desktop-file-utils appstreamcli:appstream

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(find "$work/out" -maxdepth 1 -name '*.deb' | head -n 1)
[ -n "$deb" ] || { echo "no package was made"; cat "$work/cpack.log"; exit 1; }

listing=$(dpkg -c "$deb")
failed=0
for file in \
  ./usr/bin/plicora \
  ./usr/bin/plicora-impose \
  ./usr/share/man/man1/plicora-impose.1.gz \
  ./usr/share/applications/plicora.desktop \
  ./usr/share/icons/hicolor/48x48/apps/plicora.png \
  ./usr/share/icons/hicolor/256x256/apps/plicora.png \
  ./usr/share/icons/hicolor/scalable/apps/plicora.svg \
  "./usr/share/metainfo/$app_id.metainfo.xml"; do
  if ! grep -q " $file\$" <<<"$listing"; then
    echo "missing from the package: $file"
    failed=1
  fi
done

depends=$(dpkg-deb -f "$deb" Depends)
for library in libgtk-3-0 libwebkit2gtk-4.1-0 libsoup-3.0-0; do
  if ! grep -q "$library" <<<"$depends"; then
    echo "the package does not depend on $library: $depends"
    failed=1
  fi
done

dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/plicora.desktop" || failed=1
appstreamcli validate --no-net "$work/root/usr/share/metainfo/$app_id.metainfo.xml" || failed=1

if [ "$failed" -ne 0 ]; then
  exit 1
fi
echo "package $(basename "$deb"): files, dependencies, desktop entry and metadata are in order"
