"""Runs the README's end-to-end study as written: each command of its
console blocks prints what the block shows, its Python lines are those of
examples/study.py, and the script makes a PNG.

    python3 check_study.py SOURCE_DIR BIN_DIR WORK_DIR

Exits with 77 (skipped) when pandas or matplotlib is missing.
"""

import pathlib
import re
import shlex
import subprocess
import sys

try:
    import matplotlib  # noqa: F401
    import pandas  # noqa: F401
except ImportError as e:
    print(f"skipped: {e}")
    sys.exit(77)

source, bin_dir, work = (pathlib.Path(a).resolve() for a in sys.argv[1:4])
work.mkdir(parents=True, exist_ok=True)
readme = (source / "README.md").read_text()
section = readme.split("\n## A study, end to end\n", 1)[1].split("\n## ", 1)[0]
blocks = re.findall(r"^```(\w+)\n(.*?)^```$", section, re.S | re.M)
failures = []

# A console block: "$ command" (continued on "> " lines), then its output.
for kind, body in blocks:
    if kind != "console":
        continue
    runs = []
    for line in body.splitlines(keepends=True):
        if line.startswith("$ "):
            runs.append([line[2:], ""])
        elif line.startswith("> ") and runs and not runs[-1][1]:
            runs[-1][0] += line[2:]
        else:
            runs[-1][1] += line
    for command, shown in runs:
        # The programs of this build; the plot into the work folder, not docs/.
        # Either path may hold a blank, which the shell must not split at.
        bin_arg, png_arg = shlex.quote(str(bin_dir)), shlex.quote(str(work / "study.png"))
        actual = command.replace("./build/bin/", f"{bin_arg}/")
        actual = actual.replace("examples/study.py", f"examples/study.py {bin_arg} {png_arg}")
        got = subprocess.run(["bash", "-c", actual], cwd=source, capture_output=True, text=True)
        if got.returncode != 0 or got.stdout != shown:
            failures.append(f"$ {command}status {got.returncode}\ngot:\n{got.stdout}{got.stderr}\nshown:\n{shown}")

script = (source / "examples" / "study.py").read_text()
for kind, body in blocks:
    if kind == "python" and body not in script:
        failures.append(f"not in examples/study.py:\n{body}")

if not any(kind == "console" for kind, _ in blocks) or not any(kind == "python" for kind, _ in blocks):
    failures.append("the study section lacks its console or Python block")
png = work / "study.png"
if not png.exists() or png.read_bytes()[:8] != b"\x89PNG\r\n\x1a\n":
    failures.append("no PNG made")
if "](docs/study.png)" not in section:
    failures.append("the README does not show docs/study.png")

for f in failures:
    print(f, file=sys.stderr)
sys.exit(1 if failures else 0)
