"""eccfit.sweep: tables in, a DataFrame out, the same values as one call per
configuration."""

import math
import re
import subprocess
import sys
import threading
import warnings

import numpy as np
import pandas as pd
import pytest

import eccfit

from conftest import random_configuration

names = ["scale", "width"] + list(eccfit.rate_names)


def frame(rng, count, code="double_chip"):
    configs = [random_configuration(rng, code) for _ in range(count)]
    for c in configs[::3]:
        c[2 + rng.randrange(12)] = 0.0  # rates far below the double range
    return pd.DataFrame([dict(zip(names, c)) for c in configs])


# Fifty rows: three full groups side by side and a part, each row as one
# call computes it.
@pytest.mark.parametrize("code", ["single_chip", "double_chip"])
def test_columns_and_values(rng, code):
    table = frame(rng, 50, code)
    table.insert(0, "study", [f"s{i}" for i in range(len(table))])
    table.index = table.index * 10
    out = eccfit.sweep(code, table, exact=True)
    rates = list(eccfit.class_names)
    assert list(out.columns) == (["code"] + list(table.columns) + rates + ["log10_" + n for n in rates] +
                                 ["exact_" + n for n in rates])
    assert (out["code"] == eccfit.codes[code]).all()
    pd.testing.assert_frame_equal(out[table.columns], table)
    for n in rates:
        assert out[n].dtype == np.float64 and out["log10_" + n].dtype == np.float64
    for (_, row), (_, config) in zip(out.iterrows(), table.iterrows()):
        one = getattr(eccfit, code)(config["scale"], config["width"], [config[n] for n in eccfit.rate_names])
        for n in rates:
            exact = row["exact_" + n]
            assert isinstance(exact, eccfit.Real) and format(exact, ".40g") == format(one[n], ".40g")
            assert np.array_equal(row[n], float(one[n]), equal_nan=True)
            assert np.array_equal(row["log10_" + n], one[n].log10(), equal_nan=True)
    if code == "double_chip":
        assert (out["SDC_tr"] == 0).any() and (out["log10_SDC_tr"] < -300).any()


def test_without_exact_columns_and_secded(rng):
    out = eccfit.sweep("secded", pd.DataFrame({"Scale": ["1", "2.5", 0.5]}))
    assert list(out.columns) == ["code", "Scale"] + list(eccfit.class_names) + ["log10_" + n for n in eccfit.class_names]
    assert [float(eccfit.secded(s).CE_tr) for s in ("1", "2.5", 0.5)] == list(out["CE_tr"])


def test_mappings_and_case(rng):
    table = frame(rng, 20, "single_chip")
    rows = [{k.upper() if i % 2 else k: v for k, v in row.items()} for i, row in enumerate(table.to_dict("records"))]
    from_rows = eccfit.sweep("single_chip", iter(rows))
    from_frame = eccfit.sweep("single_chip", table)
    pd.testing.assert_frame_equal(from_rows, from_frame)
    upper = table.rename(columns=str.upper)
    assert list(eccfit.sweep("single_chip", upper).columns[1:15]) == list(upper.columns)


@pytest.mark.parametrize("code", ["single_chip", "double_chip"])
def test_threads_give_the_same_values(rng, code):
    table = frame(rng, 64, code)
    one = eccfit.sweep(code, table, jobs=1, exact=True)
    pd.testing.assert_frame_equal(eccfit.sweep(code, table, jobs=7, exact=True).astype(str), one.astype(str))
    pd.testing.assert_frame_equal(eccfit.sweep(code, table, jobs=np.int64(3), exact=True).astype(str), one.astype(str))
    pd.testing.assert_frame_equal(eccfit.sweep(code, table), one.drop(columns=[c for c in one if c.startswith("exact_")]))
    # Sweeps from several Python threads at once.
    outs = [None] * 4

    def work(k):
        outs[k] = eccfit.sweep(code, table, jobs=2)

    threads = [threading.Thread(target=work, args=(k,)) for k in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for o in outs:
        pd.testing.assert_frame_equal(o, outs[0])


def test_a_sweep_short_of_threads_runs_on_those_it_has(rng, tmp_path):
    # Under an address-space limit only a few 8 MB thread stacks fit: the
    # sweep runs on the threads it could start, with the same values.
    table = frame(rng, 64 * 16)
    path = tmp_path / "table.pkl"
    table.to_pickle(path)
    script = f"""
import resource, sys, pandas as pd, eccfit
table = pd.read_pickle({str(path)!r})
one = eccfit.sweep("double_chip", table, jobs=1)
size = int(next(l for l in open("/proc/self/status") if l.startswith("VmSize")).split()[1]) * 1024
resource.setrlimit(resource.RLIMIT_AS, (size + (64 << 20), resource.RLIM_INFINITY))
many = eccfit.sweep("double_chip", table, jobs=64)
pd.testing.assert_frame_equal(many, one)
print("same")
"""
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True)
    assert (done.returncode, done.stdout, done.stderr) == (0, "same\n", "")


