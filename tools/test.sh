#!/usr/bin/env bash
# Builds and runs every test: the normal build, then the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer. Installs missing Debian packages first.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)

tools/deps.sh test

export QT_QPA_PLATFORM=offscreen
export CTEST_OUTPUT_ON_FAILURE=1
# Every stage's ctest summary is kept, so the run can end with one count over all stages.
summaries=$(mktemp)
trap 'rm -f "$summaries"' EXIT
stage_ctest() { ctest "$@" | tee -a "$summaries"; }

echo "== sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer) =="
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGD_SANITIZE=ON -DGD_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    stage_ctest --test-dir build-asan -j "$jobs"

echo "== build =="
cmake -S . -B build-test -G Ninja >/dev/null
cmake --build build-test -j "$jobs"
stage_ctest --test-dir build-test -j "$jobs"

echo "== Windows cross build (mingw-w64), tests under wine =="
wine=/usr/lib/wine/wine64
export WINEPREFIX=$root/build-win/wine WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
# The first start of a prefix takes a while; done here, quietly, it is not charged to the first test.
"$wine" wineboot -i >/dev/null 2>&1 </dev/null
cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DGD_BUILD_UI=OFF \
    -DGD_BUILD_CLI=OFF -DGD_BUILD_BENCH=OFF -DGD_PLATFORM_TESTS_ONLY=ON \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=env;WINEPREFIX=$WINEPREFIX;WINEDEBUG=-all;$wine" >/dev/null
cmake --build build-win -j "$jobs"
stage_ctest --test-dir build-win -j "$jobs"

grep -E 'tests failed out of' "$summaries" | awk '{ for (i = 1; i <= NF; i++) { if ($i == "failed") failed += $(i - 2); if ($i == "of") total += $(i + 1) } }
     END { printf "all stages: %d passed, %d failed\n", total - failed, failed }'
