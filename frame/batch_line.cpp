#include <eccfit/frame/batch_line.h>

namespace eccfit {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::size_t control_character(std::string_view line) {
    std::size_t n = line.size();
    if (n > 0 && line[n - 1] == '\r') --n;
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        if ((c < 0x20 && c != '\t') || c == 0x7f) return i;
    }
    return std::string_view::npos;
}

int split_batch_line(std::string& line, int wanted, std::vector<const char*>& fields, const char** extra) {
    if (extra) *extra = nullptr;
    fields.clear();
    fields.reserve(static_cast<std::size_t>(wanted > 0 ? wanted : 0));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    char* c = line.data();
    char* end = c + line.size();
    while (c != end && is_blank(*c)) ++c;
    if (c == end || *c == '#') return -1;
    while (c != end && static_cast<int>(fields.size()) < wanted) {
        fields.push_back(c);
        while (c != end && !is_blank(*c)) ++c;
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
