"""The README's Python section runs as written: its session gives what it
shows, and its notebook example prints its output block and saves the
figure."""

import doctest
import os
import re
import shlex
import subprocess
import sys

from conftest import bin_dir, source


def section(title):
    text = (source / "README.md").read_text()
    start = text.index(title + "\n")
    end = text.find("\n## ", start + len(title))
    return text[start:end if end >= 0 else len(text)]


def blocks(text, kind):
    return re.findall(r"^```" + kind + r"\n(.*?)^```", text, re.S | re.M)


def test_session():
    (session,) = blocks(section("## Python"), "pycon")
    test = doctest.DocTestParser().get_doctest(session, {}, "README", "README.md", 0)
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    runner.run(test)
    assert runner.summarize(verbose=False).failed == 0


def test_notebook_example(tmp_path):
    example = section("### A notebook example")
    (code,) = blocks(example, "python")
    (printed,) = blocks(example, "text")
    env = dict(os.environ, MPLBACKEND="Agg")
    done = subprocess.run([sys.executable, "-c", code], cwd=tmp_path, env=env, capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert done.stdout == printed
    figure = tmp_path / "sweep.png"  # in the folder it runs in
    assert figure.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    assert "](docs/sweep.png)" in example and (source / "docs" / "sweep.png").exists()


def test_parallel_parts_keep_one_csv_header(tmp_path):
    # The sweep section's filter, given the parts' outputs one after another
    # as GNU parallel writes them, leaves the output of one whole run.
    (line,) = [l for l in section("## Sweeps beyond one machine").splitlines() if "< configs.csv | awk" in l]
    keep = shlex.split(line.split("|", 1)[1].split(">")[0])
    assert keep[0] == "awk"
    program = str(bin_dir / "eccfit_symbol_two")
    rows = ["%d x%d 1 0.5 0 2 1 1 0 0 3 1 1 0.25" % (i, 4 if i % 2 else 8) for i in range(1, 7)]
    run = lambda lines: subprocess.run([program, "--batch", "--csv"], input="".join(l + "\n" for l in lines),
                                       capture_output=True, text=True, check=True).stdout
    parts = run(rows[:2]) + run(rows[2:5]) + run(rows[5:])
    kept = subprocess.run(keep, input=parts, capture_output=True, text=True, check=True).stdout
    assert kept == run(rows)
