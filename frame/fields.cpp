#include <eccfit/frame/fields.h>

#include <cmath>

#include <eccfit/frame/quote.h>
#include <eccfit/kernel/format.h>
#include <eccfit/kernel/number.h>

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

bool is_digit(char c, bool hex) {
    return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

// Whether a text read in full as `value` said more than the double range
// holds: a zero from a significand that is not zero, or an infinity from
// digits. The text alone tells, whatever reader turned it into the value.
bool beyond_range(const char* text, real value) {
    double d = to_double(value);  // exact: the value came from a double
    bool zero = d == 0, infinite = std::isinf(d);
    if (!zero && !infinite) return false;
    const char* c = text;
    while (*c == ' ' || *c == '\t' || *c == '\n' || *c == '\v' || *c == '\f' || *c == '\r') ++c;
    if (*c == '+' || *c == '-') ++c;
    if (infinite) return *c != 'i' && *c != 'I';
    bool hex = c[0] == '0' && (c[1] == 'x' || c[1] == 'X');
    if (hex) c += 2;
    for (; is_digit(*c, hex) || *c == '.'; ++c)
        if (*c != '0' && *c != '.') return true;
    return false;
}

}  // namespace

real field_reader::number(const char* text) {
    bool full = false;
    real value = read_number(text, full);
    if (!full)
        partial.push_back({quote(text), shortest(value)});
    else if (beyond_range(text, value))
        partial.push_back({quote(text), shortest(value), true});
    return value;
}

std::string partial_message(const partial_number& p) {
    return p.text + (p.out_of_range ? " out of range, read as " : " read as ") + p.read_as;
}

std::string strict_message(const partial_number& p) {
    return "invalid number " + p.text + (p.out_of_range ? " (out of range, read as " : " (read as ") + p.read_as + ")";
}

}  // namespace eccfit
