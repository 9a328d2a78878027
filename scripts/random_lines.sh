#!/usr/bin/env bash
# Prints N batch lines from a fixed seed for a program whose device widths
# are WIDTHS (blank-separated, as scripts/codes.sh gives them; empty for a
# code that takes the scale alone): numbers across the whole range of a
# double and beyond it (tiny, huge, subnormal, negative, zero, hexadecimal,
# infinities and NaNs), every width, and now and then a malformed field or
# line, so that two builds can be compared on them.
#   scripts/random_lines.sh WIDTHS N [SEED]
set -euo pipefail
widths=$1 n=$2 seed=${3:-1}

awk -v n="$n" -v widths="$widths" -v seed="$seed" '
function number(  r, e) {
    r = rand()
    if (r < 0.015) return special[1 + int(rand() * nspecial)]
    if (r < 0.03) return sprintf("0x%xp%d", int(rand() * 65536), int(rand() * 80) - 40)
    if (r < 0.8) return sprintf("%.*g", 1 + int(rand() * 17), rand() * 3)
    e = r < 0.95 ? int(rand() * 60) - 30 : int(rand() * 640) - 320
    return sprintf("%s%.*ge%d", rand() < 0.1 ? "-" : "", 1 + int(rand() * 17), 1 + 9 * rand(), e)
}
BEGIN {
    nspecial = split("0 -0 nan -nan inf -inf -x -e5 1e-320 4.9e-324 1e400", special, " ")
    srand(seed)
    count = split(widths, width, " ")
    for (i = 0; i < n; i++) {
        line = number()
        if (count > 0) {
            line = line " " width[1 + int(rand() * count)]
            fields = rand() < 0.02 ? int(rand() * 12) : 12
            for (f = 0; f < fields; f++) line = line " " number()
        }
        if (rand() < 0.01) line = line " junk"
        print line
    }
}'
