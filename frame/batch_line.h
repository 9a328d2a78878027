#pragma once
// One line of batch input: the fields of a command line, separated by
// blanks (spaces and tabs).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace eccfit {

// Where the line holds a control character other than a tab (a CR that
// ends it belongs to the line end), or npos. Such a line is no
// configuration: a NUL would cut a field short unseen, and CR-only line
// ends would run a whole file together.
std::size_t control_character(std::string_view line);

// Splits `line` in place: each field ends in a NUL inside the string, and
// `fields` gets pointers to the first `wanted` of them. Extras are ignored,
// as on a command line; `extra`, when given, gets the first of them, ended
// in a NUL too, or null when there are none or they are a comment that
// starts with '#'. A CR ending the line belongs to the line end.
// Returns how many fields were taken, or -1 for a line that holds no
// configuration: one with nothing but blanks, or whose first character
// other than a blank is '#'. It allocates, if at all, before it changes the
// line: when memory runs out, the line is still whole.
int split_batch_line(std::string& line, int wanted, std::vector<const char*>& fields, const char** extra = nullptr);

}  // namespace eccfit
