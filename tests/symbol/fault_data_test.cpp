// The symbol codes' built-in numbers: each decimal the double nearest it,
// each overlap factor the exact power of two of its table. A constant moved
// by one unit in the last place fails here.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include <eccfit/kernel/format.h>
#include <eccfit/kernel/power.h>
#include <eccfit/symbol/fault_data.h>

namespace {

using eccfit::real;

double nearest(const char* decimal) { return std::strtod(decimal, nullptr); }

TEST(symbol_fault_data, every_decimal_is_the_double_nearest_it) {
    EXPECT_EQ(eccfit::ce_share_transient, nearest("0.494044"));
    EXPECT_EQ(eccfit::ce_share_permanent, nearest("0.50595533"));
    EXPECT_EQ(eccfit::detection_coverage, nearest("0.9999999963"));
    EXPECT_EQ(eccfit::probability_unit_exponent, -6);
    EXPECT_EQ(eccfit::fit_unit_exponent, -9);
    // 1 - coverage is exact.
    EXPECT_EQ(eccfit::format(real(1) - real(eccfit::detection_coverage), 17), "3.6999999730724653e-09");
}

TEST(symbol_fault_data, overlap_factors_are_exact_powers_of_two) {
    const int single_chip[eccfit::slot_count] = {-26, -23, -11, -14, -3, 0, -28, -25, -11, -14, -3, 0};
    const int double_chip[eccfit::slot_count] = {-25, -23, -11, -14, -3, 0, -25, -23, -11, -14, -3, 0};
    eccfit::slot_table one =
        eccfit::quotients(eccfit::single_chip_overlap.numerators, eccfit::single_chip_overlap.divisors);
    eccfit::slot_table two =
        eccfit::quotients(eccfit::double_chip_overlap.numerators, eccfit::double_chip_overlap.divisors);
    for (int s = 0; s < eccfit::slot_count; ++s) {
        EXPECT_TRUE(one[s] == real(std::ldexp(1.0, single_chip[s]))) << "single chip, slot " << s;
        EXPECT_TRUE(two[s] == real(std::ldexp(1.0, double_chip[s]))) << "double chip, slot " << s;
    }
}

}  // namespace
