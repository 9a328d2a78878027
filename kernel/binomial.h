#pragma once
// The binomial coefficient and the binomial term of the models.

#include <eccfit/kernel/real.h>

namespace eccfit {

// n over k by the running product c = ((n - k) + g) * c / g, g = 2 .. k,
// after k is replaced by n - k when it exceeds n / 2. Exact for whole
// 0 <= k <= n while the products stay below 2^53; any other pair (negative,
// fractional, NaN, infinite) gives what those steps give. The counter is an
// int: for k of 2^31 or more the product stops at its largest value.
real comb(real n, real k) noexcept;

// The probability of exactly k faulty among m devices, each faulty with
// probability p: (comb(m, k) * p^k) * (1 - p)^(m - k), grouped so.
real binomial_term(real m, real k, real p) noexcept;

// out[j * count + i] = binomial_term(m - i, k, p[j]) for j < bases and
// i < count (at most max_binomial_terms), bit for bit: the terms of each p
// over m devices, m - 1 and on, whose powers of 1 - p run down by one. The
// coefficients and exponents, alike for every p, are taken once.
constexpr int max_binomial_terms = 4;
void binomial_terms(real m, real k, const real* p, int bases, int count, real* out) noexcept;

}  // namespace eccfit
