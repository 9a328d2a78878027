#!/usr/bin/env bash
# The whole test suite, and every command line of the shared case table,
# under AddressSanitizer and UndefinedBehaviorSanitizer. Any report fails
# the run: the sanitizers abort, and the logs are searched as well.
#   scripts/sanitize.sh        # CXX=clang++ for clang's sanitizers
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
build=${BUILD_DIR:-build-sanitize}

need=()
for pkg in cmake g++ libgtest-dev; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${need[@]}"
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"

report='runtime error|AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer'
if grep -E "$report" "$build/Testing/Temporary/LastTest.log"; then
  echo "sanitizer report in the test log" >&2
  exit 1
fi

scripts/run_cases.sh "$build/bin" tests/cross/cases.txt >"$build/cases.txt"
if grep -E "$report|^-- status [^012]" "$build/cases.txt"; then
  echo "sanitizer report or crash in the case table; see $build/cases.txt" >&2
  exit 1
fi
echo "sanitizers: no report ($(grep -c '^\$ ' "$build/cases.txt") command lines and the test suite)"
