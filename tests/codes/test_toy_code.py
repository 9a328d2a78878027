"""A code registered beside the real ones reaches Python as they do: the
package built on the toy registry lists it and computes, digit for digit,
what its program prints."""

import os
import pathlib
import subprocess

import pandas as pd
import pytest

import eccfit

program = pathlib.Path(os.environ["ECCFIT_BIN"]) / "eccfit_toy"
rates = [1.5, 0.25, "2e-3", 0.0, 7.0, 1e-300, 3.0, 0.5, "0x1p-3", 11.0, 0.125, 4.0]
widths = ["x2", "x4", "x16"]


def run(args, options=()):
    done = subprocess.run([str(program), *options, "--", *map(str, args)], capture_output=True, text=True)
    return done.returncode, done.stdout, done.stderr


def test_the_registry_lists_the_toy_code():
    assert list(eccfit.codes) == ["secded", "toy"]
    assert eccfit.codes["toy"] == "Toy"
    assert eccfit.programs["toy"] == "eccfit_toy"
    assert list(eccfit.widths["toy"]) == widths


@pytest.mark.parametrize("width", widths)
@pytest.mark.parametrize("digits", [17, 40])
def test_function_and_sweep_print_what_the_program_prints(width, digits):
    status, out, err = run([2.5, width, *rates], ["--digits", str(digits)])
    assert status == 0, err
    assert eccfit.toy(2.5, width, rates).text(digits) == out
    row = dict(zip(eccfit.fields["toy"], [2.5, width, *rates]))
    table = eccfit.sweep("toy", pd.DataFrame([row]), exact=True)
    assert table["code"][0] == "Toy"
    assert [f"{n}:{table['exact_' + n][0]:.{digits}g}" for n in eccfit.class_names] == out.splitlines()[1:]
    assert [float(table[n][0]) for n in eccfit.class_names] == [float(v) for v in eccfit.toy(2.5, width, rates)]


def test_a_bad_width_fails_with_the_programs_message():
    status, out, err = run([1, "x8", *rates])
    assert status == 2 and out == ""
    message = err.splitlines()[0].split(": ", 1)[1]
    with pytest.raises(ValueError) as e:
        eccfit.toy(1, "x8", rates)
    assert str(e.value) == message
    table = pd.DataFrame([dict(zip(eccfit.fields["toy"], [1, w, *rates])) for w in ["x4", "x8"]])
    with pytest.raises(ValueError) as e:
        eccfit.sweep("toy", table)
    assert str(e.value) == f"row 1, column 'width': {message}"
