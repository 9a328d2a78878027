#!/usr/bin/env bash
# Cross-builds for 64-bit ARM, runs the test suite under qemu-user (tests
# whose oracle is the x87 unit skip themselves there; the checked-in
# outputs of tests/cross/cases.txt are compared there too), then runs every
# command line of tests/cross/cases.txt on the ARM build and on a native
# build and compares standard output, standard error and exit status byte
# for byte.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
root=${BUILD_DIR:-build-cross}

need=()
for pkg in cmake g++ g++-aarch64-linux-gnu qemu-user libgtest-dev googletest; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${need[@]}"
fi

# GoogleTest for the target comes from Debian's sources in /usr/src/googletest.
# The toolchain path is absolute: a second configure of the same tree keeps
# it as given, and the install test configures a project elsewhere with it.
cmake -S . -B "$root/aarch64" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake"
cmake --build "$root/aarch64" -j "$jobs"
ctest --test-dir "$root/aarch64" --output-on-failure -j "$jobs"

cmake -S . -B "$root/native" -DCMAKE_BUILD_TYPE=Release -DECCFIT_TESTS=OFF
cmake --build "$root/native" -j "$jobs" --target eccfit_bitwise eccfit_symbol_one eccfit_symbol_two

scripts/run_cases.sh "$root/native/bin" tests/cross/cases.txt >"$root/native.txt"
scripts/run_cases.sh "$root/aarch64/bin" tests/cross/cases.txt qemu-aarch64 -L /usr/aarch64-linux-gnu \
  >"$root/aarch64.txt"
if ! cmp -s "$root/native.txt" "$root/aarch64.txt"; then
  echo "aarch64 and x86-64 outputs differ:" >&2
  diff "$root/native.txt" "$root/aarch64.txt" | head -n 100 >&2
  exit 1
fi
echo "aarch64: identical to $(uname -m) on $(grep -c '^\$ ' "$root/native.txt") command lines"
