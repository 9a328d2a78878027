"""The pip test copies the source tree without any build folder in it,
whatever the folder is called: a copy of its own work folder would recurse."""

import pathlib
import shutil

from check_install import source_only


def test_copy_leaves_out_every_build_folder(tmp_path):
    source = tmp_path / "tree"
    for f in ("CMakeLists.txt", "kernel/real.h", "b/CMakeCache.txt", "b/tests/python/pip_install/src/x",
              "out/CMakeCache.txt", "build-pip/x", "python/eccfit/__pycache__/x.pyc", "python/eccfit/__init__.py",
              "builder/keep.txt"):
        (source / f).parent.mkdir(parents=True, exist_ok=True)
        (source / f).write_text("")
    build = source / "b"
    shutil.copytree(source, tmp_path / "copy", ignore=source_only(build.resolve(), (build / "tests").resolve()))
    copied = sorted(str(p.relative_to(tmp_path / "copy")) for p in (tmp_path / "copy").rglob("*") if p.is_file())
    assert copied == ["CMakeLists.txt", "builder/keep.txt", "kernel/real.h", "python/eccfit/__init__.py"]
