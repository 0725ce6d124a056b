#!/usr/bin/env bash
# Installs the Debian packages that building and testing Plicora need, skipping those present.
# Safe to run repeatedly; waits for another apt or dpkg run to finish instead of failing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang clang-format libclang-rt-14-dev
  libqpdf-dev zlib1g-dev libdeflate-dev qpdf poppler-utils groff-base
  libgtest-dev libgmock-dev libbenchmark-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev libcurl4-openssl-dev libsodium-dev
  nlohmann-json3-dev glib-networking
  xvfb xauth dbus dbus-x11 x11-utils imagemagick xdotool
  cups-daemon cups-client cups-ipp-utils cups-core-drivers python3
  at-spi2-core python3-gi gir1.2-atspi-2.0
  chromium minisign openssl
  desktop-file-utils appstream
)
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
apt_opts=(-o DPkg::Lock::Timeout=600 -y -q)
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get "${apt_opts[@]}" update
$sudo apt-get "${apt_opts[@]}" install --no-install-recommends "${missing[@]}"
