#!/usr/bin/env bash
# Builds and runs every test: the normal build, then the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, the fuzzers for a bounded time each, and the Windows builds under wine. The normal build
# and the two Windows builds also make their packages (a .deb; a zip and an installer each) and test them. Installs
# missing Debian packages first.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)

tools/deps.sh test

export QT_QPA_PLATFORM=offscreen
export CTEST_OUTPUT_ON_FAILURE=1
# Every stage's ctest summary is kept under the stage's name, so the run can end with a count per stage and one
# over all stages.
summaries=$(mktemp)
stage_log=$(mktemp)
trap 'rm -f "$summaries" "$stage_log"' EXIT
# A stage's ctest may run under a command of its own (ctest_prefix).
ctest_prefix=()
stage_ctest() {
    local stage=$1
    shift
    "${ctest_prefix[@]}" ctest "$@" | tee "$stage_log"
    { grep -E 'tests failed out of' "$stage_log" || true; } | sed "s/^/$stage: /" >>"$summaries"
}

echo "== sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer) =="
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGD_SANITIZE=ON -DGD_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    stage_ctest sanitizers --test-dir build-asan -j "$jobs"

echo "== build, and the Debian package =="
# Installed under /usr, as the package puts it, so that the desktop entry names the right places.
cmake -S . -B build-test -G Ninja -DCMAKE_INSTALL_PREFIX=/usr -DGD_PACKAGE_TESTS=ON >/dev/null
cmake --build build-test -j "$jobs"
# The list files' names hold Czech letters: the packagers must read them as UTF-8 whatever the caller's locale.
(cd build-test && LC_ALL=C.UTF-8 cpack -G DEB >/dev/null)
stage_ctest build --test-dir build-test -j "$jobs"

echo "== fuzzers (libFuzzer with AddressSanitizer + UndefinedBehaviorSanitizer, about 30 s each) =="
# Only the core and the fuzz targets, built by clang: libFuzzer is clang's.
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER="$(command -v clang++-14 || command -v clang++)" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGD_BUILD_FUZZ=ON -DGD_BUILD_TESTS=OFF -DGD_BUILD_UI=OFF -DGD_BUILD_CLI=OFF \
    -DGD_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs"
stage_ctest fuzzers --test-dir build-fuzz -j "$jobs"

echo "== Windows cross builds (mingw-w64): 64-bit with its tests and packages under wine, 32-bit checked =="
windows_start=$SECONDS
wine=/usr/lib/wine/wine64
export WINEPREFIX=$root/build-win/wine WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
# The first start of a prefix takes a while; done here, quietly, it is not charged to the first test.
"$wine" wineboot -i >/dev/null 2>&1 </dev/null
# Without a window manager wine waits for every window it destroys unless its windows are unmanaged.
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null
# wineboot leaves the prefix's desktop running for a few seconds, made without a display: a window test started in
# that time would be given it and could make no window. Its server and everything it started end here.
/usr/lib/wine/wineserver -w
cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DGD_BUILD_UI=OFF -DGD_BUILD_CLI=ON \
    -DGD_BUILD_BENCH=OFF -DGD_PLATFORM_TESTS_ONLY=ON -DGD_PACKAGE_TESTS=ON \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=env;WINEPREFIX=$WINEPREFIX;WINEDEBUG=-all;$wine" >/dev/null
cmake --build build-win -j "$jobs"
(cd build-win && LC_ALL=C.UTF-8 cpack >/dev/null)
# All of a prefix's wine processes share one wine desktop, made by whichever needs it first: made by a test without
# a display (the automation writer's tests make hidden windows), it has none for the window tests that start beside
# it. So every test of the stage has the display, one virtual display for the whole stage where none is set.
ctest_prefix=(tests/winwindow/with-display.sh)
stage_ctest windows --test-dir build-win -j "$jobs"
ctest_prefix=()

# These kernels run no 32-bit program, not even under wine: the 32-bit build's packages and images are checked only.
cmake -S . -B build-win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake -DGD_BUILD_UI=OFF \
    -DGD_BUILD_TESTS=OFF -DGD_BUILD_BENCH=OFF -DGD_PACKAGE_TESTS=ON >/dev/null
cmake --build build-win32 -j "$jobs"
(cd build-win32 && LC_ALL=C.UTF-8 cpack >/dev/null)
stage_ctest windows32 --test-dir build-win32 -j "$jobs"
echo "Windows stages: $((SECONDS - windows_start)) s"
ls -l build-win/generace-dat-*-win64.{zip,exe} build-win32/generace-dat-*-win32.{zip,exe} build-test/generace-dat_*.deb

awk '{ for (i = 1; i <= NF; i++) { if ($i == "failed") f = $(i - 2); if ($i == "of") t = $(i + 1) }
       printf "%-12s %d passed, %d failed\n", $1, t - f, f; failed += f; total += t }
     END { printf "all stages: %d passed, %d failed\n", total - failed, failed }' "$summaries"
