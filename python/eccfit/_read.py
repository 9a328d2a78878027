"""Reading the programs' CSV and JSON Lines output back, exactly."""

import json as _json
import math as _math
import re as _re

from . import Real, _core, class_names

_smallest_normal = 2.2250738585072014e-308
_number = _re.compile(r"\s*([+-]?)(\d*)(?:\.(\d*))?(?:[eE]([+-]?\d+))?\s*\Z")


def _rounded(negative, num, den):
    """num / den (> 0) rounded once to a real: 53 bits, down to 2^-16434."""
    b = num.bit_length() - den.bit_length()
    if (num << max(-b, 0)) < (den << max(b, 0)):
        b -= 1  # now 2^b <= num / den < 2^(b+1)
    shift = max(b - 52, -16434)
    n, d = (num << -shift, den) if shift < 0 else (num, den << shift)
    sig, rest = divmod(n, d)
    if 2 * rest > d or (2 * rest == d and sig & 1):
        sig += 1
    if sig == 0:
        return Real(-0.0 if negative else 0.0)
    while sig >= 1 << 53:
        sig >>= 1
        shift += 1
    while sig < 1 << 52:
        sig <<= 1
        shift -= 1
    return _core.real_of_parts(negative, sig, shift)


def exact_value(text):
    """The real nearest the decimal `text`, as the programs print a rate:
    4.01707e-1250 stays itself, where float() gives 0.0."""
    value = float(text)
    if _smallest_normal <= abs(value) < _math.inf or value != value:
        return Real(value)  # a normal double: the nearest real is the nearest double
    found = _number.match(text)
    if not found or not (found.group(2) or found.group(3)):
        return Real(value)  # an infinity as a word, which float() read
    sign, whole, fraction, exponent = found.groups()
    fraction = fraction or ""
    digits = (whole + fraction).lstrip("0")
    negative = sign == "-"
    if not digits:
        return Real(-0.0 if negative else 0.0)
    power = int(exponent or 0) - len(fraction)
    # Past these the value is 0 or infinite in a real, and the integers
    # would only grow.
    if power + len(digits) < -5000:
        return Real(-0.0 if negative else 0.0)
    if power + len(digits) > 5000:
        return Real(-_math.inf if negative else _math.inf)
    m = int(digits)
    return _rounded(negative, m * 10**power, 1) if power >= 0 else _rounded(negative, m, 10**-power)


def _typed(columns, exact):
    """The columns as read (strs), typed: the rates float64 and, with
    `exact`, exact_ columns of Reals; the log10 columns float64; the others
    strs as they stand."""
    import numpy as np
    import pandas as pd

    data = {}
    reals = {}
    logs = {"log10_" + n for n in class_names}
    for name, cells in columns.items():
        if name in class_names:
            values = [exact_value(c) if isinstance(c, str) else Real(float(c)) for c in cells]
            data[name] = np.array([float(v) for v in values], dtype=np.float64)
            if exact:
                reals["exact_" + name] = pd.Series(values, dtype=object)
        elif name in logs:
            data[name] = np.array([float(c) for c in cells], dtype=np.float64)
        else:
            data[name] = pd.Series(cells, dtype=object)
    frame = pd.DataFrame(data)
    for name, series in reals.items():
        frame[name] = series
    return frame


def read_csv(source, exact=True):
    """The programs' CSV output (--csv, with or without --log10) as a
    pandas DataFrame, read exactly: each rate column float64 (the double
    nearest the printed value, 0.0 below the float range) and, with exact
    (the default), its exact_ column of eccfit.Real values (the real nearest
    the printed value: with --digits 17, the value the program computed);
    each log10_ column float64, the double its 17 digits stand for (where
    pandas' own reader may be 1 ulp off); every other column, code and the
    input fields among them, as strs exactly as printed (no NaN for an empty
    cell or "NA"). `source` is a path or an open text file.
    """
    import csv

    def rows(f):
        reader = csv.reader(f)
        header = next(reader, None)
        if header is None:
            return {}
        columns = {name: [] for name in header}
        if len(columns) != len(header):
            raise ValueError("the header repeats a column name")
        for n, row in enumerate(reader, 2):
            if len(row) != len(header):
                raise ValueError(f"line {n}: {len(row)} cells, where the header has {len(header)}")
            for cells, cell in zip(columns.values(), row):
                cells.append(cell)
        return columns

    if hasattr(source, "read"):
        return _typed(rows(source), exact)
    with open(source, newline="", encoding="utf-8", errors="surrogateescape") as f:
        return _typed(rows(f), exact)


def read_jsonl(source, exact=True):
    """The programs' JSON Lines output as a pandas DataFrame, typed as
    read_csv() types the CSV: the rates float64 and exact_ Reals (their
    numbers are read from their text, so 4.01707e-1250 stays itself rather
    than becoming int64 0), the log10_ keys float64, the other keys strs.
    `source` is a path or an open text file.
    """

    def rows(f):
        columns = {}
        count = 0
        for n, line in enumerate(f, 1):
            if not line.strip():
                continue
            record = _json.loads(line, parse_float=str, parse_int=str)
            if not isinstance(record, dict):
                raise ValueError(f"line {n}: not a JSON object")
            for key, value in record.items():
                columns.setdefault(key, [None] * count).append(value)
            count += 1
            for cells in columns.values():
                if len(cells) < count:
                    cells.append(None)
        return columns

    if hasattr(source, "read"):
        return _typed(rows(source), exact)
    with open(source, encoding="utf-8") as f:
        return _typed(rows(f), exact)
