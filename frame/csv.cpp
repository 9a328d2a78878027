#include "frame/csv.h"

#include "kernel/number.h"

namespace eccfit {

bool is_number_in_full(std::string_view text) {
    std::string copy(text);  // NUL-terminated, and a NUL inside ends the number early
    bool full = false;
    read_number(copy.c_str(), full);
    return full && copy.find('\0') == std::string::npos;
}

namespace {

bool may_start_formula(char c) { return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r'; }

}  // namespace

void append_csv_field(std::string& row, std::string_view field) {
    bool guard = !field.empty() && may_start_formula(field[0]) && !is_number_in_full(field);
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        if (guard) row += '\'';
        row += field;
        return;
    }
    row += '"';
    if (guard) row += '\'';
    for (char c : field) {
        if (c == '"') row += '"';
        row += c;
    }
    row += '"';
}

}  // namespace eccfit
