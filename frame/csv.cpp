/*
 * Writes single CSV cells. append_csv_field decides on the leading "'" and on the quotes
 * separately, so a cell may get either, both or neither.
 */
#include <eccfit/frame/csv.h>

namespace eccfit {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Digits from text[i] on; how many.
std::size_t digits(std::string_view text, std::size_t& i) {
    std::size_t start = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    return i - start;
}

bool may_start_formula(char c) { return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r'; }

}  // namespace

bool needs_csv_quotes(std::string_view cell) {
    for (char c : cell)
        if (c == csv_separator || c == csv_quote || c == '\r' || c == '\n') return true;
    return false;
}

bool is_plain_number(std::string_view text) {
    if (text == "-inf" || text == "-nan") return true;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t whole = digits(text, i), fraction = 0;
    // The point is stepped over before counting: "-.5" has whole 0 and fraction 1, and "5." passes
    // too, while "-." has no digits and fails below.
    if (i < text.size() && text[i] == '.') fraction = digits(text, ++i);
    if (whole + fraction == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits(text, i) == 0) return false;
    }
    // Anything left over, as in "1e5x", makes it no plain number.
    return i == text.size();
}

void append_csv_field(std::string& row, std::string_view field) {
    bool guard = !field.empty() && may_start_formula(field[0]) && !is_plain_number(field);
    if (!needs_csv_quotes(field)) {
        if (guard) row += '\'';
        row += field;
        return;
    }
    row += csv_quote;
    // The "'" goes inside the quotes, so that it reads back as part of the cell: =A1,2 becomes
    // "'=A1,2".
    if (guard) row += '\'';
    for (char c : field) {
        if (c == csv_quote) row += csv_quote;
        row += c;
    }
    row += csv_quote;
}

}  // namespace eccfit
