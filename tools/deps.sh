#!/usr/bin/env bash
# Installs the Debian packages that are missing for a purpose: "run" (build and start the programs),
# "test" (everything the test command needs) or "screenshot" (the picture of the Windows window). Quiet and quick when nothing is missing.
set -euo pipefail

# fonts-liberation: the window's font; xdg-utils: xdg-open, which opens a run's workbook in the spreadsheet application;
# libdeflate-dev: the xlsx writer's compression.
run_packages=(g++ cmake ninja-build pkg-config qt6-base-dev libdeflate-dev libcli11-dev libpcg-cpp-dev fonts-liberation
    xdg-utils)
# clang-14, libclang-rt-14-dev: the fuzzers (libFuzzer and clang's sanitizers); llvm-14: their stack traces.
# g++-mingw-w64-*-posix: the two Windows builds; nsis: their installers; icoutils: the icon resource check (and, with
# librsvg2-bin, tools/icons.sh); lintian, dpkg-dev (dpkg-shlibdeps) and man-db: the Debian package's checks.
# libxlsxwriter-dev: the reference that the xlsx writer's parts are compared with, and the benchmark's other side;
# zlib1g-dev: the tests' inflater; libreoffice-calc-nogui: a second reader of the workbooks.
test_packages=("${run_packages[@]}" googletest libgtest-dev libgmock-dev libbenchmark-dev python3 python3-openpyxl
    libxlsxwriter-dev zlib1g-dev libreoffice-calc-nogui xvfb xauth g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
    wine64 nsis icoutils librsvg2-bin lintian dpkg-dev man-db clang-14 libclang-rt-14-dev llvm-14)

# x11-apps (xwd), x11-utils (xwininfo), netpbm: tools/screenshot-windows.sh, the picture of the Windows window.
screenshot_packages=(xvfb xauth wine64 x11-apps x11-utils netpbm)

case "${1:-run}" in
    run) wanted=("${run_packages[@]}") ;;
    test) wanted=("${test_packages[@]}") ;;
    screenshot) wanted=("${screenshot_packages[@]}") ;;
    *) echo "usage: $0 [run|test|screenshot] [extra packages...]" >&2; exit 2 ;;
esac
shift || true
wanted+=("$@")

missing=()
for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "need root or sudo to install: ${missing[*]}" >&2; exit 1; }
    sudo="sudo"
fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q >/dev/null
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
