#!/usr/bin/env bash
# Times generace-cli as a user runs it: 65,531 persons with all 22 columns to xlsx, against the floor of
# libxlsxwriter alone writing the same cells, and 1,000,000 persons to CSV; wall time, processor time (user +
# system) and peak memory of each. The machine may be shared, so each figure is the best of RUNS runs (default 3)
# and the processor times are given beside the wall times.
# Usage: bench/run_cli_bench.sh [BUILD_DIR]   (default: build; needs generace-cli and xlsx_floor built there)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cli=$build/src/cli/generace-cli
floor=$build/bench/xlsx_floor
runs=${RUNS:-3}
# shellcheck source=time_report.sh
. "$root/bench/time_report.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The best of $runs runs of a command under /usr/bin/time -v: "<wall s> <processor s> <peak KB>".
best() {
    for _ in $(seq "$runs"); do
        /usr/bin/time -v "$@" 2>"$work/time.txt" >/dev/null
        time_report "$work/time.txt"
    done | sort -n | head -1
}

read -r xlsx_wall xlsx_cpu xlsx_peak < <(best "$cli" --quiet --seed 1 --count 65531 -o persons.xlsx)
read -r small_wall small_cpu small_peak < <(best "$cli" --quiet --seed 1 --count 6553 -o small.xlsx)
"$cli" --quiet --seed 1 --count 65531 -o same.csv
read -r floor_wall floor_cpu < <(for _ in $(seq "$runs"); do "$floor" same.csv floor.xlsx; done | sort -n | head -1)
read -r csv_wall csv_cpu csv_peak < <(best "$cli" --quiet --seed 1 --count 1000000 -o persons.csv)
read -r csv_small_wall csv_small_cpu csv_small_peak < <(best "$cli" --quiet --seed 1 --count 100000 -o small.csv)
same=$(cmp -s <(unzip -p persons.xlsx xl/worksheets/sheet1.xml) <(unzip -p floor.xlsx xl/worksheets/sheet1.xml) &&
    echo "the same sheet" || echo "SHEETS DIFFER")

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf 'xlsx, 65,531 persons x 22 columns: %5.2f s wall, %5.2f s processor, peak %6d KB\n' "$xlsx_wall" "$xlsx_cpu" "$xlsx_peak"
printf '  libxlsxwriter alone, same cells: %5.2f s wall, %5.2f s processor (%s)\n' "$floor_wall" "$floor_cpu" "$same"
printf '  generace-cli / floor: %s wall, %s processor\n' "$(ratio "$xlsx_wall" "$floor_wall")" "$(ratio "$xlsx_cpu" "$floor_cpu")"
printf '  6,553 persons: %5.2f s wall, peak %6d KB\n' "$small_wall" "$small_peak"
printf 'CSV, 1,000,000 persons:            %5.2f s wall, %5.2f s processor, peak %6d KB -> %s persons/s wall\n' \
    "$csv_wall" "$csv_cpu" "$csv_peak" "$(awk -v a="$csv_wall" 'BEGIN { printf "%.0f", 1000000 / a }')"
printf '  100,000 persons: %5.2f s wall, peak %6d KB\n' "$csv_small_wall" "$csv_small_peak"
