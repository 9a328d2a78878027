#!/usr/bin/env bash
# Runs every command line of a case table against one build and prints, per
# run, the command, its standard output and error and its exit status, so
# that two builds can be compared byte for byte. A line may end in
# "< FILE": standard input from FILE, beside the table; otherwise it is empty.
#   scripts/run_cases.sh BIN_DIR CASES [EMULATOR ARG...]
set -euo pipefail
bin=$1 cases=$2
shift 2
here=$(dirname "$cases")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

while read -r -a words; do
  [ ${#words[@]} -eq 0 ] && continue
  case ${words[0]} in '#'*) continue ;; esac
  program=${words[0]}
  input=/dev/null redirect=
  n=${#words[@]}
  if [ "$n" -ge 3 ] && [ "${words[n-2]}" = "<" ]; then
    input=$here/${words[n-1]} redirect=" < ${words[n-1]}"
    words=("${words[@]:0:n-2}")
  fi
  for digits in "" 17 40; do
    args=("${words[@]:1}")
    [ -n "$digits" ] && args=(--digits "$digits" "${args[@]}")
    status=0
    "$@" "$bin/$program" "${args[@]}" >"$tmp/out" 2>"$tmp/err" <"$input" || status=$?
    printf '$ %s\n' "$program ${args[*]}$redirect"
    cat "$tmp/out"
    printf -- '-- stderr\n'
    cat "$tmp/err"
    printf -- '-- status %d\n' "$status"
  done
done <"$cases"
