#!/usr/bin/python3
"""The study of both symbol codes over permanent rates: single-chip-correct
against double-chip-detect, x4 against x8, with the six permanent FIT rates
swept together from 10^-3 to 10^3 FIT and the transient ones held at the
README's example rates.

Runs both programs on one CSV table through standard input, with
--unnormalised, so that the figure shows the rates themselves rather than
shares of the fixed total 40.33, and --log10, whose columns keep the values
below the double range. Prints a few rows and plots the detected and silent
permanent rates into permanent_study.png in the current folder.

    /usr/bin/python3 examples/permanent_study.py [BIN_DIR [PNG]]

BIN_DIR holds the programs: by default the folder on PATH that has them,
else build/bin beside this folder.
"""

import io
import subprocess

import matplotlib

matplotlib.use("Agg")  # no display needed
import matplotlib.pyplot as plt
import numpy as np
import pandas as pd

import programs

bin_dir, png = programs.arguments(__file__, "permanent_study.png")

transient = dict(tr0=14.07517, tr1=0.08066, tr2=1.53254, tr3=2.29881, tr4=1.65353, tr5=0.0)
permanent = np.logspace(-3, 3, 25)  # four a decade
rows = [dict(scale=1, width=width, **transient, **{f"pr{m}": p for m in range(6)})
        for width in ("x4", "x8") for p in permanent]
configurations = pd.DataFrame(rows).to_csv(index=False, float_format="%.17g")

tables = []
for program in ("eccfit_symbol_one", "eccfit_symbol_two"):
    run = subprocess.run([str(bin_dir / program), "--input-format=csv", "--unnormalised", "--log10"],
                         input=configurations, capture_output=True, text=True, check=True)
    tables.append(pd.read_csv(io.StringIO(run.stdout)))
study = pd.concat(tables, ignore_index=True)
study["log10_pr"] = np.log10(study.pr0)

shown = study[study.pr0.isin([1e-3, 1, 1e3])]
print(shown[["code", "width", "pr0", "log10_DUE_pr", "log10_SDC_pr"]].to_string(index=False))

fig, axes = plt.subplots(1, 2, figsize=(10, 4.2), sharex=True)
for ax, rate, title in ((axes[0], "log10_DUE_pr", "DUE_pr"), (axes[1], "log10_SDC_pr", "SDC_pr")):
    # Colour tells the code, the line and marker the width: x4 and x8 lie
    # close together.
    for (code, width), group in study.groupby(["code", "width"]):
        ax.plot(group.log10_pr, group[rate], "-" if width == "x4" else ":", marker="o" if width == "x4" else "s",
                markersize=4 if width == "x4" else 7, fillstyle="full" if width == "x4" else "none",
                color="tab:blue" if code == "ChipkillSC" else "tab:red", label=f"{code} {width}")
    ax.set_xlabel("log10 of each permanent FIT rate (pr0 to pr5)")
    ax.set_ylabel(f"log10 of {title} (FIT, not rescaled)")
    ax.set_title(title)
axes[0].legend()
fig.suptitle("Single-chip-correct against double-chip-detect, x4 against x8")
fig.tight_layout()
fig.savefig(png, dpi=100, metadata={"Software": None})
