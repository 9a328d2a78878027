#pragma once
// The powers of five a word holds, for the exact decimal work, the powers
// of ten a double holds, and the table they come from.

#include <cstdint>

namespace eccfit::detail {

// base^0 .. base^(n - 1) as T, built at compile time: words, or doubles
// where every product on the way is exact.
template <std::uint64_t base, int n, typename T = std::uint64_t>
struct power_table {
    T v[n];
    constexpr power_table() noexcept : v() {
        T p = 1;
        for (auto& x : v) {
            x = p;
            p *= base;
        }
    }
};

inline constexpr power_table<5, 28> pow5s{};

// 5^n for 0 <= n <= 27, looked up: the formatter asks for one per number.
constexpr std::uint64_t pow5(int n) noexcept { return pow5s.v[n]; }

// 10^0 .. 10^22, the powers of ten a double (and so a real) holds exactly:
// their odd parts 5^n lie below 2^53.
inline constexpr int exact_ten_count = 23;
inline constexpr power_table<10, exact_ten_count, double> exact_tens{};

}  // namespace eccfit::detail
