#include "frame/batch_line.h"

namespace eccfit {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

int split_batch_line(std::string& line, int wanted, std::vector<const char*>& fields) {
    fields.clear();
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
    return static_cast<int>(fields.size());
}

}  // namespace eccfit
