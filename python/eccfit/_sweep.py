"""eccfit.sweep: a table of configurations in, a DataFrame of class rates out."""

import warnings as _warnings
from collections.abc import Iterable, Mapping

from . import _core
from . import _whole, class_names, codes, fields, programs

# Every name sweep() takes for a code, lower case: the package's, the
# program's and the banner.
_names = {alias.lower(): key for key in codes for alias in (key, programs[key], codes[key])}


def _code(code):
    if isinstance(code, str) and code.strip().lower() in _names:
        return _names[code.strip().lower()]
    shown = _core.quote(code if isinstance(code, str) else repr(code))
    raise ValueError(f"unknown code {shown} (expected one of {', '.join(sorted(set(_names)))})")


def _columns(code):
    return fields[code]


# Columns a sweep writes: an input column of one of these names (a table
# read back from the programs or from an earlier sweep) is replaced.
_outputs = {"code"} | {p + n.lower() for n in class_names for p in ("", "log10_", "exact_")}


def _is_output(column):
    return str(column).strip().lower() in _outputs


def _match(columns, wanted, where):
    """The column of each wanted name, matched case-insensitively."""
    found = {}
    for column in columns:
        key = str(column).strip().lower()
        if key in wanted:
            if key in found:
                raise ValueError(f"{where}two columns for '{key}': {_core.quote(str(found[key]))} and "
                                 f"{_core.quote(str(column))}")
            found[key] = column
    for name in wanted:
        if name not in found:
            raise ValueError(f"{where}missing column '{name}' (the columns are {', '.join(wanted)})")
    return found


def _source(series):
    """A column as the core reads it: float64, int64 and object arrays where
    they lie; any other kind boxed a slice at a time, when it is read."""
    import numpy as np

    dtype = series.dtype
    if isinstance(dtype, np.dtype) and (dtype == np.float64 or dtype == np.int64 or dtype == object):
        return np.asarray(series.to_numpy())
    return lambda start, stop: series.iloc[start:stop].to_numpy(dtype=object)


def _objects(cells):
    import numpy as np

    column = np.empty(len(cells), dtype=object)
    for i, v in enumerate(cells):  # element by element: a cell may be a sequence
        column[i] = v
    return column


def _inferred(column):
    import pandas as pd

    series = pd.Series(column, dtype=object)
    try:
        return series.infer_objects()
    except OverflowError:  # an int beyond int64 and float: the cells as they are
        return series


def _from_rows(table, wanted):
    """A table of mappings as a DataFrame, and its configuration columns as
    the cells were given (None stays None, an int of any size stays an int)."""
    import numpy as np
    import pandas as pd

    rows = []
    for n, row in enumerate(table):
        if not isinstance(row, Mapping):
            raise TypeError(f"row {n}: a row must be a mapping of column names to cells, not a {type(row).__name__}")
        row = dict(row)
        rename = {column: name for name, column in _match(row, wanted, f"row {n}: ").items()}
        rows.append({rename.get(k, k): v for k, v in row.items()})
    if not rows:  # no rows, as an empty DataFrame has them: the columns still stand
        return pd.DataFrame(columns=list(wanted)), None
    names = list(dict.fromkeys(k for row in rows for k in row))
    cells = {name: _objects([row.get(name, np.nan) for row in rows]) for name in names}
    frame = pd.DataFrame({name: _inferred(column) for name, column in cells.items()})
    return frame, [cells[name] for name in wanted]


def _label(index, row):
    if index is None:
        return str(row)
    import numpy as np

    label = index[row]
    if isinstance(label, (int, np.integer)) and not isinstance(label, (bool, np.bool_)):
        return str(int(label))
    return _core.quote(str(label))


def _is_dask(table):
    # dask.dataframe's collections, or dask_expr's in later versions.
    return type(table).__module__.split(".")[0] in ("dask", "dask_expr") and hasattr(table, "map_partitions")


def _dask_sweep(code, table, jobs, exact, unnormalised):
    import dask.dataframe as dd

    if not isinstance(table, dd.DataFrame):
        raise TypeError("sweep() takes a pandas DataFrame, a Dask DataFrame or an iterable of mappings "
                        f"(one per row, such as a list of dicts), not a Dask {type(table).__name__}")
    # The empty partition's sweep is the result's layout; each partition on
    # one thread unless asked otherwise, as a Dask worker runs a task each.
    meta = sweep(code, table._meta, jobs=1, exact=exact, unnormalised=unnormalised)
    # Without known divisions the index may start afresh in each partition
    # (as dd.read_csv makes it), so a bad row's label names its partition too.
    return table.map_partitions(_partition, code, 1 if jobs is None else jobs, exact, unnormalised,
                                not table.known_divisions, meta=meta)


def _partition(part, code, jobs, exact, unnormalised, local, partition_info=None):
    try:
        return sweep(code, part, jobs=jobs, exact=exact, unnormalised=unnormalised)
    except (TypeError, ValueError) as error:
        if not local or partition_info is None:
            raise
        raise type(error)(f"partition {partition_info['number']}: {error}") from None


