#!/usr/bin/env bash
# The README's settings for an install outside /usr/local, tried on a fresh
# install: with them a shell finds the programs, the manual pages, the bash
# completion and the Python module under the prefix.
#   check_install_env.sh SOURCE_DIR BUILD_DIR WORK_DIR
set -euo pipefail
source_dir=$1 build=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

# The Install section's sh block that sets them, its prefix made ours.
block=$(awk '/^## /{q=($0 ~ /^## Install/)} q && /^```sh/{inb=1; text=""; next}
  inb && /^```/{inb=0; if (text ~ /export PATH=/) print text; next} inb {text = text $0 "\n"}' "$source_dir/README.md")
[ -n "$block" ] || { echo "the Install section sets no PATH" >&2; exit 1; }
block=${block//P=\/opt\/eccfit/P=\"$prefix\"}

# The module is tried where this build's own loads (a sanitizer's does not).
python=0
PYTHONPATH="$build/python" /usr/bin/python3 -c "import eccfit" >/dev/null 2>&1 && python=1

env -i HOME="$work" PATH=/usr/bin:/bin CHECK_PYTHON=$python bash -euo pipefail -c "$block"'
failed=0
fail() { echo "$1" >&2; failed=1; }
[ "$(command -v eccfit_bitwise)" = "$P/bin/eccfit_bitwise" ] || fail "PATH does not find the programs"
found=
IFS=: read -ra dirs <<<"${MANPATH:-}"
for dir in "${dirs[@]}"; do [ -f "$dir/man7/eccfit.7" ] && { found=$dir; break; }; done
[ "$found" = "$P/share/man" ] || fail "MANPATH does not find eccfit(7)"
found=
IFS=: read -ra dirs <<<"${XDG_DATA_DIRS:-}"
for dir in "${dirs[@]}"; do
  [ -f "$dir/bash-completion/completions/eccfit_bitwise" ] && { found=$dir; break; }
done
[ "$found" = "$P/share" ] || fail "XDG_DATA_DIRS does not find the completion"
if [ "$CHECK_PYTHON" = 1 ]; then
  where=$(cd / && /usr/bin/python3 -c "import eccfit; print(eccfit.__file__)" 2>&1) || true
  [[ $where == "$P"/* ]] || fail "PYTHONPATH does not find the module: $where"
fi
exit $failed'
