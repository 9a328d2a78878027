#include <eccfit/kernel/binomial.h>

#include <eccfit/kernel/power.h>

#include <climits>

namespace eccfit {

namespace {

// Whether the passes still to come leave c as it is: a NaN stays the same
// NaN, and an infinity times a positive factor stays itself (the factor
// only grows with g).
bool settled(real c, real next_factor) noexcept {
    if (c.is_nan()) return true;
    return parts(c).kind == real_parts::infinite && next_factor > real(0);
}

}  // namespace

real comb(real n, real k) noexcept {
    if (k > n / real(2)) k = n - k;
    if (k == real(0)) return real(1);
    real c = (n - k) + real(1);
    for (int g = 2; k >= real(g); ++g) {
        c = (((n - k) + real(g)) * c) / real(g);
        if (g == INT_MAX || settled(c, (n - k) + real(g + 1))) break;
    }
    return c;
}

real binomial_term(real m, real k, real p) noexcept {
    real a = comb(m, k);
    real b;
    if (k == real(1))
        b = powi(p, 1);
    else if (k == real(0))
        b = pow(p, to_double(k));
    else
        b = pow(p, k);
    real t = a * b;
    real q = real(1) - p;
    real e = m - k;
    return t * pow(q, e);
}

}  // namespace eccfit