def test_errors_name_the_row(rng):
    table = frame(rng, 5)
    table.loc[3, "width"] = "x16"
    with pytest.raises(ValueError, match=r"^row 3, column 'width': unknown device width 'x16' \(expected x4 or x8\)$"):
        eccfit.sweep("double_chip", table)
    with pytest.raises(ValueError, match="missing column 'pr5'"):
        eccfit.sweep("double_chip", table.drop(columns=["pr5"]))
    with pytest.raises(ValueError, match="row 1: missing column 'scale'"):
        eccfit.sweep("secded", [{"scale": 1}, {"sale": 2}])
    with pytest.raises(ValueError, match="two columns for 'scale'"):
        eccfit.sweep("secded", pd.DataFrame({"scale": [1], "SCALE": [2]}))
    with pytest.raises(ValueError, match="unknown code"):
        eccfit.sweep("chipkill", table)
    for jobs in (-1, 1025, 2**40, 2.0, True, "2"):
        with pytest.raises(ValueError, match="jobs must be a whole number from 0 to 1024"):
            eccfit.sweep("double_chip", table, jobs=jobs)
    table.loc[3, "width"] = "x4"
    # 0 is the default, as for --jobs.
    pd.testing.assert_frame_equal(eccfit.sweep("double_chip", table, jobs=0), eccfit.sweep("double_chip", table))
    with pytest.raises(ValueError, match=r"^row 1, column 'scale': a field is not valid text: '2\\200'$"):
        eccfit.sweep("secded", [{"scale": 1}, {"scale": "2\udc80"}])
    with pytest.raises(TypeError, match="row 2, column 'scale': a field must be a number or a str, not NoneType"):
        eccfit.sweep("secded", pd.DataFrame({"scale": [1, 2, None]}, dtype=object))
    table.loc[3, "width"] = math.nan
    with pytest.raises(TypeError, match="row 3, column 'width': the device width must be a str"):
        eccfit.sweep("double_chip", table)


def test_warnings_name_the_row():
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        out = eccfit.sweep("secded", [{"scale": "1"}, {"scale": "1,5"}])
    assert [str(w.message) for w in caught] == ["row 1: '1,5' read as 1"]
    assert out["CE_tr"][0] == out["CE_tr"][1]


def test_empty_table():
    out = eccfit.sweep("secded", pd.DataFrame({"scale": []}))
    assert len(out) == 0 and "log10_SDC_pr" in out
    # No rows at all, as an empty DataFrame has none.
    out = eccfit.sweep("double_chip", [])
    assert len(out) == 0 and list(out.columns[:4]) == ["code", "scale", "width", "tr0"] and "SDC_pr" in out


def test_code_is_first_and_replaces_an_input_code(rng):
    table = frame(rng, 20)
    fresh = eccfit.sweep("double_chip", table, exact=True)
    assert list(fresh.columns[:2]) == ["code", "scale"]
    # A single-chip result swept again as double-chip: its code and its
    # rate columns are the new sweep's, not stale copies beside them.
    stale = eccfit.sweep("single_chip", table, exact=True).rename(columns={"log10_CE_tr": "LOG10_ce_tr"})
    again = eccfit.sweep("double_chip", stale, exact=True)
    pd.testing.assert_frame_equal(again.astype(str), fresh.astype(str))


