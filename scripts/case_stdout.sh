#!/usr/bin/env bash
# Prints, for every command line of a case table run with --digits DIGITS,
# the command and its standard output: the form of the checked-in expected
# outputs beside the table. --help and --version describe the programs
# rather than compute, and are left out. A line may end in "< FILE":
# standard input from FILE, beside the table.
#   scripts/case_stdout.sh BIN_DIR CASES DIGITS [EMULATOR ARG...]
set -euo pipefail
bin=$1 cases=$2 digits=$3
shift 3
emulator=("$@")
. "$(dirname "$0")/case_table.sh"

case_stdout() {
  local input=$1 redirect=$2 program=$3
  shift 3
  case " $* " in *" --help "* | *" --version "*) return ;; esac
  local -a args=(--digits "$digits" "$@")
  printf '$ %s\n' "$program ${args[*]}$redirect"
  "${emulator[@]}" "$(program_file "$bin" "$program")" "${args[@]}" <"$input" 2>/dev/null || true
}

each_case "$cases" case_stdout
