#!/usr/bin/env bash
# Starts the real desktop program under Xvfb with a PDF argument, waits for the page's ready
# line, and checks a screenshot: the window is drawn, its toolbar row is light, and the sheet
# preview shows the opened PDF. Then a second start must hand over its PDF and exit 0 without a
# window, and the running window must show that PDF; Print, without a print queue, must open the
# output in the PDF application; Ctrl+E must open the save dialog; and once Ctrl+Q has ended the
# program, its window state must be in its file.
# Usage: run.sh PATH_TO_PLICORA [SCREENSHOT_DIR]. Fails, naming the packages, when display tools
# are missing.
set -euo pipefail

program=$(realpath "$1")
shots=${2:-}
. "$(dirname "$(realpath "$0")")/../support/require-tools.sh"
require_tools "the smoke test" xvfb-run:xvfb dbus-run-session:dbus import:imagemagick \
  convert:imagemagick xwininfo:x11-utils xdotool:xdotool qpdf:qpdf stdbuf:coreutils

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" \
  XDG_CACHE_HOME="$work/home/cache" XDG_RUNTIME_DIR="$work/run"
export PLICORA_SMOKE_PROGRAM="$program" PLICORA_SMOKE_WORK="$work" PLICORA_SMOKE_SHOTS="$shots"

# The session bus and its services talk a lot on standard error: kept aside, shown on failure.
if ! xvfb-run -a -s "-screen 0 1600x1000x24" \
  dbus-run-session -- bash "$(dirname "$0")/session.sh" 2>"$work/session.log"; then
  echo "---- session output ----"
  grep -v -e dbus-daemon -e '^$' "$work/session.log" | tail -20
  exit 1
fi
