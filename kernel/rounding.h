#pragma once
// The one rounding point of the powers. Every way of computing a power
// ends in an unrounded value, a significand of up to 128 bits with a sticky
// bit for what lies below, and this rounds it once, to nearest even, onto
// the grid of the working real or of a double: as a SoftFloat operation
// ends in its round-and-pack.

#include <cstdint>

#include <eccfit/kernel/bigint.h>
#include <eccfit/kernel/bits.h>
#include <eccfit/kernel/real.h>

namespace eccfit::detail {

// The grid a result is rounded to: the quantum of its underflow zone and
// its largest binade.
struct grid {
    int min_quantum;
    int max_binade;
};
constexpr grid real_grid{-16434, 16383};
constexpr grid double_grid{-1074, 1023};

// A power whose binary exponent passes this in magnitude lies far outside
// every grid.
constexpr std::int64_t far_binade = std::int64_t{1} << 20;

// (sig + f) * 2^exp, where 0 <= f < 1 is non-zero exactly when sticky is
// set. With sticky set, sig must reach at least two bits below the
// rounding point (every caller keeps 64 or more).
struct unrounded {
    bool negative;
    u128 sig;
    bool sticky;
    std::int64_t exp;
};

real round_to_grid(const unrounded& v, grid g) noexcept;

// The rounding check of the fast paths: for a value known to lie strictly
// within err * 2^v.exp of v (its sticky bit unused), its rounding when no
// rounding boundary lies that near, else false. Ends in round_to_grid.
bool round_within(const unrounded& v, u128 err, grid g, real& out) noexcept;

// v * 2^exp for a non-negative big integer v: its top 128 bits and a sticky
// bit for the rest.
unrounded unrounded_of(bool negative, bigint v, std::int64_t exp);

}  // namespace eccfit::detail
