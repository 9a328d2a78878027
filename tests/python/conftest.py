"""What the Python tests share: the programs of the same build, run as a
user runs them, and random configurations."""

import os
import pathlib
import random
import subprocess

import pytest

import eccfit

source = pathlib.Path(os.environ.get("ECCFIT_SOURCE", pathlib.Path(__file__).resolve().parents[2]))
bin_dir = pathlib.Path(os.environ.get("ECCFIT_BIN", source / "build" / "bin"))

programs = eccfit.programs


def run_program(code, args, digits=None, options=()):
    """The program's run: (exit status, stdout, stderr)."""
    options = list(options) + ([] if digits is None else ["--digits", str(digits)])
    done = subprocess.run([str(bin_dir / programs[code])] + options + ["--"] + [str(a) for a in args],
                          capture_output=True, text=True)
    return done.returncode, done.stdout, done.stderr


# Rates as a study writes them: ordinary, zero (whose pairs reach far below
# the double range), tiny, large, and texts in the forms atof reads.
def random_number(rng):
    kind = rng.randrange(10)
    if kind == 0:
        return 0.0
    if kind == 1:
        return rng.choice(["0", "1e-3", "0x1p-3", "2.5e1", "-0", "14.07517", ".5", "1E2"])
    if kind == 2:
        return rng.uniform(0, 1e-6)
    if kind == 3:
        return rng.uniform(10, 1e4)
    return round(rng.uniform(0, 20), rng.randrange(1, 8))


def random_configuration(rng, code):
    scale = rng.choice([1, 1.0, 0.5, 2.5, "1", "1000", 1e-300, -1.0, rng.uniform(0, 100)])
    if not eccfit.widths[code]:
        return [scale]
    return [scale, rng.choice(eccfit.widths[code])] + [random_number(rng) for _ in range(12)]


@pytest.fixture
def rng():
    return random.Random(20261222)
