#pragma once
// The powers of five a word holds, for the exact decimal work, and the
// table they come from.

#include <cstdint>

namespace eccfit::detail {

// base^0 .. base^(n - 1) in words, built at compile time.
template <std::uint64_t base, int n>
struct power_table {
    std::uint64_t v[n];
    constexpr power_table() noexcept : v() {
        std::uint64_t p = 1;
        for (auto& x : v) {
            x = p;
            p *= base;
        }
    }
};

inline constexpr power_table<5, 28> pow5s{};

// 5^n for 0 <= n <= 27, looked up: the formatter asks for one per number.
constexpr std::uint64_t pow5(int n) noexcept { return pow5s.v[n]; }

}  // namespace eccfit::detail
