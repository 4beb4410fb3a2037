#!/usr/bin/env bash
# Times generace-cli's xlsx run against libxlsxwriter alone writing the same cells (xlsx_floor), both in one loop so
# that they meet the same load on a shared machine: 65,531 persons with all 22 columns, and 1,048,575 (a full sheet).
# Each figure is the median of RUNS runs (default 5): the wall time of the whole generace-cli run (lists, persons,
# workbook) and of xlsx_floor's writing alone (its cells are read before its clock starts), their ratio (the goal
# is at most 0.3), and generace-cli's peak memory (the goal is under 50 MB). The two sheets must be the same bytes.
# Usage: bench/run_xlsx_bench.sh [BUILD_DIR [COUNT...]]   (default: build, 65531 1048575; needs generace-cli and
# xlsx_floor built there, the latter with -DGD_BUILD_BENCH=ON)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
shift || true
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(65531 1048575)
cli=$build/src/cli/generace-cli
floor=$build/bench/xlsx_floor
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

median() {
    sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

printf '%9s  %13s  %13s  %7s  %11s  %s\n' persons generace-cli libxlsxwriter ratio "peak memory" sheets
for count in "${counts[@]}"; do
    "$cli" --quiet --seed 1 --count "$count" -o same.csv
    : >ours.txt
    : >peak.txt
    : >floor.txt
    for _ in $(seq "$runs"); do
        /usr/bin/time -f '%e %M' -o time.txt "$cli" --quiet --seed 1 --count "$count" -o ours.xlsx
        read -r wall peak <time.txt
        echo "$wall" >>ours.txt
        echo "$peak" >>peak.txt
        "$floor" same.csv floor.xlsx | awk '{ print $1 }' >>floor.txt
    done
    sheets=$(cmp -s <(unzip -p ours.xlsx xl/worksheets/sheet1.xml) <(unzip -p floor.xlsx xl/worksheets/sheet1.xml) &&
        echo "the same" || echo "DIFFERENT")
    ours=$(median <ours.txt)
    theirs=$(median <floor.txt)
    printf '%9d  %11.2f s  %11.2f s  %7.2f  %8d KB  %s\n' "$count" "$ours" "$theirs" \
        "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { print a / b }')" "$(median <peak.txt)" "$sheets"
done
