#include <eccfit/kernel/format.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <cmath>

#include <eccfit/tests/support/x87.h>

namespace {

using eccfit::format;
using eccfit::make_real;
using eccfit::real;

constexpr int min_exp = -16434;  // lowest bit of the smallest subnormal

struct example {
    real x;
    int precision;
    const char* text;
};

TEST(format, examples) {
    const std::uint64_t top = std::uint64_t{1} << 52;
    const example table[] = {
        {17.152782324576275, 6, "17.1528"},
        {0.07067679625536698, 6, "0.0706768"},
        {17152.782324576274, 6, "17152.8"},
        {0.00016555106001962325, 6, "0.000165551"},
        {2.0494974723455332e-12, 6, "2.0495e-12"},
        {1e6, 6, "1e+06"},
        {999999.5, 6, "1e+06"},
        {100000.0, 6, "100000"},
        {0.0001, 6, "0.0001"},
        {0.000099999995, 6, "0.0001"},
        {0.00001, 6, "1e-05"},
        {2.5, 1, "2"},
        {3.5, 1, "4"},
        {1.25, 2, "1.2"},
        {0.5, 6, "0.5"},
        {-1.5, 6, "-1.5"},
        {9.5, 1, "1e+01"},
        {99.5, 2, "1e+02"},
        {9.9999995, 7, "9.999999"},  // just below the tie as a double
        {17.152782324576275, 0, "2e+01"},
        {17.152782324576275, 21, "17.1527823245762753857"},
        {make_real(false, top, min_exp - 52), 6, "7.46537e-4948"},
        {make_real(false, top, -16382 - 52), 6, "3.3621e-4932"},
        {make_real(true, 2 * top - 1, 16383 - 52), 6, "-1.18973e+4932"},
        {make_real(false, top, 16383 - 52), 21, "5.94865747678615882543e+4931"},
        {real(0.0), 6, "0"},
        {-real(0.0), 6, "-0"},
        {eccfit::infinity(), 6, "inf"},
        {eccfit::infinity(true), 6, "-inf"},
        {eccfit::default_nan(), 6, "-nan"},
        {-eccfit::default_nan(), 6, "nan"},
    };
    for (const example& e : table) EXPECT_EQ(format(e.x, e.precision), e.text) << e.text;
}

// format_to appends the same text, after what the string holds, on the
// one-word path and the long one alike.
TEST(format, appends) {
    std::string row = "x,";
    eccfit::format_to(row, real(-0.1), 17);
    row += ',';
    eccfit::format_to(row, make_real(false, 1, min_exp), 40);
    row += ',';
    eccfit::format_to(row, eccfit::infinity(true));
    EXPECT_EQ(row, "x," + format(real(-0.1), 17) + "," + format(make_real(false, 1, min_exp), 40) + ",-inf");
    EXPECT_EQ(format(real(-0.1), 17), "-0.10000000000000001");
}

#ifdef ECCFIT_HAVE_X87

// The C library's exact conversion of the same value as a long double.
class printf_oracle : public ::testing::Test {
protected:
    eccfit::testing::x87_precision_53 pc53_;

    static std::string expected(real x, int precision) {
        eccfit::real_parts p = eccfit::parts(x);
        volatile long double v = ldexpl(static_cast<long double>(p.sig), p.exp);
        // Room for the digits, a sign, a point and the longest exponent.
        std::string buf(static_cast<std::size_t>(precision) + 16, '\0');
        int n = std::snprintf(&buf[0], buf.size(), "%.*Lg", precision, p.negative ? -v : v);
        buf.resize(static_cast<std::size_t>(n));
        return buf;
    }

    // How many significant digits the exact decimal expansion of x has.
    static int significant_digits(real x) {
        eccfit::real_parts p = eccfit::parts(x);
        volatile long double v = ldexpl(static_cast<long double>(p.sig), p.exp);
        std::string buf(13000, '\0');
        std::snprintf(&buf[0], buf.size(), "%.12000Le", static_cast<long double>(v));
        std::size_t end = buf.find('e');
        while (buf[end - 1] == '0') --end;
        return static_cast<int>(end) - 1;  // less the point
    }

    // Every precision from lo to hi; stops at the first few mismatches.
    void check(const std::vector<real>& xs, int lo = 1, int hi = 21) {
        int failures = 0;
        for (real x : xs) {
            for (int precision = lo; precision <= hi; ++precision) {
                std::string want = expected(x, precision), got = format(x, precision);
                if (got != want) {
                    eccfit::real_parts p = eccfit::parts(x);
                    ADD_FAILURE() << "sig " << p.sig << " exp " << p.exp << " precision " << precision << ": got "
                                  << got << ", want " << want;
                    if (++failures == 10) return;
                }
            }
        }
    }

    // The real nearest below a long double, cut to 53 bits and to the
    // subnormal grid.
    static real from_long_double(long double v) {
        int e;
        long double f = frexpl(fabsl(v), &e);
        std::uint64_t sig = static_cast<std::uint64_t>(ldexpl(f, 53));
        int exp = e - 53;
        if (exp < min_exp) {
            sig >>= min_exp - exp;
            exp = min_exp;
        }
        return make_real(v < 0, sig, exp);
    }

    static real parse(const std::string& text) { return from_long_double(std::strtold(text.c_str(), nullptr)); }

