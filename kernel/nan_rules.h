#pragma once
// How the x87 unit makes and passes NaNs, in one place. Every NaN inside a
// real is quiet: loads quieten signalling NaNs, as the x87 does.

#include <eccfit/kernel/real.h>

namespace eccfit::detail {

// One NaN operand passes through unchanged. Of two, the x87 keeps the one
// with the larger significand; with equal significands, the positive one.
real propagate_nan(real a, real b) noexcept;

// A NaN taken from a double: quietened, sign and payload kept.
double quieten(double nan) noexcept;

// A NaN narrowed to single precision, as the x87 stores one: quiet, sign
// kept, the payload's top 22 bits.
float narrow_nan(real nan) noexcept;

}  // namespace eccfit::detail
