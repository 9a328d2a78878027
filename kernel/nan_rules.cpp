/*
 * Builds and picks NaNs by integer work on the bits of the scaled double, handling sign, quiet bit
 * and payload separately.
 */
#include <eccfit/kernel/nan_rules.h>

#include <eccfit/kernel/bits.h>
#include <eccfit/kernel/real_access.h>

#include <cstring>

namespace eccfit {

using detail::real_access;

real default_nan() noexcept {
    return real_access::from_raw(
        detail::double_of(detail::sign_mask | (std::uint64_t{0x7ff} << 52) | detail::quiet_bit),
        real_access::special_block);
}

namespace detail {

double quieten(double nan) noexcept { return double_of(bits_of(nan) | quiet_bit); }

float narrow_nan(real nan) noexcept {
    std::uint64_t b = bits_of(real_access::scaled(nan));
    // Dropping 29 of the 52 fraction bits can empty the payload; the quiet bit in 0x7fc00000 still
    // keeps this a NaN.
    std::uint32_t f =
        ((b & sign_mask) != 0 ? 0x80000000u : 0u) | 0x7fc00000u | static_cast<std::uint32_t>((b >> 29) & 0x3fffff);
    float r;
    std::memcpy(&r, &f, sizeof r);
    return r;
}

real propagate_nan(real a, real b) noexcept {
    if (!a.is_nan()) return b;
    if (!b.is_nan()) return a;
    std::uint64_t fa = bits_of(real_access::scaled(a)) & fraction_mask;
    std::uint64_t fb = bits_of(real_access::scaled(b)) & fraction_mask;
    if (fa != fb) return fa > fb ? a : b;
    // With both signs equal too, the operands match and either will do.
    return a.sign_bit() ? b : a;
}

}  // namespace detail
}  // namespace eccfit
