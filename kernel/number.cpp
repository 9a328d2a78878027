#include <eccfit/kernel/number.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <eccfit/kernel/bits.h>
#include <eccfit/kernel/pow5.h>

namespace eccfit {

namespace {

using detail::exact_ten_count;
using detail::exact_tens;

// The blanks strtod skips in the C locale.
bool blank(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool digit(char c) noexcept { return c >= '0' && c <= '9'; }

// The decimals inputs nearly always are ("0.0124666", "2.5e-3"), without
// strtod: at most 19 significant digits making a whole w <= 2^53, and a
// power of ten 10^e with |e| <= 22. Both are then exact doubles, and the
// one product or quotient w * 10^e is the correctly rounded value, as
// strtod gives it. False for anything else (more digits, a larger
// exponent, hexadecimal, an infinity, a NaN), which strtod reads.
bool plain_decimal(const char* p, double& v, const char*& end) noexcept {
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return false;
    // The digits run by run, counted by where they end: the leading zeros,
    // the whole part, then after a point the zeros before the first
    // significant digit (when none came yet) and the rest. A whole of more
    // than 19 digits may wrap, and is refused.
    const char* s = p;
    while (*s == '0') ++s;
    const char* run = s;
    std::uint64_t w = 0;
    for (; digit(*s); ++s) w = w * 10 + static_cast<std::uint64_t>(*s - '0');
    std::ptrdiff_t significant = s - run, scale = 0;
    bool any = s != p;
    if (*s == '.') {
        const char* point = ++s;
        if (significant == 0)
            while (*s == '0') ++s;
        run = s;
        for (; digit(*s); ++s) w = w * 10 + static_cast<std::uint64_t>(*s - '0');
        significant += s - run;
        scale = point - s;
        any = any || s != point;
    }
    if (!any) return false;
    if (significant > 19 || scale < -1000) return false;  // zeros past any exact power
    if (*s == 'e' || *s == 'E') {
        const char* t = s + 1;
        bool below = *t == '-';
        if (*t == '-' || *t == '+') ++t;
        if (digit(*t)) {
            int e = 0, n = 0;
            for (; digit(*t); ++t) {
                if (++n > 4) return false;  // far beyond the exact powers
                e = e * 10 + (*t - '0');
            }
            scale += below ? -e : e;
            s = t;
        }
    }
    if (w == 0) {
        v = 0.0;
    } else if (w > (std::uint64_t{1} << 53) || scale <= -exact_ten_count || scale >= exact_ten_count) {
        return false;
    } else {
        const double whole = static_cast<double>(w);
        v = scale < 0 ? whole / exact_tens.v[-scale] : whole * exact_tens.v[scale];
    }
    end = s;
    return true;
}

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
    double v;
    if (!plain_decimal(p, v, end)) {
        char* stop = nullptr;
        v = std::strtod(p, &stop);
        if (stop == p) return 0.0;
        end = stop;
    }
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
