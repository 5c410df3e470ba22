#!/usr/bin/env bash
# Redraws the icon artwork in config/icons/ (a dark pill with a lit dot) with
# ImageMagick. The PNG files are committed; run this only to change the art.
set -euo pipefail
cd "$(dirname "$0")/../config/icons"
draw() {  # size out
  local s=$1 out=$2
  convert -size 512x512 xc:none \
    -fill '#111318' -draw "roundrectangle 32,160 480,352 96,96" \
    -fill '#7ee0a1' -draw "circle 384,256 384,208" \
    -fill '#f2f2f2' -draw "roundrectangle 112,236 296,276 20,20" \
    -resize "${s}x${s}" -strip "PNG32:$out"
}
draw 32 32x32.png
draw 128 128x128.png
draw 256 128x128@2x.png
convert 128x128@2x.png -define icon:auto-resize=256,128,64,48,40,32,24,20,16 icon.ico
