#pragma once
// Double-double arithmetic: h + l with |l| at most half an ulp of h, for the
// few functions that need about 100 bits on the fast path. Every step is a
// single rounded double operation (the build forbids contraction), so the
// results are the same on every machine.

namespace eccfit::detail {

struct dd {
    double h, l;
};

inline dd fast_sum(double a, double b) noexcept {
    double s = a + b;
    return {s, b - (s - a)};
}

inline dd two_sum(double a, double b) noexcept {
    double s = a + b;
    double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

inline void split(double a, double& hi, double& lo) noexcept {
    double t = 134217729.0 * a;  // 2^27 + 1
    hi = t - (t - a);
    lo = a - hi;
}

inline dd two_prod(double a, double b) noexcept {
    double p = a * b;
    double ah, al, bh, bl;
    split(a, ah, al);
    split(b, bh, bl);
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

// Relative error below 2^-101.
inline dd mul(dd a, dd b) noexcept {
    dd p = two_prod(a.h, b.h);
    p.l += a.h * b.l + a.l * b.h;
    return fast_sum(p.h, p.l);
}

inline dd sqr(dd a) noexcept {
    double p = a.h * a.h;
    double hi, lo;
    split(a.h, hi, lo);
    double e = ((hi * hi - p) + 2.0 * hi * lo) + lo * lo;
    e += 2.0 * a.h * a.l;
    return fast_sum(p, e);
}

inline dd mul(dd a, double b) noexcept {
    dd p = two_prod(a.h, b);
    p.l += a.l * b;
    return fast_sum(p.h, p.l);
}

inline dd add(dd a, dd b) noexcept {
    dd s = two_sum(a.h, b.h);
    dd t = two_sum(a.l, b.l);
    s = fast_sum(s.h, s.l + t.h);
    return fast_sum(s.h, s.l + t.l);
}

inline dd neg(dd a) noexcept { return {-a.h, -a.l}; }

inline dd div(dd a, dd b) noexcept {
    double q1 = a.h / b.h;
    dd r = add(a, neg(mul(b, q1)));
    double q2 = r.h / b.h;
    r = add(r, neg(mul(b, q2)));
    double q3 = r.h / b.h;
    return add(fast_sum(q1, q2), dd{q3, 0.0});
}

}  // namespace eccfit::detail
