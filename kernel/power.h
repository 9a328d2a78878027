#pragma once
// Powers of the working real.

#include <eccfit/kernel/real.h>

namespace eccfit {

// x^j by repeated squaring, each step one rounded operation, the way the
// compiler's run time raises a value to an int power: j = 1 gives x itself
// (NaN and infinity included) and j = 0 gives 1.
real powi(real x, int j) noexcept;

// x^y. For every whole y and every base the result is the exact power
// rounded once to nearest even, in the underflow zone too: by construction
// for |y| up to 10000; beyond, the last resort is a 4096-bit interval, which
// would fail only for a power within 2^-4000 of a midpoint. The special
// cases are those of C99 (x^±0 = 1 even for a NaN x, 1^y = 1, (-1)^±∞ = 1,
// zeros and infinities by the sign and oddness of y, NaNs pass through); a
// negative finite base with a fractional y gives the default NaN. For
// fractional y the result comes from a double-double exp(y log x) whose
// error before the final rounding is below 2^-85 relative: nearly always the
// correctly rounded power, but not proven so.
real pow(real x, real y) noexcept;
real pow(real x, double y) noexcept;

// out[i] = pow(x, e[i]) for i < count, bit for bit; where the exponents are
// whole and each one less than the one before, the powers share one
// ladder of squares.
void pow_descending(real x, const real* e, int count, real* out) noexcept;

// The double nearest 10^e (zero or infinity beyond the double range, with
// the double's gradual underflow), widened.
real power_of_ten(int e) noexcept;

// The FIT unit, 10^-9 as the double nearest it: failures per 10^9 hours.
constexpr int fit_unit_exponent = -9;
real fit_unit() noexcept;

namespace detail {
// pow without its 128-bit stage and that stage's rounding check: for whole
// |y| up to 10000 the exact power in big integers, the same bits. What pow
// falls back to near a rounding boundary, for benchmarks and tests.
real pow_exact(real x, real y) noexcept;
}  // namespace detail

}  // namespace eccfit
