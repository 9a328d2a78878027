// The number reader where C libraries disagree: a sign with nothing read
// after it, and the sign of a NaN, read the same on every platform.

#include <eccfit/kernel/number.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include <eccfit/tests/support/same_real.h>

namespace {

using eccfit::read_number;
using eccfit::real;
using eccfit::testing::same;

TEST(read_number, signs) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct row {
        const char* text;
        double want;
        bool full;
    } rows[] = {
        {"-x", 0.0, false},        {"-nope", 0.0, false}, {"-e5", 0.0, false},       {"-.", 0.0, false},
        {"-", 0.0, false},         {"+", 0.0, false},     {"- 1", 0.0, false},       {"--1", 0.0, false},
        {"+-1", 0.0, false},       {"", 0.0, false},      {" \t", 0.0, false},       {"-0", -0.0, true},
        {" \t\n-0.0", -0.0, true}, {"-0x", -0.0, false},  {"+0", 0.0, true},         {"-1.5e1x", -15.0, false},
        {"-nan", -nan, true},      {"+nan", nan, true},   {"nan", nan, true},        {" -NaN", -nan, true},
        {"-nanx", -nan, false},    {"-inf", -inf, true},  {"-Infinity", -inf, true}, {"-0x1p-1", -0.5, true},
    };
    for (const row& t : rows) {
        bool full = !t.full;
        real got = read_number(t.text, full);
        EXPECT_TRUE(same(got, real(t.want))) << '"' << t.text << '"';
        EXPECT_TRUE(same(read_number(t.text), got)) << '"' << t.text << '"';
        EXPECT_EQ(full, t.full) << '"' << t.text << '"';
    }
}

// Decimals of every shape against the C library's strtod, bit for bit and
// in where reading stops: short and long significands, leading and
// trailing zeros, a point anywhere or none, exponents in and far beyond the
// exact powers of ten, exponent parts with nothing after them, and text
// after the number.
TEST(read_number, decimals_as_strtod_reads_them) {
    auto check = [](const std::string& t) {
        char* stop = nullptr;
        const double want = std::strtod(t.c_str(), &stop);
        bool full = false;
        EXPECT_TRUE(same(read_number(t.c_str(), full), real(want))) << '"' << t << '"';
        EXPECT_EQ(full, *stop == '\0') << '"' << t << '"';
    };
    for (const char* t : {".", "0.", "00.e5", ".e1", ".5", "5.", "1.e3", "0x", "00x1", "1e", "1e+", "0.000", "1e00005"})
        check(t);
    std::mt19937_64 rng(3);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const char* tails[] = {"", "", "", "x", " 1", "e", "E+", "e-x", ".", ",5", "0x1"};
    for (int k = 0; k < 200000; ++k) {
        std::string t(static_cast<std::size_t>(pick(3)), '0');
        const int digits = 1 + (pick(4) == 0 ? pick(30) : pick(17));
        const int point = pick(digits + 2) - 1;  // -1: none
        for (int i = 0; i < digits; ++i) {
            if (i == point) t += '.';
            t += static_cast<char>('0' + (i == 0 && pick(2) ? 1 + pick(9) : pick(10)));
        }
        if (point == digits) t += '.';
        if (pick(2)) {
            t += pick(2) ? 'e' : 'E';
            const char* signs[] = {"", "+", "-"};
            t += signs[pick(3)];
            t += std::to_string(pick(4) == 0 ? pick(400) : pick(30));
        }
        check(t + tails[pick(11)]);
    }
}

}  // namespace
