#pragma once
// The working real: a binary number with a 53-bit significand and the wide
// exponent range of the extended format (normal down to 2^-16382, gradual
// underflow down to 2^-16434, overflow above (2 - 2^-52) * 2^16383). Every
// operation is rounded once, to nearest even, as the x87 unit does with its
// precision control at 53 bits, NaN rules included.
//
// Representation: value = d * 2^(512 * k) with |d| in [2^-256, 2^256) for
// finite non-zero values; zeros have k = 0. Within that window one hardware
// double operation is exact-rounded and can neither overflow nor underflow,
// so the common case is a single double operation plus a range check. A
// hardware zero from such operands is exact too, sign included, and is
// taken as it comes. Everything else (rebasing, the underflow zone,
// infinities, NaNs) goes through one out-of-line slow path per operation.

#include <cmath>
#include <cstdint>

#include <eccfit/kernel/binary64.h>

namespace eccfit {

class real;

namespace detail {
// The kernel's own access to the representation (kernel/real_access.h).
struct real_access;

// The slow paths are rare; telling the compiler so keeps the fast path's
// values in registers.
constexpr bool likely(bool c) noexcept {
#if defined(__GNUC__)
    return __builtin_expect(c, 1);
#else
    return c;
#endif
}

// Operands come as their raw parts: passing scalars rather than the pair
// keeps a running value in a floating-point register across the call.
real add_slow(double ad, int ak, double bd, int bk) noexcept;
real mul_slow(double ad, int ak, double bd, int bk) noexcept;
real div_slow(double ad, int ak, double bd, int bk) noexcept;
real sub_slow(double ad, int ak, double bd, int bk) noexcept;
real from_double_slow(double x) noexcept;
}  // namespace detail

// The parts of a real: value = sig * 2^exp for finite values; sig has its
// top bit at position 52 unless the value is zero.
struct real_parts {
    enum kind_t { zero, finite, infinite, nan } kind;
    bool negative;
    std::uint64_t sig;  // finite: 53-bit significand; nan: 51-bit payload with quiet bit 51
    int exp;
};

class real {
public:
    constexpr real() noexcept : d_(0.0), k_(zero_block) {}

    // Exact: every double is a real. A signalling NaN comes in quietened,
    // as the x87 loads it.
    real(double x) noexcept {
        if (in_window(x)) {
            d_ = x;
            k_ = 0;
        } else if (x == 0) {  // real(0), as comparisons write it: no slow path
            d_ = x;
            k_ = zero_block;
        } else {
            *this = detail::from_double_slow(x);
        }
    }
    real(int x) noexcept : real(static_cast<double>(x)) {}

    friend real operator+(real a, real b) noexcept {
        if (detail::likely(a.k_ == b.k_)) {
            double d = a.d_ + b.d_;
            if (detail::likely(in_window(d) && normal_block(a.k_))) return real(d, a.k_);
            if (d == 0) return real(d, zero_block);
        }
        // A zero leaves the other operand as it is, whatever its block: a
        // running sum far below 1 takes zero terms without the slow path.
        if (b.d_ == 0) return a;
        if (a.d_ == 0) return b;
        return detail::add_slow(a.d_, a.k_, b.d_, b.k_);
    }
    friend real operator-(real a) noexcept { return real(-a.d_, a.k_); }
    // Not a + (-b): a NaN subtrahend passes through with its own sign.
    friend real operator-(real a, real b) noexcept {
        if (detail::likely(a.k_ == b.k_)) {
            double d = a.d_ - b.d_;
            if (detail::likely(in_window(d) && normal_block(a.k_))) return real(d, a.k_);
            if (d == 0) return real(d, zero_block);
        }
        if (b.d_ == 0) return a;
        if (a.d_ == 0 && !b.is_nan()) return -b;
        return detail::sub_slow(a.d_, a.k_, b.d_, b.k_);
    }
    friend real operator*(real a, real b) noexcept {
        double d = a.d_ * b.d_;
        int k = a.k_ + b.k_;
        if (detail::likely(in_window(d) && normal_block(k))) return real(d, k);
        if (d == 0) return real(d, zero_block);
        return detail::mul_slow(a.d_, a.k_, b.d_, b.k_);
    }
    friend real operator/(real a, real b) noexcept {
        double d = a.d_ / b.d_;
        int k = a.k_ - b.k_;
        if (detail::likely(in_window(d) && normal_block(k))) return real(d, k);
        if (d == 0) return real(d, zero_block);
        return detail::div_slow(a.d_, a.k_, b.d_, b.k_);
    }
    real& operator+=(real b) noexcept { return *this = *this + b; }
    real& operator-=(real b) noexcept { return *this = *this - b; }
    real& operator*=(real b) noexcept { return *this = *this * b; }
    real& operator/=(real b) noexcept { return *this = *this / b; }

    friend bool operator==(real a, real b) noexcept { return a.k_ == b.k_ && a.d_ == b.d_; }
    friend bool operator!=(real a, real b) noexcept { return !(a == b); }
    friend bool operator<(real a, real b) noexcept {
        if (a.d_ != a.d_ || b.d_ != b.d_) return false;
        bool na = a.d_ < 0, nb = b.d_ < 0;
        if (na != nb) return na;
        if (!na) {
            if (a.d_ == 0) return b.d_ != 0;
            if (b.d_ == 0) return false;
        }
        if (a.k_ != b.k_) return na ? a.k_ > b.k_ : a.k_ < b.k_;
        return a.d_ < b.d_;
    }
    friend bool operator>(real a, real b) noexcept { return b < a; }
    friend bool operator<=(real a, real b) noexcept { return a < b || a == b; }
    friend bool operator>=(real a, real b) noexcept { return b < a || a == b; }

    bool is_nan() const noexcept { return d_ != d_; }
    bool sign_bit() const noexcept { return std::signbit(d_); }

private:
    friend struct detail::real_access;

    static constexpr int block_bits = 512;
    // Zeros sit in block 0 with the values near 1, so that adding a zero
    // term to a running sum stays on the fast path.
    static constexpr int zero_block = 0;
    static constexpr int special_block = 64;  // infinities and NaNs

    static constexpr double window_lo = 0x1p-256;
    static constexpr double window_hi = 0x1p+256;
    // Blocks -31..31 hold only normal values; the edge blocks touch the
    // underflow zone or the overflow edge and take the slow path.
    static constexpr bool normal_block(int k) noexcept { return static_cast<unsigned>(k + 31) <= 62u; }
    static bool in_window(double d) noexcept {
        double t = std::fabs(d);
        return t >= window_lo && t < window_hi;
    }
    constexpr real(double d, int k) noexcept : d_(d), k_(k) {}

    double d_;
    int k_;
};

real_parts parts(real x) noexcept;
// Exact, given a representable value; overflow gives an infinity.
real make_real(bool negative, std::uint64_t sig, int exp) noexcept;
// The default NaN of invalid operations: quiet, sign bit set.
real default_nan() noexcept;
real infinity(bool negative = false) noexcept;
// Rounded once to nearest even.
float to_float(real x) noexcept;
double to_double(real x) noexcept;

}  // namespace eccfit
