#pragma once
// The last resort of the whole-number power: x^n enclosed in an interval
// computed in multi-word precision, each product cut toward zero for the
// lower end and away from it for the upper one.

#include <cstdint>

#include <eccfit/kernel/rounding.h>

namespace eccfit::detail {

struct power_bounds {
    bool far;   // the power runs past far_binade: far off every grid
    bool huge;  // ... and is then huge rather than tiny
    unrounded lo, hi;
};

// |x|^|n|, or its reciprocal, for x = sig * 2^ex with sig of 53 bits and
// |n| = nsig * 2^nshift, at a precision of `bits` bits (a multiple of 64,
// at least 128). The reciprocal needs sig strictly between 2^52 and 2^53.
power_bounds interval_power(bool negative, std::uint64_t sig, int ex, std::uint64_t nsig, int nshift, bool inverse,
                            int bits);

}  // namespace eccfit::detail
