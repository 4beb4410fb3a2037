#!/usr/bin/env bash
# Builds what is missing and starts the program.
set -euo pipefail
here=$PWD
cd "$(dirname "$0")/.."
tools/deps.sh run
cmake -S . -B build -G Ninja -DGD_BUILD_TESTS=OFF -DGD_BUILD_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)" >/dev/null
echo "built: $(ls build/src/libgenerace_core.a)"
cd "$here"
