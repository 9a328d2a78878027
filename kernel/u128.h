#pragma once
// An unsigned 128-bit integer in two 64-bit words, for compilers without
// unsigned __int128 (32-bit targets): the operations the exact integer work
// uses, with the same wrap-around results. Division is by a 64-bit divisor
// only, done a 32-bit digit at a time rather than a bit at a time.

#include <cstdint>

namespace eccfit::detail {

class u128_words {
public:
    constexpr u128_words() noexcept = default;
    // Implicit, as an integer promotes: u128(x) and mixed arithmetic read alike.
    constexpr u128_words(std::uint64_t low) noexcept : lo_(low) {}
    constexpr u128_words(std::uint64_t high, std::uint64_t low) noexcept : hi_(high), lo_(low) {}

    constexpr std::uint64_t high() const noexcept { return hi_; }
    constexpr std::uint64_t low() const noexcept { return lo_; }
    explicit constexpr operator std::uint64_t() const noexcept { return lo_; }
    explicit constexpr operator bool() const noexcept { return (hi_ | lo_) != 0; }

    friend constexpr u128_words operator+(u128_words a, u128_words b) noexcept {
        std::uint64_t lo = a.lo_ + b.lo_;
        return {a.hi_ + b.hi_ + (lo < a.lo_ ? 1 : 0), lo};
    }
    friend constexpr u128_words operator-(u128_words a, u128_words b) noexcept {
        return {a.hi_ - b.hi_ - (a.lo_ < b.lo_ ? 1 : 0), a.lo_ - b.lo_};
    }
    friend constexpr u128_words operator*(u128_words a, u128_words b) noexcept {
        u128_words p = product(a.lo_, b.lo_);
        return {p.hi_ + a.hi_ * b.lo_ + a.lo_ * b.hi_, p.lo_};
    }
    friend constexpr u128_words operator<<(u128_words a, int n) noexcept {
        if (n == 0) return a;
        if (n >= 64) return {a.lo_ << (n - 64), 0};
        return {(a.hi_ << n) | (a.lo_ >> (64 - n)), a.lo_ << n};
    }
    friend constexpr u128_words operator>>(u128_words a, int n) noexcept {
        if (n == 0) return a;
        if (n >= 64) return {0, a.hi_ >> (n - 64)};
        return {a.hi_ >> n, (a.lo_ >> n) | (a.hi_ << (64 - n))};
    }
    friend constexpr u128_words operator|(u128_words a, u128_words b) noexcept {
        return {a.hi_ | b.hi_, a.lo_ | b.lo_};
    }
    friend constexpr u128_words operator&(u128_words a, u128_words b) noexcept {
        return {a.hi_ & b.hi_, a.lo_ & b.lo_};
    }
    friend constexpr bool operator==(u128_words a, u128_words b) noexcept { return a.hi_ == b.hi_ && a.lo_ == b.lo_; }
    friend constexpr bool operator!=(u128_words a, u128_words b) noexcept { return !(a == b); }
    friend constexpr bool operator<(u128_words a, u128_words b) noexcept {
        return a.hi_ != b.hi_ ? a.hi_ < b.hi_ : a.lo_ < b.lo_;
    }
    friend constexpr bool operator>(u128_words a, u128_words b) noexcept { return b < a; }
    friend constexpr bool operator<=(u128_words a, u128_words b) noexcept { return !(b < a); }
    friend constexpr bool operator>=(u128_words a, u128_words b) noexcept { return !(a < b); }

    friend constexpr u128_words operator/(u128_words a, std::uint64_t d) noexcept {
        std::uint64_t r = 0;
        return divide(a, d, r);
    }
    friend constexpr u128_words operator%(u128_words a, std::uint64_t d) noexcept {
        std::uint64_t r = 0;
        divide(a, d, r);
        return r;
    }

    constexpr u128_words& operator+=(u128_words b) noexcept { return *this = *this + b; }
    constexpr u128_words& operator-=(u128_words b) noexcept { return *this = *this - b; }
    constexpr u128_words& operator<<=(int n) noexcept { return *this = *this << n; }
    constexpr u128_words& operator>>=(int n) noexcept { return *this = *this >> n; }
    constexpr u128_words& operator|=(u128_words b) noexcept { return *this = *this | b; }
    constexpr u128_words& operator++() noexcept { return *this = *this + 1; }
    constexpr u128_words& operator--() noexcept { return *this = *this - 1; }

    // The full product of two words, from four 32-bit partial products.
    static constexpr u128_words product(std::uint64_t a, std::uint64_t b) noexcept {
        std::uint64_t a0 = a & 0xffffffffu, a1 = a >> 32, b0 = b & 0xffffffffu, b1 = b >> 32;
        std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
        std::uint64_t mid = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
        return {p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32), (mid << 32) | (p00 & 0xffffffffu)};
    }

    // a / d with the remainder in r; d is not 0.
    static constexpr u128_words divide(u128_words a, std::uint64_t d, std::uint64_t& r) noexcept {
        std::uint64_t q1 = a.hi_ / d;
        std::uint64_t q0 = divide_step(a.hi_ % d, a.lo_, d, r);
        return {q1, q0};
    }

private:
    // (u1 * 2^64 + u0) / v for u1 < v, so that the quotient fits a word:
    // long division in base 2^32 with a normalised divisor, where each
    // trial digit is at most two too large.
    static constexpr std::uint64_t divide_step(std::uint64_t u1, std::uint64_t u0, std::uint64_t v,
                                               std::uint64_t& r) noexcept {
        constexpr std::uint64_t b = std::uint64_t{1} << 32;
        int s = __builtin_clzll(v);
        v <<= s;
        std::uint64_t vn1 = v >> 32, vn0 = v & 0xffffffffu;
        std::uint64_t un32 = s ? (u1 << s) | (u0 >> (64 - s)) : u1;
        std::uint64_t un10 = u0 << s;
        std::uint64_t un1 = un10 >> 32, un0 = un10 & 0xffffffffu;

        std::uint64_t q1 = un32 / vn1, rhat = un32 - q1 * vn1;
        while (q1 >= b || q1 * vn0 > b * rhat + un1) {
            --q1;
            rhat += vn1;
            if (rhat >= b) break;
        }
        std::uint64_t un21 = un32 * b + un1 - q1 * v;

        std::uint64_t q0 = un21 / vn1;
        rhat = un21 - q0 * vn1;
        while (q0 >= b || q0 * vn0 > b * rhat + un0) {
            --q0;
            rhat += vn1;
            if (rhat >= b) break;
        }
        r = (un21 * b + un0 - q0 * v) >> s;
        return q1 * b + q0;
    }

    std::uint64_t hi_ = 0;
    std::uint64_t lo_ = 0;
};

}  // namespace eccfit::detail
