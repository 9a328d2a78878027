"""Where the study examples find the programs and put their plot.

Each takes [BIN_DIR [PNG]] on its command line. BIN_DIR holds the programs:
by default the folder on PATH that has them, else build/bin beside the
examples' folder. PNG is where the plot goes: by default a file named for
the script in the current folder, wherever the script is run from.
"""

import pathlib
import shutil
import sys


def arguments(script, default_png):
    """BIN_DIR and PNG for the script at path `script` (its __file__)."""
    # Not resolved: a link to the examples keeps build/ beside the link.
    examples = pathlib.Path(script).absolute().parent
    on_path = shutil.which("eccfit_symbol_one")
    default_bin = pathlib.Path(on_path).parent if on_path else examples.parent / "build" / "bin"
    bin_dir = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else default_bin
    png = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else pathlib.Path(default_png)
    return bin_dir, png
