#pragma once
// CSV output as RFC 4180 writes it, so that spreadsheets and data-frame
// readers take the rows as they are, and without cells a spreadsheet would
// run as formulas.

#include <string>
#include <string_view>

namespace eccfit {

// The dialect the programs read and write: cells separated by commas; a
// cell that holds a comma, a double quote, a CR or an LF goes in double
// quotes, with its quotes doubled. A record ends at its line end, LF (or
// CR LF, as read), but inside quotes a line end is part of the cell.
constexpr char csv_separator = ',';
constexpr char csv_quote = '"';
// Whether a cell must go in quotes to read back as it is.
bool needs_csv_quotes(std::string_view cell);

// Whether the text is a decimal number and nothing else: a sign, digits
// with a point among or around them, an exponent ("-1", "+5", "1e-5",
// "-.5E+3"); or "-inf" or "-nan" as the programs print them, which a
// spreadsheet shows as an error and which read back as they were. Other
// words and hexadecimal that strtod reads ("-nan(SUM)", "+0x41",
// "-infinity") are not: a spreadsheet would run them as formulas.
bool is_plain_number(std::string_view text);

// Appends one cell. A cell that begins with '=', '+', '-', '@', a tab or a
// CR and is not a plain number gets a leading "'", so that a spreadsheet
// shows it as text instead of evaluating it. Then, when it holds a comma, a
// double quote, a CR or an LF, it goes in double quotes with its quotes
// doubled.
void append_csv_field(std::string& row, std::string_view field);

}  // namespace eccfit
