"""The Python package's metadata states the version CMake builds.

    check_version.py SOURCE WORK VERSION
"""

import pathlib
import shutil
import subprocess
import sys

source, work, version = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), sys.argv[3]
# setup.py makes its build folder where it stands: a copy keeps the tree clean.
shutil.rmtree(work, ignore_errors=True)
work.mkdir(parents=True)
for name in ("setup.py", "pyproject.toml", "CMakeLists.txt", "README.md"):
    shutil.copy(source / name, work / name)
done = subprocess.run([sys.executable, "setup.py", "--version"], cwd=work, capture_output=True, text=True)
stated = done.stdout.strip().splitlines()[-1] if done.stdout.strip() else ""
if done.returncode != 0 or stated != version:
    sys.exit(f"setup.py --version gave {stated!r} (status {done.returncode}), CMake {version!r}\n{done.stderr}")
print("version", stated)
