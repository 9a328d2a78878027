#pragma once
// x^n for a whole n, exactly rounded to the working real: the power of the
// odd part of x in plain big integers, then one rounding, bit by bit. Slow
// and simple, so that it shares nothing with the product's power; the
// power tests and the differential fuzzer both hold the product to it.

#include <cstdint>
#include <vector>

#include <eccfit/kernel/real.h>

namespace eccfit::testing {

// Non-negative integers, 32-bit words, least significant first.
using number = std::vector<std::uint32_t>;

inline void multiply(number& a, std::uint64_t b) {
    std::uint32_t lo = static_cast<std::uint32_t>(b), hi = static_cast<std::uint32_t>(b >> 32);
    number r(a.size() + 2, 0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        std::uint64_t t = std::uint64_t{a[i]} * lo + r[i];
        r[i] = static_cast<std::uint32_t>(t);
        std::uint64_t u = std::uint64_t{a[i]} * hi + r[i + 1] + (t >> 32);
        r[i + 1] = static_cast<std::uint32_t>(u);
        r[i + 2] = static_cast<std::uint32_t>(u >> 32);
    }
    while (!r.empty() && r.back() == 0) r.pop_back();
    a.swap(r);
}

inline number from(std::uint64_t v) {
    number r;
    for (; v; v >>= 32) r.push_back(static_cast<std::uint32_t>(v));
    return r;
}

inline number times(const number& a, const number& b) {
    number r(a.size() + b.size(), 0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < b.size(); ++j) {
            std::uint64_t t = std::uint64_t{a[i]} * b[j] + r[i + j] + carry;
            r[i + j] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        r[i + b.size()] = static_cast<std::uint32_t>(carry);
    }
    while (!r.empty() && r.back() == 0) r.pop_back();
    return r;
}

inline std::int64_t bit_length(const number& a) {
    if (a.empty()) return 0;
    std::int64_t n = 32 * static_cast<std::int64_t>(a.size() - 1);
    for (std::uint32_t t = a.back(); t; t >>= 1) ++n;
    return n;
}

inline bool bit(const number& a, std::int64_t i) {
    if (i < 0 || i / 32 >= static_cast<std::int64_t>(a.size())) return false;
    return (a[static_cast<std::size_t>(i / 32)] >> (i % 32)) & 1;
}

inline void twice(number& a) {
    std::uint32_t carry = 0;
    for (std::uint32_t& w : a) {
        std::uint32_t next = w >> 31;
        w = (w << 1) | carry;
        carry = next;
    }
    if (carry) a.push_back(carry);
}

inline bool at_least(const number& a, const number& b) {
    if (a.size() != b.size()) return a.size() > b.size();
    for (std::size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i]) return a[i] > b[i];
    return true;
}

inline void subtract(number& a, const number& b) {
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        std::int64_t t = std::int64_t{a[i]} - (i < b.size() ? std::int64_t{b[i]} : 0) - borrow;
        borrow = t < 0;
        a[i] = static_cast<std::uint32_t>(t + (borrow << 32));
    }
    while (!a.empty() && a.back() == 0) a.pop_back();
}

// (top + f) * 2^low with top's bit 63 set, 0 <= f < 1, f != 0 iff sticky.
struct leading {
    std::uint64_t top;
    bool sticky;
    std::int64_t low;
};

inline leading lead(const number& a) {
    std::int64_t n = bit_length(a);
    leading r{0, false, n - 64};
    for (std::int64_t i = n - 1; i >= n - 64; --i) r.top = (r.top << 1) | (bit(a, i) ? 1 : 0);
    for (std::int64_t i = n - 65; i >= 0 && !r.sticky; --i) r.sticky = bit(a, i);
    return r;
}

// 1 / a, for a > 1 not a power of two, by long division.
inline leading inverse(const number& a) {
    std::int64_t n = bit_length(a);
    number r(static_cast<std::size_t>((n - 1) / 32 + 1), 0);
    r.back() = std::uint32_t{1} << ((n - 1) % 32);  // 2^(n-1) < a
    leading q{0, false, -(n + 63)};
    for (int i = 0; i < 64; ++i) {
        twice(r);
        bool b = at_least(r, a);
        if (b) subtract(r, a);
        q.top = (q.top << 1) | (b ? 1 : 0);
    }
    q.sticky = !r.empty();
    return q;
}

// v * 2^scale rounded half-even onto the grid: 53 bits, quantum 2^-16434,
// infinite above 2^16384.
inline real round_to_real(bool negative, leading v, std::int64_t scale) {
    constexpr std::int64_t min_quantum = -16434, max_binade = 16383;
    std::int64_t low = v.low + scale, binade = low + 63;
    if (binade > max_binade) return infinity(negative);
    std::int64_t q = binade - 52 > min_quantum ? binade - 52 : min_quantum;
    if (q - low > 70) return negative ? -real(0.0) : real(0.0);  // below a quarter quantum
    std::uint64_t keep = v.top;
    bool half = false, rest = v.sticky;
    for (std::int64_t i = low; i < q; ++i) {
        rest = rest || half;
        half = keep & 1;
        keep >>= 1;
    }
    if (half && (rest || (keep & 1))) ++keep;
    if (keep == 0) return negative ? -real(0.0) : real(0.0);
    if (keep >> 53) {
        keep >>= 1;
        ++q;
    }
    if (q + 52 > max_binade) return infinity(negative);
    return make_real(negative, keep, static_cast<int>(q));
}

// x^n for finite non-zero x and n != 0. The odd part of x raised |n|
// times: keep |n| to a few hundred unless x is a power of two.
inline real exact_power(real x, std::int64_t n) {
    real_parts p = parts(x);
    std::uint64_t odd = p.sig;
    std::int64_t e = p.exp;
    while (!(odd & 1)) {
        odd >>= 1;
        ++e;
    }
    bool negative = p.negative && (n & 1);
    std::uint64_t m = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    // e * n, saturated: beyond 2^40 it lies far outside the grid either way.
    constexpr std::int64_t far = std::int64_t{1} << 40;
    std::uint64_t ae = e < 0 ? 0 - static_cast<std::uint64_t>(e) : static_cast<std::uint64_t>(e);
    bool up = (e < 0) != (n < 0);
    std::int64_t scale = ae != 0 && m > static_cast<std::uint64_t>(far) / ae ? (up ? -far : far) : e * n;
    if (odd == 1) return round_to_real(negative, {std::uint64_t{1} << 63, false, -63}, scale);
    number d{1};
    for (std::uint64_t i = 0; i < m; ++i) multiply(d, odd);
    return round_to_real(negative, n > 0 ? lead(d) : inverse(d), scale);
}

}  // namespace eccfit::testing
