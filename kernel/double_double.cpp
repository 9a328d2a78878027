#include <eccfit/kernel/double_double.h>

namespace eccfit::detail {

dd fast_sum(double a, double b) noexcept {
    double s = a + b;
    return {s, b - (s - a)};
}

dd two_sum(double a, double b) noexcept {
    double s = a + b;
    double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

namespace {

// a = hi + lo, each half of a's significand.
void split(double a, double& hi, double& lo) noexcept {
    double t = 134217729.0 * a;  // 2^27 + 1
    hi = t - (t - a);
    lo = a - hi;
}

}  // namespace

dd two_prod(double a, double b) noexcept {
    double p = a * b;
    double ah, al, bh, bl;
    split(a, ah, al);
    split(b, bh, bl);
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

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

// k log 2 + 2 atanh((m - 1) / (m + 1)), m in [0.7, 1.42].
dd log_of(std::uint64_t sig, int ex) noexcept {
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

// e^t = v * 2^k, v from a Taylor series of e^(r / 256) squared eight times.
dd_scaled exp_of(dd t) noexcept {
    double kd = t.h * 1.4426950408889634;
    std::int64_t k = static_cast<std::int64_t>(kd < 0 ? kd - 0.5 : kd + 0.5);
    dd r = add(t, neg(mul(ln2, static_cast<double>(k))));
    dd s{r.h * 0x1p-8, r.l * 0x1p-8};
    dd p{1.0, 0.0};
    for (int i = 9; i >= 1; --i) p = add(dd{1.0, 0.0}, mul(div(s, dd{static_cast<double>(i), 0.0}), p));
    for (int i = 0; i < 8; ++i) p = sqr(p);
    return {p, k};
}

unrounded unrounded_of(bool negative, dd_scaled s) noexcept {
    // h = H * 2^eh with H a 53-bit whole number; the significand holds H
    // with 74 bits below it, where l lands as a whole number and a fraction.
    std::uint64_t hb = bits_of(s.v.h);
    int eh = static_cast<int>((hb >> 52) & 0x7ff) - 1075;
    u128 sig = static_cast<u128>((hb & fraction_mask) | hidden_bit) << 74;
    double l = s.v.l * pow2(74 - eh);  // exact; below 2^74 in magnitude
    double a = l < 0 ? -l : l;
    std::uint64_t high = static_cast<std::uint64_t>(a * 0x1p-64);
    double rest = a - static_cast<double>(high) * 0x1p64;  // exact: the low bits of a
    std::uint64_t low = static_cast<std::uint64_t>(rest);
    bool fraction = rest != static_cast<double>(low);
    u128 whole = (static_cast<u128>(high) << 64) | low;
    bool sticky = fraction;
    if (l >= 0) {
        sig += whole;
    } else {
        sig -= whole;
        if (fraction) sig -= 1;  // (sig - 1) + (1 - fraction)
    }
    return {negative, sig, sticky, s.e + eh - 74};
}

}  // namespace eccfit::detail
