/*
 * Checks decimal_split, which turns a real into a double mantissa and a power of ten, by exact
 * comparison: a mantissa one unit off in its last place fails. Fixed rows and special values come
 * first. Then 3000 seeded random reals are printed in full by eccfit::format, taken apart into
 * digits and exponent, and rounded by strtod to give the expected answer. That last check leans on
 * format too, so a failure there can come from either side.
 */
#include <eccfit/kernel/decimal.h>

#include <eccfit/kernel/format.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace {

using eccfit::decimal_parts;
using eccfit::decimal_split;
using eccfit::make_real;
using eccfit::real;
using std::uint64_t;

// The smallest 53-bit significand; full ones run from top to 2 * top - 1.
constexpr uint64_t top = uint64_t{1} << 52;

TEST(decimal_split, examples) {
    const struct {
        real x;
        double mantissa;
        long exponent;
    } table[] = {
        {real(1.0), 1.0, 0},
        {real(10.0), 1.0, 1},
        {real(0.1), 1.0, -1},  // 0.1000000000000000055 is nearest 1
        {real(-2.5e-3), -2.5, -3},
        {real(40.33), 4.0329999999999995, 1},
        {real(9.999999999999998), 9.999999999999998, 0},
        {real(1e23), 1.0, 23},  // 9.999999999999999161e22: the quotient rounds to 10
        {make_real(false, 0x182f4afa22625b, -4203), 4.0170699999999995, -1250},
        {make_real(false, top, -16486), 7.465368641295308, -4948},         // 2^-16434
        {make_real(false, 2 * top - 1, 16331), 1.1897314953572315, 4932},  // the largest
    };
    for (const auto& c : table) {
        decimal_parts d = decimal_split(c.x);
        EXPECT_EQ(d.exponent, c.exponent) << eccfit::format(c.x, 17);
        EXPECT_EQ(d.mantissa, c.mantissa) << eccfit::format(c.x, 17);
    }
}

TEST(decimal_split, special_values) {
    const double inf = std::numeric_limits<double>::infinity();
    decimal_parts z = decimal_split(-real(0.0));
    EXPECT_EQ(z.mantissa, 0.0);
    // -0.0 == 0.0 holds, so only the sign bit shows that the minus survived.
    EXPECT_TRUE(std::signbit(z.mantissa));
    EXPECT_EQ(z.exponent, 0);
    EXPECT_EQ(decimal_split(eccfit::infinity()).mantissa, inf);
    EXPECT_EQ(decimal_split(eccfit::infinity(true)).mantissa, -inf);
    decimal_parts n = decimal_split(eccfit::default_nan());
    EXPECT_TRUE(std::isnan(n.mantissa));
    EXPECT_TRUE(std::signbit(n.mantissa));
    EXPECT_EQ(n.exponent, 0);
}

// The exact expansion, in either layout of %g, as significant digits and
// the decimal exponent of the first.
struct expansion {
    std::string digits;
    long exponent;
};

// Needs a nonzero digit, or first stays -1 and substr throws. For 0.00125 the digits are 000125,
// point is 1 and first is 3, giving 125 and 1 - 3 - 1 = -3.
expansion expand(const std::string& text) {
    std::size_t e = text.find('e');
    std::string body = text.substr(0, e), digits;
    long point = -1, first = -1;
    for (char c : body) {
        if (c == '-') continue;
        if (c == '.') {
            point = static_cast<long>(digits.size());
            continue;
        }
        if (first < 0 && c != '0') first = static_cast<long>(digits.size());
        digits += c;
    }
    if (point < 0) point = static_cast<long>(digits.size());
    long exponent = point - first - 1;
    if (e != std::string::npos) exponent += std::strtol(text.c_str() + e + 1, nullptr, 10);
    return {digits.substr(static_cast<std::size_t>(first)), exponent};
}

// Against the exact decimal expansion, read back by the C library: its
// strtod rounds the mantissa's digits, however many, correctly.
TEST(decimal_split, against_exact_expansion) {
    std::mt19937_64 rng(11);
    std::uniform_int_distribution<uint64_t> sig(top, 2 * top - 1);
    // The significand already carries 2^52, so 52 comes off to make these the exponents of the
    // leading bit.
    std::uniform_int_distribution<int> exp(-16434 - 52, 16383 - 52);
    for (int i = 0; i < 3000; ++i) {
        real x = make_real(i % 2, sig(rng), i % 3 ? exp(rng) : exp(rng) % 1200);
        if (i % 7 == 0) x = make_real(i % 2, rng() % top + 1, -16434);  // the underflow zone
        // The finest value is a 53-bit whole number times 2^-16486, at most 11540 significant
        // digits, so 12000 drop none.
        std::string text = eccfit::format(x, 12000);
        expansion exact = expand(text);
        std::string point = exact.digits.substr(0, 1) + "." + exact.digits.substr(1);
        double mantissa = std::strtod(point.c_str(), nullptr);
        long exponent = exact.exponent;
        // Digits such as 9.99999999999999999 round up to 10, which is written as 1 with the
        // exponent one higher.
        if (mantissa == 10.0) {
            mantissa = 1.0;
            ++exponent;
        }
        // expand skips the minus sign, so it is put back here for odd i, the negative cases.
        if (i % 2) mantissa = -mantissa;
        decimal_parts d = decimal_split(x);
        ASSERT_EQ(d.mantissa, mantissa) << text.substr(0, 40);
        ASSERT_EQ(d.exponent, exponent) << text.substr(0, 40);
    }
}

}  // namespace
