"""eccfit.plot: class rates against a swept column, on log axes."""

from . import class_names


def plot(table, x, rates=None, by=None, ax=None, **style):
    """Draw class rates of a sweep (or of a table read with read_csv()) against
    its column `x`, both on log axes, and return the matplotlib Axes.

    `rates` is a class name or a list of them (all six by default); `by`
    names a column (or list) to draw one line per group of, such as "width"
    or "code"; `ax` is the Axes to draw on (a new figure's by default);
    `style` goes to each Axes.plot call. A rate is drawn from its float64
    column on a log axis while every value lies in the float range. When one
    lies below it (a float64 0.0 whose log10_ column is finite), the rates
    are drawn from their log10_ columns instead, on an axis ticked with the
    powers of ten those stand for, so that values such as 4.01707e-1250
    keep their place. Needs matplotlib (Debian: python3-matplotlib).
    """
    try:
        import matplotlib.pyplot as plt
        from matplotlib.ticker import FuncFormatter
    except ImportError as error:
        raise ImportError("eccfit.plot() needs matplotlib (Debian: python3-matplotlib)") from error
    import numpy as np
    import pandas as pd

    rates = list(class_names) if rates is None else [rates] if isinstance(rates, str) else list(rates)
    for name in rates:
        if name not in class_names:
            raise ValueError(f"unknown class rate {name!r} (expected one of {', '.join(class_names)})")
        if name not in table.columns and "log10_" + name not in table.columns:
            raise ValueError(f"the table has no column {name!r} or 'log10_{name}'")
    if x not in table.columns:
        raise ValueError(f"the table has no column {x!r}")

    def logs(part, name):
        if "log10_" + name in part.columns:
            return pd.to_numeric(part["log10_" + name]).to_numpy(dtype=float)
        with np.errstate(divide="ignore", invalid="ignore"):
            return np.log10(pd.to_numeric(part[name]).to_numpy(dtype=float))

    def below(name):
        if name not in table.columns:
            return True
        values = pd.to_numeric(table[name]).to_numpy(dtype=float)
        return bool(np.any((values == 0) & np.isfinite(logs(table, name))))

    as_logs = any(below(name) for name in rates)
    if ax is None:
        _, ax = plt.subplots()
    groups = [((), table)] if by is None else table.groupby(by, sort=False)
    for key, part in groups:
        key = key if isinstance(key, tuple) else (key,)
        order = np.argsort(pd.to_numeric(part[x]).to_numpy(dtype=float), kind="stable")
        xs = pd.to_numeric(part[x]).to_numpy(dtype=float)[order]
        for name in rates:
            ys = logs(part, name) if as_logs else pd.to_numeric(part[name]).to_numpy(dtype=float)
            label = " ".join([str(k) for k in key] + [name])
            ax.plot(xs, ys[order], label=label, **style)
    ax.set_xscale("log")
    ax.set_xlabel(str(x))
    if as_logs:
        ax.yaxis.set_major_formatter(FuncFormatter(lambda v, _: f"$10^{{{v:g}}}$"))
        ax.set_ylabel("rate (FIT), log scale from the log10 columns")
    else:
        ax.set_yscale("log")
        ax.set_ylabel("rate (FIT)")
    ax.legend()
    return ax
