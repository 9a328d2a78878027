#include <eccfit/kernel/log10.h>

#include <eccfit/kernel/bits.h>
#include <eccfit/kernel/format.h>
#include <eccfit/kernel/log10_fixed.h>
#include <eccfit/kernel/power.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using eccfit::format;
using eccfit::log10;
using eccfit::make_real;
using eccfit::parts;
using eccfit::real;
using eccfit::real_parts;
using std::uint64_t;

constexpr uint64_t top = uint64_t{1} << 52;

std::string show(real x) {
    real_parts p = parts(x);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s kind=%d sig=0x%llx exp=%d (%s)", p.negative ? "-" : "+",
                  static_cast<int>(p.kind), static_cast<unsigned long long>(p.sig), p.exp, format(x, 17).c_str());
    return buf;
}

::testing::AssertionResult same(real a, real b) {
    real_parts p = parts(a), q = parts(b);
    bool eq = p.kind == q.kind && p.negative == q.negative && p.sig == q.sig && p.exp == q.exp;
    if (eq) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << show(a) << " vs " << show(b);
}

TEST(log10, special_values) {
    const real nan = eccfit::default_nan();
    const struct {
        real x, expected;
    } table[] = {
        {real(0.0), eccfit::infinity(true)},
        {-real(0.0), eccfit::infinity(true)},
        {eccfit::infinity(), eccfit::infinity()},
        {eccfit::infinity(true), nan},
        {real(-1.0), nan},
        {make_real(true, top, -16486), nan},  // the smallest negative real
        {nan, nan},
        {-nan, nan},
        {real(1.0), real(0.0)},
    };
    for (const auto& c : table) {
        EXPECT_TRUE(same(log10(c.x), c.expected)) << show(c.x);
        EXPECT_TRUE(same(eccfit::detail::log10_exact(c.x), c.expected)) << show(c.x);
    }
}

// The powers of ten a real holds exactly give their exponent exactly; the
// logarithm of every other real is irrational.
TEST(log10, powers_of_ten) {
    double p = 1;
    for (int n = 0; n <= 22; ++n, p *= 10) EXPECT_TRUE(same(log10(real(p)), real(n))) << n;
    // 1e23 is 9.999999999999999161e22: 23 - 3.6e-17 rounds to 23.
    EXPECT_TRUE(same(log10(real(1e23)), real(23)));
    EXPECT_TRUE(same(log10(real(1e-1)), real(-1)));  // 0.1000000000000000055
}

// What the --log10 columns show for the smallest rate of the README's sweep.
TEST(log10, far_below_the_double_range) {
    EXPECT_EQ(format(log10(make_real(false, 0x182f4afa22625b, -4203)), 17), "-1249.3960906003447");
    EXPECT_EQ(format(log10(make_real(false, top, -16486)), 17), "-4947.1269487418667");
    EXPECT_EQ(format(log10(make_real(false, 2 * top - 1, 16331)), 17), "4932.0754489586679");
}

// Reals across the whole range, the underflow zone and near 1 and the
// powers of ten, against Python's decimal module on the exact value.
TEST(log10, against_decimal_reference) {
    std::ifstream in(ECCFIT_LOG10_CASES);
    ASSERT_TRUE(in) << ECCFIT_LOG10_CASES;
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string sig, exp, expected;
        fields >> sig >> exp >> expected;
        real x = make_real(false, std::stoull(sig, nullptr, 16), std::stoi(exp));
        real want(std::strtod(expected.c_str(), nullptr));
        EXPECT_TRUE(same(log10(x), want)) << line;
        EXPECT_TRUE(same(eccfit::detail::log10_exact(x), want)) << line;
        ++count;
    }
    EXPECT_GT(count, 2000);
}

