#pragma once
// Double-double arithmetic, h + l with |l| at most half an ulp of h, for
// the powers with a fractional exponent: exp(y log x) carried to about 100
// bits from the four double operations alone. Every step is one rounded
// double operation (no contraction: the build forbids it).

#include <cstdint>

#include <eccfit/kernel/rounding.h>

namespace eccfit::detail {

struct dd {
    double h, l;
};

// log 2, to 106 bits.
constexpr dd ln2{0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};

dd fast_sum(double a, double b) noexcept;  // |a| >= |b|
dd two_sum(double a, double b) noexcept;
dd two_prod(double a, double b) noexcept;
dd mul(dd a, dd b) noexcept;  // relative error below 2^-101
dd mul(dd a, double b) noexcept;
dd sqr(dd a) noexcept;
dd add(dd a, dd b) noexcept;
dd neg(dd a) noexcept;
dd div(dd a, dd b) noexcept;

// v * 2^e: the exponent lives apart, so no double ever leaves its range.
struct dd_scaled {
    dd v;
    std::int64_t e;
};

// log of sig * 2^ex, for a 53-bit significand sig.
dd log_of(std::uint64_t sig, int ex) noexcept;
// e^t for |t| below 12000.
dd_scaled exp_of(dd t) noexcept;

// The exact value of a positive s, ready for the one rounding.
unrounded unrounded_of(bool negative, dd_scaled s) noexcept;

}  // namespace eccfit::detail
