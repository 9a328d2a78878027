#!/usr/bin/env bash
# Runs every command line of a case table against one build and prints, per
# run, the command, its standard output and error and its exit status, so
# that two builds can be compared byte for byte. A line may end in
# "< FILE": standard input from FILE, beside the table; otherwise it is empty.
#   scripts/run_cases.sh BIN_DIR CASES [EMULATOR ARG...]
set -euo pipefail
bin=$1 cases=$2
shift 2
emulator=("$@")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
. "$(dirname "$0")/case_table.sh"

run_case() {
  local input=$1 redirect=$2 program=$3 digits status
  shift 3
  local -a args
  for digits in "" 17 40; do
    args=("$@")
    [ -n "$digits" ] && args=(--digits "$digits" "${args[@]}")
    status=0
    "${emulator[@]}" "$(program_file "$bin" "$program")" "${args[@]}" >"$tmp/out" 2>"$tmp/err" <"$input" || status=$?
    printf '$ %s\n' "$program ${args[*]}$redirect"
    cat "$tmp/out"
    printf -- '-- stderr\n'
    cat "$tmp/err"
    printf -- '-- status %d\n' "$status"
  done
}

each_case "$cases" run_case