@pytest.mark.parametrize("key", ["double_chip", "eccfit_symbol_two", "ChipkillDC", "chipkilldc"])
def test_programs_and_banners_name_codes(rng, key):
    table = frame(rng, 8)
    pd.testing.assert_frame_equal(eccfit.sweep(key, table), eccfit.sweep("double_chip", table))


def test_sweep_says_what_it_takes(rng):
    table = frame(rng, 3)
    for wrong in (table["scale"], table.to_numpy(), "scale", 5, {"scale": [1, 2]}):
        with pytest.raises(TypeError, match=r"^sweep\(\) takes a pandas DataFrame, a Dask DataFrame or an "
                                            r"iterable of mappings \(one per row, such as a list of dicts\), not "):
            eccfit.sweep("double_chip", wrong)
    with pytest.raises(TypeError, match="^row 1: a row must be a mapping of column names to cells, not a int$"):
        eccfit.sweep("secded", [{"scale": 1}, 2])


def test_cells_are_read_alike_in_any_table():
    # None is no number wherever it stands; an int past the float range is
    # infinite, as for one configuration.
    message = r"^row {}, column 'scale': a field must be a number or a str, not NoneType$"
    for rows, bad in (([{"scale": 1}, {"scale": None}], 1), ([{"scale": None}], 0)):
        with pytest.raises(TypeError, match=message.format(bad)):
            eccfit.sweep("secded", rows)
    labelled = pd.DataFrame({"scale": [1.0, None, 2.0]}, index=["a", "b", "c"], dtype=object)
    with pytest.raises(TypeError, match=message.format("'b'")):
        eccfit.sweep("secded", labelled)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        huge = eccfit.sweep("secded", [{"scale": 10**400}, {"scale": -10**400}], exact=True)
        for (_, row), value in zip(huge.iterrows(), (10**400, -10**400)):
            assert [format(row["exact_" + n], ".17g") for n in eccfit.class_names] == \
                [format(x, ".17g") for x in eccfit.secded(value)]
    # Where the programs warn of a number beyond the double range, so does
    # the module, showing the int's digits.
    for w in caught:
        assert re.fullmatch(r"(row [01]: )?'-?1000+'\.\.\. \(40[12] bytes\) read as -?inf", str(w.message)), w
    assert (huge.loc[0, list(eccfit.class_names)] == math.inf).all()
    # Columns of other kinds are read as their cells are.
    kinds = pd.DataFrame({"scale": np.array([1.5, 2.0], dtype=np.float32), "n": pd.array([1, None], dtype="Int64")})
    pd.testing.assert_frame_equal(eccfit.sweep("secded", kinds).drop(columns=["scale", "n"]),
                                  eccfit.sweep("secded", [{"scale": 1.5}, {"scale": 2.0}]).drop(columns=["scale"]))
    swapped = pd.DataFrame({"scale": np.array([1.5, 2.0], dtype=">f8")})
    pd.testing.assert_frame_equal(eccfit.sweep("secded", swapped).drop(columns=["scale"]),
                                  eccfit.sweep("secded", [{"scale": 1.5}, {"scale": 2.0}]).drop(columns=["scale"]))
    with pytest.raises(TypeError, match=r"^row 1, column 'scale': a field must be a number or a str, not NAType$"):
        eccfit.sweep("secded", kinds.rename(columns={"scale": "s", "n": "scale"}))


def test_messages_quote_user_text_as_the_programs_do(rng):
    # A huge cell with a terminal escape in it: escaped and cut, as the
    # programs' messages quote user text.
    table = frame(rng, 2)
    table["width"] = ["x4", "\x1b[31m" + "x" * 10_000_000]
    with pytest.raises(ValueError) as caught:
        eccfit.sweep("double_chip", table)
    text = str(caught.value)
    assert text == ("row 1, column 'width': unknown device width '\\033[31m" + "x" * 55 +
                    "'... (10000005 bytes) (expected x4 or x8)")
    with pytest.raises(ValueError, match=r"^unknown code '\\033\]0;x' \(expected one of "):
        eccfit.sweep("\x1b]0;x", table)
    with pytest.raises(ValueError, match=r"^row 0, column 'scale': a field holds a NUL character: '1\\000'$"):
        eccfit.sweep("secded", [{"scale": "1\0"}])
    named = pd.DataFrame({"scale": [None]}, index=["\x07" * 100], dtype=object)
    with pytest.raises(TypeError, match=r"^row '(\\a){60}'\.\.\. \(100 bytes\), column 'scale': "):
        eccfit.sweep("secded", named)


