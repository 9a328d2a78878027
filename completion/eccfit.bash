# Bash completion for eccfit_bitwise, eccfit_symbol_one and eccfit_symbol_two:
# their options, the values of --output-format, --input-format, --digits
# and --jobs, and the device width of the symbol codes; file names where
# none of those fits, for a batch's FILE operands and after < or >. It
# needs nothing but bash; bash-completion loads it by the program's name.

# The long option that `word` names, by any prefix that names only one, as
# the programs read it; nothing when none or several do.
_eccfit_option() {
    local word=$1 option found=
    for option in batch csv digits help input-format jobs log10 output-format strict unnormalised version; do
        if [[ --$option == "$word" ]]; then
            printf '%s\n' "--$option"
            return
        fi
        if [[ ${#word} -gt 2 && --$option == "$word"* ]]; then
            [[ -n $found ]] && return
            found=--$option
        fi
    done
    [[ -n $found ]] && printf '%s\n' "$found"
}

# The values an option takes, one a line.
_eccfit_values() {
    case $1 in
        --output-format) printf '%s\n' text csv jsonl ;;
        --input-format) printf '%s\n' text csv jsonl ;;
        --digits) printf '%s\n' {1..40} ;;
        --jobs) printf '%s\n' 0 $(seq 1 "$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 1)") ;;
    esac
}

_eccfit() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    local options="--batch --csv --digits --help --input-format= --jobs --log10 --output-format= --strict
        --unnormalised --version -h"
    COMPREPLY=()

    # After a redirection comes a file name, which bash offers itself.
    [[ $prev == *[\<\>] ]] && return

    # An option's value: "--opt value", "--opt=value" split by bash at the
    # '=' into three words, or kept as one.
    local option= value=$cur prefix=
    if [[ $cur == = ]]; then
        option=$(_eccfit_option "$prev") value=
    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
        option=$(_eccfit_option "${COMP_WORDS[COMP_CWORD - 2]}")
    elif [[ $cur == --*=* ]]; then
        option=$(_eccfit_option "${cur%%=*}") value=${cur#*=} prefix=$option=
    elif [[ $prev == --* && $prev != *=* ]]; then
        option=$(_eccfit_option "$prev")
        case $option in --digits | --jobs | --output-format | --input-format) ;; *) option= ;; esac
    fi
    if [[ -n $option ]]; then
        local v
        while read -r v; do
            [[ $v == "$value"* ]] && COMPREPLY+=("$prefix$v")
        done < <(_eccfit_values "$option")
        return
    fi

    # The operands so far, to know which field the word is; after "--"
    # everything is one. A batch reads its fields from standard input.
    local i word field=0 ended= batch= csv_input= value
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ -n $ended ]]; then
            ((field++))
        elif [[ $word == *[\<\>] ]]; then
            ((i++))  # a redirection and its file are no operands
        elif [[ $word == -- ]]; then
            ended=1
        elif [[ $word == = ]]; then
            :  # part of --opt=value
        elif [[ ${COMP_WORDS[i + 1]} == = ]]; then
            # --opt = value, the value being the word after the '='.
            if [[ $(_eccfit_option "$word") == --input-format ]]; then
                csv_input=
                [[ ${COMP_WORDS[i + 2]} == csv || ${COMP_WORDS[i + 2]} == jsonl ]] && csv_input=1
            fi
        elif [[ $word == -[a-zA-Z-]* && $word != -[iInN]* ]]; then
            case $(_eccfit_option "${word%%=*}") in
                --batch) batch=1 ;;
                --input-format)
                    if [[ $word == *=* ]]; then value=${word#*=}; else value=${COMP_WORDS[i + 1]} && ((i++)); fi
                    csv_input=
                    [[ $value == csv || $value == jsonl ]] && csv_input=1
                    ;;
                --digits | --jobs | --output-format) [[ $word != *=* ]] && ((i++)) ;;
            esac
        elif ((i > 1)) && [[ ${COMP_WORDS[i - 1]} == = ]]; then
            :  # the value of --opt=value
        else
            ((field++))
        fi
    done

    if [[ -z $ended && $cur == -* && $cur != -[0-9.iInN]* ]]; then
        local o
        for o in $options; do
            [[ $o == "$cur"* ]] && COMPREPLY+=("$o")
        done
        [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
        return
    fi
    # The device width, second field of the symbol codes.
    if [[ ${COMP_WORDS[0]##*/} == eccfit_symbol_* && -z $batch$csv_input ]] && ((field == 1)); then
        local w
        for w in x4 x8; do
            [[ $w == "$cur"* ]] && COMPREPLY+=("$w")
        done
    fi
}

# With nothing to offer, bash completes file names (-o default).
complete -o default -F _eccfit eccfit_bitwise eccfit_symbol_one eccfit_symbol_two
