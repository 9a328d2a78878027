"""eccfit.plot draws a sweep's class rates on log axes, and the package
needs matplotlib only for it."""

import subprocess
import sys

import numpy as np
import pandas as pd
import pytest

import eccfit

matplotlib = pytest.importorskip("matplotlib")
matplotlib.use("Agg")

base = dict(scale=1, tr0=14.07517, pr0=13.22824, tr1=0.08066, pr1=0, tr2=1.53254, pr2=1.97617,
            tr3=2.29881, pr3=2.46013, tr4=1.65353, pr4=2.21815, pr5=0.52429)


def study(low):
    return pd.DataFrame([dict(base, width=w, tr5=t) for w in ("x4", "x8") for t in np.logspace(low, 1, 12)])


def test_rates_in_the_float_range_on_log_axes():
    result = eccfit.sweep("double_chip", study(-3))
    ax = eccfit.plot(result, "tr5", rates=["DUE_tr", "SDC_tr"], by="width")
    assert isinstance(ax, matplotlib.axes.Axes)
    assert (ax.get_xscale(), ax.get_yscale()) == ("log", "log")
    lines = {line.get_label(): line for line in ax.get_lines()}
    assert sorted(lines) == ["x4 DUE_tr", "x4 SDC_tr", "x8 DUE_tr", "x8 SDC_tr"]
    x8 = result[result.width == "x8"]
    assert list(lines["x8 SDC_tr"].get_xdata()) == list(x8.tr5)
    assert list(lines["x8 SDC_tr"].get_ydata()) == list(x8.SDC_tr)


def test_rates_below_the_float_range_keep_their_place():
    # SDC_tr reaches 1e-519 here: drawn from the log10 columns, ticked as
    # the powers of ten they stand for.
    result = eccfit.sweep("double_chip", study(-300)).query("width == 'x4'")
    assert (result.SDC_tr == 0).any()
    ax = eccfit.plot(result, "tr5", rates="SDC_tr")
    (line,) = ax.get_lines()
    assert ax.get_xscale() == "log" and list(line.get_ydata()) == list(result.log10_SDC_tr)
    assert ax.yaxis.get_major_formatter()(-500.0, 0) == "$10^{-500}$"
    # A table read back from the program's CSV draws alike: its columns
    # are strs and floats.
    read = eccfit.read_csv(__import__("io").StringIO(result.astype(str).to_csv(index=False)), exact=False)
    (again,) = eccfit.plot(read, "tr5", rates="SDC_tr").get_lines()
    assert list(again.get_ydata()) == list(result.log10_SDC_tr)


def test_matplotlib_stays_optional():
    script = """
import sys
sys.modules["matplotlib"] = None
import eccfit
print(eccfit.secded(1).CE_tr)
try:
    eccfit.plot(None, "scale")
except ImportError as e:
    print(e)
"""
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True)
    assert (done.returncode, done.stdout, done.stderr) == (
        0, "17.1528\neccfit.plot() needs matplotlib (Debian: python3-matplotlib)\n", "")
