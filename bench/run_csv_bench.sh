#!/usr/bin/env bash
# Times generace-cli writing CSV as a user runs it, on one thread and on two, by the designed rules and with --valid:
# 100,000, 1,000,000 and 10,000,000 persons with all 22 columns into a file; wall time, processor time (user +
# system), peak memory and persons per second of each, and for --valid its share of the designed rules' persons per
# second. The machine may be shared, so each figure is the best of RUNS runs (default 3), the two profiles taking
# turns, and the load average before the runs is printed with them. The file is removed after each run (10,000,000 persons are about 2 GB).
# Usage: bench/run_csv_bench.sh [BUILD_DIR]   (default: build; needs generace-cli built there)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cli=$build/src/cli/generace-cli
runs=${RUNS:-3}
# shellcheck source=time_report.sh
. "$root/bench/time_report.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# One run of a command under /usr/bin/time -v: "<wall s> <processor s> <peak KB>".
measure() {
    /usr/bin/time -v "$@" 2>"$work/time.txt" >/dev/null
    rm -f persons.csv
    time_report "$work/time.txt"
}

printf '%d cores, load average %s\n' "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-12s %-6s %-9s %9s %11s %10s %14s %8s\n' persons jobs profile "wall s" "processor s" "peak KB" "persons/s" share
for count in 100000 1000000 10000000; do
    for jobs in 1 2; do
        # The two profiles take turns, so that a change in the machine's speed meets both alike; the best of each.
        for _ in $(seq "$runs"); do
            for profile in designed valid; do
                flags=()
                [ "$profile" = valid ] && flags=(--valid)
                echo "$profile $(measure "$cli" --quiet --seed 1 --count "$count" --jobs "$jobs" "${flags[@]}" \
                    -o persons.csv)"
            done
        done | sort -k1,1 -k2,2n | awk -v n="$count" -v jobs="$jobs" '
            !($1 in wall) { wall[$1] = $2; cpu[$1] = $3; peak[$1] = $4 }
            END {
                for (i = 0; i < 2; ++i) {
                    p = i == 0 ? "designed" : "valid"
                    rate = n / wall[p]
                    printf "%-12s %-6s %-9s %9.2f %11.2f %10d %14.0f %7.0f%%\n", n, jobs, p, wall[p], cpu[p], peak[p], \
                        rate, 100 * wall["designed"] / wall[p]
                }
            }'
    done
done
