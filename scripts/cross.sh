#!/usr/bin/env bash
# Builds for another platform, runs it under its runner and compares it
# with a native build, byte for byte:
#   - the test suite of the target build (tests whose oracle is the x87 unit
#     or glibc's printf skip themselves there), unless SUITE=0; SKIP, a
#     ctest regular expression, leaves out tests (a default for the
#     slowest under emulation);
#   - every command line of tests/cross/cases.txt at its three digit
#     settings: standard output, standard error and exit status;
#   - the same lines' standard output against the checked-in 17- and
#     40-digit files;
#   - a batch of random lines per program (scripts/random_lines.sh), and a
#     batch whose first line is 100 MB long;
#   - for wasm, the web page in headless Chromium against the native
#     programs (tests/web/page_test.py), with a screenshot.
#   scripts/cross.sh TARGET     TARGET: aarch64 s390x armhf i686 windows wasm libcxx
# BUILD_DIR (default build-cross) holds build-cross/TARGET and the native
# build; LINES sets the random lines per program (default 2000).
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?"usage: scripts/cross.sh aarch64|s390x|armhf|i686|windows|wasm|libcxx"}
jobs=${JOBS:-$(nproc)}
root=${BUILD_DIR:-build-cross}
lines=${LINES:-2000}
suite=${SUITE:-1}
build=$root/$target

# The target's compilers, its configure line and the command that runs
# its programs.
packages=(cmake g++ libgtest-dev googletest)
default_skip=
configure=()
runner=()
repeat=()
case $target in
  aarch64 | s390x | armhf)
    triple=$target-linux-gnu qemu=qemu-$target
    [ "$target" = armhf ] && triple=arm-linux-gnueabihf qemu=qemu-arm
    packages+=(g++-$triple qemu-user)
    configure=(cmake -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/$triple.cmake")
    runner=("$qemu" -L "/usr/$triple")
    # Under emulation the allocation-failure tests (the same logic on every
    # platform) take minutes, and on 32-bit ARM so does the long division
    # against exact expansions, which i686 runs natively on the same
    # two-word arithmetic. SKIP= runs them too.
    [ "$target" = s390x ] && default_skip='^memory\.'
    [ "$target" = armhf ] && default_skip='^memory\.|^decimal_split\.against_exact_expansion$'
    ;;
  i686)
    packages+=(g++-i686-linux-gnu)
    configure=(cmake -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/i686-linux-gnu.cmake")
    ;;
  windows)
    packages+=(g++-mingw-w64-x86-64-posix wine wine64)
    configure=(cmake -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_C_COMPILER=x86_64-w64-mingw32-gcc-posix
      -DCMAKE_CXX_COMPILER=x86_64-w64-mingw32-g++-posix)
    runner=("$PWD/scripts/wine_run.sh")
    # A wine prefix of its own, inside the build (a test copies the source
    # tree, other builds left out), quiet, made before the tests start many
    # programs at once, with a server that stays up between them.
    export WINEPREFIX=${WINEPREFIX:-$PWD/$build/wine} WINEDEBUG=${WINEDEBUG:--all}
    # On a loaded machine wine now and then fails to start or end a process
    # (nothing printed, or "wine: Unhandled page fault ..."): a test that
    # fails runs again, up to three times. A fault of the program's own
    # fails every time.
    repeat=(--repeat until-pass:3)
    ;;
  wasm)
    packages+=(emscripten nodejs chromium)
    configure=(emcmake cmake)
    runner=(node)
    # Debian's emscripten finds its JavaScript modules (acorn) there; a
    # node from elsewhere does not look there by itself.
    export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
    ;;
  libcxx)
    packages+=(clang libc++-dev libc++abi-dev)
    configure=(cmake -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS=-stdlib=libc++)
    ;;
  *)
    echo "scripts/cross.sh: unknown target '$target'" >&2
    exit 2
    ;;
esac

need=()
for pkg in "${packages[@]}"; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${need[@]}"
fi

step() { echo "+ $target: $* (at $SECONDS s)"; }

