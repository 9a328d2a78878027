/*
 * Checks one line of text and cuts it up where it stands. The fields handed back point into the
 * caller's string, so they last only while it is neither changed nor destroyed.
 */
#include <eccfit/frame/batch_line.h>

#include <eccfit/frame/input_line.h>

namespace eccfit {

std::size_t control_character(std::string_view line) {
    line = line_body(line);
    for (std::size_t i = 0; i < line.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        if ((c < 0x20 && c != '\t') || c == 0x7f) return i;
    }
    return std::string_view::npos;
}

int split_batch_line(std::string& line, int wanted, std::vector<const char*>& fields, const char** extra) {
    if (extra) *extra = nullptr;
    fields.clear();
    // At most `wanted` pointers are stored, so no push_back below has to allocate once the line is
    // being cut.
    fields.reserve(static_cast<std::size_t>(wanted > 0 ? wanted : 0));
    if (ends_in_cr(line)) line.pop_back();
    if (is_comment_or_blank(line)) return -1;
    char* c = line.data();
    char* end = c + line.size();
    while (c != end && is_blank(*c)) ++c;
    while (c != end && static_cast<int>(fields.size()) < wanted) {
        fields.push_back(c);
        while (c != end && !is_blank(*c)) ++c;
        // A field that reaches the end needs no NUL written: std::string keeps one there.
        if (c != end) *c++ = '\0';
        while (c != end && is_blank(*c)) ++c;
    }
    // What follows the fields from a '#' on is a comment, not an extra.
    if (extra && c != end && *c != '#') {
        *extra = c;
        while (c != end && !is_blank(*c)) ++c;
        if (c != end) *c = '\0';
    }
    return static_cast<int>(fields.size());
}

}  // namespace eccfit
