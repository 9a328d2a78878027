// The one rounding point of the powers: ties to even, the sticky bit at a
// half, the underflow zone, the carry into overflow, on both grids.

#include <eccfit/kernel/rounding.h>

#include <gtest/gtest.h>

#include <cstdint>

#include <eccfit/tests/support/same_real.h>

namespace {

using eccfit::make_real;
using eccfit::real;
using eccfit::detail::double_grid;
using eccfit::detail::real_grid;
using eccfit::detail::round_to_grid;
using eccfit::detail::u128;
using eccfit::testing::same;
using std::uint64_t;

constexpr uint64_t two52 = uint64_t{1} << 52, two53 = uint64_t{1} << 53;

TEST(round_to_grid, table) {
    struct row {
        bool negative;
        u128 sig;
        bool sticky;
        std::int64_t exp;
        eccfit::detail::grid g;
        real want;
    } rows[] = {
        {false, 3, false, 0, real_grid, real(3.0)},
        // 2^53 + 1: a half; even stays, the sticky bit goes up.
        {false, two53 + 1, false, 0, real_grid, real(9007199254740992.0)},
        {false, two53 + 1, true, 0, real_grid, real(9007199254740994.0)},
        // 2^53 + 3: a half above an odd last bit goes up.
        {false, two53 + 3, false, 0, real_grid, real(9007199254740996.0)},
        {true, two53 + 3, false, 0, real_grid, -real(9007199254740996.0)},
        // A half of 53 bits in a 128-bit significand.
        {false, (u128{1} << 127) | (u128{1} << 74), false, -127, real_grid, real(1.0)},
        {false, (u128{1} << 127) | (u128{1} << 74), true, -127, real_grid, make_real(false, two52 + 1, -52)},
        {false, (u128{1} << 127) | (u128{3} << 74), false, -127, real_grid, make_real(false, two52 + 2, -52)},
        // Half the smallest quantum: to zero, or up with the sticky bit.
        {false, 1, false, -16435, real_grid, real(0.0)},
        {false, 1, true, -16435, real_grid, make_real(false, 1, -16434)},
        {true, 1, false, -16435, real_grid, -real(0.0)},
        // Three quarters of it, and far below it.
        {false, 3, false, -16436, real_grid, make_real(false, 1, -16434)},
        {true, 1, true, -20000, real_grid, -real(0.0)},
        // In the underflow zone a half of the quantum, odd below it: up.
        {false, 3, false, -16435, real_grid, make_real(false, 2, -16434)},
        // The carry out of the largest significand overflows.
        {false, (u128{1} << 54) - 1, false, 16383 - 53, real_grid, eccfit::infinity()},
        {false, (u128{1} << 54) - 2, true, 16383 - 53, real_grid, make_real(false, two53 - 1, 16383 - 52)},
        {false, 1, false, 16384, real_grid, eccfit::infinity()},
        // The double's grid: its own underflow and overflow.
        {false, 3, false, -1076, double_grid, real(0x1p-1074)},
        {false, 1, false, -1075, double_grid, real(0.0)},
        {false, 1, false, 1024, double_grid, eccfit::infinity()},
        {false, 1, false, 1023, double_grid, real(0x1p1023)},
        {false, 0, false, 0, real_grid, real(0.0)},
    };
    for (const row& r : rows) {
        EXPECT_TRUE(same(round_to_grid({r.negative, r.sig, r.sticky, r.exp}, r.g), r.want))
            << "sig " << static_cast<unsigned long long>(r.sig >> 64) << ":" << static_cast<unsigned long long>(r.sig)
            << " sticky " << r.sticky << " exp " << r.exp;
    }
}

// The fast paths' check: a value known within err of v rounds as v does
// only when no rounding boundary lies within err; the boundary itself, at
// err or beyond, leaves it open, in and out of the underflow zone and across
// a binade.
TEST(round_within, table) {
    const u128 one = u128{1} << 127;  // 1 at exp -127: 75 bits below the last kept
    const u128 half = u128{1} << 74;  // half a unit in the last place of 1
    const real above = make_real(false, two52 + 1, -52);
    const u128 below_two = u128{0} - (u128{1} << 73);  // 2^128 - 2^73, modulo 2^128: a quarter unit below the carry
    struct row {
        u128 sig, err;
        std::int64_t exp;
        eccfit::detail::grid g;
        bool settled;
        real want;
    } rows[] = {
        {one + 5, 4, -127, real_grid, true, real(1.0)},
        {one + half - 5, 4, -127, real_grid, true, real(1.0)},
        {one + half - 4, 4, -127, real_grid, false, real(0.0)},  // the midpoint at v + err
        {one + half + 3, 4, -127, real_grid, false, real(0.0)},
        {one + half + 4, 4, -127, real_grid, true, above},  // at v - err: outside, all above it
        {one + half + 5, 4, -127, real_grid, true, above},
        // Across the binade below 1: both ends round to 1; but a reach past a
        // quarter of the cell there meets the finer grid's midpoint below 1.
        {one + 1, 4, -127, real_grid, true, real(1.0)},
        {one + 1, (u128{1} << 73) + 2, -127, real_grid, false, real(0.0)},
        // In the underflow zone: 2.25 quanta within an eighth, then a tie within reach.
        {u128{9} << 59, u128{1} << 58, -16434 - 61, real_grid, true, make_real(false, 2, -16434)},
        {u128{9} << 59, u128{1} << 59, -16434 - 61, real_grid, false, real(0.0)},
        {3, 4, 0, real_grid, false, real(0.0)},  // no room below
        // Rounding up carries into the next binade: 1, and past the double
        // grid's top, infinity.
        {below_two, 4, -128, real_grid, true, real(1.0)},
        {below_two, 4, 1024 - 128, double_grid, true, eccfit::infinity()},
    };
    for (const row& r : rows) {
        real out;
        bool settled = eccfit::detail::round_within({false, r.sig, false, r.exp}, r.err, r.g, out);
        EXPECT_EQ(settled, r.settled) << static_cast<unsigned long long>(r.sig - one);
        if (settled && r.settled) {
            EXPECT_TRUE(same(out, r.want)) << static_cast<unsigned long long>(r.sig - one);
        }
        settled = eccfit::detail::round_within({true, r.sig, false, r.exp}, r.err, r.g, out);
        if (settled && r.settled) {
            EXPECT_TRUE(same(out, -r.want));
        }
    }
}

}  // namespace