// Both fixed-point stages against the exact intervals: random reals over
// the whole range, just beside 1 (where the logarithm is tiny and, below
// 1, cancels), at the edges of the table's cells and around the powers of
// ten. Whatever a stage settles must be the exact path's answer, and each
// must settle nearly everything away from 1.
TEST(log10, fast_path_matches_exact) {
    // Drawn from the engine's words directly, not through a distribution,
    // whose results differ between C++ libraries (libstdc++, libc++): the
    // same inputs on every platform.
    std::mt19937_64 rng(7);
    auto sig = [](std::mt19937_64& r) { return top + r() % top; };
    auto exp = [](std::mt19937_64& r) { return -16434 - 52 + static_cast<int>(r() % (16383 + 16434 + 1)); };
    int settled = 0, settled_word = 0, far = 0;
    for (int i = 0; i < 20000; ++i) {
        real x = make_real(false, sig(rng), exp(rng));
        if (i % 8 == 1) x = make_real(false, top + (rng() >> (12 + i % 50)), -52);
        if (i % 8 == 2) x = make_real(false, 2 * top - 1 - (rng() >> (12 + i % 50)), -53);
        if (i % 8 == 3) x = make_real(false, (top | (rng() & (uint64_t{0xff} << 44))) + (rng() & 0xff), exp(rng));
        if (i % 8 == 4) x = make_real(false, (top | (rng() & (uint64_t{0xff} << 44))) - 1 - (rng() & 0xff), exp(rng));
        if (i % 8 == 5) {
            real_parts p = parts(eccfit::power_of_ten(static_cast<int>(rng() % 600) - 300));
            x = make_real(false, p.sig + (rng() & 7) - 3, p.exp);
        }
        bool away = i % 8 != 1 && i % 8 != 2;
        far += away;
        real fast, word;
        bool by_word = eccfit::detail::log10_fast_word(x, word);
        bool by_fast = eccfit::detail::log10_fast(x, fast);
        settled_word += away && by_word;
        settled += away && by_fast;
        if (!by_word && !by_fast) continue;
        real exact = eccfit::detail::log10_exact(x);
        if (by_word) {
            ASSERT_TRUE(same(word, exact)) << "one word: " << show(x);
        }
        if (by_fast) {
            ASSERT_TRUE(same(fast, exact)) << "two words: " << show(x);
        }
    }
    EXPECT_GT(settled, far - far / 1000) << settled << " of " << far;
    EXPECT_GT(settled_word, far - far / 50) << settled_word << " of " << far;
}

// Where the one-word stage must decide near a rounding boundary: reals
// whose estimate lies within a few times its error of a midpoint between
// doubles (or of a binade's edge), picked from many random draws over the
// whole range and over the printed values' range. Each it settles must
// round as the exact logarithm does, and the two-word stage must settle
// every one away from 1 in its stead.
TEST(log10, one_word_stage_near_boundaries) {
    std::mt19937_64 rng(8);
    int near = 0, settled = 0;
    for (int i = 0; i < 400000 && near < 600; ++i) {
        uint64_t sig = top + rng() % top;
        int exp = i % 2 ? -16434 - 52 + static_cast<int>(rng() % (16383 + 16434 + 1))
                        : -52 - 12 + static_cast<int>(rng() % 24);
        real x = make_real(false, sig, exp);
        eccfit::detail::log10_estimate e = eccfit::detail::log10_fixed_word(x);
        if (!e.known) continue;
        int length = eccfit::detail::wide_bit_length(e.value);
        if (length < 54) continue;
        // The distance to the nearest boundary, in units of the estimate:
        // to a midpoint, or to the binade's lower edge.
        int shift = length - 53;
        eccfit::detail::u128 cell = static_cast<eccfit::detail::u128>(1) << shift;
        eccfit::detail::u128 past = (e.value + (cell >> 1)) & (cell - 1);
        eccfit::detail::u128 edge = e.value - (static_cast<eccfit::detail::u128>(1) << (length - 1));
        eccfit::detail::u128 reach = e.error * 4;
        if (past >= reach && cell - past > reach && edge >= reach) continue;
        ++near;
        real exact = eccfit::detail::log10_exact(x), word, fast;
        if (eccfit::detail::log10_fast_word(x, word)) {
            ++settled;
            ASSERT_TRUE(same(word, exact)) << show(x);
        }
        ASSERT_TRUE(eccfit::detail::log10_fast(x, fast)) << show(x);
        ASSERT_TRUE(same(fast, exact)) << show(x);
    }
    EXPECT_GE(near, 600);
    // Some within reach still settle (a boundary beyond the error), some not.
    EXPECT_GT(settled, 0);
    EXPECT_LT(settled, near);
}

// A run of values at one call gives each its own logarithm: values the
// one-word stage settles beside those it leaves (special values, 1, and
// values whose logarithm lies near a rounding boundary, as the test above
// finds them).
TEST(log10, a_run_gives_each_value_its_own) {
    std::mt19937_64 rng(12);
    std::vector<real> x = {real(0.0), real(-2.0), eccfit::default_nan(), eccfit::infinity(), real(1.0), real(1e5)};
    for (int i = 0; i < 2000; ++i)
        x.push_back(make_real(false, top + rng() % top, -16486 + static_cast<int>(rng() % 32800)));
    while (x.size() < 2100) {
        real v = make_real(false, top + rng() % top, -64 + static_cast<int>(rng() % 24));
        real word;
        if (!eccfit::detail::log10_fast_word(v, word)) x.push_back(v);
    }
    std::shuffle(x.begin(), x.end(), rng);
    std::vector<real> out(x.size());
    for (std::size_t first = 0, n = 1; first < x.size(); first += n, n = n % 7 + 1) {
        n = std::min(n, x.size() - first);
        log10(x.data() + first, out.data() + first, static_cast<int>(n));
    }
    for (std::size_t i = 0; i < x.size(); ++i) ASSERT_TRUE(same(out[i], log10(x[i]))) << show(x[i]);
}

}  // namespace
