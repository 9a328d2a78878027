#pragma once
// The powers of five a word holds, for the exact decimal work.

#include <cstdint>

namespace eccfit::detail {

struct pow5_table {
    std::uint64_t v[28];
    constexpr pow5_table() noexcept : v() {
        std::uint64_t p = 1;
        for (auto& x : v) {
            x = p;
            p *= 5;
        }
    }
};
inline constexpr pow5_table pow5s{};

// 5^n for 0 <= n <= 27, looked up: the formatter asks for one per number.
constexpr std::uint64_t pow5(int n) noexcept { return pow5s.v[n]; }

}  // namespace eccfit::detail
