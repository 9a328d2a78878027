#!/usr/bin/env bash
# Whole-run timing of every code's program beside a C++ program that only
# prints one line, built the same way. Prints hyperfine's summary and each
# program's time relative to the baseline.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v hyperfine >/dev/null || { apt-get update && apt-get install -y hyperfine; }
build=${BUILD:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DECCFIT_BENCH=ON >/dev/null
# shellcheck source=scripts/codes.sh
. scripts/codes.sh
programs=$(code_programs "$build")
# shellcheck disable=SC2086  # one target a program
cmake --build "$build" -j "$(nproc)" --target hello_line $programs >/dev/null
commands=("$build/bench/hello_line")
for program in $programs; do commands+=("$build/bin/$program $(code_line "$build" "$program")"); done
hyperfine -N --warmup 100 --runs "${RUNS:-2000}" --export-json "$build/runs.json" "${commands[@]}"
python3 - "$build/runs.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
base = r[0]["median"]
for x in r[1:]:
    print(f"{x['median'] / base:5.2f}x  {x['command']}")
PY
