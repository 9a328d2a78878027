#!/usr/bin/env bash
# The long fuzzing runs: every target for an hour (FUZZ_SECONDS), all at
# once, one core each, growing the corpora in build-fuzz/corpus/. At their
# rates (scripts/fuzz.sh prints them) every target passes 10 million
# executions in the hour. The whole-program target, models included, runs
# at its own pace when asked for (FUZZ_TARGETS=program).
#   scripts/fuzz_long.sh                 # one hour
#   FUZZ_SECONDS=600 scripts/fuzz_long.sh
set -euo pipefail
cd "$(dirname "$0")/.."
FUZZ_SECONDS=${FUZZ_SECONDS:-3600} exec scripts/fuzz.sh
