#include <eccfit/kernel/binomial.h>

#include <eccfit/kernel/power.h>
#include <eccfit/kernel/real_access.h>

#include <climits>
#include <cstdint>

namespace eccfit {

namespace {

// Whether the passes still to come leave c as it is: a NaN stays the same
// NaN, and an infinity times a positive factor stays itself (the factor
// only grows with g).
bool settled(real c, real next_factor) noexcept {
    if (c.is_nan()) return true;
    return parts(c).kind == real_parts::infinite && next_factor > real(0);
}

// x as a whole number from 0 to 50, if it is one.
bool small_whole(real x, std::uint64_t& v) noexcept {
    if (detail::real_access::block(x) != 0) return false;
    const double d = detail::real_access::scaled(x);
    if (!(d >= 0 && d <= 50) || d != static_cast<double>(static_cast<int>(d))) return false;
    v = static_cast<std::uint64_t>(d);
    return true;
}

// The general case, in reals; apart, so that the common one keeps a
// small frame: the fault factors ask for comb(n, 1) 48 times a
// configuration.
[[gnu::noinline]] real comb_in_reals(real n, real k) noexcept {
    if (k > n / real(2)) k = n - k;
    if (k == real(0)) return real(1);
    real c = (n - k) + real(1);
    for (int g = 2; k >= real(g); ++g) {
        c = (((n - k) + real(g)) * c) / real(g);
        if (g == INT_MAX || settled(c, (n - k) + real(g + 1))) break;
    }
    return c;
}

}  // namespace

real comb(real n, real k) noexcept {
    // For whole 0 <= k <= n <= 50 every step below is exact, each product
    // at most k * comb(n, k) < 2^53: the loop gives the whole binomial
    // coefficient, which integers reach at less cost.
    std::uint64_t wn, wk;
    if (small_whole(n, wn) && small_whole(k, wk) && wk <= wn) {
        if (wk > wn - wk) wk = wn - wk;
        // The first step's division is by 1: comb(n, 1), the commonest,
        // takes none.
        std::uint64_t c = wk == 0 ? 1 : wn - wk + 1;
        for (std::uint64_t g = 2; g <= wk; ++g) c = c * (wn - wk + g) / g;
        return real(static_cast<double>(static_cast<std::int64_t>(c)));  // below 2^53
    }
    return comb_in_reals(n, k);
}

real binomial_term(real m, real k, real p) noexcept {
    real t;
    binomial_terms(m, k, &p, 1, 1, &t);
    return t;
}

void binomial_terms(real m, real k, const real* p, int bases, int count, real* out) noexcept {
    real e[max_binomial_terms], c[max_binomial_terms], powers[max_binomial_terms];
    for (int i = 0; i < count; ++i) {
        const real mi = m - real(i);
        e[i] = mi - k;
        c[i] = comb(mi, k);
    }
    for (int j = 0; j < bases; ++j, out += count) {
        real b;
        if (k == real(1))
            b = p[j];  // p^1, which powi gives as it is
        else if (k == real(0))
            b = pow(p[j], to_double(k));
        else
            b = pow(p[j], k);
        pow_descending(real(1) - p[j], e, count, powers);
        for (int i = 0; i < count; ++i) out[i] = (c[i] * b) * powers[i];
    }
}

}  // namespace eccfit
