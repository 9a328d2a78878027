#pragma once
// Non-negative integers of any size, for the few places that need exact
// arithmetic beyond 64 bits (decimal output of the whole exponent range).
// Plain schoolbook algorithms: the operands stay at a few hundred limbs.

#include <cstdint>
#include <string>
#include <vector>

namespace eccfit {

struct quotient;

class bigint {
public:
    bigint() = default;  // zero
    explicit bigint(std::uint64_t v) {
        if (v) limbs_.push_back(v);
    }

    bool is_zero() const noexcept { return limbs_.empty(); }
    int bit_length() const noexcept;
    // Whether any of the lowest n bits is set.
    bool low_bits(int n) const noexcept;
    // The 64 bits from bit 64 * i up: limb i, zero beyond the top.
    std::uint64_t word(std::size_t i) const noexcept { return i < limbs_.size() ? limbs_[i] : 0; }

    bigint& operator+=(const bigint& b);
    bigint& operator-=(const bigint& b);  // requires b <= *this
    bigint& operator*=(std::uint64_t m);
    friend bigint operator*(const bigint& a, const bigint& b);
    bigint& operator<<=(int n);
    bigint& operator>>=(int n);  // floor

    // Divides in place by d (non-zero) and returns the remainder.
    std::uint64_t divmod(std::uint64_t d) noexcept;

    // Negative, zero or positive as a is below, equal to or above b.
    friend int compare(const bigint& a, const bigint& b) noexcept;
    friend bool operator==(const bigint& a, const bigint& b) noexcept { return a.limbs_ == b.limbs_; }
    friend bool operator!=(const bigint& a, const bigint& b) noexcept { return !(a == b); }
    friend bool operator<(const bigint& a, const bigint& b) noexcept { return compare(a, b) < 0; }

    std::string to_decimal() const;

private:
    friend quotient divmod(const bigint& a, const bigint& b);
    void trim() noexcept {
        while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
    }

    std::vector<std::uint64_t> limbs_;  // least significant first, no zero top limb
};

struct quotient {
    bigint q, r;
};

// a = q * b + r with 0 <= r < b; b must be non-zero.
quotient divmod(const bigint& a, const bigint& b);

// base^n, exactly.
bigint power(std::uint64_t base, unsigned n);

}  // namespace eccfit
