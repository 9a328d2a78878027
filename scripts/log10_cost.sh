#!/usr/bin/env bash
# What --log10 adds to a CSV batch: the CPU time of each batch with
# --log10 over the same batch without, --jobs 1, for SECDED (the cheapest
# lines, so the logarithms weigh most) and ChipkillDC. The two runs of a
# round go in a fresh random order, so that a busy spell of a shared
# machine falls on both alike; the figure is the median of the rounds'
# ratios, beside their lowest and highest to show the noise.
#   scripts/log10_cost.sh        BUILD=dir ROUNDS=n to change the defaults
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD:-build-perf}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DECCFIT_TESTS=OFF >/dev/null
cmake --build "$build" -j 8 --target eccfit_bitwise eccfit_symbol_two >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$build/bin" "${ROUNDS:-15}" <<'PY'
import os, random, statistics, subprocess, sys

work, bin, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
r = random.Random(1)
secded = os.path.join(work, "secded.csv")
with open(secded, "w") as f:
    f.write("scale\n")
    f.writelines("%.4g\n" % (0.1 + 10 * r.random()) for _ in range(200000))
double = os.path.join(work, "double.csv")
with open(double, "w") as f:
    f.write("width,scale,tr0,pr0,tr1,pr1,tr2,pr2,tr3,pr3,tr4,pr4,tr5,pr5\n")
    for i in range(8000):
        f.write(("x8" if i % 2 else "x4") + ",%.3g" % (0.1 + 10 * r.random()) +
                "".join(",%.4g" % (2 * r.random()) for _ in range(12)) + "\n")

def cpu(cmd, path):
    # User and system time of one run.
    before = os.times()
    with open(path) as f:
        subprocess.run(cmd, stdin=f, stdout=subprocess.DEVNULL, check=True)
    after = os.times()
    return (after.children_user - before.children_user) + (after.children_system - before.children_system)

shuffle = random.Random(2)
print("%-40s %8s %8s %8s %6s" % ("--log10 / without, CPU time, --jobs 1", "median", "lowest", "highest", "goal"))
for program, path, goal in (("eccfit_bitwise", secded, 2.0), ("eccfit_symbol_two", double, 1.1)):
    base = [os.path.join(bin, program), "--input-format=csv", "--csv", "--jobs=1"]
    ratios = []
    for _ in range(rounds):
        order = [False, True]
        shuffle.shuffle(order)
        took = {log: cpu(base + (["--log10"] if log else []), path) for log in order}
        ratios.append(took[True] / took[False])
    m = statistics.median(ratios)
    print("%-40s %7.2fx %7.2fx %7.2fx %5.1fx %s" % (program, m, min(ratios), max(ratios), goal,
                                                   "met" if m <= goal else "NOT met"))
PY
