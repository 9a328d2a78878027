#include "frame/csv.h"

#include <cstring>

namespace eccfit {

void append_csv_field(std::string& row, const char* field) {
    if (field[std::strcspn(field, ",\"\r\n")] == '\0') {
        row += field;
        return;
    }
    row += '"';
    for (const char* c = field; *c; ++c) {
        if (*c == '"') row += '"';
        row += *c;
    }
    row += '"';
}

}  // namespace eccfit
