// The number reader where C libraries disagree: a sign with nothing read
// after it, and the sign of a NaN, read the same on every platform.

#include <eccfit/kernel/number.h>

#include <gtest/gtest.h>

#include <limits>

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

}  // namespace
