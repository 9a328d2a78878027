#pragma once
// The decimal logarithm's fast path, apart for its tests and benchmarks:
// not part of the installed interface.

#include <eccfit/kernel/bits.h>
#include <eccfit/kernel/real.h>

namespace eccfit::detail {

// What the fast path computes for a positive finite x, no power of ten:
// log10 x lies strictly between (value - error) * 2^scale and
// (value + error) * 2^scale, with the sign `negative`. `known` is false
// when x lies too near 1 for that (the fast path then stands aside).
struct log10_estimate {
    bool negative;
    u128 value, error;
    int scale;
    bool known;
};
log10_estimate log10_fixed(real x) noexcept;

// The fast path alone: false where log10 falls back to the exact path.
bool log10_fast(real x, real& out) noexcept;

}  // namespace eccfit::detail
