#pragma once
// What every batch input format takes from a line before it reads it: the
// line end, LF or CR LF, is no part of the line; and a line with nothing
// but blanks, or with '#' as its first character other than a blank, holds
// nothing to read.

#include <string_view>

namespace eccfit {

// Blanks separate and surround what a line holds: spaces and tabs.
inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Whether a line, as the line reader gives it without its LF, ends in the
// CR of a CR LF line end.
inline bool ends_in_cr(std::string_view line) { return !line.empty() && line.back() == '\r'; }

// The line without that CR.
inline std::string_view line_body(std::string_view line) {
    if (ends_in_cr(line)) line.remove_suffix(1);
    return line;
}

// Whether the line is blank or a comment, its line end aside.
bool is_comment_or_blank(std::string_view line);

}  // namespace eccfit