def test_numbers_are_read_in_the_c_locale(tmp_path):
    # A locale with a decimal comma, made for this test alone.
    made = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", str(tmp_path / "de_DE.UTF-8")],
                          capture_output=True, text=True)
    if made.returncode not in (0, 1) or not (tmp_path / "de_DE.UTF-8").exists():
        pytest.skip("no de_DE locale source: " + made.stderr)
    script = """
import locale, warnings, eccfit
locale.setlocale(locale.LC_ALL, "de_DE.UTF-8")
assert locale.localeconv()["decimal_point"] == ","
warnings.simplefilter("error")
assert eccfit.secded("1.5") == eccfit.secded(1.5)
rows = [{"scale": "0.5"}, {"scale": "2.5e-3"}, {"scale": "0x1.8p1"}]
out = eccfit.sweep("secded", rows, jobs=2)
assert list(out["CE_tr"]) == [float(eccfit.secded(float.fromhex(s) if "x" in s else float(s)).CE_tr)
                              for s in ("0.5", "2.5e-3", "0x1.8p1")]
warnings.simplefilter("always")
with warnings.catch_warnings(record=True) as caught:
    eccfit.secded("1,5")
assert [str(w.message) for w in caught] == ["'1,5' read as 1"], caught
print("same")
"""
    env = dict(__import__("os").environ, LOCPATH=str(tmp_path))
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, env=env)
    assert (done.returncode, done.stdout, done.stderr) == (0, "same\n", "")


def test_ctrl_c_stops_the_threads(rng, tmp_path):
    # SIGINT arrives while the rows are computed: the sweep stops before its
    # last row, which could not run, is reached, raises KeyboardInterrupt,
    # leaves no thread behind, and the next sweep runs as ever.
    table = frame(rng, 16)
    table = table.iloc[np.tile(np.arange(16), 20000)].reset_index(drop=True)
    table.loc[len(table) - 1, "width"] = "x16"
    path = tmp_path / "table.pkl"
    table.to_pickle(path)
    script = f"""
import os, signal, threading, time, pandas as pd, eccfit
table = pd.read_pickle({str(path)!r})
tasks = lambda: len(os.listdir("/proc/self/task"))
before = tasks()
threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT)).start()
try:
    eccfit.sweep("double_chip", table, jobs=1)
    print("finished")
except KeyboardInterrupt:
    print("interrupted")
except ValueError:
    print("ran to the last row")
time.sleep(0.1)
print(tasks() - before)
small = table.iloc[:64]
assert eccfit.sweep("double_chip", small).equals(eccfit.sweep("double_chip", small, jobs=3))
"""
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True)
    assert (done.returncode, done.stdout, done.stderr) == (0, "interrupted\n0\n", "")


def test_a_sweep_holds_its_result_and_a_bounded_working_set(rng):
    # The cells are read where they lie, or boxed a chunk at a time, and the
    # rates are written into the result's own columns: beyond the result,
    # what Python allocates meanwhile is a small part of a row's cost.
    table = frame(rng, 16)
    table = table.iloc[np.tile(np.arange(16), 2000)].reset_index(drop=True)
    table["tr0"] = table["tr0"].astype(float).astype(np.float32)  # boxed a chunk at a time
    table["pr0"] = np.arange(len(table))  # int64
    table["scale"] = table["scale"].astype(str)  # objects
    table = table.copy()  # in one block per kind, which copying it again keeps
    import tracemalloc

    eccfit.sweep("single_chip", table.iloc[:100])
    tracemalloc.start()
    try:
        result = eccfit.sweep("single_chip", table)
        held, peak = tracemalloc.get_traced_memory()
    finally:
        tracemalloc.stop()
    assert held >= result.memory_usage(index=False).sum()
    assert (peak - held) / len(table) < 24
