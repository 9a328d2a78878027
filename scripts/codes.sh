# shellcheck shell=bash
# The registry's codes as a configured build lists them, in
# BUILD_DIR/codes.txt (codes/CMakeLists.txt): one line a code, tab-separated
# key, program, banner, kind and widths (name=devices, blank-separated).
# Sourced by the scripts that run every program:
#   code_programs BUILD_DIR           each code's program, one a line
#   code_widths BUILD_DIR PROGRAM     its device widths' names, blank-separated;
#                                     empty for a code that takes none
#   code_line BUILD_DIR PROGRAM       arguments for one run: the scale alone, or
#                                     the scale, the first width and twelve rates

code_table() {
    if [ ! -f "$1/codes.txt" ]; then
        echo "no $1/codes.txt: configure the build first" >&2
        return 1
    fi
    cat "$1/codes.txt"
}

code_programs() { code_table "$1" | cut -f2; }

code_widths() {
    code_table "$1" | awk -F'\t' -v p="$2" '$2 == p { gsub(/=[0-9]+/, "", $5); print $5 }'
}

code_line() {
    local widths
    widths=$(code_widths "$1" "$2")
    if [ -z "$widths" ]; then
        echo 1
    else
        echo "1 ${widths%% *} 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.0 0 1.2"
    fi
}
