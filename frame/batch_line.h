#pragma once
// One line of batch input: the fields of a command line, separated by
// blanks (spaces and tabs).

#include <string>
#include <vector>

namespace eccfit {

// Splits `line` in place: each field ends in a NUL inside the string, and
// `fields` gets pointers to the first `wanted` of them (extras are ignored,
// as on a command line). A CR ending the line belongs to the line end.
// Returns how many fields were taken, or -1 for a line that holds no
// configuration: one with nothing but blanks, or whose first character
// other than a blank is '#'.
int split_batch_line(std::string& line, int wanted, std::vector<const char*>& fields);

}  // namespace eccfit
