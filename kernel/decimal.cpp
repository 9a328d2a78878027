#include <eccfit/kernel/decimal.h>

#include <cstdint>

#include <eccfit/kernel/bigint.h>
#include <eccfit/kernel/bits.h>
#include <eccfit/kernel/rounding.h>

namespace eccfit {

namespace {

using detail::bit_length;
using std::uint64_t;

// The quotient is kept as floor(|x| / 10^e * 2^guard): in [2^60, 10 * 2^60)
// when e is right, and below 2^64 either way.
constexpr int guard = 60;
constexpr uint64_t low = uint64_t{1} << guard;
constexpr uint64_t high = 10 * low;

uint64_t low_word(bigint v) noexcept {
    uint64_t lo = v.divmod(uint64_t{1} << 32);
    return (v.divmod(uint64_t{1} << 32) << 32) | lo;
}

struct scaled_quotient {
    uint64_t q;  // 0 stands for anything below 2^60, high for 10 * 2^60 and above
    bool sticky;
};

// floor(sig * 2^exp / 10^e * 2^guard) with the remainder's presence.
scaled_quotient quotient_at(uint64_t sig, int exp, long e) {
    bigint num(sig), den(1);
    unsigned n = static_cast<unsigned>(e < 0 ? -e : e);
    if (e < 0)
        num = num * power(5, n);
    else
        den = power(5, n);
    long s = exp - e + guard;  // 10^e = 5^e * 2^e
    if (s >= 0)
        num <<= static_cast<int>(s);
    else
        den <<= static_cast<int>(-s);
    if (compare(num, den * bigint(high)) >= 0) return {high, false};
    quotient qr = divmod(num, den);
    if (qr.q.bit_length() <= guard) return {0, false};
    return {low_word(qr.q), !qr.r.is_zero()};
}

}  // namespace

decimal_parts decimal_split(real x) {
    real_parts p = parts(x);
    if (p.kind != real_parts::finite) return {to_double(x), 0};
    // log10 |x| within 0.03: log2 of m in [1, 2) is m - 1 within 0.09. The
    // exact comparisons below correct the guess.
    double m = static_cast<double>(p.sig) * 0x1p-52;
    double guess = (static_cast<double>(p.exp + 52) + (m - 1.0)) * 0.30102999566398120;
    long e = static_cast<long>(guess);
    if (static_cast<double>(e) > guess) --e;
    scaled_quotient sq = quotient_at(p.sig, p.exp, e);
    while (sq.q == 0 || sq.q == high) {
        e += sq.q == 0 ? -1 : 1;
        sq = quotient_at(p.sig, p.exp, e);
    }
    // In [1, 10]: a double, exactly.
    double mantissa = to_double(detail::round_to_grid({false, sq.q, sq.sticky, -guard}, detail::double_grid));
    if (mantissa == 10.0) {
        mantissa = 1.0;
        ++e;
    }
    return {p.negative ? -mantissa : mantissa, e};
}

}  // namespace eccfit
