"""eccfit for notebooks: the memory-reliability calculators as functions.

One function for each code of `codes`: secded(scale), single_chip(scale,
width, rates) and double_chip(scale, width, rates) compute one configuration
and return its six printed class rates, as the programs eccfit_bitwise,
eccfit_symbol_one and eccfit_symbol_two print them; sweep(code, table) computes a whole table of configurations on threads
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

from ._core import Real, class_names as _names, codes as _table, compute as _compute
from ._core import version as __version__

#: The codes, by the name the functions and sweep() take, and their banners,
#: in the registry's order.
codes = {key: banner for key, _, banner, _, _ in _table}

#: The program of each code; sweep() takes these names and the banners too.
programs = {key: program for key, program, _, _, _ in _table}

#: The columns of each code's configurations, in command-line order: the
#: programs' CSV input names them so.
fields = {key: keys for key, _, _, keys, _ in _table}

#: The device widths each code takes; none for a code that takes the scale alone.
widths = {key: w for key, _, _, _, w in _table}

__all__ = ["Real", "Result", *codes, "sweep", "read_csv", "read_jsonl", "plot", "codes", "programs", "fields",
           "widths", "class_names", "rate_names"]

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
    banner, a value of `codes` ("SECDED", "ChipkillSC", ...); str() gives
    what the program prints, and text(digits) what it prints with --digits.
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


def _fixed_code(key):
    def run(scale, unnormalised=False):
        return _run(key, [scale], unnormalised)

    run.__doc__ = f"""The {codes[key]} code with its built-in fault data, times `scale`, as {programs[key]} prints it.

    The six rates are rescaled to add up to 40.33 (times `scale`), as the
    programs print them; with unnormalised=True they are the model's own in
    FIT, times `scale`, as --unnormalised prints them.
    """
    return run


def _symbol_code(key):
    def run(scale, width, rates, unnormalised=False):
        return _run(key, [scale, width] + _rates(rates), unnormalised)

    shown = " or ".join(f'"{w}"' for w in widths[key])
    run.__doc__ = f"""The symbol code "{codes[key]}", as {programs[key]} prints it.

    `width` is {shown}; `rates` the twelve FIT rates in command-line
    order: tr0, pr0, tr1, pr1, ..., tr5, pr5; the six rates are rescaled to
    add up to 40.33 (times `scale`), or with unnormalised=True they are the
    model's own in FIT, times `scale`, as --unnormalised prints them.
    """
    return run


# A function for each code, by its key: secded(scale), single_chip(scale,
# width, rates) and so on.
for _key in codes:
    globals()[_key] = (_symbol_code if widths[_key] else _fixed_code)(_key)
    globals()[_key].__name__ = globals()[_key].__qualname__ = _key
del _key


from ._sweep import sweep  # noqa: E402
from ._read import read_csv, read_jsonl  # noqa: E402
from ._plot import plot  # noqa: E402
