#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour
# sanitizers) and runs each one for a bounded time from its committed seed
# corpus, all at once, one process each. Fails on any crash, sanitizer
# report or check of a target; the input that caused it is kept in
# build-fuzz/artifacts/<target>/ and belongs in fuzz/corpus/<target>/ once
# fixed, where it replays as a test. Prints each target's executions and
# executions per second.
#   scripts/fuzz.sh                      # 30 s per target
#   FUZZ_SECONDS=3600 scripts/fuzz.sh    # the long runs (scripts/fuzz_long.sh)
#   FUZZ_TARGETS="real_x87 format" scripts/fuzz.sh
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}
jobs=${JOBS:-$(nproc)}
build=${BUILD_DIR:-build-fuzz}
# The part targets; the whole program, models included, runs on request
# (FUZZ_TARGETS=program): its models' arithmetic keeps it far slower.
all="command_line batch_line real_x87 format frame writers"
[ -e frame/csv_input.h ] && all="command_line batch_line csv_input real_x87 format frame writers"
read -r -a targets <<<"${FUZZ_TARGETS:-$all}"

need=()
for pkg in cmake clang libclang-rt-dev; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${need[@]}"
fi

# Big-integer loops go uninstrumented for coverage (still sanitized): their
# comparisons cost the formatter three quarters of its speed and guide
# nothing.
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
flags+=" -fsanitize-coverage-ignorelist=$PWD/fuzz/coverage_ignore.txt"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$flags" -DECCFIT_FUZZ=ON -DECCFIT_TESTS=OFF
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"

# All targets at once: the wall time stays one run's length on any number
# of cores. The corpus a run grows is kept in $build/corpus/<target>/ and
# fed to the next run.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
pids=()
for t in "${targets[@]}"; do
  rm -rf "$build/artifacts/$t"
  mkdir -p "$build/corpus/$t" "$build/artifacts/$t"
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t/" "$build/corpus/$t" "fuzz/corpus/$t" >"$build/$t.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/$t.log" | grep -o '[0-9]*$' || true)
    rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$build/$t.log" | grep -o '[0-9]*$' || true)
    rss=$(grep -o 'stat::peak_rss_mb: *[0-9]*' "$build/$t.log" | grep -o '[0-9]*$' || true)
    printf 'fuzz_%s: clean, %s runs in %s s, %s per second, peak RSS %s MB\n' \
      "$t" "${runs:-?}" "$seconds" "${rate:-?}" "${rss:-?}"
  else
    failed=1
    echo "fuzz_$t: FAILED; inputs in $build/artifacts/$t/:"
    ls -l "$build/artifacts/$t/"
    tail -n 60 "$build/$t.log"
  fi
done
exit "$failed"
