#!/usr/bin/env bash
# Renders the program's icon (docs/icon/generace-dat.svg) into the PNG sizes the packages install and the .ico that
# the Windows programs carry. The results are committed, so that a build needs neither tool; run this after
# changing the picture. Needs librsvg2-bin and icoutils.
set -euo pipefail
cd "$(dirname "$0")/../docs/icon"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for size in 16 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" generace-dat.svg -o "$scratch/$size.png"
done
for size in 16 32 48 256; do
    cp "$scratch/$size.png" "generace-dat-$size.png"
done
# Windows takes the large size as a PNG inside the .ico (-r); the small ones as bitmaps.
icotool -c -o generace-dat.ico "$scratch"/{16,24,32,48,64,128}.png -r "$scratch/256.png"
