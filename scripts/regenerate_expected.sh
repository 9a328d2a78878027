#!/usr/bin/env bash
# Rewrites the checked-in standard output of the cross-platform command
# lines (tests/cross/cases.txt) at --digits 17 and 40 from a build of every
# code's program, then shows what changed. Run it on purpose, after a change
# meant to alter the output, and review the diff before committing it.
#   scripts/regenerate_expected.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${JOBS:-8}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
# shellcheck source=scripts/codes.sh
. scripts/codes.sh
# shellcheck disable=SC2046  # one target a program
cmake --build "$build" -j "$jobs" --target $(code_programs "$build")
for digits in 17 40; do
  scripts/case_stdout.sh "$build/bin" tests/cross/cases.txt "$digits" >"tests/cross/expected_digits_$digits.txt"
done
git --no-pager diff --stat -- tests/cross/expected_digits_17.txt tests/cross/expected_digits_40.txt
