#pragma once
// The kernel's own view of a real's representation: value = d * 2^(512 * k).
// Only the arithmetic's slow paths, NaN rules and tests use it; it is not
// part of the installed interface.

#include <eccfit/kernel/bits.h>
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

// parts(x), inline for the kernel's hot paths.
inline real_parts unpack(real x) noexcept {
    const std::uint64_t b = bits_of(real_access::scaled(x));
    const bool negative = (b & sign_mask) != 0;
    const int be = static_cast<int>((b >> 52) & 0x7ff);
    const std::uint64_t f = b & fraction_mask;
    if (be == 0x7ff) return {f ? real_parts::nan : real_parts::infinite, negative, f, 0};
    if (be == 0) return {real_parts::zero, negative, 0, 0};
    return {real_parts::finite, negative, f | hidden_bit, be - 1075 + real_access::block_bits * real_access::block(x)};
}

}  // namespace eccfit::detail
