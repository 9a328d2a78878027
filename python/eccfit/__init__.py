"""eccfit for notebooks: the three memory-reliability calculators as functions.

secded(scale), single_chip(scale, width, rates) and double_chip(scale, width,
rates) compute one configuration and return its six printed class rates, as
the programs eccfit_bitwise, eccfit_symbol_one and eccfit_symbol_two print
them; sweep(code, table) computes a whole table of configurations on threads
and returns a pandas DataFrame (a Dask DataFrame for a Dask one); read_csv()
and read_jsonl() read the programs' output back exactly, and plot() draws a
sweep on log axes. Each rate is an eccfit.Real, which keeps the
values below the float range (4.01707e-1250) that only eccfit computes.

Numbers may be floats, taken exactly, or strs, read as the command line reads
them (as C's atof does in the C locale, whatever locale Python has set, with
a warning when the text is not read in full).
Input the command line rejects raises ValueError with its message.
"""

import operator as _operator
import warnings as _warnings
from collections.abc import Mapping

from ._core import Real, class_names as _names, compute as _compute
from ._core import version as __version__

__all__ = ["Real", "Result", "secded", "single_chip", "double_chip", "sweep", "read_csv", "read_jsonl", "plot",
           "codes", "programs", "class_names", "rate_names"]

#: The codes, by the name the functions and sweep() take, and their banners.
codes = {"secded": "SECDED", "single_chip": "ChipkillSC", "double_chip": "ChipkillDC"}

#: The program of each code; sweep() takes these names and the banners too.
programs = {"secded": "eccfit_bitwise", "single_chip": "eccfit_symbol_one", "double_chip": "eccfit_symbol_two"}

#: The six class rates in printed order.
class_names = tuple(_names)

#: The rates after the scale factor and the width, in command-line order.
rate_names = tuple(f"{kind}{m}" for m in range(6) for kind in ("tr", "pr"))


def _whole(name, value, low, high):
    """`value` as an int from `low` to `high`: any whole number, numpy's
    among them, but not a bool or a float; ValueError otherwise."""
    try:
        count = None if isinstance(value, bool) else _operator.index(value)
    except TypeError:
        count = None
    if count is None or not low <= count <= high:
        raise ValueError(f"{name} must be a whole number from {low} to {high}, not {value!r}")
    return count


class Result:
    """The six printed class rates of one configuration, normalised and scaled.

    The attributes CE_tr, CE_pr, DUE_tr, DUE_pr, SDC_tr and SDC_pr are
    eccfit.Real values; iterating gives them in that order. `code` is the
    banner ("SECDED", "ChipkillSC" or "ChipkillDC"); str() gives what the
    program prints, and text(digits) what it prints with --digits.
    """

    __slots__ = ("code",) + class_names

    def __init__(self, code, rates):
        self.code = code
        for name, value in zip(class_names, rates, strict=True):
            setattr(self, name, value)

    def __iter__(self):
        return (getattr(self, name) for name in class_names)

    def __len__(self):
        return len(class_names)

    def __getitem__(self, key):
        if isinstance(key, str):
            if key not in class_names:
                raise KeyError(key)
            return getattr(self, key)
        return tuple(self)[key]

    def __eq__(self, other):
        if not isinstance(other, Result):
            return NotImplemented
        return self.code == other.code and tuple(self) == tuple(other)

    __hash__ = None

    def text(self, digits=6):
        """The program's output: the banner, then one label:value line per rate,
        with `digits` significant digits (1 to 40, as --digits)."""
        digits = _whole("digits", digits, 1, 40)
        lines = [self.code] + [f"{name}:{value:.{digits}g}" for name, value in zip(class_names, self)]
        return "\n".join(lines) + "\n"

    def __str__(self):
        return self.text()

    def __repr__(self):
        inner = ", ".join(f"{name}={value}" for name, value in zip(class_names, self))
        return f"<eccfit.Result {self.code}: {inner}>"


def _run(code, fields, unnormalised):
    banner, rates, notes = _compute(code, fields, bool(unnormalised))
    for note in notes:
        _warnings.warn(note, stacklevel=3)
    return Result(banner, rates)


def _rates(rates):
    # A text or a mapping would be taken apart into characters or keys.
    if isinstance(rates, (str, bytes, Mapping)):
        raise TypeError(f"rates must be a sequence of twelve numbers, not a {type(rates).__name__}")
    rates = list(rates)
    if len(rates) != len(rate_names):
        raise ValueError(f"expected 12 rates (tr0, pr0, ..., tr5, pr5), got {len(rates)}")
    return rates


def secded(scale, unnormalised=False):
    """The SECDED code over 18 devices with its built-in fault data, times `scale`.

    The six rates are rescaled to add up to 40.33 (times `scale`), as the
    programs print them; with unnormalised=True they are the model's own in
    FIT, times `scale`, as --unnormalised prints them.
    """
    return _run("secded", [scale], unnormalised)


def single_chip(scale, width, rates, unnormalised=False):
    """The single-chip-correct symbol code ("ChipkillSC").

    `width` is "x4" (36 devices) or "x8" (18 devices); `rates` the twelve FIT
    rates in command-line order: tr0, pr0, tr1, pr1, ..., tr5, pr5;
    `unnormalised` as for secded().
    """
    return _run("single_chip", [scale, width] + _rates(rates), unnormalised)


def double_chip(scale, width, rates, unnormalised=False):
    """The double-chip-detect symbol code ("ChipkillDC"); arguments as single_chip()."""
    return _run("double_chip", [scale, width] + _rates(rates), unnormalised)


from ._sweep import sweep  # noqa: E402
from ._read import read_csv, read_jsonl  # noqa: E402
from ._plot import plot  # noqa: E402
