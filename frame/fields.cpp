#include "frame/fields.h"

#include "frame/quote.h"
#include "kernel/format.h"
#include "kernel/number.h"

namespace eccfit {

namespace {

// The fewest significant digits that read back as the same double.
std::string shortest(real value) {
    for (int digits = 1; digits < 17; ++digits) {
        std::string text = format(value, digits);
        if (read_number(text.c_str()) == value) return text;
    }
    return format(value, 17);
}

}  // namespace

real field_reader::number(const char* text) {
    bool full = false;
    real value = read_number(text, full);
    if (!full) partial.push_back({quote(text), shortest(value)});
    return value;
}

std::string warning_message(const partial_number& p) { return "warning: " + p.text + " read as " + p.read_as; }

std::string strict_message(const partial_number& p) { return "invalid number " + p.text + " (read as " + p.read_as + ")"; }

}  // namespace eccfit
