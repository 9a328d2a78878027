# The case table's reading, shared by the scripts that run it (sourced):
# one command line a line, program name first, split at blanks; blank and
# '#' lines skipped; "< FILE" at the end reads standard input from FILE
# beside the table, otherwise it is empty.
#   each_case CASES HANDLER: HANDLER INPUT REDIRECT PROGRAM ARG... per line,
#   REDIRECT being " < FILE" as the command shows it, or empty.
each_case() {
  local cases=$1 handler=$2 here input redirect n
  local -a words
  here=$(dirname "$cases")
  while read -r -a words; do
    [ ${#words[@]} -eq 0 ] && continue
    case ${words[0]} in '#'*) continue ;; esac
    input=/dev/null redirect=
    n=${#words[@]}
    if [ "$n" -ge 3 ] && [ "${words[n-2]}" = "<" ]; then
      input=$here/${words[n-1]} redirect=" < ${words[n-1]}"
      words=("${words[@]:0:n-2}")
    fi
    "$handler" "$input" "$redirect" "${words[@]}"
  done <"$cases"
}

# The file of a program in BIN_DIR: NAME itself, or NAME with the suffix
# of a Windows (.exe) or WebAssembly (.js) build.
#   program_file BIN_DIR NAME
program_file() {
  local suffix
  for suffix in "" .exe .js; do
    if [ -f "$1/$2$suffix" ]; then
      printf '%s\n' "$1/$2$suffix"
      return
    fi
  done
  printf '%s\n' "$1/$2"
}
