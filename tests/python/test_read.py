"""eccfit.read_csv and eccfit.read_jsonl read the programs' output back as
sweep() gives it: the same float64 values, log10 values and Reals."""

import io
import math
from fractions import Fraction
import subprocess

import numpy as np
import pandas as pd
import pytest

import eccfit

from conftest import bin_dir, programs, random_configuration

names = ["scale", "width"] + list(eccfit.rate_names)
rates = list(eccfit.class_names)
logs = ["log10_" + n for n in rates]


def table(rng, count=60):
    configs = [random_configuration(rng, "double_chip") for _ in range(count)]
    for c in configs[::2]:
        c[2 + rng.randrange(12)] = 0.0  # rates far below the double range
    out = pd.DataFrame([dict(zip(names, [str(v) for v in c])) for c in configs])
    out.insert(0, "note", [f"n{i}" for i in range(count)])
    out.loc[1, "note"], out.loc[2, "note"], out.loc[3, "note"] = "a, \"quoted\" note", "", "NA"
    return out


def run(code, frame, *options):
    text = frame.to_csv(index=False)
    done = subprocess.run([str(bin_dir / programs[code]), "--input-format=csv", "--log10", *options],
                          input=text, capture_output=True, text=True, check=True)
    return done.stdout


@pytest.mark.parametrize("kind", ["csv", "jsonl"])
def test_output_reads_back_as_the_sweep(rng, kind):
    frame = table(rng)
    printed = run("double_chip", frame, "--digits", "17", f"--output-format={kind}")
    read = (eccfit.read_csv if kind == "csv" else eccfit.read_jsonl)(io.StringIO(printed))
    swept = eccfit.sweep("double_chip", frame, exact=True)
    assert list(read.columns) == list(swept.columns)
    # Every column but the numbers is the text as given.
    for column in ["code", "note"] + names:
        assert list(read[column]) == [str(v) for v in swept[column]], column
    assert read.loc[3, "note"] == "NA" and read.loc[2, "note"] == ""
    for column in rates + logs:
        assert read[column].dtype == np.float64
        assert np.array_equal(read[column].to_numpy(), swept[column].to_numpy(), equal_nan=True), column
    for n in rates:
        assert [format(x, ".40g") for x in read["exact_" + n]] == [format(x, ".40g") for x in swept["exact_" + n]]
    assert (read["SDC_tr"] == 0).any() and (read["exact_SDC_tr"].map(lambda x: x.log10()) < -1000).any()


def test_printed_digits_are_the_values_read(rng):
    # At the programs' 6 digits, each value read is the one those digits
    # stand for: a Real that prints them again, and the nearest float.
    printed = run("double_chip", table(rng), "--csv")
    read = eccfit.read_csv(io.StringIO(printed))
    plain = pd.read_csv(io.StringIO(printed), dtype=str, keep_default_na=False)
    for n in rates:
        assert [format(x, "g") for x in read["exact_" + n]] == list(plain[n])
        assert list(read[n]) == [float(x) for x in read["exact_" + n]]
    assert "exact_CE_tr" not in eccfit.read_csv(io.StringIO(printed), exact=False)


def nearest(value, text):
    """Whether the real `value` is the one nearest the decimal `text` (ties
    to even), judged in exact fractions: within half a step of the real's
    grid there, a quarter below a power of two, where the steps halve."""
    exact, wanted = Fraction(value.to_decimal()), Fraction(text)
    if exact == 0:
        return abs(wanted) <= Fraction(1, 2**16435)
    size = abs(exact)
    e = size.numerator.bit_length() - size.denominator.bit_length()
    if Fraction(2) ** e > size:
        e -= 1
    step = Fraction(2) ** max(e - 52, -16434)
    power = size == Fraction(2) ** e and e - 52 > -16434
    bound = step / 4 if power and abs(wanted) < abs(exact) else step / 2
    off = abs(exact - wanted)
    return off < bound or (off == bound and (exact / step).numerator % 2 == 0)


def test_exact_values_are_the_nearest_reals(rng):
    from eccfit._read import exact_value

    texts = ["4.01707e-1250", "-7.65178e-1250", "3.6451995318824746e-4951", "1.8225997659412373e-4951",
             "5e-4952", "2.2250738585072011e-308", "4.9406564584124654e-324", "1.18973149535723176e+4932",
             "17.1528", "0.0706768", "1e-400"]
    for _ in range(300):
        digits = rng.randrange(1, 41)
        texts.append(f"{rng.choice('-+ ')}{rng.randrange(10**(digits - 1), 10**digits)}e{rng.randrange(-4990, 4900)}")
    for text in texts:
        value = exact_value(text.strip())
        # From the midpoint past the largest real on, an infinity.
        if abs(Fraction(text.strip())) >= (2 - Fraction(1, 2**53)) * Fraction(2) ** 16383:
            assert value.log10() == math.inf and math.copysign(1, float(value)) == math.copysign(1, float(text))
        else:
            assert nearest(value, text.strip()), text
    for text in ("0", "-0", "inf", "-inf", "nan", "-nan"):
        assert format(exact_value(text), "g") == text


def test_a_table_read_back_sweeps_to_the_same_values(rng):
    frame = table(rng, 30)
    read = eccfit.read_csv(io.StringIO(run("double_chip", frame, "--csv")))
    again = eccfit.sweep("ChipkillDC", read)
    fresh = eccfit.sweep("double_chip", frame)
    assert list(again.columns) == list(fresh.columns)
    pd.testing.assert_frame_equal(again[rates + logs], fresh[rates + logs])
