#!/usr/bin/env bash
# Whole-run timing of the three programs beside a C++ program that only
# prints one line, built the same way. Prints hyperfine's summary and each
# program's time relative to the baseline.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v hyperfine >/dev/null || { apt-get update && apt-get install -y hyperfine; }
build=${BUILD:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DECCFIT_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target hello_line eccfit_bitwise eccfit_symbol_one eccfit_symbol_two >/dev/null
hyperfine -N --warmup 100 --runs "${RUNS:-2000}" --export-json "$build/runs.json" \
  "$build/bench/hello_line" \
  "$build/bin/eccfit_bitwise 1" \
  "$build/bin/eccfit_symbol_one 1 x4 1 1 1 1 1 1 1 1 1 1 1 1" \
  "$build/bin/eccfit_symbol_two 1 x4 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.0 0 1.2"
python3 - "$build/runs.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
base = r[0]["median"]
for x in r[1:]:
    print(f"{x['median'] / base:5.2f}x  {x['command']}")
PY
