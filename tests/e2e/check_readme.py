"""Runs every console block of the README and compares what it prints with
what the block shows. Each block runs as one bash script (so an export
holds for the commands after it), under set -o pipefail, standard error
merged into standard output as a terminal shows both, in a fresh folder
that holds the build as build/ and the examples as examples/, as the
checkout does. Commands the README shows without their output stand in sh
blocks, and are not run here.

    python3 check_readme.py SOURCE_DIR BUILD_DIR WORK_DIR
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys

source, build, work = (pathlib.Path(a).resolve() for a in sys.argv[1:4])
shutil.rmtree(work, ignore_errors=True)
work.mkdir(parents=True)
(work / "build").symlink_to(build)
(work / "examples").symlink_to(source / "examples")

readme = (source / "README.md").read_text()


def has_python_module():
    # Built, and loadable here: a sanitizer's build of it is not.
    env = dict(os.environ, PYTHONPATH=str(build / "python"))
    found = subprocess.run(["/usr/bin/python3", "-c", "import eccfit, pandas, matplotlib"], env=env,
                           capture_output=True)
    return found.returncode == 0


python = has_python_module()
failures, ran, skipped = [], 0, 0
for match in re.finditer(r"^```console\n(.*?)^```$", readme, re.S | re.M):
    body = match.group(1)
    line_number = readme.count("\n", 0, match.start()) + 1
    script, shown = [], []
    for line in body.splitlines(keepends=True):
        if line.startswith("$ "):
            script.append(line[2:])
        elif line.startswith("> ") and script:
            script.append(line[2:])
        else:
            shown.append(line)
    # The Python lines need the module and its packages; the recipes GNU
    # parallel (which .ci/run installs).
    if (not python and "python" in "".join(script)) or ("parallel " in "".join(script) and not shutil.which("parallel")):
        skipped += 1
        continue
    env = dict(os.environ, LC_ALL="C.UTF-8", MPLBACKEND="Agg")
    got = subprocess.run(["bash", "-o", "pipefail", "-c", "".join(script)], cwd=work, env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    ran += 1
    if got.stdout != "".join(shown):
        failures.append(f"README.md:{line_number}: the block prints otherwise\n"
                        f"--- commands:\n{''.join(script)}--- got:\n{got.stdout}--- shown:\n{''.join(shown)}")

if ran == 0:
    failures.append("no console block ran")
for f in failures:
    print(f, file=sys.stderr)
print(f"{ran} console blocks run, {len(failures)} differ, {skipped} skipped for want of the Python module or parallel")
sys.exit(1 if failures else 0)
