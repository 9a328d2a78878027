#pragma once
// The kernel's own view of a real's representation: value = d * 2^(512 * k).
// Only the arithmetic's slow paths, NaN rules and tests use it; it is not
// part of the installed interface.

#include <eccfit/kernel/real.h>

namespace eccfit::detail {

struct real_access {
    static constexpr int block_bits = real::block_bits;
    static constexpr int zero_block = real::zero_block;
    static constexpr int special_block = real::special_block;

    static double scaled(real x) noexcept { return x.d_; }
    static int block(real x) noexcept { return x.k_; }
    static real from_raw(double d, int k) noexcept { return real(d, k); }
};

// The zero of either sign, as every operation returns it.
inline real signed_zero(bool negative) noexcept {
    return real_access::from_raw(negative ? -0.0 : 0.0, real_access::zero_block);
}

}  // namespace eccfit::detail
