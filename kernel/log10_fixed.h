#pragma once
// The decimal logarithm's fast path, apart for its tests and benchmarks:
// not part of the installed interface.

#include <eccfit/kernel/bits.h>
#include <eccfit/kernel/real.h>

namespace eccfit::detail {

// What a fast stage computes for a positive finite x, no power of ten:
// log10 x lies strictly between (value - error) * 2^scale and
// (value + error) * 2^scale, with the sign `negative`. `known` is false
// when x lies too near 1 for that (the stage then stands aside).
struct log10_estimate {
    bool negative;
    u128 value, error;
    int scale;
    bool known;
};
// The first stage, in one word of fraction; the second, in two.
log10_estimate log10_fixed_word(real x) noexcept;
log10_estimate log10_fixed(real x) noexcept;

// Each stage alone: false where log10 goes on to the next stage (after the
// second, the exact path).
bool log10_fast_word(real x, real& out) noexcept;
bool log10_fast(real x, real& out) noexcept;

}  // namespace eccfit::detail
