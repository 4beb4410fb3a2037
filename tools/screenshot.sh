#!/usr/bin/env bash
# Starts the window on a virtual display (Xvfb) with the default lists and saves docs/window.png.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
tools/deps.sh run xvfb xauth
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target generace-dat-shot >/dev/null
mkdir -p docs
cd data
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 800x700x24" "$root/build/src/ui/generace-dat-shot" "$root/docs/window.png"
echo "saved docs/window.png"
