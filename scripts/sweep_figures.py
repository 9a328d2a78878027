#!/usr/bin/python3
"""eccfit.sweep() against the program it wraps, on the same rows, side by
side: wall time with one thread and with the default threads, and the
memory a sweep holds per row beyond its result's float64 columns.

    PYTHONPATH=build/python /usr/bin/python3 scripts/sweep_figures.py [BIN_DIR [ROWS [CODE]]]

BIN_DIR holds the programs (build/bin); ROWS is the table's size (100000);
CODE is double_chip (the default), single_chip or secded. The table is a
study's: the README's rates with the transient rate of mode 5 swept over
both widths, as CSV for the program (--input-format=csv --csv --log10,
whose output goes to /dev/null) and as a DataFrame for sweep(). Each time
is the best of three runs, of wall time and of CPU time (all threads): on a
loaded machine the wall times mostly show the load. The program's memory is
its peak resident size;
sweep()'s is measured in a fresh interpreter: its peak resident size after
the sweep less before it, less the float64 columns of the result (the
input's and the twelve the sweep adds).
"""

import os
import pathlib
import resource
import subprocess
import sys
import tempfile
import time

import numpy as np
import pandas as pd

import eccfit

root = pathlib.Path(__file__).resolve().parent.parent
bin_dir = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "build" / "bin"
rows = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
code = sys.argv[3] if len(sys.argv) > 3 else "double_chip"


def study(count):
    if code == "secded":
        return pd.DataFrame({"scale": np.logspace(-3, 3, count)})
    base = dict(scale=1.0, tr0=14.07517, pr0=13.22824, tr1=0.08066, pr1=0.0, tr2=1.53254, pr2=1.97617,
                tr3=2.29881, pr3=2.46013, tr4=1.65353, pr4=2.21815, pr5=0.52429)
    half = count // 2
    table = pd.DataFrame({name: np.full(2 * half, value) for name, value in base.items()})
    table.insert(1, "width", np.array(["x4"] * half + ["x8"] * half, dtype=object))
    table["tr5"] = np.tile(np.logspace(-3, 3, half), 2)
    return table[["scale", "width"] + list(eccfit.rate_names)] if code != "secded" else table


def best(run):
    """The least wall time and the least CPU time (user and system, all
    threads) of three runs: on a loaded machine the CPU time shows the work
    done when the wall time shows mostly the others' load."""
    walls, cpus = [], []
    for _ in range(3):
        start, used = time.perf_counter(), run()
        walls.append(time.perf_counter() - start)
        cpus.append(used)
    return min(walls), min(cpus)


def cpu_of(usage):
    return usage.ru_utime + usage.ru_stime


def sweep_run(table, jobs):
    before = cpu_of(resource.getrusage(resource.RUSAGE_SELF))
    eccfit.sweep(code, table, jobs=jobs)
    return cpu_of(resource.getrusage(resource.RUSAGE_SELF)) - before


# The peak is reset (clear_refs 5) once the table is read, so that only
# the sweep's own peak counts.
memory_script = """
import sys, numpy as np, pandas as pd, eccfit
def status(key):
    return int(next(l for l in open("/proc/self/status") if l.startswith(key)).split()[1]) * 1024
table = pd.read_pickle(sys.argv[1])
jobs = None if sys.argv[2] == "default" else int(sys.argv[2])
eccfit.sweep(sys.argv[3], table.iloc[:100], jobs=jobs)  # the module's first use
with open("/proc/self/clear_refs", "w") as f:
    f.write("5")
before = status("VmRSS")
result = eccfit.sweep(sys.argv[3], table, jobs=jobs)
peak = status("VmHWM")
floats = sum(result[c].dtype == np.float64 for c in result.columns)
print((peak - before) / len(table) - 8 * floats, floats)
"""


def main():
    table = study(rows)
    program = bin_dir / eccfit.programs[code]
    with tempfile.TemporaryDirectory() as scratch:
        csv = pathlib.Path(scratch) / "table.csv"
        table.to_csv(csv, index=False, float_format="%.17g")
        pickle = pathlib.Path(scratch) / "table.pkl"
        table.to_pickle(pickle)
        print(f"{code}, {len(table)} rows: seconds (best of 3) of wall and of CPU time, the program's peak")
        print("resident size, and the bytes a sweep holds per row beyond its result's float64 columns")
        print(f"{'threads':>8} {'program':>8} {'sweep()':>8} {'ratio':>6} {'CPU prog':>9} {'CPU sweep':>10} "
              f"{'prog MB':>8} {'sweep B/row':>12}")
        for jobs in ("1", "default"):
            options = ["--input-format=csv", "--csv", "--log10"] + ([] if jobs == "default" else ["--jobs", jobs])
            peak = 0.0

            def cli():
                nonlocal peak
                with open(csv) as f:
                    child = subprocess.Popen([str(program)] + options, stdin=f, stdout=subprocess.DEVNULL)
                    _, status, usage = os.wait4(child.pid, 0)
                    child.returncode = status
                peak = usage.ru_maxrss / 1024
                return cpu_of(usage)

            cli_wall, cli_cpu = best(cli)
            sweep_wall, sweep_cpu = best(lambda: sweep_run(table, None if jobs == "default" else int(jobs)))
            done = subprocess.run([sys.executable, "-c", memory_script, str(pickle), jobs, code],
                                  capture_output=True, text=True, check=True, env=dict(os.environ))
            per_row = float(done.stdout.split()[0])
            print(f"{jobs:>8} {cli_wall:8.3f} {sweep_wall:8.3f} {cli_wall / sweep_wall:6.2f} {cli_cpu:9.3f} "
                  f"{sweep_cpu:10.3f} {peak:8.1f} {per_row:12.0f}")
        print(f"load average: {os.getloadavg()[0]:.1f} on {os.cpu_count()} CPUs")


if __name__ == "__main__":
    main()
