#!/usr/bin/env bash
# Builds what is missing and starts the window, with the default lists as its working folder, where it reads
# them. Without a display it says so and writes the command line's default run to persons.xlsx in the folder
# it was called from instead.
set -euo pipefail
here=$PWD
cd "$(dirname "$0")/.."
root=$PWD
tools/deps.sh run
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake -S . -B build -G Ninja -DGD_BUILD_TESTS=OFF -DGD_BUILD_BENCH=OFF &&
    cmake --build build -j "$(nproc)"; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "start.sh: the build failed" >&2
    exit 1
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set), so no window:" \
        "writing the default run to $here/persons.xlsx instead."
    cd "$here"
    "$root/build/src/cli/generace-cli" --quiet -o persons.xlsx
    echo "written: $here/persons.xlsx"
    exit 0
fi
cd "$root/data"
exec "$root/build/src/ui/generace-dat"
