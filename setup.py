"""pip install . builds the Python module with CMake, as the project builds it.

In a virtual environment made with --system-site-packages, Debian's
setuptools, wheel and pybind11 (python3-setuptools, python3-wheel,
python3-pybind11) are all it needs: pip install --no-build-isolation .
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

root = pathlib.Path(__file__).resolve().parent


def cmake_version():
    """The version, as CMakeLists.txt states it for the whole project."""
    text = (root / "CMakeLists.txt").read_text()
    found = re.search(r"^project\(eccfit\s+VERSION\s+([0-9.]+)[\s)]", text, re.MULTILINE)
    if not found:
        raise RuntimeError("CMakeLists.txt states no project(eccfit VERSION ...)")
    return found.group(1)


# setuptools wants the folder for its metadata to exist already.
(root / "build-pip").mkdir(exist_ok=True)


class cmake_build_ext(build_ext):
    """Builds the extension target eccfit_python and copies it into place."""

    def build_extension(self, ext):
        import pybind11

        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        configure = [
            "cmake", "-S", str(root), "-B", str(build),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DECCFIT_TESTS=OFF", "-DECCFIT_EXAMPLES=OFF", "-DECCFIT_PYTHON=ON",
            f"-DPython3_EXECUTABLE={sys.executable}",
            f"-Dpybind11_DIR={pybind11.get_cmake_dir()}",
        ]
        subprocess.run(configure, check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(min(8, os.cpu_count() or 1)))
        subprocess.run(["cmake", "--build", str(build), "--target", "eccfit_python", "-j", jobs], check=True)
        built = list((build / "python" / "eccfit").glob("_core*" + (self.get_ext_filename("x")[1:])))
        if len(built) != 1:
            raise RuntimeError(f"the CMake build made no single eccfit._core: {built}")
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)


setup(
    version=cmake_version(),
    packages=["eccfit"],
    package_dir={"": "python"},
    ext_modules=[Extension("eccfit._core", sources=[])],
    cmdclass={"build_ext": cmake_build_ext},
    # Apart from CMake's build/, where the README's build goes.
    options={"build": {"build_base": "build-pip"}, "egg_info": {"egg_base": "build-pip"}},
)
