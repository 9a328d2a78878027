#pragma once
// Bit-level views of doubles, kept out of the arithmetic so that it reads
// as arithmetic.

#include <cstdint>
#include <cstring>

#include <eccfit/kernel/u128.h>

namespace eccfit::detail {

inline std::uint64_t bits_of(double x) noexcept {
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

inline double double_of(std::uint64_t b) noexcept {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// 2^n for n in [-1022, 1023], built from its bits rather than computed.
inline double pow2(int n) noexcept { return double_of(static_cast<std::uint64_t>(n + 1023) << 52); }

// Double-width products for the exact integer work: the compiler's own
// where it has one, two words elsewhere (32-bit targets).
#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 u128;
#else
using u128 = u128_words;
#endif

// The bits v needs: 0 for 0, 64 for a top bit set.
inline int bit_length(std::uint64_t v) noexcept { return v ? 64 - __builtin_clzll(v) : 0; }
inline int wide_bit_length(u128 v) noexcept {
    std::uint64_t top = static_cast<std::uint64_t>(v >> 64);
    return top ? 64 + bit_length(top) : bit_length(static_cast<std::uint64_t>(v));
}

constexpr std::uint64_t fraction_mask = (std::uint64_t{1} << 52) - 1;
constexpr std::uint64_t hidden_bit = std::uint64_t{1} << 52;
constexpr std::uint64_t quiet_bit = std::uint64_t{1} << 51;
constexpr std::uint64_t sign_mask = std::uint64_t{1} << 63;

}  // namespace eccfit::detail
