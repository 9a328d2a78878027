#include <eccfit/kernel/power.h>

#include <eccfit/kernel/bigint.h>
#include <eccfit/kernel/bits.h>
#include <eccfit/kernel/double_double.h>
#include <eccfit/kernel/interval.h>
#include <eccfit/kernel/nan_rules.h>
#include <eccfit/kernel/pow5.h>
#include <eccfit/kernel/real_access.h>
#include <eccfit/kernel/rounding.h>

#include <cstdint>

// The real power. A whole exponent n is handled in up to three stages:
//  1. an exact product when x^n needs at most 64 bits, which is the only
//     way it can be representable or a rounding midpoint;
//  2. exponentiation by squaring on 128-bit significands, the binary
//     exponent kept apart and every product cut toward zero: a lower bound
//     within a known relative error, accepted when both ends of that reach
//     round alike (all but a vanishing share of cases);
//  3. otherwise, for |n| up to big_limit, the exact power in big integers
//     (its reciprocal by long division); beyond that an interval in
//     multi-word precision, widened until both ends round alike.
// Fractional exponents go through exp(y log x) in double-double. Every
// stage ends in the one rounding point, round_to_grid.

namespace eccfit {

using detail::bit_length;
using detail::far_binade;
using detail::grid;
using detail::real_grid;
using detail::round_to_grid;
using detail::signed_zero;
using detail::u128;
using detail::unrounded;
using std::int64_t;
using std::uint64_t;

namespace {

// x^|n| is astronomically large (huge) or small; the result for x^n.
real far_result(bool huge, bool inverse, bool negative) noexcept {
    return huge != inverse ? infinity(negative) : signed_zero(negative);
}

// Rounds a value known to lie in [lo, hi] and to be no rounding midpoint:
// settled when both ends round alike (the upper end's rounding otherwise).
bool round_enclosure(const unrounded& lo, const unrounded& hi, grid g, real& out) noexcept {
    real a = round_to_grid(lo, g);
    out = round_to_grid(hi, g);
    return a == out;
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
        out = round_to_grid({negative, 1, false, inverse ? -e * n : e * n}, g);
        return true;
    }
    if (inverse || bit_length(nsig) + nshift > 6) return false;  // odd >= 3, so 3^64 > 2^64
    uint64_t n = nsig << nshift, p = 1;
    if (static_cast<uint64_t>(bit_length(odd) - 1) * n >= 64) return false;
    for (uint64_t i = 0; i < n; ++i)
        if (__builtin_mul_overflow(p, odd, &p)) return false;
    out = round_to_grid({negative, p, false, e * static_cast<int64_t>(n)}, g);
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

// sig * 2^ex as the stage's 128-bit significand, exactly.
fixed widened(uint64_t sig, int ex) noexcept { return {static_cast<u128>(sig) << 75, static_cast<int64_t>(ex) - 75}; }

// b^n into y by squaring, n >= 2; false, with `huge` telling which way,
// where a square runs past far_binade, far off every grid.
bool ladder(fixed b, uint64_t n, fixed& y, bool& huge) noexcept {
    y = b;
    bool have = n & 1;
    for (uint64_t m = n >> 1; m != 0; m >>= 1) {
        b = square(b);
        if (b.e > far_binade || b.e < -far_binade) {
            huge = b.e > 0;
            return false;
        }
        if (m & 1) {
            y = have ? times(y, b) : b;
            have = true;
        }
    }
    return true;
}

// The power y of some |x|^n, 2 <= n < 2^48, rounded to the grid if its
// error bound leaves room below half a quantum: a squaring doubles the
// relative error its operand carried and each product adds below 2^-124, as
// does the reciprocal per factor: less than 2n * 2^-124 in all, under
// 2^4 * n units of the last bit of c, so the power lies in [c, c + slack].
// In units of 2^(y.e + 1), where the sum has room, that is strictly within
// slack / 4 + 2 of the middle below.
bool round_power(bool negative, const fixed& y, uint64_t n, grid g, real& out) noexcept {
    u128 slack = static_cast<u128>(n + 1) << 6;
    u128 middle = (y.c >> 1) + (slack >> 2) + 1;
    return detail::round_within({negative, middle, false, y.e + 1}, (slack >> 2) + 2, g, out);
}

// |x|^n (or |1/x|^n) for 2 <= n < 2^48, where the error bound leaves
// ample room below half a quantum.
bool power_fixed(bool negative, uint64_t sig, int ex, uint64_t n, bool inverse, grid g, real& out) noexcept {
    fixed b;
    if (!inverse) {
        b = widened(sig, ex);
    } else {
        // floor(2^180 / sig) in two steps of long division; sig is no
        // power of two here, so the quotient has 128 bits.
        u128 top = static_cast<u128>(1) << 116;
        uint64_t q1 = static_cast<uint64_t>(top / sig);
        u128 rest = static_cast<u128>(top % sig) << 64;
        uint64_t q0 = static_cast<uint64_t>(rest / sig);
        b = {(static_cast<u128>(q1) << 64) | q0, -180 - static_cast<int64_t>(ex)};
    }
    fixed y;
    bool huge;
    if (!ladder(b, n, y, huge)) {
        out = far_result(huge, false, negative);
        return true;
    }
    return round_power(negative, y, n, g, out);
}

// ---- Stage 3: exact in big integers ----------------------------------------

constexpr uint64_t big_limit = 10000;  // x^n has at most 530000 bits

// x^n or x^-n exactly rounded, for 2 <= n <= big_limit; stage 1 has taken
// the powers of two and the positive powers below 2^64.
real power_big(bool negative, uint64_t sig, int ex, uint64_t n, bool inverse, grid g) noexcept {
    int tz = __builtin_ctzll(sig);
    int64_t e = (ex + tz) * static_cast<int64_t>(n);
    bigint d = power(sig >> tz, static_cast<unsigned>(n));
    if (!inverse) return round_to_grid(detail::unrounded_of(negative, d, e), g);
    // 2^(len - 1) < d < 2^len, so the quotient has 128 bits.
    int len = d.bit_length();
    bigint num(1);
    num <<= len + 127;
    quotient qr = divmod(num, d);
    unrounded v = detail::unrounded_of(negative, qr.q, -e - len - 127);
    v.sticky = !qr.r.is_zero();
    return round_to_grid(v, g);
}

// |x|^|n| rounded to the grid (inverse: its reciprocal), the sign given;
// without stage 2 unless `fast`.
real power_whole(bool negative, uint64_t sig, int ex, uint64_t nsig, int nshift, bool inverse, grid g,
                 bool fast = true) noexcept {
    real out;
    if (power_exact(negative, sig, ex, nsig, nshift, inverse, g, out)) return out;
    bool small = bit_length(nsig) + nshift <= 48;
    if (fast && small && power_fixed(negative, sig, ex, nsig << nshift, inverse, g, out)) return out;
    if (small && (nsig << nshift) <= big_limit) return power_big(negative, sig, ex, nsig << nshift, inverse, g);
    // Beyond: intervals from 256 bits, stopping at 4096 bits, for x^n no
    // nearer than 2^-4000 to a midpoint (no such case is known): the upper
    // end then.
    for (int bits = 256; bits <= 4096; bits *= 2) {
        detail::power_bounds b = detail::interval_power(negative, sig, ex, nsig, nshift, inverse, bits);
        if (b.far) return far_result(b.huge, false, negative);
        if (round_enclosure(b.lo, b.hi, g, out)) break;
    }
    return out;
}

// ---- Fractional exponents --------------------------------------------------

// x^y for finite x > 0 (not 1) and finite fractional y.
real power_fraction(const real_parts& x, real y) noexcept {
    if (parts(y).exp + 52 < -1000) return real(1.0);  // |y log x| < 2^-980
    detail::dd t = mul(detail::log_of(x.sig, x.exp), to_double(y));
    if (t.h > (real_grid.max_binade + 2) * detail::ln2.h) return infinity();
    if (t.h < (real_grid.min_quantum - 2) * detail::ln2.h) return real(0.0);
    return round_to_grid(detail::unrounded_of(false, detail::exp_of(t)), real_grid);
}

// x^y; `fast` as for power_whole.
real power(real x, real y, bool fast) noexcept {
    real_parts px = detail::unpack(x), py = detail::unpack(y);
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
    return power_whole(negative, px.sig, px.exp, nsig, nshift, py.negative, real_grid, fast);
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

real pow(real x, real y) noexcept { return power(x, y, true); }

real pow(real x, double y) noexcept { return pow(x, real(y)); }

void pow_descending(real x, const real* e, int count, real* out) noexcept {
    // Whole exponents in the window, from 2 up, below 2^48, each one less
    // than the one before; a positive base but a power of two.
    real_parts px = detail::unpack(x);
    bool run = count > 0 && px.kind == real_parts::finite && !px.negative && (px.sig & (px.sig - 1)) != 0;
    double first = run ? detail::real_access::scaled(e[0]) : 0;
    for (int i = 0; run && i < count; ++i) {
        const double d = detail::real_access::scaled(e[i]);
        run = detail::real_access::block(e[i]) == 0 && d == first - i && d >= 2 && d < 0x1p48 &&
              d == static_cast<double>(static_cast<int64_t>(d));  // below 2^48: signed converts directly
    }
    int done = 0;  // from the last: the powers rounded so far
    if (run) {
        // x^n for the least n by squaring, then a product by x for each n
        // above: the error each product adds keeps within the bound of the
        // higher n, the base being exact.
        const fixed base = widened(px.sig, px.exp);
        uint64_t n = static_cast<uint64_t>(static_cast<int64_t>(first)) - static_cast<uint64_t>(count - 1);
        fixed y;
        bool huge;
        bool near = ladder(base, n, y, huge);
        for (int i = count - 1; near && i >= 0; --i, ++n) {
            if (i < count - 1) y = times(y, base);
            near = y.e <= far_binade && y.e >= -far_binade;
            if (!near || !round_power(false, y, n, real_grid, out[i])) break;
            ++done;
        }
    }
    // The rest, near a rounding boundary or far off the grid, as pow takes them.
    for (int i = count - 1 - done; i >= 0; --i) out[i] = pow(x, e[i]);
}

real power_of_ten(int e) noexcept {
    if (e == 0) return real(1.0);
    if (e > -detail::exact_ten_count && e < detail::exact_ten_count) {
        // 10^|e| is a double; its reciprocal is one rounding, in the
        // double's normal range.
        const double t = detail::exact_tens.v[e < 0 ? -e : e];
        return e < 0 ? real(1.0) / real(t) : real(t);
    }
    uint64_t n = e < 0 ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(e)) : static_cast<uint64_t>(e);
    // 10 = 5 * 2^50 * 2^-49
    return power_whole(false, uint64_t{5} << 50, -49, n, 0, e < 0, detail::double_grid);
}

real fit_unit() noexcept { return power_of_ten(fit_unit_exponent); }

namespace detail {
real pow_exact(real x, real y) noexcept { return power(x, y, false); }
}  // namespace detail

}  // namespace eccfit
