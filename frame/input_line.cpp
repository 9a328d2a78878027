/*
 * Looks past blanks and a final CR, so " \t\r" and "  # x" both count.
 */
#include <eccfit/frame/input_line.h>

namespace eccfit {

bool is_comment_or_blank(std::string_view line) {
    line = line_body(line);
    std::size_t first = 0;
    while (first < line.size() && is_blank(line[first])) ++first;
    return first == line.size() || line[first] == '#';
}

}  // namespace eccfit
