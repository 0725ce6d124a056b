#!/usr/bin/env bash
# Starts Plicora from a build folder: the desktop program when there is a display, otherwise
# `plicora --serve`, which prints the address to open in a browser on this computer.
# Usage: scripts/run.sh BUILD_DIR [ARGUMENTS...]
set -euo pipefail

build=${1:?usage: scripts/run.sh BUILD_DIR [ARGUMENTS...]}
shift
program="$build/host/plicora"
if [ ! -x "$program" ]; then
  echo "run: $program is not built; run 'make build' first" >&2
  exit 1
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  # Line by line, so that the page's console output shows as it happens.
  exec stdbuf -oL "$program" "$@"
fi
echo "run: no display; serving the page to a browser on this computer instead" >&2
exec "$program" --serve "$@"
