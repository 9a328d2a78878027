#pragma once
// CSV output as RFC 4180 writes it, so that spreadsheets and data-frame
// readers take the rows as they are, and without cells a spreadsheet would
// run as formulas.

#include <string>
#include <string_view>

namespace eccfit {

// Whether the programs read the whole text as a number: "-1", "+5", "-inf",
// "1e-5" and "-nan" are numbers in full; "-1x", "=1" and "" are not.
bool is_number_in_full(std::string_view text);

// Appends one cell. A cell that begins with '=', '+', '-', '@', a tab or a
// CR and is not a number in full gets a leading "'", so that a spreadsheet
// shows it as text instead of evaluating it. Then, when it holds a comma, a
// double quote, a CR or an LF, it goes in double quotes with its quotes
// doubled.
void append_csv_field(std::string& row, std::string_view field);

}  // namespace eccfit
