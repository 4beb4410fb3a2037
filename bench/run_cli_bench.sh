#!/usr/bin/env bash
# Times generace-cli as a user runs it: 65,531 persons with all 22 columns to xlsx, against the floor of
# libxlsxwriter alone writing the same cells, and 1,000,000 persons to CSV; wall time and peak memory of each.
# Usage: bench/run_cli_bench.sh [BUILD_DIR]   (default: build; needs generace-cli and xlsx_floor built there)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cli=$build/src/cli/generace-cli
floor=$build/bench/xlsx_floor
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Runs a command under /usr/bin/time -v; prints "<wall seconds> <peak KB>".
measure() {
    /usr/bin/time -v "$@" 2>"$work/time.txt" >/dev/null
    local wall peak
    wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + p[i]; print s}' "$work/time.txt")
    peak=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
    echo "$wall $peak"
}

runs=${RUNS:-3}
best() {  # the fastest of $runs runs: the machine is shared, and slower runs measure the neighbours
    local best_wall="" best_peak=""
    for _ in $(seq "$runs"); do
        read -r wall peak < <(measure "$@")
        if [ -z "$best_wall" ] || awk -v a="$wall" -v b="$best_wall" 'BEGIN {exit !(a < b)}'; then
            best_wall=$wall best_peak=$peak
        fi
    done
    echo "$best_wall $best_peak"
}

read -r xlsx_wall xlsx_peak < <(best "$cli" --quiet --seed 1 --count 65531 -o persons.xlsx)
"$cli" --quiet --seed 1 --count 65531 -o same.csv
floor_best=""
for _ in $(seq "$runs"); do
    s=$("$floor" same.csv floor.xlsx)
    if [ -z "$floor_best" ] || awk -v a="$s" -v b="$floor_best" 'BEGIN {exit !(a < b)}'; then floor_best=$s; fi
done
read -r csv_wall csv_peak < <(best "$cli" --quiet --seed 1 --count 1000000 -o persons.csv)
read -r csv_small_wall csv_small_peak < <(best "$cli" --quiet --seed 1 --count 100000 -o small.csv)
read -r xlsx_small_wall xlsx_small_peak < <(best "$cli" --quiet --seed 1 --count 6553 -o small.xlsx)

printf 'xlsx, 65,531 persons x 22 columns: %6.2f s  peak %6d KB   (6,553 persons: %.2f s, peak %d KB)\n' \
    "$xlsx_wall" "$xlsx_peak" "$xlsx_small_wall" "$xlsx_small_peak"
same=$(cmp -s persons.xlsx floor.xlsx && echo "byte-identical workbooks" || echo "workbooks differ")
printf 'libxlsxwriter alone, same cells:   %6.2f s  -> generace-cli costs %.2f times the floor (%s)\n' \
    "$floor_best" "$(awk -v a="$xlsx_wall" -v b="$floor_best" 'BEGIN {print a / b}')" "$same"
printf 'CSV, 1,000,000 persons:            %6.2f s  peak %6d KB   -> %.0f persons/s   (100,000 persons: peak %d KB)\n' \
    "$csv_wall" "$csv_peak" "$(awk -v a="$csv_wall" 'BEGIN {print 1000000 / a}')" "$csv_small_peak"
