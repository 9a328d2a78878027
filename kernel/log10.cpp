#include <eccfit/kernel/log10.h>

#include <cstdint>

#include <eccfit/kernel/bigint.h>
#include <eccfit/kernel/bits.h>
#include <eccfit/kernel/log10_fixed.h>
#include <eccfit/kernel/log10_table.h>
#include <eccfit/kernel/pow5.h>
#include <eccfit/kernel/real_access.h>
#include <eccfit/kernel/rounding.h>

// Two ways to one answer, both ending in round_to_grid. The fast path
// evaluates log10(x) in fixed point with every error bounded, first with
// one word of fraction (word_estimate below), then, where that leaves the
// rounding open, with two (estimate); when no rounding boundary lies
// within the bound, the estimate rounds as the exact logarithm does
// (round_within). Otherwise the logarithm is enclosed in an interval of
// big fixed-point numbers, widened in precision until both ends round
// alike.
// The exact logarithm is never a rounding boundary except for the powers
// of ten (log10 of any other rational is irrational), so that ends.

namespace eccfit {

namespace {

using detail::real_grid;
using detail::round_to_grid;
using detail::u128;
using std::uint64_t;

// n when sig * 2^exp is 10^n for a whole n, else -1.
int power_of_ten_exponent(uint64_t sig, int exp) noexcept {
    int tz = __builtin_ctzll(sig);
    uint64_t odd = sig >> tz;
    int n = exp + tz;
    if (n < 0 || n >= detail::exact_ten_count || odd != detail::pow5(n)) return -1;
    return n;
}

// ---- Fast path: fixed point, in two words, then in one -------------------------

u128 wide(detail::word_pair w) noexcept { return (static_cast<u128>(w.high) << 64) | w.low; }

// floor(a * b / 2^64).
uint64_t high_word(uint64_t a, uint64_t b) noexcept { return static_cast<uint64_t>((static_cast<u128>(a) * b) >> 64); }

// floor(a * b / 2^128), or less by under 3: the low product and the two
// cross terms' fractions are dropped.
u128 mul_high(u128 a, u128 b) noexcept {
    uint64_t a1 = static_cast<uint64_t>(a >> 64), a0 = static_cast<uint64_t>(a);
    uint64_t b1 = static_cast<uint64_t>(b >> 64), b0 = static_cast<uint64_t>(b);
    return static_cast<u128>(a1) * b1 + ((static_cast<u128>(a1) * b0) >> 64) + ((static_cast<u128>(a0) * b1) >> 64);
}

// The binade of x = m * 2^k, m in [1, 2), which gives the logarithm its
// whole part k log10(2) and its sign: |k| and whether k < 0.
struct binade {
    bool negative;
    uint64_t size;
    explicit binade(int exp) noexcept
        : negative(exp + 52 < 0),
          size(static_cast<uint64_t>(negative ? -static_cast<std::int64_t>(exp + 52) : exp + 52)) {}
};

// The estimate whole + fraction, or whole - fraction below 1, within
// `error` units of 2^scale; not known where that leaves its size open (its
// value then is of no use). Chosen by a mask, not a turn: the sign of a
// logarithm is as good as random, and known only at the end of the chain
// of products.
detail::log10_estimate signed_estimate(const binade& b, u128 whole, u128 fraction, u128 error, int scale) noexcept {
    const u128 positive = static_cast<u128>(0) - static_cast<u128>(!b.negative);
    const u128 value = (whole - fraction) + ((fraction << 1) & positive);
    // Negative and too near 1 to tell its size, or too near 0.
    const bool known = (!b.negative | (whole > fraction + error)) & (value > error);
    return {b.negative, value, error, scale, known};
}

// log10 of sig * 2^exp (positive, not a power of ten) within a bound.
// With x = m * 2^k, m in [1, 2), two table entries take m to 1 + r:
//   m * (inverse / 2^63) = 1 + r1, exactly, r1 in [0, 2^-8 + 2^-62),
//   (1 + r1) * (fine inverse / 2^63) = 1 + r, r in [0, 2^-16 + 2^-62),
//   log10 x = k log10(2) + both entries' logarithms + log10(e) ln(1 + r).
// In units of 2^-128:
//  - r is r1 - d - r1 d for d = 1 - fine inverse / 2^63, the product cut
//    toward zero: over by under 1, so ln(1 + r) by under 1 too;
//  - ln(1 + r) = r - r^2 S_2 with S_2 = 1/2 - r/3 + ... - r^5/7, cut after
//    r^7 by under r^8 / 8 < 1/8, taken as P0 + r^2 (P1 + r^2 P2) so that
//    the products overlap: P0 = 1/2 - r/3 off by under 1 (the constant) +
//    3 (the product); P1 = 1/4 - r/5 and P2 = 1/6 - r/7 in units of 2^-64,
//    each off by under 2.3 of those, their sum with r^2 by under 3.5, which
//    the factor r^2 < 2^-32 brings to under 3.6 * 2^32 + 4 here. S_2 is off
//    by under 3.6 * 2^32 + 8, r^2 S_2 by under 3 + 3.6 + 1.5, so ln by
//    under 8.2 + 1/8 + 1 (r's own) < 9.4;
//  - the fraction log10(m) = both entries + log10(e) ln: under 1 + 1 + 3
//    + 0.44 * 9.4, so under 9.1 (the constant's own error times ln < 2^-16
//    is far below 1);
//  - k log10(2) takes floor(2^128 log10 2) for |k| <= 1; beyond, both terms
//    go to units of 2^-112 (the whole part needs the room), the constant
//    then off by under 1 per unit of |k| and the fraction by under 2.
// So |k| + 12 units bounds the error, and the value is no rounding midpoint.
detail::log10_estimate estimate(uint64_t sig, int exp) noexcept {
    const detail::log10_entry& t = detail::log10_table[(sig >> 44) & 0xff];
    u128 one = static_cast<u128>(1) << 115;
    u128 r = (static_cast<u128>(sig) * t.inverse - one) << 13;  // exact: below 2^121
    const detail::log10_entry& u = detail::log10_fine_table[static_cast<uint64_t>(r >> 112)];
    uint64_t d = (uint64_t{1} << 63) - u.inverse;  // d * 2^-63, below 2^-8
    u128 rd = ((static_cast<u128>(static_cast<uint64_t>(r >> 64)) * d) << 1) +
              ((static_cast<u128>(static_cast<uint64_t>(r)) * d) >> 63);
    r -= (static_cast<u128>(d) << 65) + rd;
    const uint64_t* c = detail::short_reciprocal_of;
    uint64_t r_short = static_cast<uint64_t>(r >> 64);
    u128 p0 = wide(detail::reciprocal_of[2]) - mul_high(r, wide(detail::reciprocal_of[3]));
    uint64_t p1 = c[4] - high_word(r_short, c[5]), p2 = c[6] - high_word(r_short, c[7]);
    u128 r2 = mul_high(r, r);
    uint64_t q = p1 + high_word(static_cast<uint64_t>(r2 >> 64), p2);
    u128 s2 = p0 + mul_high(r2, static_cast<u128>(q) << 64);
    u128 ln = r - mul_high(r2, s2);
    u128 fraction = wide(t.log10) + wide(u.log10) + mul_high(ln, wide(detail::log10_of_e));
    const binade b(exp);
    int shift = b.size <= 1 ? 0 : 16;
    u128 whole = (wide(detail::log10_of_2) >> shift) * b.size;
    return signed_estimate(b, whole, fraction >> shift, static_cast<u128>(b.size + 12), shift - 128);
}

// The same reduction in units of 2^-64, which settles nearly every rounding
// at a fraction of the cost: a double's logarithm needs 53 bits, and the
// cells leave r below 2^-16, so that three terms of the series and one
// word for each term and constant leave a few units of error. In units
// of 2^-64:
//  - r1 is cut to a word (under 1 low), d is exact, and r = r1 - d - r1 d
//    with the product cut, so that r lies from 0 to 2 units above the
//    estimate; r is never negative, so an estimate below 0 is 0;
//  - ln(1 + r) = r - r^2 / 2 + r^3 / 3 less under 0.26 (the next term),
//    the square cut by under 1 and the cube's third by under 1.34, and
//    r's error passes through (the slope is under 1): the true logarithm
//    lies from 1.26 below the estimate to 3.34 above;
//  - the fraction: both entries' words under 1 low each, the product by
//    log10(e) (its high word) within -0.55 .. +1.46, cut by under 1;
//  - |k| log10(2) takes all 128 bits of the constant, under 1 low.
// So log10 x lies within 6 units of the value.
detail::log10_estimate word_estimate(uint64_t sig, int exp) noexcept {
    const detail::log10_entry& t = detail::log10_table[(sig >> 44) & 0xff];
    u128 r1 = static_cast<u128>(sig) * t.inverse - (static_cast<u128>(1) << 115);  // units of 2^-115, exact
    const detail::log10_entry& u = detail::log10_fine_table[static_cast<uint64_t>(r1 >> 99)];
    uint64_t r1_word = static_cast<uint64_t>(r1 >> 51);
    uint64_t d = ((uint64_t{1} << 63) - u.inverse) << 1;
    uint64_t below = d + high_word(r1_word, d);
    uint64_t r = r1_word > below ? r1_word - below : 0;
    u128 square = static_cast<u128>(r) * r;  // below 2^97
    uint64_t ln = r - static_cast<uint64_t>(square >> 65) + high_word(static_cast<uint64_t>(square >> 64), r) / 3;
    uint64_t fraction = t.log10.high + u.log10.high + high_word(ln, detail::log10_of_e.high);
    const binade b(exp);
    u128 whole = static_cast<u128>(b.size) * detail::log10_of_2.high + high_word(b.size, detail::log10_of_2.low);
    return signed_estimate(b, whole, fraction, 6, -64);
}

bool settles(const detail::log10_estimate& e, real& out) noexcept {
    return e.known && detail::round_within({e.negative, e.value, false, e.scale}, e.error, real_grid, out);
}

// The one-word stage's rounding check, which round_within makes for any
// value, in the few operations this value needs: it lies below 2^78
// (|log10 x| < 4950), so that a double's cell there lies within one word,
// and the check is made only where the error is under a quarter of the
// cell (from 2^57 up): values just below the binade, on the finer grid
// there, then round up to its lower edge as those just above it do. The
// value settles when it lies in one cell once moved up by half a cell, as
// in round_within. The rounded significand r, 2^53 when it carries into
// the next binade, makes the double directly.
bool fast_word(uint64_t sig, int exp, real& out) noexcept {
    const detail::log10_estimate e = word_estimate(sig, exp);
    if (!e.known) return false;
    const int length = detail::wide_bit_length(e.value);
    const int shift = length - 53;
    if (shift < 1) return false;
    const uint64_t error = static_cast<uint64_t>(e.error), cell = uint64_t{1} << shift;
    if (4 * error >= cell) return false;
    const u128 moved = e.value + (cell >> 1);
    const uint64_t in_cell = static_cast<uint64_t>(moved) & (cell - 1);
    if (in_cell < error || cell - in_cell <= error) return false;
    const uint64_t r = static_cast<uint64_t>(moved >> shift);
    const uint64_t binade = static_cast<uint64_t>(length - 1 + e.scale + 1023);
    const uint64_t sign = e.negative ? detail::sign_mask : 0;
    out = real(detail::double_of(sign | ((binade << 52) + r - detail::hidden_bit)));
    return true;
}

bool fast(uint64_t sig, int exp, real& out) noexcept { return settles(estimate(sig, exp), out); }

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
    return round_to_grid(detail::unrounded_of(negative, v, -p), real_grid);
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
        case real_parts::zero: out = infinity(true); return true;
        case real_parts::nan: out = default_nan(); return true;
        case real_parts::infinite: out = p.negative ? default_nan() : infinity(); return true;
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

// What the one-word stage leaves.
real log10_rest(const real_parts& p) {
    real out;
    if (special(p, out)) return out;
    if (fast(p.sig, p.exp, out)) return out;
    return exact(p);
}

}  // namespace

void log10(const real* x, real* out, int count) {
    // The one-word stage first for every positive value: it settles a power
    // of ten (but 1) as its exponent, whose cell holds no boundary near it,
    // so that the test for one waits for the rare value it leaves. In one
    // loop, the values' chains of products overlap.
    for (int i = 0; i < count; ++i) {
        const real_parts p = detail::unpack(x[i]);
        if (!(p.kind == real_parts::finite && !p.negative && fast_word(p.sig, p.exp, out[i]))) out[i] = log10_rest(p);
    }
}

real log10(real x) {
    real out;
    log10(&x, &out, 1);
    return out;
}

namespace detail {

log10_estimate log10_fixed_word(real x) noexcept {
    real_parts p = parts(x);
    return word_estimate(p.sig, p.exp);
}

log10_estimate log10_fixed(real x) noexcept {
    real_parts p = parts(x);
    return estimate(p.sig, p.exp);
}

bool log10_fast_word(real x, real& out) noexcept {
    real_parts p = parts(x);
    return !special(p, out) && fast_word(p.sig, p.exp, out);
}

bool log10_fast(real x, real& out) noexcept {
    real_parts p = parts(x);
    return !special(p, out) && fast(p.sig, p.exp, out);
}

real log10_exact(real x) {
    real_parts p = parts(x);
    real out;
    if (special(p, out)) return out;
    return exact(p);
}

}  // namespace detail

}  // namespace eccfit
