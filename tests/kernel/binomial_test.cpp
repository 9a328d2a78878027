#include <eccfit/kernel/binomial.h>

#include <eccfit/kernel/power.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include <eccfit/tests/support/same_real.h>

namespace {

using eccfit::binomial_term;
using eccfit::comb;
using eccfit::real;
using eccfit::testing::same;

const real inf = eccfit::infinity();
const real nan = std::numeric_limits<double>::quiet_NaN();

TEST(comb, table) {
    struct row {
        real n, k, want;
    };
    const row table[] = {
        {18, 0, 1},       {18, 18, 1},
        {18, 1, 18},      {18, 2, 153},
        {18, 3, 816},     {18, 4, 3060},
        {36, 4, 58905},   {36, 18, 9075135300.0},
        {10, 3, 120},     {0, 0, 1},
        {1, 1, 1},        {17, 16, 17},
        {3, 5, 6},        {10, -1, 12},
        {4, 0.5, 4.5},    {7, 2.5, 17.875},
        {2.5, 1, 2.5},    {0x1p28, 4, 2.1634569760324793e32},
        {nan, 0, 1},      {inf, 1, inf},
        {inf, 3, inf},    {inf, 1e10, inf},  // far past the counter's range, settled early
        {1e300, 20, inf}, {5, inf, inf},
    };
    for (const row& r : table)
        EXPECT_TRUE(same(comb(r.n, r.k), r.want)) << eccfit::to_double(r.n) << " over " << eccfit::to_double(r.k);
    EXPECT_TRUE(comb(nan, 1).is_nan());
    EXPECT_TRUE(comb(5, nan).is_nan());
    EXPECT_TRUE(comb(nan, nan).is_nan());
    EXPECT_TRUE(comb(inf, inf).is_nan());
}

// Every whole 0 <= k <= n below 2^53 is exact: Pascal's rule holds.
TEST(comb, pascal_rule) {
    for (int n = 1; n <= 50; ++n)
        for (int k = 1; k < n; ++k)
            EXPECT_TRUE(same(comb(n, k), comb(n - 1, k - 1) + comb(n - 1, k))) << n << " over " << k;
}

// Every coefficient of whole numbers to 51 is the integer itself, those to
// 50 reached in integers, the others by the steps in the reals. Further up
// the steps round: 64 over 32 is not the whole 1832624140942590534.
TEST(comb, whole_numbers) {
    for (std::uint64_t n = 0; n <= 51; ++n) {
        std::uint64_t c = 1;  // comb(n, k) as k runs
        for (std::uint64_t k = 0; k <= n; ++k) {
            EXPECT_TRUE(same(comb(static_cast<double>(n), static_cast<double>(k)), static_cast<double>(c)))
                << n << " over " << k;
            c = c * (n - k) / (k + 1);
        }
    }
    EXPECT_TRUE(same(comb(64, 32), 1.83262414094259e18));
}

TEST(binomial_term, zeros_and_ones) {
    for (int m = 1; m <= 40; ++m) {
        EXPECT_TRUE(same(binomial_term(m, 1, 0), real(0.0))) << m;
        EXPECT_TRUE(same(binomial_term(m, 0, 0), real(1.0))) << m;
        if (m >= 2) {
            EXPECT_TRUE(same(binomial_term(m, 1, 1), real(0.0))) << m;
        }
    }
    EXPECT_TRUE(same(binomial_term(1, 1, 1), real(1.0)));
    // p^0 is 1 even for a NaN p; (1 - p)^m is not.
    EXPECT_TRUE(binomial_term(18, 0, nan).is_nan());
    EXPECT_TRUE(same(binomial_term(0, 0, nan), real(1.0)));
}

TEST(binomial_term, values) {
    // 18 * 2^-1 * 2^-17, exact.
    EXPECT_TRUE(same(binomial_term(18, 1, 0.5), real(18.0) * real(0x1p-18)));
    // 0.75^36 = 3^36 / 2^72: 3^36 rounded once.
    EXPECT_TRUE(
        same(binomial_term(36, 0, 0.25), real(static_cast<double>(std::uint64_t{150094635296999121})) * real(0x1p-72)));
    // The models' shape: m - 1 factors of 1 - p, p the FIT rate times 1e-9.
    real p = real(5000.0) * eccfit::fit_unit();
    real want = (real(18.0) * p) * eccfit::pow(real(1.0) - p, real(17.0));
    EXPECT_TRUE(same(binomial_term(18, 1, p), want));
    EXPECT_TRUE(same(binomial_term(2.5, 2.5, 0.5), eccfit::pow(real(0.5), real(2.5))));
}

// Each of a run of terms is the term alone, for the models' m, k and p and
// for those that make no run of powers, one p or several at a call.
TEST(binomial_terms, give_each_term_alone) {
    std::mt19937_64 rng(9);
    std::uniform_real_distribution<double> rate(-3.0, 3.0);
    const real ms[] = {18, 36, 5, 2, 2.5, 1e30, nan, inf};
    const real ks[] = {1, 0, 2, 0.5};
    constexpr int most_bases = 3;
    for (int i = 0; i < 2000; ++i) {
        const real m = ms[i % 8], k = ks[(i / 8) % 4];
        const int bases = 1 + (i / 32) % most_bases, count = 1 + i % eccfit::max_binomial_terms;
        real p[most_bases];
        for (int j = 0; j < bases; ++j) {
            p[j] = real(std::pow(10.0, rate(rng))) * eccfit::fit_unit();
            if ((i + j) % 50 == 0) p[j] = (i + j) % 100 ? real(0.0) : real(0.5);
        }
        real out[most_bases * eccfit::max_binomial_terms];
        eccfit::binomial_terms(m, k, p, bases, count, out);
        for (int j = 0; j < bases; ++j)
            for (int t = 0; t < count; ++t)
                ASSERT_TRUE(same(out[j * count + t], binomial_term(m - real(t), k, p[j])))
                    << i << ": p " << j << ", term " << t;
    }
}

}  // namespace