    static real random_real(std::mt19937_64& rng, int lo, int hi) {
        int top = std::uniform_int_distribution<int>(lo, hi)(rng);  // value in [2^top, 2^(top+1))
        std::uint64_t sig = (rng() >> 11) | (std::uint64_t{1} << 52);
        int exp = top - 52;
        if (exp < min_exp) {
            sig >>= min_exp - exp;
            sig <<= min_exp - exp;
        }
        return make_real(rng() & 1, sig, exp);
    }
};

TEST_F(printf_oracle, random_whole_range) {
    std::mt19937_64 rng(1);
    std::vector<real> xs;
    for (int i = 0; i < 6000; ++i) xs.push_back(random_real(rng, min_exp, 16383));
    check(xs);
}

TEST_F(printf_oracle, long_precisions) {
    std::mt19937_64 rng(4);
    std::vector<real> xs;
    for (int i = 0; i < 300; ++i) xs.push_back(random_real(rng, min_exp, 16383));
    for (int i = 0; i < 300; ++i) xs.push_back(random_real(rng, -80, 80));
    check(xs, 22, 40);
}

TEST_F(printf_oracle, random_near_one) {
    std::mt19937_64 rng(2);
    std::vector<real> xs;
    for (int i = 0; i < 20000; ++i) xs.push_back(random_real(rng, -80, 80));
    check(xs);
}

// Values whose decimal expansion ends exactly half-way at some precision.
TEST_F(printf_oracle, exact_ties) {
    std::mt19937_64 rng(3);
    std::vector<real> xs;
    for (int j = 1; j <= 40; ++j) {
        for (int i = 0; i < 50; ++i) {
            std::uint64_t m = (rng() >> (11 + rng() % 40)) | 1;  // odd, so m * 2^-j ends in 5
            xs.push_back(make_real(false, m, -j));
        }
    }
    std::uint64_t pow10 = 1;
    for (int j = 0; j <= 15; ++j, pow10 *= 10) {
        for (int i = 0; i < 50; ++i) {
            std::uint64_t n = (rng() % 100000000) * 10 + 5;  // ..5 * 10^j
            if (n <= (std::uint64_t{1} << 53) / pow10) xs.push_back(real(static_cast<double>(n * pow10)));
        }
    }
    check(xs);
}

// Expansions of D significant digits, up to the smallest subnormal's 11,500
// or so, at precisions around D: at D - 1 the rest is exactly a half, which
// the long path must send to even.
TEST_F(printf_oracle, ties_at_long_precisions) {
    std::mt19937_64 rng(5);
    auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<real> xs;
    for (int i = 0; i < 60; ++i) {
        int j = i < 20 ? uniform(30, 400) : i < 40 ? uniform(1000, 5000) : uniform(16300, -min_exp);
        std::uint64_t m = (rng() >> (11 + rng() % 40)) | 1;  // odd: m 2^-j ends in 5
        xs.push_back(make_real(rng() & 1, m, -j));
    }
    for (real x : xs) {
        int d = significant_digits(x);
        check({x}, d - 2, d + 1);
    }
}

// Nines that carry into the next power of ten, at and around the switch
// between plain and exponent notation, over the whole range.
TEST_F(printf_oracle, carries_and_powers_of_ten) {
    std::vector<int> scales;
    for (int a = -40; a <= 40; ++a) scales.push_back(a);
    for (int a = -4951; a <= -4930; ++a) scales.push_back(a);
    for (int a = -330; a <= -300; ++a) scales.push_back(a);
    for (int a = 300; a <= 320; ++a) scales.push_back(a);
    for (int a = 4915; a <= 4932; ++a) scales.push_back(a);
    std::vector<real> xs;
    // Texts past the top of the range read as infinities, which have no
    // significand to cut: they are left out.
    auto add = [&xs](const std::string& text) {
        if (std::isfinite(std::strtold(text.c_str(), nullptr))) xs.push_back(parse(text));
    };
    for (int a : scales) {
        add("1e" + std::to_string(a));
        for (int p = 1; p <= 21; ++p) {
            std::string nines(static_cast<std::size_t>(p), '9');
            add(nines + "5e" + std::to_string(a - p));
            add(nines + "4999e" + std::to_string(a - p - 3));
            // Exactly half-way in binary too, where the value allows it.
            double d = std::strtod((nines + "5e" + std::to_string(a - p)).c_str(), nullptr);
            if (d == 0 || !std::isfinite(d)) continue;
            xs.push_back(real(d));
            xs.push_back(real(std::nextafter(d, 0.0)));
            xs.push_back(real(std::nextafter(d, 1e300)));
        }
    }
    check(xs);
}

TEST_F(printf_oracle, powers_of_two) {
    std::vector<real> xs;
    for (int e = min_exp; e <= 16383; e += 7) xs.push_back(make_real(false, 1, e));
    for (int e = min_exp; e <= min_exp + 60; ++e) xs.push_back(make_real(false, 1, e));
    for (int e = 16383 - 60; e <= 16383; ++e) xs.push_back(make_real(false, 1, e));
    check(xs);
}

#else

TEST(printf_oracle, needs_x86_64) { GTEST_SKIP() << "the long double oracle is the x87 extended format"; }

#endif

}  // namespace
