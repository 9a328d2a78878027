#pragma once
// CSV output as RFC 4180 writes it, so that spreadsheets and data-frame
// readers take the rows as they are.

#include <string>

namespace eccfit {

// Appends one field: as it is, or in double quotes with its quotes doubled
// when it holds a comma, a double quote, a CR or an LF.
void append_csv_field(std::string& row, const char* field);

}  // namespace eccfit
