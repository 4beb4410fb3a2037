#!/usr/bin/env bash
# Times the window's run against generace-cli's for the same run: 65,531 persons (the window's largest count)
# with all 22 columns and the same seed, into xlsx, and checks that both give the same sheet. The window runs on a
# virtual X display (Xvfb), where every repaint of the bar travels to the X server as on a desktop, and once more
# on the offscreen platform. Each figure is the best of RUNS runs (default 3): wall time of the whole process,
# processor time (user + system), and for the window also the time of the click alone.
# Usage: bench/run_window_bench.sh [BUILD_DIR] [COUNT]   (default: build, 65531; needs generace-cli and
# window_bench built there, the latter with -DGD_BUILD_BENCH=ON)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
count=${2:-65531}
cli=$build/src/cli/generace-cli
window=$build/bench/window_bench
runs=${RUNS:-3}
# shellcheck source=time_report.sh
. "$root/bench/time_report.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work/tmp
mkdir -p "$TMPDIR"
command -v xvfb-run >/dev/null || { echo "run_window_bench.sh: needs xvfb-run (apt-get install xvfb xauth)" >&2; exit 1; }

# One timed run of a command under /usr/bin/time -v: "<wall s> <processor s> <first line of its output>".
timed() {
    /usr/bin/time -v "$@" 2>"$work/time.txt" >"$work/out.txt"
    local wall cpu peak
    read -r wall cpu peak < <(time_report "$work/time.txt")
    echo "$wall $cpu $(paste -sd' ' "$work/out.txt")"
}

# The window reads its lists from the working folder, as when started in the lists folder.
cd "$root/data"
: >"$work/cli.txt"
: >"$work/xcb.txt"
: >"$work/offscreen.txt"
for _ in $(seq "$runs"); do
    timed "$cli" --quiet --seed 1 --count "$count" -o "$work/cli.xlsx" >>"$work/cli.txt"
    timed xvfb-run -a -s "-screen 0 800x700x24" env QT_QPA_PLATFORM=xcb "$window" "$count" 1 >>"$work/xcb.txt"
    timed env QT_QPA_PLATFORM=offscreen "$window" "$count" 1 >>"$work/offscreen.txt"
done

# Best wall time first; each line: wall, processor, [workbook, click seconds].
read -r cli_wall cli_cpu < <(sort -n "$work/cli.txt" | head -1)
read -r xcb_wall xcb_cpu xcb_book xcb_click < <(sort -n "$work/xcb.txt" | head -1)
read -r off_wall off_cpu off_book off_click < <(sort -n "$work/offscreen.txt" | head -1)
sheet() { unzip -p "$1" xl/worksheets/sheet1.xml; }
same=$(cmp -s <(sheet "$work/cli.xlsx") <(sheet "$xcb_book") && cmp -s <(sheet "$work/cli.xlsx") <(sheet "$off_book") &&
    echo "the same sheet" || echo "SHEETS DIFFER")

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf 'xlsx, %d persons x 22 columns, seed 1 (%s); best of %d:\n' "$count" "$same" "$runs"
printf '  generace-cli:                %6.2f s wall, %6.2f s processor\n' "$cli_wall" "$cli_cpu"
printf '  window on Xvfb (xcb):        %6.2f s wall, %6.2f s processor; the click alone %6.2f s\n' \
    "$xcb_wall" "$xcb_cpu" "$xcb_click"
printf '  window offscreen:            %6.2f s wall, %6.2f s processor; the click alone %6.2f s\n' \
    "$off_wall" "$off_cpu" "$off_click"
# The window's process also starts an X server and shows the window; its run is the click. The command line's
# figure includes its start-up, which favours the command line a little.
printf '  the run, window / command line: %s on Xvfb, %s offscreen (goal: at most 1.2)\n' \
    "$(ratio "$xcb_click" "$cli_wall")" "$(ratio "$off_click" "$cli_wall")"
