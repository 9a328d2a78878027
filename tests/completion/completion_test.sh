#!/usr/bin/env bash
# Sources the completion script and checks what it offers for a few
# command lines, as bash would hand them over: the words so far, the last
# one being completed. A "--opt=value" arrives split at the '=' unless the
# case says otherwise.
#   completion_test.sh completion/eccfit.bash
set -u
source "$1"
failed=0

# check "expected replies" word...
check() {
    local expected=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _eccfit
    local got="${COMPREPLY[*]}"
    if [[ $got != "$expected" ]]; then
        printf 'FAIL: %s\n  got:      %s\n  expected: %s\n' "$*" "$got" "$expected"
        failed=1
    fi
}

check "--output-format=" eccfit_bitwise --o
check "--digits" eccfit_bitwise 1 --di
check "--batch" eccfit_symbol_two --b
check "--csv" eccfit_bitwise --c
check "--strict" eccfit_bitwise --s
check "-h" eccfit_bitwise -h
check "" eccfit_bitwise -x
check "" eccfit_bitwise -1
check "" eccfit_bitwise -i
check "text csv jsonl" eccfit_bitwise --output-format = ""
check "text csv jsonl" eccfit_bitwise --output-format =
check "jsonl" eccfit_bitwise --output-format = j
check "jsonl" eccfit_bitwise --out = j
check "--output-format=csv" eccfit_bitwise --output-format=c
check "text csv jsonl" eccfit_symbol_one --input-format ""
check "csv" eccfit_symbol_one --inp c
check "4 40" eccfit_bitwise --digits 4
check "1 10 11 12 13 14 15 16 17 18 19" eccfit_bitwise --dig 1
check "x4 x8" eccfit_symbol_one 1 ""
check "x8" eccfit_symbol_two 1 x8
check "x4 x8" eccfit_symbol_one --digits 3 -1 ""
check "x4 x8" eccfit_symbol_one --output-format = csv 1 ""
check "x4 x8" eccfit_symbol_one --digits=3 1 x
check "x4 x8" eccfit_symbol_one 2 --strict ""
check "" eccfit_symbol_one 1 x4 ""
check "" eccfit_symbol_one ""
check "" eccfit_bitwise 1 ""
check "" eccfit_symbol_one -- 1 x4 --
check "x4 x8" eccfit_symbol_one -- -1 ""
check "x4 x8" /usr/local/bin/eccfit_symbol_two 1 x
# A batch takes its fields from standard input: no width to offer.
check "" eccfit_symbol_one --batch 1 ""
check "" eccfit_symbol_two --ba 1 x
check "" eccfit_symbol_one --input-format=csv 1 ""
check "" eccfit_symbol_one --input-format csv 1 ""
check "" eccfit_symbol_one --input-format=jsonl 1 ""
# After < or > a file name is due, and a redirection is no operand.
check "" eccfit_symbol_one "<" ""
check "" eccfit_symbol_one 1 x4 ">" ""
check "x4 x8" eccfit_symbol_one "<" in.txt 1 ""
check "x4 x8" eccfit_symbol_one 1 "2>" err.txt ""
check "--unnormalised" eccfit_symbol_one --unn
check "" eccfit_symbol_one --inp = csv 1 ""
check "x4 x8" eccfit_symbol_one --input-format=csv --input-format text 1 ""
check "x4 x8" eccfit_symbol_one --input-format = text 1 ""
check "x4 x8" eccfit_symbol_one -- --batch ""

# The script registers all three programs; where it offers nothing, bash
# completes file names (a batch's FILE, or what follows < or >).
for program in eccfit_bitwise eccfit_symbol_one eccfit_symbol_two; do
    if [[ $(complete -p "$program" 2>/dev/null) != "complete -o default -F _eccfit $program" ]]; then
        echo "FAIL: $program is not registered"
        failed=1
    fi
done
exit "$failed"
