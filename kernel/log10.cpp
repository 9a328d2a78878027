#include "kernel/log10.h"

#include <cstdint>

#include "kernel/bigint.h"
#include "kernel/bits.h"
#include "kernel/double_double.h"

// Two ways to one answer. The fast path evaluates ln(x) / ln(10) in
// double-double; its error stays below 2^-95 relative (each of the few
// dozen steps is below 2^-101, and ln(x) = k ln 2 + ln(m) cancels at most
// one bit), so whenever that value lies more than 2^-90 relative away from
// a rounding boundary its rounding is the rounding of the exact logarithm.
// Otherwise the logarithm is enclosed in an interval of big fixed-point
// numbers, widened in precision until both ends round alike. The exact
// logarithm is never a rounding boundary except for the powers of ten
// (log10 of any other rational is irrational), so that ends.

namespace eccfit {

namespace {

using detail::bit_length;
using detail::dd;
using std::uint64_t;

// The odd parts of 10^0 .. 10^22, the powers of ten a real holds exactly.
constexpr int exact_powers = 23;

constexpr uint64_t pow5(int n) {
    uint64_t r = 1;
    for (int i = 0; i < n; ++i) r *= 5;
    return r;
}

// n when sig * 2^exp is 10^n for a whole n, else -1.
int power_of_ten_exponent(uint64_t sig, int exp) noexcept {
    int tz = __builtin_ctzll(sig);
    uint64_t odd = sig >> tz;
    int n = exp + tz;
    if (n < 0 || n >= exact_powers || odd != pow5(n)) return -1;
    return n;
}

// top * 2^exp, plus a fraction below its last bit when `sticky`, rounded
// to 53 bits.
real round_bits(bool negative, uint64_t top, bool sticky, int exp) noexcept {
    int len = bit_length(top);
    if (len <= 53) return make_real(negative, top, exp);
    int drop = len - 53;
    uint64_t r = top >> drop;
    uint64_t rest = top & ((uint64_t{1} << drop) - 1);
    uint64_t half = uint64_t{1} << (drop - 1);
    if (rest > half || (rest == half && (sticky || (r & 1)))) ++r;
    return make_real(negative, r, exp + drop);  // a carry to 2^53 is exact
}

// ---- Fast path: double-double ------------------------------------------------

constexpr dd ln2{0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};
constexpr dd ln10{0x1.26bb1bbb55516p+1, -0x1.f48ad494ea3e9p-53};

// ln(sig * 2^exp): k ln 2 + 2 atanh((m - 1) / (m + 1)), m in [0.7, 1.42].
dd log_of(uint64_t sig, int exp) noexcept {
    double m = static_cast<double>(sig) * 0x1p-52;
    int k = exp + 52;
    if (m > 1.4142135623730951) {
        m *= 0.5;
        ++k;
    }
    dd t = div(dd{m - 1.0, 0.0}, detail::two_sum(m, 1.0));
    dd t2 = sqr(t);
    dd s{0.0, 0.0};
    for (int i = 22; i >= 0; --i) s = add(mul(s, t2), div(dd{1.0, 0.0}, dd{2.0 * i + 1.0, 0.0}));
    return add(mul(ln2, static_cast<double>(k)), mul(mul(t, s), 2.0));
}

// Whether h + l, known within 2^-90 |h|, rounds to h for certain.
bool decided(dd v) noexcept {
    uint64_t b = detail::bits_of(v.h);
    int be = static_cast<int>((b >> 52) & 0x7ff);
    // Half the gap to the nearer neighbour: below a power of two it halves.
    int half_gap = be - 1075 - 1 - ((b & detail::fraction_mask) == 0 ? 1 : 0);
    double margin = detail::pow2(half_gap);
    double l = v.l < 0 ? -v.l : v.l;
    double h = v.h < 0 ? -v.h : v.h;
    return l + h * 0x1p-90 < margin;
}

// ---- Exact path: intervals of big fixed-point numbers ---------------------------

// Lower and upper bounds of a value held as multiples of 2^-p.
struct bounds {
    bigint lo, hi;
};

bigint shifted(bigint v, int n) {
    v <<= n;
    return v;
}

// ceil(a / b)
bigint ceil_div(const bigint& a, const bigint& b) {
    quotient qr = divmod(a, b);
    if (!qr.r.is_zero()) qr.q += bigint(1);
    return qr.q;
}

// ceil(a / 2^n)
bigint ceil_shift(bigint a, int n) {
    bool up = a.low_bits(n);
    a >>= n;
    if (up) a += bigint(1);
    return a;
}

// 2 atanh(a / b) = ln((b + a) / (b - a)) for 0 <= a / b < 1/3, as
// 2 (t + t^3 / 3 + t^5 / 5 + ...), each bound rounded its own way and the
// tail after the last term bounded by 9/8 of it (t^2 < 1/9).
bounds log_ratio(uint64_t a, uint64_t b, int p) {
    bigint num = shifted(bigint(a), p), den(b);
    bounds t{divmod(num, den).q, ceil_div(num, den)};
    bigint t2_lo = t.lo * t.lo, t2_hi = t.hi * t.hi;
    t2_lo >>= p;
    t2_hi = ceil_shift(std::move(t2_hi), p);
    bounds sum;
    bigint pow_lo = t.lo, pow_hi = t.hi;
    for (uint64_t d = 1; compare(pow_hi, bigint(2)) > 0; d += 2) {
        bigint term = pow_lo;
        term.divmod(d);
        sum.lo += term;
        bigint up = pow_hi;
        if (up.divmod(d) != 0) up += bigint(1);
        sum.hi += up;
        pow_lo = pow_lo * t2_lo;
        pow_lo >>= p;
        pow_hi = ceil_shift(pow_hi * t2_hi, p);
    }
    sum.hi += bigint(3);  // the tail: 9/8 of a term of at most 2 units
    sum.lo <<= 1;
    sum.hi <<= 1;
    return sum;
}

bigint times(bigint v, uint64_t k) {
    v *= k;
    return v;
}

// v * 2^-p rounded to nearest even.
real round_fixed(const bigint& v, int p, bool negative) {
    int len = v.bit_length();
    if (len == 0) return real(0.0);
    bigint top = v;
    bool sticky = false;
    if (len > 64) {
        sticky = top.low_bits(len - 64);
        top >>= len - 64;
    }
    uint64_t lo = top.divmod(uint64_t{1} << 32);
    uint64_t word = (top.divmod(uint64_t{1} << 32) << 32) | lo;
    return round_bits(negative, word, sticky, (len > 64 ? len - 64 : 0) - p);
}

// log10 of sig * 2^exp (not a power of ten) at p fractional bits; false
// when the bounds do not yet settle the rounding.
bool log10_at(uint64_t sig, int exp, int p, real& out) {
    uint64_t one = detail::hidden_bit;
    bounds ln_m = log_ratio(sig - one, sig + one, p);  // m = sig / 2^52 in [1, 2)
    bounds ln_2 = log_ratio(1, 3, p);
    bounds ln_1_25 = log_ratio(1, 9, p);
    bounds ln_10{times(ln_2.lo, 3), times(ln_2.hi, 3)};
    ln_10.lo += ln_1_25.lo;
    ln_10.hi += ln_1_25.hi;
    long k = static_cast<long>(exp) + 52;
    bool negative = k < 0;
    uint64_t ak = static_cast<uint64_t>(negative ? -k : k);
    bounds num;
    if (!negative) {
        num.lo = times(ln_2.lo, ak);
        num.lo += ln_m.lo;
        num.hi = times(ln_2.hi, ak);
        num.hi += ln_m.hi;
    } else {
        // |k| ln 2 - ln m, positive since ln m < ln 2.
        num.lo = times(ln_2.lo, ak);
        if (compare(num.lo, ln_m.hi) <= 0) return false;
        num.lo -= ln_m.hi;
        num.hi = times(ln_2.hi, ak);
        num.hi -= ln_m.lo;
    }
    bigint q_lo = divmod(shifted(num.lo, p), ln_10.hi).q;
    bigint q_hi = ceil_div(shifted(num.hi, p), ln_10.lo);
    // Rounding is monotonic: ends that round alike settle every value between.
    real r_lo = round_fixed(q_lo, p, negative), r_hi = round_fixed(q_hi, p, negative);
    if (r_lo != r_hi) return false;
    out = r_lo;
    return true;
}

// The special cases, or false for a positive finite x.
bool special(const real_parts& p, real& out) noexcept {
    switch (p.kind) {
    case real_parts::zero:
        out = infinity(true);
        return true;
    case real_parts::nan:
        out = default_nan();
        return true;
    case real_parts::infinite:
        out = p.negative ? default_nan() : infinity();
        return true;
    case real_parts::finite:
        if (p.negative) {
            out = default_nan();
            return true;
        }
        break;
    }
    int n = power_of_ten_exponent(p.sig, p.exp);
    if (n >= 0) {
        out = real(n);
        return true;
    }
    return false;
}

real exact(const real_parts& p) {
    real out;
    for (int bits = 192;; bits *= 2)
        if (log10_at(p.sig, p.exp, bits, out)) return out;
}

}  // namespace

real log10(real x) {
    real_parts p = parts(x);
    real out;
    if (special(p, out)) return out;
    dd v = div(log_of(p.sig, p.exp), ln10);
    if (decided(v)) return real(v.h);
    return exact(p);
}

namespace detail {

real log10_exact(real x) {
    real_parts p = parts(x);
    real out;
    if (special(p, out)) return out;
    return exact(p);
}

}  // namespace detail

}  // namespace eccfit
