#!/usr/bin/env bash
# Every performance figure of the programs, side by side from one build and
# one run, each against its goal:
#  - start-up: the median one-shot run of each program against a
#    dynamically linked C++ program that prints one line (bench/hello_line),
#    in rounds that interleave them;
#  - SECDED: eccfit_bitwise --batch --jobs 1 against one process per line;
#  - symbol codes on one thread: configurations per second of the batch
#    (the program as a process, the frame in process, and the model entry
#    handed groups of lines) against the long double passes at precision
#    control 53;
#  - threads: --jobs 8 against --jobs 1 for each symbol program, beside
#    eight single-threaded processes side by side, in interleaved rounds,
#    and the peak memory of a batch ten times as long (it must stay flat);
#  - double-chip batch on one thread for four kinds of rates against the
#    long double pass and against an ideal kernel of the configuration's
#    chained divisions on this machine's vector divider;
#  - the cost of --log10 on a CSV batch of each kind of program, and the
#    SECDED batch at its default jobs against --jobs 1.
#   scripts/perf_report.sh        BUILD=dir RUNS=n JOBS=n to change the defaults
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
[ -x /usr/bin/time ] || need+=(time)
dpkg -s libbenchmark-dev >/dev/null 2>&1 || need+=(libbenchmark-dev)
if [ ${#need[@]} -gt 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${need[@]}"
fi

build=${BUILD:-build-perf}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DECCFIT_BENCH=ON -DECCFIT_TESTS=OFF >/dev/null
# shellcheck disable=SC2046  # one target a program
cmake --build "$build" -j "${JOBS:-8}" --target hello_line $(cut -f2 "$build/codes.txt") batch_bench >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bin=$build/bin
"$build/bench/batch_bench" \
  --benchmark_filter='^((batch|grouped|long_double)/symbol_[a-z]+|(batch|long_double)/(realistic|quarter_zero|one_far|wide)|ideal/divide)$' \
  --benchmark_min_time=0.2 --benchmark_repetitions=8 --benchmark_enable_random_interleaving=true \
  --benchmark_format=json >"$work/bench.json" 2>/dev/null

python3 - "$work" "$bin" "$build/bench/hello_line" "${RUNS:-1000}" "$build/codes.txt" <<'PY'
import json, os, random, shutil, statistics, subprocess, sys, time

work, bin, hello, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
cpus = len(os.sched_getaffinity(0))

# The registry's codes (codes/CMakeLists.txt): each program's widths, none
# for a code that takes the scale alone.
widths = {}
for entry in open(sys.argv[5]):
    key, program, banner, kind, ws = entry.rstrip("\n").split("\t")
    widths[program] = [w.split("=")[0] for w in ws.split()]
symbol_programs = [p for p in widths if widths[p]]

def lines(program, n, seed=1):
    # Deterministic configurations: scale factors and rates from a fixed
    # seed, the program's widths in turn; SECDED takes the scale factor only.
    import random
    r = random.Random(seed)
    out = []
    for i in range(n):
        line = "%.3g" % (0.1 + 10 * r.random())
        if widths[program]:
            line += " " + widths[program][i % len(widths[program])]
            line += "".join(" %.4g" % (2 * r.random()) for _ in range(12))
        out.append(line + "\n")
    path = os.path.join(work, "%s.%d.%d" % (program, n, seed))
    with open(path, "w") as f:
        f.writelines(out)
    return path

def children_cpu():
    # User and system time of the child processes waited for so far.
    t = os.times()
    return t.children_user + t.children_system

def timed(cmd, path):
    # The wall time of one run, and its user and system time.
    cpu = children_cpu()
    with open(path) as f:
        t = time.perf_counter()
        subprocess.run(cmd, stdin=f, stdout=subprocess.DEVNULL, check=True)
        t = time.perf_counter() - t
    return t, children_cpu() - cpu

def seconds(cmd, path, repeat=3):
    # The best wall time of a few runs.
    return min(timed(cmd, path)[0] for _ in range(repeat))

def peak_kb(cmd, path):
    with open(path) as f:
        r = subprocess.run(["/usr/bin/time", "-f", "%M"] + cmd, stdin=f, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, text=True, check=True)
    return int(r.stderr.strip().splitlines()[-1])

rows = []
def row(what, value, goal, met):
    rows.append((what, value, goal, "" if met is None else "yes" if met else "NO"))

# Start-up in rounds of a hundred runs of each command, in a fresh random
# order every round: a busy spell of the machine then falls on all of them
# alike, and each ratio is the median of the rounds' ratios of medians.
one_shot = [hello] + [bin + "/" + p + (" 1 %s 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.0 0 1.2" % widths[p][0]
                                        if widths[p] else " 1") for p in widths]
shuffle = random.Random(1)
per_round = max(1, min(100, runs))
times = {c: [] for c in one_shot}
ratios = {c: [] for c in one_shot[1:]}
for k in range(max(1, runs // per_round)):
    order = one_shot[:]
    shuffle.shuffle(order)
    out = os.path.join(work, "start.json")
    r = subprocess.run(["hyperfine", "-N", "--warmup", "10", "--runs", str(per_round), "--export-json", out] + order,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if r.returncode != 0:
        sys.exit(r.stderr)
    median = {x["command"]: x["median"] for x in json.load(open(out))["results"]}
    for c in one_shot:
        times[c].append(median[c])
    for c in one_shot[1:]:
        ratios[c].append(median[c] / median[hello])
for c in one_shot[1:]:
    ratio = statistics.median(ratios[c])
    row("start-up %s / hello_line" % os.path.basename(c.split()[0]), "%.2fx" % ratio, "<= 0.60x", ratio <= 0.6)

n = 100000  # a tenth of a second, past the start
batch = n / seconds([bin + "/eccfit_bitwise", "--batch", "--jobs", "1"], lines("eccfit_bitwise", n))
process = 1 / statistics.median(times[bin + "/eccfit_bitwise 1"])
row("eccfit_bitwise --batch --jobs 1 / one process per line", "%.0fx" % (batch / process), ">= 500x",
    batch / process >= 500)

# The best of eight repetitions of each benchmark, as for the processes: on
# a shared machine the least disturbed. The repetitions of all benchmarks
# run interleaved in random order, so that a busy spell of the machine does
# not fall on every repetition of one of them.
bench = {}
for b in json.load(open(os.path.join(work, "bench.json")))["benchmarks"]:
    if b.get("run_type") == "iteration":
        bench[b["run_name"]] = max(bench.get(b["run_name"], 0), b["items_per_second"])
for program in symbol_programs:
    name = program[len("eccfit_"):]
    ld = bench.get("long_double/" + name)
    if ld is None:
        row("%s: long double passes" % name, "no x87", "", False)
        continue
    n = 2000
    proc = n / seconds([bin + "/" + program, "--batch", "--jobs", "1"], lines(program, n))
    for label, rate in (("process --batch --jobs 1", proc), ("program_main --batch --jobs 1", bench["batch/" + name]),
                        ("model entry on groups of lines", bench["grouped/" + name])):
        row("%s %s / long double" % (name, label), "%.2fx" % (rate / ld), ">= 3x", rate / ld >= 3)

# The double-chip batch (program_main --batch --jobs 1) on each kind of
# rates against the long double pass on the same lines, and the realistic
# batch against the ideal divide kernel, all from the same interleaved
# repetitions.
for kind, goal in (("realistic", 12), ("quarter_zero", 6), ("one_far", 4), ("wide", 4)):
    ld, got = bench.get("long_double/" + kind), bench["batch/" + kind]
    if ld is None:
        row("symbol_two %s: long double pass" % kind, "no x87", "", False)
        continue
    row("symbol_two --batch --jobs 1 / long double, %s" % kind, "%.2fx" % (got / ld), ">= %dx" % goal,
        got / ld >= goal)
ideal = bench["ideal/divide"] / bench["batch/realistic"]
row("symbol_two batch time / ideal divide kernel's, realistic", "%.2fx" % ideal, "<= 2.5x", ideal <= 2.5)

def interleaved(cmds, path, rounds):
    # Each command's wall times over rounds that run them in a fresh random
    # order.
    took = [[] for _ in cmds]
    for k in range(rounds):
        order = list(range(len(cmds)))
        shuffle.shuffle(order)
        for i in order:
            took[i].append(timed(cmds[i], path)[0])
    return took

def medians(cmds, path, rounds):
    return [statistics.median(t) for t in interleaved(cmds, path, rounds)]

def paired_ratio(cmds, path, rounds):
    # The median over rounds of the second command's time against the
    # first's in the same round: a shared machine's speed drifts by more
    # than a cost of a few tens of per cent, but seldom within one round.
    a, b = interleaved(cmds, path, rounds)
    return statistics.median(y / x for x, y in zip(a, b))

# What --log10 adds to a CSV batch on one thread, both runs of a round on
# the same processor.
pinned = ["taskset", "-c", str(max(os.sched_getaffinity(0)))] if shutil.which("taskset") else []
for program, n, goal in (("eccfit_symbol_two", 2000, 1.1), ("eccfit_bitwise", 100000, 2.0)):
    path = lines(program, n, 5)
    base = pinned + [bin + "/" + program, "--batch", "--jobs", "1", "--csv"]
    cost = paired_ratio([base, base + ["--log10"]], path, 15)
    row("%s --csv --log10 / --csv, %d lines" % (program, n), "%.2fx" % cost, "<= %gx" % goal, cost <= goal)

# The SECDED batch at its default jobs against one job: short, middling
# (20000 lines, just past the point where its workers start) and long.
for n in (300, 5000, 20000, 100000):
    path = lines("eccfit_bitwise", n, 6)
    one, default = medians([[bin + "/eccfit_bitwise", "--batch", "--jobs", "1"],
                                [bin + "/eccfit_bitwise", "--batch"]], path, 21 if n < 100000 else 7)
    row("eccfit_bitwise --batch default jobs / --jobs 1, %d lines" % n, "%.2fx" % (default / one), "<= 1.05x",
        default / one <= 1.05)

def side_by_side(cmd, path, n):
    # Lines per second of n copies of one single-threaded run started
    # together, each at its own pace: what the machine gives n threads that
    # share nothing, its ceiling for n jobs.
    t = time.perf_counter()
    runs = [subprocess.Popen(cmd, stdin=open(path), stdout=subprocess.DEVNULL) for _ in range(n)]
    rate, lines_each = 0.0, sum(1 for _ in open(path))
    left = set(range(n))
    while left:
        for i in list(left):
            if runs[i].poll() is not None:
                if runs[i].returncode != 0:
                    sys.exit("failed: %s" % " ".join(cmd))
                rate += lines_each / (time.perf_counter() - t)
                left.discard(i)
        time.sleep(0.0005)
    return rate

# Enough lines that eight threads run for a tenth of a second or more (about
# 0.12 s on the development machine), past the start, the pipeline's filling
# and the threads' ending, which together take a few milliseconds. On a
# shared machine eight threads get less than eight times one thread's CPU,
# so the ratio stands beside the machine's own for eight single-threaded
# processes side by side, and the threads' rate beside theirs; and the CPU
# time both take for the same lines, beside one thread's, shows what the
# threads cost beyond the lines' own work. Seven rounds, each running the
# three in a fresh random order; every figure is the median of the rounds'
# figures.
for program in symbol_programs:
    n = 64000
    path, part = lines(program, n), lines(program, n // 8, 4)
    single = [bin + "/" + program, "--batch", "--jobs", "1"]
    eights = [bin + "/" + program, "--batch", "--jobs", "8"]
    speedup, machine, share, cost, machine_cost = [], [], [], [], []
    for k in range(7):
        took = {}
        order = ["one", "eight", "ceiling"]
        shuffle.shuffle(order)
        for what in order:
            if what == "ceiling":
                cpu = children_cpu()
                took[what] = side_by_side(single, part, 8)
                took["ceiling cpu"] = children_cpu() - cpu
            else:
                took[what], took[what + " cpu"] = timed(single if what == "one" else eights, path)
        speedup.append(took["one"] / took["eight"])
        cost.append(took["eight cpu"] / took["one cpu"])
        machine_cost.append(took["ceiling cpu"] / took["one cpu"])
        machine.append(took["ceiling"] * took["one"] / n)
        share.append(n / took["eight"] / took["ceiling"])
    x, m, f = statistics.median(speedup), statistics.median(machine), statistics.median(share)
    row("%s --jobs 8 / --jobs 1, %d lines" % (program, n), "%.2fx" % x, ">= 7x", x >= 7)
    row("  machine: 8 processes side by side / 1", "%.2fx" % m, "", None)
    row("  --jobs 8 / 8 processes side by side", "%.2f" % f, ">= 0.9", f >= 0.9)
    row("  CPU time --jobs 8 / --jobs 1", "%.2f" % statistics.median(cost), "", None)
    row("  CPU time 8 processes side by side / --jobs 1", "%.2f" % statistics.median(machine_cost), "", None)
    small, large = lines(program, 2000, 2), lines(program, 20000, 3)
    a = peak_kb([bin + "/" + program, "--batch", "--jobs", "8"], small)
    b = peak_kb([bin + "/" + program, "--batch", "--jobs", "8"], large)
    row("%s --jobs 8 peak memory, 10x the lines" % program, "%d -> %d KB" % (a, b), "flat", b <= a * 1.1 + 256)

print("CPUs this process may use: %d" % cpus)
width = max(len(r[0]) for r in rows)
print("%-*s  %16s  %9s  %s" % (width, "measure", "measured", "goal", "met"))
for r in rows:
    print("%-*s  %16s  %9s  %s" % (width, r[0], r[1], r[2], r[3]))
PY
