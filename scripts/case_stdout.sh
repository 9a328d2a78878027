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
here=$(dirname "$cases")

while read -r -a words; do
  [ ${#words[@]} -eq 0 ] && continue
  case ${words[0]} in '#'*) continue ;; esac
  case " ${words[*]} " in *" --help "* | *" --version "*) continue ;; esac
  program=${words[0]}
  input=/dev/null redirect=
  n=${#words[@]}
  if [ "$n" -ge 3 ] && [ "${words[n-2]}" = "<" ]; then
    input=$here/${words[n-1]} redirect=" < ${words[n-1]}"
    words=("${words[@]:0:n-2}")
  fi
  args=(--digits "$digits" "${words[@]:1}")
  printf '$ %s\n' "$program ${args[*]}$redirect"
  "$@" "$bin/$program" "${args[@]}" <"$input" 2>/dev/null || true
done <"$cases"
