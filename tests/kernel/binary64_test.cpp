// What the working real rests on, checked where the tests run (natively
// and under an emulator): each double operation is one binary64 rounding,
// with no wider intermediates and no fused multiply-add.

#include <eccfit/kernel/real.h>

#include <gtest/gtest.h>

namespace {

TEST(binary64, a_product_is_rounded_before_the_sum) {
    // a * b = 1 - 2^-60 exactly, which rounds to 1; fused or kept wider,
    // the sum would be -2^-60.
    volatile double a = 1 + 0x1p-30, b = 1 - 0x1p-30, c = -1;
    double x = a, y = b, z = c;
    EXPECT_EQ(x * y + z, 0.0);
    EXPECT_EQ(z + x * y, 0.0);
    EXPECT_TRUE(eccfit::real(x) * eccfit::real(y) + eccfit::real(z) == eccfit::real(0.0));
}

TEST(binary64, a_quotient_is_rounded_before_the_difference) {
    volatile double a = 1, b = 3;
    double q = a / b;
    // 1/3 rounded to 53 bits, times 3, is exactly 1 in binary64.
    EXPECT_EQ(q * b - 1.0, 0.0);
}

}  // namespace
