# Sourced by the benchmark scripts: what /usr/bin/time -v reported of a run.

# The report in file as "<wall s> <processor s> <peak KB>": processor time is user and system time together.
time_report() {
    awk -F': ' '
        /Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + p[i]; wall = s }
        /User time \(seconds\)/ { cpu += $2 }
        /System time \(seconds\)/ { cpu += $2 }
        /Maximum resident set size/ { peak = $2 }
        END { print wall, cpu, peak }' "$1"
}
