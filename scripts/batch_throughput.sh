#!/usr/bin/env bash
# Configurations per second of each program through --batch, with the
# default number of jobs (one per CPU the process may use) and with
# --jobs 1, against one process per configuration; and the batch's peak
# memory for ten times the input (it should not grow).
#   scripts/batch_throughput.sh [BUILD_DIR]      (default: build)
set -euo pipefail

build=${1:-build}
bin=$build/bin
# shellcheck source=scripts/codes.sh
. "$(dirname "$0")/codes.sh"
batch_lines=8000
process_lines=200
peak_lines=2000

# Deterministic configurations: scale factors and rates drawn from a fixed
# seed, the program's widths in turn; a code without widths (SECDED) takes
# the scale factor only.
configurations() {
    awk -v n="$2" -v widths="$(code_widths "$build" "$1")" 'BEGIN {
        srand(1)
        count = split(widths, width, " ")
        for (i = 0; i < n; i++) {
            line = sprintf("%.3g", 0.1 + 10 * rand())
            if (count > 0) {
                line = line " " width[i % count + 1]
                for (f = 0; f < 12; f++) line = line sprintf(" %.4g", 2 * rand())
            }
            print line
        }
    }'
}

seconds() { date +%s.%N; }
peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# nproc counts the affinity mask, as the programs' default does.
echo "default jobs: one per CPU this process may use ($(nproc) here)"
printf '%-18s %12s %12s %12s %8s %8s %12s %12s\n' program "default/s" "jobs 1/s" "processes/s" \
    default "jobs 1" "peak $peak_lines" "peak $((10 * peak_lines))"
for program in $(code_programs "$build"); do
    configurations "$program" "$batch_lines" > "$work/in"
    head -n "$peak_lines" "$work/in" > "$work/peak"
    for _ in 1 2 3 4 5 6 7 8 9 10; do cat "$work/peak"; done > "$work/peak10"

    t0=$(seconds)
    "$bin/$program" --batch < "$work/in" > /dev/null
    t1=$(seconds)
    "$bin/$program" --batch --jobs 1 < "$work/in" > /dev/null
    t2=$(seconds)
    head -n "$process_lines" "$work/in" | while read -r line; do
        # shellcheck disable=SC2086  # the fields are meant to split
        "$bin/$program" $line > /dev/null
    done
    t3=$(seconds)

    peak=- peak10=-
    if [ -x /usr/bin/time ]; then
        peak=$(peak_kb "$bin/$program" --batch < "$work/peak")
        peak10=$(peak_kb "$bin/$program" --batch < "$work/peak10")
    fi
    awk -v p="$program" -v nb="$batch_lines" -v np="$process_lines" -v t0="$t0" -v t1="$t1" -v t2="$t2" \
        -v t3="$t3" -v m="$peak" -v m10="$peak10" 'BEGIN {
        d = nb / (t1 - t0); o = nb / (t2 - t1); s = np / (t3 - t2)
        printf "%-18s %12.0f %12.0f %12.0f %7.1fx %7.1fx %9s KB %9s KB\n", p, d, o, s, d / s, o / s, m, m10
    }'
done
