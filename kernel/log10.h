#pragma once
// The decimal logarithm of a real, from its exact value: values far below
// the double range (4.01707e-1250) have logarithms like any other.

#include <eccfit/kernel/real.h>

namespace eccfit {

// log10(x) correctly rounded to nearest even. Every result lies well
// inside the double range, so it is also the double nearest the exact
// logarithm. Zeros give -inf, +inf gives +inf, negative values and NaNs
// give the default NaN. Powers of ten give their exponent exactly.
real log10(real x);
// out[i] = log10(x[i]) for i < count.
void log10(const real* x, real* out, int count);

namespace detail {
// The same result by exact interval arithmetic in big integers, without the
// fixed-point fast path: what log10 falls back to when the fast path
// cannot decide the rounding, and an oracle for tests.
real log10_exact(real x);
}  // namespace detail

}  // namespace eccfit
