#!/usr/bin/env bash
# Draws the program's PNG icons from plicora.svg. Run once after changing the drawing; the PNGs
# are committed, so building needs no SVG renderer.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256; do
  convert-im6.q16 -background none -density 384 plicora.svg -resize "${size}x${size}" \
    -depth 8 -define png:color-type=6 "plicora-${size}.png"
done
