#include "kernel/real.h"

#include <gtest/gtest.h>

using eccfit::real;

TEST(real, smoke) {
    real a(1.5), b(2.0);
    EXPECT_EQ(eccfit::to_double(a * b), 3.0);
    EXPECT_EQ(eccfit::to_double(a + b), 3.5);
    EXPECT_EQ(eccfit::to_double(a / b), 0.75);
    EXPECT_EQ(eccfit::to_double(a - b), -0.5);
}
