#!/usr/bin/env bash
# Prints from the real desktop program to a real CUPS server of its own: starts cupsd with a
# private configuration, spool and logs on a free loopback port with one virtual printer that
# keeps what it receives, then drives the program under Xvfb and its accessibility bus (see
# session.sh) and checks the jobs.
# Usage: run.sh PATH_TO_PLICORA. Fails, naming the packages, when display or print tools are
# missing.
set -euo pipefail

program=$(realpath "$1")
. "$(dirname "$(realpath "$0")")/../support/require-tools.sh"
# The print server hands a PDF to the virtual printer through the filter gziptoany.
require_tools "the print test" xvfb-run:xvfb dbus-run-session:dbus xwininfo:x11-utils \
  xdotool:xdotool cupsd:cups-daemon lpadmin:cups-client lpstat:cups-client ipptool:cups-ipp-utils \
  /usr/lib/cups/filter/gziptoany:cups-core-drivers qpdf:qpdf pdftoppm:poppler-utils \
  pdfinfo:poppler-utils stdbuf:coreutils python3:python3 /usr/libexec/at-spi-bus-launcher:at-spi2-core
# The controls are found by name over the accessibility bus.
require_gi "the print test" Atspi:2.0:gir1.2-atspi-2.0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The print server runs its filters as an unprivileged user: they must reach its spool.
chmod 755 "$work"
mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" \
  XDG_CACHE_HOME="$work/home/cache" XDG_RUNTIME_DIR="$work/run"
export PLICORA_PRINT_PROGRAM="$program" PLICORA_PRINT_WORK="$work" \
  PLICORA_PRINT_TESTS="$(dirname "$(realpath "$0")")"

if ! xvfb-run -a -s "-screen 0 1600x1000x24" \
  dbus-run-session -- bash "$PLICORA_PRINT_TESTS/session.sh" 2>"$work/session.log"; then
  echo "---- session output ----"
  grep -v -e dbus-daemon -e '^$' "$work/session.log" | tail -20
  exit 1
fi
