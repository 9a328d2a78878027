#pragma once
// Reals computed side by side: several independent chains of the same
// operations, one per lane, in the hardware's vector registers.
//
// Around 1, in block 0 of the representation, a real is its double: zero,
// or a magnitude in [2^-256, 2^256). A product or quotient of two such
// doubles, and a sum of a few, stays far inside the double's normal range,
// so the hardware rounds it exactly as the real operation does; the result
// is the real itself whenever it lands in the window again. A lane whose
// result leaves the window, or whose operands do not start in it, must be
// redone with the real's own operations. Which lanes need that is a set of
// flags the vector code gathers as it goes.

#include <cstddef>

#include "kernel/real_access.h"

// Lane vectors wider than the target's registers pass between functions
// differently by target; these never leave the code that includes this
// header, so the warning about that does not apply.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace eccfit::lanes {

constexpr int width = 8;

// gcc and clang vectors: plain lane-wise IEEE double operations, which the
// compiler maps onto whatever vector registers the target has. Lane tests
// are integer work on the bits, which every vector unit does lane-wise;
// they give `flags`, non-zero in the lanes where the test holds.
typedef double doubles __attribute__((vector_size(width * sizeof(double))));
typedef unsigned long long flags __attribute__((vector_size(width * sizeof(double))));

// Whether x is a double of the window around 1, and that double.
inline bool near_one(real x) noexcept { return detail::real_access::block(x) == 0; }
inline double near_value(real x) noexcept { return detail::real_access::scaled(x); }

// A real's raw parts, for carrying a lane that sits in another block:
// value = scaled * 2^(512 * block).
inline int block(real x) noexcept { return detail::real_access::block(x); }
inline real from_parts(double scaled, int block) noexcept { return detail::real_access::from_raw(scaled, block); }

// Blocks whose values are all normal: a quotient there that stays in the
// window needs nothing but the hardware's rounding.
constexpr bool normal_block(int k) noexcept { return k >= -31 && k <= 31; }

// All ones in the lanes where x is not zero.
inline flags nonzero(const doubles& x) noexcept {
    flags a = (flags)x & 0x7fffffffffffffffULL;
    return ((a - 1) >> 63) - 1;
}

// The lanes where x is neither zero nor in the window: its biased exponent
// is outside [1023 - 256, 1023 + 256).
inline flags outside(const doubles& x) noexcept {
    flags a = (flags)x & 0x7fffffffffffffffULL;
    return (((a >> 52) - 767) >> 9) & (((a - 1) >> 63) - 1);
}

// The lanes where x is not zero but lies below the window.
inline flags below(const doubles& x) noexcept {
    flags a = (flags)x & 0x7fffffffffffffffULL;
    return (0 - (((a >> 52) - 767) >> 63)) & (((a - 1) >> 63) - 1);
}

// Blocks as lane integers (two's complement): all ones where k is 0, and
// where k is below -31.
inline flags is_zero(const flags& k) noexcept { return ((k | (0 - k)) >> 63) - 1; }
inline flags below_normal(const flags& k) noexcept { return 0 - ((k + 31) >> 63); }

// x where m is set, y elsewhere.
inline doubles blend(const flags& m, const doubles& x, const doubles& y) noexcept {
    return (doubles)(((flags)x & m) | ((flags)y & ~m));
}

inline int count(const flags& f) noexcept {
    int n = 0;
    for (int v = 0; v < width; ++v) n += f[v] != 0;
    return n;
}

inline bool any(const flags& f) noexcept {
    unsigned long long r = 0;
    for (int v = 0; v < width; ++v) r |= f[v];
    return r != 0;
}

}  // namespace eccfit::lanes

#pragma GCC diagnostic pop