def sweep(code, table, jobs=None, exact=False, unnormalised=False):
    """Compute every configuration of `table` and return a pandas DataFrame.

    `code` is a key of `codes` ("secded", "single_chip", "double_chip"), or
    a program's name ("eccfit_symbol_two") or banner ("ChipkillDC"), in any
    case. `table` is a pandas DataFrame, a Dask DataFrame, or an iterable of
    mappings (one per row), with the columns of the programs' CSV input, as
    `fields` gives them: scale, width, tr0, pr0, ..., tr5, pr5 (scale alone
    for secded), matched case-insensitively. A str cell is read as the
    command line reads it (in the C locale, whatever locale Python has
    set), an int as its digits would be (10**400 is inf), a float or an
    eccfit.Real exactly; a float NaN is a NaN, but None or pd.NA is no
    number (TypeError).

    The result has the input's index and holds `code` (the banner) first,
    then the input columns but those named like outputs (code, the rates,
    their log10_ and exact_ columns: a table read back is swept afresh),
    then the six rates CE_tr ... SDC_pr as float64 (the double nearest each
    value, 0.0 below the float range), then log10_CE_tr ... log10_SDC_pr,
    each the double nearest the exact decimal logarithm of the value (what
    --log10 prints with 17 significant digits: -inf for 0, nan for a NaN or
    a negative rate), and with exact=True also exact_CE_tr ...
    exact_SDC_pr, the eccfit.Real values. The values are those the command
    line prints, bit for bit: rescaled to add up to 40.33 times the scale,
    or with unnormalised=True the model's own rates in FIT times the scale,
    as --unnormalised prints them.

    The rows are read a chunk at a time and computed sixteen at a time side
    by side, as the programs' batches are, on `jobs` threads (0 to 1024, as
    --jobs; 0 or None, the default: one per CPU the process may use, and
    one per partition for a Dask DataFrame) that do not hold the
    interpreter lock and compute the log10 columns too. Ctrl-C stops them
    within milliseconds and raises KeyboardInterrupt.

    A row costs its result: 8 bytes for each float64 column (the twelve the
    sweep adds and those of the input, which the result copies), 8 for
    `code` and for each object column (the objects themselves are shared),
    and with exact=True about 400 for its six Reals. Beyond that a sweep
    holds only the rows in flight: two chunks of 4096 rows (32 per thread
    with more than 128 threads) at about 1 KB a row, some 8 MB whatever the
    table's size. Cells of float64, int64 and object columns are read
    where they lie; those of other kinds (float32, Int64, category, ...)
    are boxed a chunk at a time.

    A row that cannot run raises ValueError "row L, column 'width': ..."
    with the command line's message, and a cell of a wrong type TypeError
    "row L, column 'scale': ...", where L is the row's index label (its
    position for an iterable; for a Dask DataFrame from pandas, a row
    number of the whole table, and for one without known divisions, as
    dd.read_csv makes, "partition P: row L" within partition P). Numbers not read in full warn "row
    L: '1,5' read as 1". User text in messages is quoted, escaped and cut
    as the programs quote it.
    """
    code = _code(code)
    wanted = _columns(code)
    if jobs is not None:
        # Up to the programs' bound; 0 is the default, as for --jobs.
        jobs = _whole("jobs", jobs, 0, 1024)
    if _is_dask(table):
        return _dask_sweep(code, table, jobs, exact, unnormalised)
    import numpy as np
    import pandas as pd

    if isinstance(table, pd.DataFrame):
        found = _match(table.columns, wanted, "")
        names = [found[name] for name in wanted]
        sources = [_source(table[column]) for column in names]
        index = table.index
    elif isinstance(table, (str, bytes, Mapping, pd.Series, pd.Index, np.ndarray)) or not isinstance(table, Iterable):
        raise TypeError("sweep() takes a pandas DataFrame, a Dask DataFrame or an iterable of mappings "
                        f"(one per row, such as a list of dicts), not a {type(table).__name__}")
    else:
        table, sources = _from_rows(table, wanted)
        names, index = list(wanted), None
        if sources is None:
            sources = [np.empty(0, dtype=object) for _ in wanted]
    count = len(table)
    # The result's columns are made first and the rates written straight
    # into them: a row costs its result and nothing more, beyond the rows
    # being read. Where pandas gives no writable view of a new column (with
    # copy-on-write), its array goes in afterwards.
    dropped = [c for c in table.columns if _is_output(c)]
    result = table.drop(columns=dropped) if dropped else table.copy()
    banner = np.empty(count, dtype=object)
    banner.fill(codes[code])  # one str for every row
    result.insert(0, "code", banner)
    outputs = list(class_names) + ["log10_" + n for n in class_names]
    arrays = []
    for name in outputs:
        result[name] = np.zeros(count)
        array = result[name].to_numpy()
        arrays.append(array if array.flags.writeable and array.flags.c_contiguous else np.zeros(count))
    reals = [[None] * count for _ in class_names] if exact else None
    bad, notes = _core.sweep(code, sources, count, jobs or 0, arrays, reals, bool(unnormalised)) if count else (None, [])
    for row, note in notes:
        _warnings.warn(f"row {_label(index, row)}: {note}", stacklevel=2)
    if bad is not None:
        is_type, row, column, message = bad
        raise (TypeError if is_type else ValueError)(
            f"row {_label(index, row)}, column {_core.quote(str(names[column]))}: {message}")
    for name, array in zip(outputs, arrays):
        if not np.shares_memory(array, result[name].to_numpy()):
            result[name] = array
    if exact:
        for name, column in zip(class_names, reals):
            result["exact_" + name] = _objects(column)
    return result
