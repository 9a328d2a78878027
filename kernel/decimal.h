#pragma once
// A real split into a decimal mantissa and exponent, for tools that hold
// the double mantissa and the integer exponent apart (a double alone loses
// the values below its range, 4.01707e-1250 among them).

#include <eccfit/kernel/real.h>

namespace eccfit {

struct decimal_parts {
    double mantissa;
    long exponent;
};

// x = mantissa * 10^exponent, nearly: for finite non-zero x the exponent is
// floor(log10 |x|) and the mantissa the double nearest x / 10^exponent, of
// magnitude in [1, 10) and with x's sign. When that quotient rounds to 10
// the split is 1 * 10^(exponent + 1) instead. Zeros, infinities and NaNs
// give the value itself as a double (sign and NaN payload kept) and
// exponent 0.
decimal_parts decimal_split(real x);

}  // namespace eccfit
