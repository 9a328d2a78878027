#include "power.h"

#include "bigint.h"
#include "bits.h"
#include "nan_rules.h"

#include <cstdint>

// The real power. A whole exponent n is handled in up to three stages:
//  1. an exact product when x^n needs at most 64 bits, which is the only
//     way it can be representable or a rounding midpoint;
//  2. exponentiation by squaring on 128-bit significands, the binary
//     exponent kept apart and every product cut toward zero: a lower bound
//     within a known relative error, accepted when no rounding midpoint
//     lies within that reach (all but a vanishing share of cases);
//  3. otherwise, for |n| up to big_limit, the exact power in big integers
//     (its reciprocal by long division); beyond that an interval in
//     multi-word precision, widened until both ends round alike.
// Fractional exponents go through exp(y log x) in double-double.

namespace eccfit {

using std::int64_t;
using std::uint32_t;
using std::uint64_t;
using detail::bit_length;
using detail::pow2;
using detail::u128;

namespace {

// The grid a result is rounded to: the working real, or a double.
struct grid {
    int min_quantum;  // the quantum of the underflow zone
    int max_binade;
};
constexpr grid real_grid{-16434, 16383};
constexpr grid double_grid{-1074, 1023};

// A power whose binary exponent passes this in magnitude lies far outside
// every grid.
constexpr int64_t far_binade = int64_t{1} << 20;

real signed_zero(bool negative) noexcept { return negative ? -real(0.0) : real(0.0); }

// x^|n| is astronomically large (huge) or small; the result for x^n.
real far_result(bool huge, bool inverse, bool negative) noexcept {
    return huge != inverse ? infinity(negative) : signed_zero(negative);
}

// r * 2^q, with r at most 2^53 and r * 2^q on the grid unless it overflows.
real on_grid(bool negative, uint64_t r, int64_t q, grid g) noexcept {
    if (r == 0) return signed_zero(negative);
    if (q + bit_length(r) - 1 > g.max_binade) return infinity(negative);
    return make_real(negative, r, static_cast<int>(q));
}

// (top + f) * 2^exp rounded to nearest even on the grid, where top has its
// bit 63 set and 0 <= f < 1 is non-zero exactly when sticky is set.
real round_wide(bool negative, uint64_t top, bool sticky, int64_t exp, grid g) noexcept {
    int64_t binade = exp + 63;
    if (binade > g.max_binade) return infinity(negative);
    int64_t q = binade - 52 > g.min_quantum ? binade - 52 : g.min_quantum;
    int64_t shift = q - exp;  // at least 11
    if (shift > 64) return signed_zero(negative);  // below half the quantum
    uint64_t r;
    bool up;
    if (shift == 64) {
        r = 0;
        up = top != (uint64_t{1} << 63) || sticky;
    } else {
        r = top >> shift;
        uint64_t rest = top & ((uint64_t{1} << shift) - 1);
        uint64_t half = uint64_t{1} << (shift - 1);
        up = rest > half || (rest == half && (sticky || (r & 1)));
    }
    return on_grid(negative, r + (up ? 1 : 0), q, g);
}

// ---- Stage 1: exact ------------------------------------------------------

// x = sig * 2^ex, |n| = nsig * 2^nshift. Settles the powers of two and the
// positive powers that fit in 64 bits.
bool power_exact(bool negative, uint64_t sig, int ex, uint64_t nsig, int nshift, bool inverse, grid g,
                 real& out) noexcept {
    int tz = __builtin_ctzll(sig);
    uint64_t odd = sig >> tz;
    int64_t e = ex + tz;
    if (odd == 1) {
        if (e == 0) {
            out = negative ? real(-1.0) : real(1.0);
            return true;
        }
        if (bit_length(nsig) + nshift > 40) {
            out = far_result(e > 0, inverse, negative);
            return true;
        }
        int64_t n = static_cast<int64_t>(nsig << nshift);
        out = round_wide(negative, uint64_t{1} << 63, false, (inverse ? -e * n : e * n) - 63, g);
        return true;
    }
    if (inverse || bit_length(nsig) + nshift > 6) return false;  // odd >= 3, so 3^64 > 2^64
    uint64_t n = nsig << nshift, p = 1;
    if (static_cast<uint64_t>(bit_length(odd) - 1) * n >= 64) return false;
    for (uint64_t i = 0; i < n; ++i)
        if (__builtin_mul_overflow(p, odd, &p)) return false;
    int lead = 64 - bit_length(p);
    out = round_wide(negative, p << lead, false, e * static_cast<int64_t>(n) - lead, g);
    return true;
}

// ---- Stage 2: a 128-bit lower bound ----------------------------------------


// c * 2^e with c in [2^127, 2^128). Every product is cut toward zero, so the
// computed power never exceeds the exact one.
struct fixed {
    u128 c;
    int64_t e;
};

// Each cuts off less than 2^-124 of the product.
fixed times(fixed a, fixed b) noexcept {
    uint64_t a1 = static_cast<uint64_t>(a.c >> 64), a0 = static_cast<uint64_t>(a.c);
    uint64_t b1 = static_cast<uint64_t>(b.c >> 64), b0 = static_cast<uint64_t>(b.c);
    u128 t = static_cast<u128>(a1) * b1 + ((static_cast<u128>(a1) * b0) >> 64) + ((static_cast<u128>(a0) * b1) >> 64);
    fixed r{t, a.e + b.e + 128};
    if (!(t >> 127)) {
        r.c <<= 1;
        --r.e;
    }
    return r;
}

fixed square(fixed a) noexcept {
    uint64_t a1 = static_cast<uint64_t>(a.c >> 64), a0 = static_cast<uint64_t>(a.c);
    u128 t = static_cast<u128>(a1) * a1 + ((static_cast<u128>(a1) * a0) >> 63);
    fixed r{t, 2 * a.e + 128};
    if (!(t >> 127)) {
        r.c <<= 1;
        --r.e;
    }
    return r;
}

// Rounds the exact value, which lies at most `slack` units of the last bit
// of c above v; false when a midpoint lies within that reach. The exact
// value is no midpoint itself (stage 1 settled those), so a v right on one
// rounds up.
bool round_fixed(bool negative, fixed v, uint64_t slack, grid g, real& out) noexcept {
    int64_t binade = v.e + 127;
    if (binade > g.max_binade) {
        out = infinity(negative);
        return true;
    }
    int64_t q = binade - 52 > g.min_quantum ? binade - 52 : g.min_quantum;
    int64_t shift = q - v.e;  // at least 75
    if (shift > 130) {        // below an eighth of the quantum
        out = signed_zero(negative);
        return true;
    }
    if (shift > 127) return false;
    u128 half = static_cast<u128>(1) << (shift - 1);
    u128 rest = v.c & ((half << 1) - 1);
    uint64_t r = static_cast<uint64_t>(v.c >> shift);
    if (rest >= half)
        ++r;
    else if (rest + slack >= half)
        return false;
    out = on_grid(negative, r, q, g);
    return true;
}

// |x|^n (or |1/x|^n) for 2 <= n < 2^48, where the error bound leaves
// ample room below half a quantum.
bool power_fixed(bool negative, uint64_t sig, int ex, uint64_t n, bool inverse, grid g, real& out) noexcept {
    fixed b;
    if (!inverse) {
        b = {static_cast<u128>(sig) << 75, static_cast<int64_t>(ex) - 75};
    } else {
        // floor(2^180 / sig) in two steps of long division; sig is no
        // power of two here, so the quotient has 128 bits.
        u128 top = static_cast<u128>(1) << 116;
        uint64_t q1 = static_cast<uint64_t>(top / sig);
        u128 rest = static_cast<u128>(top % sig) << 64;
        uint64_t q0 = static_cast<uint64_t>(rest / sig);
        b = {(static_cast<u128>(q1) << 64) | q0, -180 - static_cast<int64_t>(ex)};
    }
    fixed y = b;
    bool have = n & 1;
    for (uint64_t m = n >> 1; m != 0; m >>= 1) {
        b = square(b);
        if (b.e > far_binade || b.e < -far_binade) {
            out = far_result(b.e > 0, false, negative);
            return true;
        }
        if (m & 1) {
            y = have ? times(y, b) : b;
            have = true;
        }
    }
    // A squaring doubles the relative error its operand carried and each
    // product adds below 2^-124, as does the reciprocal per factor: less
    // than 2n * 2^-124 in all, under 2^4 * n units of the last bit of c.
    return round_fixed(negative, y, (n + 1) << 6, g, out);
}

// ---- Stage 3: exact in big integers ----------------------------------------

constexpr uint64_t big_limit = 10000;  // x^n has at most 530000 bits

uint64_t low_word(bigint v) noexcept {
    uint64_t lo = v.divmod(uint64_t{1} << 32);
    return (v.divmod(uint64_t{1} << 32) << 32) | lo;
}

// x^n or x^-n exactly rounded, for 2 <= n <= big_limit; stage 1 has taken
// the powers of two and the positive powers below 2^64.
real power_big(bool negative, uint64_t sig, int ex, uint64_t n, bool inverse, grid g) noexcept {
    int tz = __builtin_ctzll(sig);
    int64_t e = (ex + tz) * static_cast<int64_t>(n);
    bigint d = power(sig >> tz, static_cast<unsigned>(n));
    int len = d.bit_length();
    if (!inverse) {
        bool sticky = d.low_bits(len - 64);
        d >>= len - 64;
        return round_wide(negative, low_word(d), sticky, e + len - 64, g);
    }
    // 2^(len - 1) < d < 2^len, so the quotient has 64 bits.
    bigint num(1);
    num <<= len + 63;
    quotient qr = divmod(num, d);
    return round_wide(negative, low_word(qr.q), !qr.r.is_zero(), -e - len - 63, g);
}

// ---- Beyond: intervals in multi-word precision ------------------------------

constexpr int max_words = 128;

// m * 2^e with m of `words` 32-bit words, its top bit set.
struct wide {
    uint32_t m[max_words];
    int64_t e;
};

int64_t binade(const wide& a, int words) noexcept { return a.e + 32 * words - 1; }

void increment(wide& a, int words) noexcept {
    for (int i = 0; i < words; ++i)
        if (++a.m[i] != 0) return;
    a.m[words - 1] = 0x80000000u;  // carried out: now a power of two
    ++a.e;
}

// a * b cut to `words` words, toward zero or (up) away from it.
void multiply(const wide& a, const wide& b, int words, bool up, wide& r) noexcept {
    uint32_t p[2 * max_words] = {};
    for (int i = 0; i < words; ++i) {
        uint64_t carry = 0;
        for (int j = 0; j < words; ++j) {
            uint64_t t = static_cast<uint64_t>(a.m[i]) * b.m[j] + p[i + j] + carry;
            p[i + j] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        p[i + words] = static_cast<uint32_t>(carry);
    }
    int shift = (p[2 * words - 1] >> 31) ? 0 : 1;
    bool sticky = false;
    for (int i = 0; i < words; ++i) sticky = sticky || p[i] != 0;
    if (shift) {
        sticky = sticky || (p[words - 1] >> 31) != 0;
        for (int i = words; i < 2 * words; ++i) r.m[i - words] = (p[i] << 1) | (p[i - 1] >> 31);
    } else {
        for (int i = words; i < 2 * words; ++i) r.m[i - words] = p[i];
    }
    r.e = a.e + b.e + 32 * words - shift;
    if (up && sticky) increment(r, words);
}

// An interval [lo, hi] around a positive value.
struct bounds {
    wide lo, hi;
};

void multiply(const bounds& a, const bounds& b, int words, bounds& r) noexcept {
    multiply(a.lo, b.lo, words, false, r.lo);
    multiply(a.hi, b.hi, words, true, r.hi);
}

// x = sig * 2^ex, or its reciprocal (by long division, one bit a step).
void base_bounds(uint64_t sig, int ex, bool inverse, int words, bounds& b) noexcept {
    for (int i = 0; i < words; ++i) b.lo.m[i] = 0;
    if (!inverse) {
        uint64_t t = sig << 11;
        b.lo.m[words - 1] = static_cast<uint32_t>(t >> 32);
        b.lo.m[words - 2] = static_cast<uint32_t>(t);
        b.lo.e = static_cast<int64_t>(ex) - 11 - 32 * (words - 2);
        b.hi = b.lo;
        return;
    }
    // sig lies strictly between 2^52 and 2^53 here, so 2^(P + 52) / sig
    // has exactly P bits.
    const int bits = 32 * words;
    uint64_t rem = uint64_t{1} << 52;
    for (int i = bits - 1; i >= 0; --i) {
        rem <<= 1;
        if (rem >= sig) {
            rem -= sig;
            b.lo.m[i / 32] |= uint32_t{1} << (i % 32);
        }
    }
    b.lo.e = -static_cast<int64_t>(bits) - 52 - ex;
    b.hi = b.lo;
    increment(b.hi, words);
}

real round_bound(bool negative, const wide& a, int words, grid g) noexcept {
    uint64_t top = (static_cast<uint64_t>(a.m[words - 1]) << 32) | a.m[words - 2];
    bool sticky = false;
    for (int i = 0; i < words - 2; ++i) sticky = sticky || a.m[i] != 0;
    return round_wide(negative, top, sticky, a.e + 32 * (words - 2), g);
}

// false: the ends of the interval still round apart at this precision.
bool power_interval(bool negative, uint64_t sig, int ex, uint64_t nsig, int nshift, bool inverse, int words,
                    grid g, real& out) noexcept {
    bounds b{}, y{}, t{};
    base_bounds(sig, ex, inverse, words, b);
    bool have = false;
    // Bit i of |n| = nsig * 2^nshift, from the lowest up.
    int top = nshift + bit_length(nsig) - 1;
    for (int i = 0; i <= top; ++i) {
        if (i > 0) {
            multiply(b, b, words, t);
            b = t;
            if (binade(b.lo, words) > far_binade || binade(b.hi, words) < -far_binade) {
                out = far_result(binade(b.lo, words) > 0, false, negative);
                return true;
            }
        }
        if (i >= nshift && ((nsig >> (i - nshift)) & 1)) {
            if (have) {
                multiply(y, b, words, t);
                y = t;
            } else {
                y = b;
                have = true;
            }
        }
    }
    real lo = round_bound(negative, y.lo, words, g), hi = round_bound(negative, y.hi, words, g);
    out = hi;
    return lo == hi;
}

// |x|^|n| rounded to the grid (inverse: its reciprocal), the sign given.
real power_whole(bool negative, uint64_t sig, int ex, uint64_t nsig, int nshift, bool inverse, grid g) noexcept {
    real out;
    if (power_exact(negative, sig, ex, nsig, nshift, inverse, g, out)) return out;
    bool small = bit_length(nsig) + nshift <= 48;
    if (small && power_fixed(negative, sig, ex, nsig << nshift, inverse, g, out)) return out;
    if (small && (nsig << nshift) <= big_limit) return power_big(negative, sig, ex, nsig << nshift, inverse, g);
    // Stop at 4096 bits, for x^n no nearer than 2^-4000 to a midpoint (no
    // such case is known): the upper end then.
    for (int words = 8; words <= max_words; words *= 2)
        if (power_interval(negative, sig, ex, nsig, nshift, inverse, words, g, out)) break;
    return out;
}

// ---- Fractional exponents --------------------------------------------------

// h + l with |l| at most half an ulp of h. Every step below is a single
// rounded double operation (no contraction: the build forbids it).
struct dd {
    double h, l;
};

dd fast_sum(double a, double b) noexcept {
    double s = a + b;
    return {s, b - (s - a)};
}

dd two_sum(double a, double b) noexcept {
    double s = a + b;
    double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

void split(double a, double& hi, double& lo) noexcept {
    double t = 134217729.0 * a;  // 2^27 + 1
    hi = t - (t - a);
    lo = a - hi;
}

dd two_prod(double a, double b) noexcept {
    double p = a * b;
    double ah, al, bh, bl;
    split(a, ah, al);
    split(b, bh, bl);
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

// Relative error below 2^-101.
dd mul(dd a, dd b) noexcept {
    dd p = two_prod(a.h, b.h);
    p.l += a.h * b.l + a.l * b.h;
    return fast_sum(p.h, p.l);
}

dd sqr(dd a) noexcept {
    double p = a.h * a.h;
    double hi, lo;
    split(a.h, hi, lo);
    double e = ((hi * hi - p) + 2.0 * hi * lo) + lo * lo;
    e += 2.0 * a.h * a.l;
    return fast_sum(p, e);
}

dd mul(dd a, double b) noexcept {
    dd p = two_prod(a.h, b);
    p.l += a.l * b;
    return fast_sum(p.h, p.l);
}

dd add(dd a, dd b) noexcept {
    dd s = two_sum(a.h, b.h);
    dd t = two_sum(a.l, b.l);
    s = fast_sum(s.h, s.l + t.h);
    return fast_sum(s.h, s.l + t.l);
}

dd neg(dd a) noexcept { return {-a.h, -a.l}; }

dd div(dd a, dd b) noexcept {
    double q1 = a.h / b.h;
    dd r = add(a, neg(mul(b, q1)));
    double q2 = r.h / b.h;
    r = add(r, neg(mul(b, q2)));
    double q3 = r.h / b.h;
    return add(fast_sum(q1, q2), dd{q3, 0.0});
}

// v * 2^e with v kept in [1, 2): the exponent lives apart, so no double
// ever leaves its range.
struct scaled {
    dd v;
    int64_t e;
};

void normalise(scaled& s) noexcept {
    if (s.v.h >= 2.0) {
        s.v.h *= 0.5;
        s.v.l *= 0.5;
        ++s.e;
    } else if (s.v.h < 1.0) {
        s.v.h *= 2.0;
        s.v.l *= 2.0;
        --s.e;
    }
}

// Rounds s to nearest even on the grid.
real round_scaled(bool negative, scaled s, grid g) noexcept {
    normalise(s);
    dd v = s.v;
    int64_t e = s.e;
    if (v.h == 1.0 && v.l < 0.0) {  // just below the binade of e
        v.h = 2.0;
        v.l *= 2.0;
        --e;
    }
    if (e > g.max_binade + 1) return infinity(negative);
    if (e < g.min_quantum - 64) return signed_zero(negative);
    int64_t q = e - 52 > g.min_quantum ? e - 52 : g.min_quantum;
    double unit = pow2(static_cast<int>(e - q));  // the value in quanta: a + b
    double a = v.h * unit, b = v.l * unit;
    uint64_t r = static_cast<uint64_t>(a);
    double f = a - static_cast<double>(r);
    if (f > 0.5) {
        ++r;
        f -= 1.0;
    }
    double d = f + b;  // the value is r + d, |d| <= 1
    double ad = d < 0 ? -d : d;
    if (ad > 0.5 || (ad == 0.5 && (r & 1))) r = d > 0 ? r + 1 : r - 1;
    return on_grid(negative, r, q, g);
}

constexpr dd ln2{0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};

// log of sig * 2^ex: k log 2 + 2 atanh((m - 1) / (m + 1)), m in [0.7, 1.42].
dd log_of(uint64_t sig, int ex) noexcept {
    double m = static_cast<double>(sig) * 0x1p-52;
    int k = ex + 52;
    if (m > 1.4142135623730951) {
        m *= 0.5;
        ++k;
    }
    dd t = div(dd{m - 1.0, 0.0}, two_sum(m, 1.0));
    dd t2 = sqr(t);
    dd s{0.0, 0.0};
    for (int i = 22; i >= 0; --i) s = add(mul(s, t2), div(dd{1.0, 0.0}, dd{2.0 * i + 1.0, 0.0}));
    return add(mul(ln2, static_cast<double>(k)), mul(mul(t, s), 2.0));
}

// e^t = v * 2^k for |t| below 12000.
scaled exp_of(dd t) noexcept {
    double kd = t.h * 1.4426950408889634;
    int64_t k = static_cast<int64_t>(kd < 0 ? kd - 0.5 : kd + 0.5);
    dd r = add(t, neg(mul(ln2, static_cast<double>(k))));
    dd s{r.h * 0x1p-8, r.l * 0x1p-8};
    dd p{1.0, 0.0};
    for (int i = 9; i >= 1; --i) p = add(dd{1.0, 0.0}, mul(div(s, dd{static_cast<double>(i), 0.0}), p));
    for (int i = 0; i < 8; ++i) p = sqr(p);
    return {p, k};
}

// x^y for finite x > 0 (not 1) and finite fractional y.
real power_fraction(const real_parts& x, real y) noexcept {
    if (parts(y).exp + 52 < -1000) return real(1.0);  // |y log x| < 2^-980
    dd t = mul(log_of(x.sig, x.exp), to_double(y));
    if (t.h > (real_grid.max_binade + 2) * 0.6931471805599453) return infinity();
    if (t.h < (real_grid.min_quantum - 2) * 0.6931471805599453) return real(0.0);
    return round_scaled(false, exp_of(t), real_grid);
}

}  // namespace

real powi(real x, int j) noexcept {
    unsigned u = j < 0 ? 0u - static_cast<unsigned>(j) : static_cast<unsigned>(j);
    real y = (u & 1) ? x : real(1.0);
    while ((u >>= 1) != 0) {
        x = x * x;
        if (u & 1) y = y * x;
    }
    return j < 0 ? real(1.0) / y : y;
}

real pow(real x, real y) noexcept {
    real_parts px = parts(x), py = parts(y);
    if (py.kind == real_parts::zero || x == real(1.0)) return real(1.0);
    if (px.kind == real_parts::nan || py.kind == real_parts::nan) return detail::propagate_nan(x, y);
    bool unit = px.kind == real_parts::finite && px.sig == detail::hidden_bit && px.exp == -52;
    if (py.kind == real_parts::infinite) {
        if (unit) return real(1.0);
        bool below = px.kind == real_parts::zero || (px.kind == real_parts::finite && px.exp + 52 < 0);
        return below != py.negative ? real(0.0) : infinity();
    }
    bool whole = py.exp >= 0 || (py.exp >= -52 && (py.sig & ((uint64_t{1} << -py.exp) - 1)) == 0);
    bool odd = whole && py.exp <= 0 && ((py.sig >> -py.exp) & 1);
    if (px.kind == real_parts::zero) {
        if (py.negative) return infinity(odd && px.negative);
        return odd ? x : real(0.0);
    }
    if (px.kind == real_parts::infinite) {
        bool negative = odd && px.negative;
        return py.negative ? signed_zero(negative) : infinity(negative);
    }
    if (!whole) return px.negative ? default_nan() : power_fraction(px, y);
    if (odd && py.exp == -52) return py.negative ? real(1.0) / x : x;  // y = ±1
    bool negative = odd && px.negative;
    if (py.exp + 52 >= 67) {
        // |y| >= 2^67, and even: every base but ±1 runs far off the grid,
        // since |x| differs from 1 by 2^-53 at least.
        if (unit) return real(1.0);
        return far_result(px.exp + 52 >= 0, py.negative, false);
    }
    uint64_t nsig = py.exp >= 0 ? py.sig : py.sig >> -py.exp;
    int nshift = py.exp >= 0 ? py.exp : 0;
    return power_whole(negative, px.sig, px.exp, nsig, nshift, py.negative, real_grid);
}

real pow(real x, double y) noexcept { return pow(x, real(y)); }

real power_of_ten(int e) noexcept {
    if (e == 0) return real(1.0);
    uint64_t n = e < 0 ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(e)) : static_cast<uint64_t>(e);
    // 10 = 5 * 2^50 * 2^-49
    return power_whole(false, uint64_t{5} << 50, -49, n, 0, e < 0, double_grid);
}

real fit_unit() noexcept { return power_of_ten(fit_unit_exponent); }

}  // namespace eccfit
