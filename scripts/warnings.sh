#!/usr/bin/env bash
# Builds everything (programs, tests, fuzz replays, benchmarks) under gcc and
# clang with ECCFIT_WERROR, after checking that the option reaches every
# source of the project: each one must compile with -Wall -Wextra -Wpedantic
# -Werror. The clang build then runs the test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}

need=()
for pkg in cmake g++ clang libgtest-dev libbenchmark-dev; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${need[@]}"
fi

for cc in gcc clang; do
  case $cc in gcc) cxx=g++ ;; clang) cxx=clang++ ;; esac
  build=build-warnings-$cc
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$cxx" \
    -DECCFIT_WERROR=ON -DECCFIT_TESTS=ON -DECCFIT_BENCH=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
  # Every compile of a project file carries the four flags.
  missing=$(awk -v root="$PWD/" '
    /"command":/ { cmd = $0 }
    /"file":/ {
      f = $0; sub(/.*"file": *"/, "", f); sub(/".*/, "", f)
      if (index(f, root) != 1) next
      f = substr(f, length(root) + 1)
      if (f ~ /^build/) next
      n = split(cmd, w, " "); split("", seen)
      for (i = 1; i <= n; i++) seen[w[i]] = 1
      if (!("-Wall" in seen && "-Wextra" in seen && "-Wpedantic" in seen && "-Werror" in seen)) print f
    }' "$build/compile_commands.json")
  if [ -n "$missing" ]; then
    echo "ECCFIT_WERROR does not reach:" $missing >&2
    exit 1
  fi
  cmake --build "$build" -j "$jobs"
  echo "warnings: $cc clean"
  # clang lowers the grouped pass's vector code its own way; its programs
  # must print the checked-in bits as gcc's do.
  if [ "$cc" = clang ]; then
    ctest --test-dir "$build" -j "$jobs" --output-on-failure
    echo "tests: $cc passed"
  fi
done
