#include <eccfit/kernel/number.h>

#include <cstdlib>

#include <eccfit/kernel/bits.h>

namespace eccfit {

namespace {

// The blanks strtod skips in the C locale.
bool blank(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The sign is read here, not by strtod: C libraries differ on it where
// nothing follows ("-x" gives -0 with some) and on "-nan" (some drop the
// sign). strtod reads only the unsigned constant after it.
double read(const char* text, const char*& end) noexcept {
    const char* p = text;
    while (blank(*p)) ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    end = text;
    if (*p == '-' || *p == '+' || blank(*p)) return 0.0;
    char* stop = nullptr;
    double v = std::strtod(p, &stop);
    if (stop == p) return 0.0;
    end = stop;
    std::uint64_t b = detail::bits_of(v) & ~detail::sign_mask;
    return detail::double_of(negative ? b | detail::sign_mask : b);
}

}  // namespace

real read_number(const char* text) noexcept {
    const char* end = nullptr;
    return real(read(text, end));
}

real read_number(const char* text, bool& full) noexcept {
    const char* end = nullptr;
    double v = read(text, end);
    full = end != text && *end == '\0';
    return real(v);
}

}  // namespace eccfit
