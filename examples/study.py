#!/usr/bin/python3
"""A study from named configurations to a plot.

Runs both symbol-code calculators on examples/study.csv, reads their CSV
output with its log10 columns into one pandas table and plots the
logarithm of the transient SDC rate against the transient rate of fault
mode 5, both codes and both widths. Values far below the double range,
which read as 0.0 into a float column, keep their size in the logarithms.

    /usr/bin/python3 examples/study.py [BIN_DIR [PNG]]

BIN_DIR holds the programs: by default the folder on PATH that has them,
else build/bin beside this folder. PNG is where the plot goes: study.png in
the current folder by default, wherever the script is run from.
"""

import io
import pathlib
import subprocess

import matplotlib

matplotlib.use("Agg")  # no display needed
import matplotlib.pyplot as plt
import numpy as np
import pandas as pd

import programs

here = pathlib.Path(__file__).absolute().parent
bin_dir, png = programs.arguments(__file__, "study.png")

tables = []
for program in ("eccfit_symbol_one", "eccfit_symbol_two"):
    with open(here / "study.csv") as configurations:
        run = subprocess.run([str(bin_dir / program), "--input-format=csv", "--csv", "--log10"],
                             stdin=configurations, capture_output=True, text=True, check=True)
    tables.append(pd.read_csv(io.StringIO(run.stdout)))
study = pd.concat(tables, ignore_index=True)
study = study.set_index(["code", "name"])

# The rates below the double range became 0.0; their logarithms did not.
below = study[(study.SDC_tr == 0) & (study.log10_SDC_tr > -np.inf)]
print(below[["SDC_tr", "log10_SDC_tr"]].to_string())

fig, ax = plt.subplots(figsize=(7, 4.5))
for (code, width), group in study[study.tr5 > 0].groupby(["code", "width"]):
    ax.plot(np.log10(group.tr5), group.log10_SDC_tr, marker="o", markersize=3, label=f"{code} {width}")
ax.axhline(np.log10(np.finfo(float).tiny), color="grey", linestyle=":", label="smallest normal double")
ax.set_xlabel("log10 of the transient FIT rate of mode 5")
ax.set_ylabel("log10 of SDC_tr (FIT)")
ax.set_title("Transient SDC rate, both symbol codes")
ax.legend()
fig.tight_layout()
png.parent.mkdir(parents=True, exist_ok=True)
fig.savefig(png, dpi=100, metadata={"Software": None})
