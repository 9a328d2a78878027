#pragma once
// The names the output gives the six class rates: the label before each
// value of a text block, and the column names of CSV and JSON Lines, which
// table input also recognises as the programs' own columns.

#include <string>
#include <string_view>
#include <vector>

namespace eccfit {

// The column the tables of the output start with, which names the code.
constexpr const char* code_name = "code";
// The label the text block prints before the value ("CE_tr:").
std::string_view rate_label(int c);
// A class rate's column name: its label without the colon ("CE_tr").
std::string_view rate_name(int c);
// The column name of its decimal logarithm ("log10_CE_tr").
std::string log10_name(int c);
// The names of the columns a table of the output has after the input
// columns: the six class rates, then, with `log10`, their logarithms.
std::vector<std::string> value_names(bool log10);

}  // namespace eccfit
