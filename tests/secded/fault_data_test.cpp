// The SECDED calculator's built-in numbers, each the double nearest its
// decimal: a constant moved by one unit in the last place fails here.

#include <gtest/gtest.h>

#include <cstdlib>

#include <eccfit/secded/fault_data.h>

namespace {

using namespace eccfit::secded;

double nearest(const char* decimal) { return std::strtod(decimal, nullptr); }

void expect_table(const mode_table& table, const char* const (&decimals)[mode_count], const char* name) {
    for (int m = 0; m < mode_count; ++m) EXPECT_EQ(table[m], nearest(decimals[m])) << name << " mode " << m;
}

TEST(secded_fault_data, every_value_is_the_double_nearest_its_decimal) {
    EXPECT_EQ(device_count, 18.0);
    EXPECT_EQ(silent_share_3bit, nearest("0.5628"));
    EXPECT_EQ(silent_share_4bit, nearest("0.008"));
    expect_table(transient_fit, {"14.07517", "0.08066", "1.53254", "2.29881", "1.65353", "0.28231"}, "transient_fit");
    expect_table(permanent_fit, {"13.22824", "0.0", "1.97617", "2.46013", "2.21815", "0.52429"}, "permanent_fit");
    expect_table(share_1bit, {"1.0", "1.0", "0.858", "0.311", "0.555", "0.175"}, "share_1bit");
    expect_table(share_2bit, {"0.0", "0.0", "0.034", "0.668", "0.229", "0.334"}, "share_2bit");
    expect_table(share_3bit, {"0.0", "0.0", "0.008", "0.014", "0.038", "0.035"}, "share_3bit");
    expect_table(share_4bit, {"0.0", "0.0", "0.1", "0.007", "0.178", "0.456"}, "share_4bit");
    // Worked examples of the rounding: 0.1 and 14.07517 as doubles.
    EXPECT_EQ(share_4bit[2], 0x1.999999999999ap-4);
    EXPECT_EQ(transient_fit[0], 0x1.c267caea747d8p+3);
}

}  // namespace
