"""Installs the module as a user would and imports it from there.

    check_install.py cmake BUILD PREFIX SITE_DIR   # cmake --install BUILD --prefix PREFIX
    check_install.py pip SOURCE BUILD WORK         # a venv, pip's build (--no-build-isolation)
                                                   # of the tree and of its sdist, both at once
"""

import os
import pathlib
import shutil
import subprocess
import sys
import tarfile

# What the installed module must give: the README's first SECDED block.
check = """
import sys, eccfit
assert eccfit.__file__.startswith(sys.argv[1]), eccfit.__file__
assert str(eccfit.secded(1)).splitlines()[1] == "CE_tr:17.1528"
r = eccfit.double_chip(1, "x4", [0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 0, 1.2])
assert str(r.SDC_tr) == "4.01707e-1250" and repr(r.SDC_tr.log10()).startswith("-1249.396")
print("imported", eccfit.__version__, "from", eccfit.__file__)
"""


def run(*command, **options):
    print("+", " ".join(str(c) for c in command), flush=True)
    subprocess.run([str(c) for c in command], check=True, **options)


def start(log, *command, **options):
    """A command run in the background, its output kept in `log`."""
    print("+", " ".join(str(c) for c in command), flush=True)
    out = open(log, "wb")
    process = subprocess.Popen([str(c) for c in command], stdout=out, stderr=subprocess.STDOUT, **options)
    process.log, process.command = log, command
    out.close()
    return process


def finish(process):
    """Waits for a command start() ran; its output is shown if it failed."""
    if process.wait() != 0:
        sys.stdout.write(pathlib.Path(process.log).read_text(errors="replace"))
        raise subprocess.CalledProcessError(process.returncode, [str(c) for c in process.command])


def source_only(build, work):
    """What copytree leaves out of the source tree: the build folder of this
    test wherever it is and whatever its name, any other CMake build folder,
    pip's build folder, git's and Python's caches."""
    def ignore(folder, names):
        folder = pathlib.Path(folder)
        skipped = {n for n in names if n in (".git", "__pycache__", "build-pip")}
        for n in names:
            path = folder / n
            if path.is_dir() and (path.resolve() in (build, work) or (path / "CMakeCache.txt").exists()):
                skipped.add(n)
        return skipped
    return ignore


def check_sdist(sdist, work):
    # The source tree, each file once: a folder the tree links to would come
    # in as a second copy, which clang takes for other headers. And it
    # configures as a CMake project with the default options.
    with tarfile.open(sdist) as tar:
        names = tar.getnames()
        top = names[0].split("/")[0]
        copies = [n for n in names if n.startswith(top + "/include/eccfit/") and n != top + "/include/eccfit/eccfit.h"]
        assert not copies, copies[:5]
        # Our own archive; the filter, where Python has it, keeps warnings quiet.
        extra = {"filter": "data"} if hasattr(tarfile, "data_filter") else {}
        tar.extractall(work / "unpacked", **extra)
    run("cmake", "-S", work / "unpacked" / top, "-B", work / "unpacked" / "build", "-DECCFIT_PYTHON=OFF",
        stdout=subprocess.DEVNULL)


def main(argv):
    mode = argv[1]
    # Only what the installation put there: nothing of the build tree.
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "PYTHONHOME")}
    env["PYTHONDONTWRITEBYTECODE"] = "1"
    if mode == "cmake":
        build, prefix, site = pathlib.Path(argv[2]), pathlib.Path(argv[3]), argv[4]
        shutil.rmtree(prefix, ignore_errors=True)
        run("cmake", "--install", build, "--prefix", prefix, stdout=subprocess.DEVNULL)
        env["PYTHONPATH"] = str(prefix / site)
        run(sys.executable, "-c", check, prefix / site, env=env, cwd=prefix)
    elif mode == "pip":
        source, build, work = (pathlib.Path(a).resolve() for a in argv[2:5])
        shutil.rmtree(work, ignore_errors=True)
        # A copy of the sources, so that the build leaves the tree untouched.
        shutil.copytree(source, work / "src", ignore=source_only(build, work))
        # Debian's pip, setuptools and pybind11 from the system site: a venv
        # of its own pip would only take seconds to make.
        run(sys.executable, "-m", "venv", "--system-site-packages", "--without-pip", work / "venv")
        python = work / "venv" / "bin" / "python"
        run(python, "setup.py", "-q", "sdist", "--dist-dir", work / "dist", env=env, cwd=work / "src")
        sdists = list((work / "dist").glob("eccfit-*.tar.gz"))
        assert len(sdists) == 1, sdists
        # pip install builds a wheel and installs it: the wheels of the tree
        # and of the source distribution are built side by side, with Ninja
        # where there is one, which compiles the module while the libraries
        # it links are still being built.
        build_env = dict(env)
        if shutil.which("ninja"):
            build_env.setdefault("CMAKE_GENERATOR", "Ninja")
        build_env.setdefault("CMAKE_BUILD_PARALLEL_LEVEL", "4")
        wheels = {package: work / ("wheel-" + name) for name, package in (("tree", work / "src"), ("sdist", sdists[0]))}
        running = [start(work / (w.name + ".log"), python, "-m", "pip", "wheel", "--no-build-isolation", "--no-index",
                         "--no-cache-dir", "--no-deps", "--wheel-dir", w, package, env=build_env)
                   for package, w in wheels.items()]
        check_sdist(sdists[0], work)
        for process in running:
            finish(process)
        for package, w in wheels.items():
            wheel = list(w.glob("eccfit-*.whl"))
            assert len(wheel) == 1, (package, wheel)
            run(python, "-m", "pip", "install", "--no-index", "--no-cache-dir", "--force-reinstall", "--no-deps",
                wheel[0], env=env)
            run(python, "-c", check, work / "venv", env=env, cwd=work)
            # The version is the project's, which the module reports; the
            # metadata names the licence.
            run(python, "-c",
                "import importlib.metadata as m, eccfit; assert m.version('eccfit') == eccfit.__version__; "
                "assert m.metadata('eccfit')['License'] == 'MIT'",
                env=env, cwd=work)
    else:
        sys.exit(f"unknown mode {mode}")


if __name__ == "__main__":
    main(sys.argv)