step "build"
"${configure[@]}" -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DECCFIT_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs"
# The wine prefix goes into the configured build, never a bare folder of
# the tree: its drive Z: links to /.
if [ "$target" = windows ]; then
  mkdir -p "$WINEPREFIX"
  wineboot --init >/dev/null 2>&1 || true
  wineserver -p 60 2>/dev/null || true
fi
if [ "$suite" = 1 ]; then
  step "test suite"
  skip=${SKIP-$default_skip}
  ctest --test-dir "$build" --output-on-failure -j "$jobs" ${skip:+-E "$skip"} ${repeat[@]+"${repeat[@]}"} | tail -n 12
fi

step "native build"
cmake -S . -B "$root/native" -DCMAKE_BUILD_TYPE=Release -DECCFIT_TESTS=OFF -DECCFIT_PYTHON=OFF >/dev/null
# shellcheck source=scripts/codes.sh
. scripts/codes.sh
programs=$(code_programs "$root/native")
# shellcheck disable=SC2086  # one target a program
cmake --build "$root/native" -j "$jobs" --target $programs >/dev/null

same() {  # same WHAT NATIVE_FILE TARGET_FILE
  if ! cmp -s "$2" "$3"; then
    echo "$target: $1 differ from $(uname -m):" >&2
    diff "$2" "$3" | head -n 60 >&2
    exit 1
  fi
}

step "command lines of tests/cross/cases.txt"
scripts/run_cases.sh "$root/native/bin" tests/cross/cases.txt >"$build/native_cases.txt"
scripts/run_cases.sh "$build/bin" tests/cross/cases.txt "${runner[@]}" >"$build/cases.txt"
same "the case outputs" "$build/native_cases.txt" "$build/cases.txt"
cases=$(grep -c '^\$ ' "$build/cases.txt")

step "checked-in outputs"
blocks=0
for digits in 17 40; do
  scripts/case_stdout.sh "$build/bin" tests/cross/cases.txt "$digits" "${runner[@]}" >"$build/expected_$digits.txt"
  same "the $digits-digit outputs" "tests/cross/expected_digits_$digits.txt" "$build/expected_$digits.txt"
  blocks=$((blocks + $(grep -c '^\$ ' "$build/expected_$digits.txt")))
done

step "random batch lines"
batch=0
. scripts/case_table.sh
for program in $programs; do
  scripts/random_lines.sh "$(code_widths "$root/native" "$program")" "$lines" 20261226 >"$build/random_$program.txt"
  for side in native target; do
    if [ "$side" = native ]; then bin=$root/native/bin run=(); else bin=$build/bin run=("${runner[@]}"); fi
    status=0
    "${run[@]}" "$(program_file "$bin" "$program")" --batch --digits 40 <"$build/random_$program.txt" \
      >"$build/$side.out" 2>"$build/$side.err" || status=$?
    echo "status $status" >>"$build/$side.err"
  done
  same "the $program batch outputs" "$build/native.out" "$build/target.out"
  same "the $program batch messages" "$build/native.err" "$build/target.err"
  batch=$((batch + lines))
done

step "a 100 MB line"
{ head -c 100000000 /dev/zero | tr '\0' 1; printf '\n2\n'; } >"$build/long.txt"
for side in native target; do
  if [ "$side" = native ]; then bin=$root/native/bin run=(); else bin=$build/bin run=("${runner[@]}"); fi
  status=0
  "${run[@]}" "$(program_file "$bin" eccfit_bitwise)" --batch <"$build/long.txt" >"$build/$side.out" 2>"$build/$side.err" ||
    status=$?
  echo "status $status" >>"$build/$side.err"
done
same "the long line's outputs" "$build/native.out" "$build/target.out"
same "the long line's messages" "$build/native.err" "$build/target.err"
rm -f "$build/long.txt"

if [ "$target" = wasm ]; then
  step "the web page in headless Chromium against the native programs"
  python3 tests/web/page_test.py "$build/web" "$root/native/bin" --screenshot "$build/web_page.png"
fi

echo "$target: identical to $(uname -m) on $cases case runs, $blocks checked-in blocks and $batch random batch lines"
