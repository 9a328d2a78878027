#include <eccfit/kernel/power.h>

#include <eccfit/kernel/bits.h>
#include <eccfit/kernel/nan_rules.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <eccfit/tests/support/exact_power.h>
#include <eccfit/tests/support/same_real.h>
#include <eccfit/tests/support/x87.h>

#include <cstring>

namespace {

using eccfit::make_real;
using eccfit::parts;
using eccfit::pow;
using eccfit::real;
using eccfit::real_parts;
using std::int64_t;
using std::uint32_t;
using std::uint64_t;

constexpr uint64_t top_bit = uint64_t{1} << 52;
constexpr int64_t min_quantum = -16434;
constexpr int64_t max_binade = 16383;

using eccfit::testing::bit;
using eccfit::testing::exact_power;
using eccfit::testing::from;
using eccfit::testing::lead;
using eccfit::testing::number;
using eccfit::testing::round_to_real;
using eccfit::testing::same;
using eccfit::testing::show;
using eccfit::testing::subtract;
using eccfit::testing::times;
using eccfit::testing::twice;

real two_to(int e) { return make_real(false, top_bit, e - 52); }

// ---- The exact oracle -------------------------------------------------------

// x^n for n too large for the exact oracle: every product cut toward zero
// at `words` 32-bit words, so the value lies just above this lower end.
// false when the cut bits leave the rounding open.
bool approximate_power(real x, uint64_t n, bool reciprocal, real& out) {
    const size_t words = 40;
    struct value {
        number m;
        int64_t e;
    };
    auto cut = [&](value v) {
        int64_t extra = eccfit::testing::bit_length(v.m) - 32 * static_cast<int64_t>(words);
        if (extra > 0) {
            number r;
            for (int64_t i = 0; i < 32 * static_cast<int64_t>(words); ++i) {
                if (i % 32 == 0) r.push_back(0);
                if (bit(v.m, i + extra)) r.back() |= uint32_t{1} << (i % 32);
            }
            v.m = r;
            v.e += extra;
        }
        return v;
    };
    real_parts p = parts(x);
    value b{from(p.sig), p.exp};
    if (reciprocal) {
        number rem = from(uint64_t{1} << 52), q;
        number s = from(p.sig);
        std::vector<bool> qb;
        for (size_t i = 0; i < 32 * words; ++i) {
            twice(rem);
            bool bt = eccfit::testing::at_least(rem, s);
            if (bt) subtract(rem, s);
            qb.push_back(bt);
        }
        q.assign(words, 0);
        for (size_t i = 0; i < qb.size(); ++i)
            if (qb[i]) q[(qb.size() - 1 - i) / 32] |= uint32_t{1} << ((qb.size() - 1 - i) % 32);
        while (!q.empty() && q.back() == 0) q.pop_back();
        b = {q, -static_cast<int64_t>(32 * words) - 52 - p.exp};
    }
    value y{from(1), 0};
    for (uint64_t u = n; u; u >>= 1) {
        if (u & 1) {
            y = cut({times(y.m, b.m), y.e + b.e});
        }
        if (u > 1) b = cut({times(b.m, b.m), 2 * b.e});
        if (b.e > (int64_t{1} << 24) || b.e < -(int64_t{1} << 24)) return false;
    }
    // The bits from the 65th to well above the cut's error must be neither
    // all zero nor all one.
    int64_t nb = eccfit::testing::bit_length(y.m);
    bool zeros = true, ones = true;
    for (int64_t i = nb - 65; i >= nb - 32 * static_cast<int64_t>(words) + 128; --i) {
        if (bit(y.m, i))
            zeros = false;
        else
            ones = false;
    }
    if (zeros || ones) return false;
    out = round_to_real(p.negative && (n & 1), lead(y.m), y.e);
    return true;
}

// ---- Special cases ----------------------------------------------------------

TEST(pow, special_cases) {
    const real inf = eccfit::infinity(), nan = eccfit::default_nan();
    const real qnan = std::numeric_limits<double>::quiet_NaN();
    const real zero(0.0), nzero = -real(0.0), one(1.0), half(0.5);
    struct row {
        real x, y, want;
    };
    const row table[] = {
        {nan, zero, one},
        {nan, nzero, one},
        {inf, zero, one},
        {-inf, nzero, one},
        {zero, zero, one},
        {one, qnan, one},
        {one, inf, one},
        {one, -inf, one},
        {-one, inf, one},
        {-one, -inf, one},
        {qnan, real(2.0), qnan},
        {real(2.0), qnan, qnan},
        {-one, qnan, qnan},
        {half, inf, zero},
        {half, -inf, inf},
        {real(-0.5), inf, zero},
        {real(3.0), inf, inf},
        {real(-3.0), -inf, zero},
        {zero, inf, zero},
        {zero, -inf, inf},
        {-inf, inf, inf},
        {zero, real(3.0), zero},
        {nzero, real(3.0), nzero},
        {nzero, real(2.0), zero},
        {nzero, real(0.5), zero},
        {zero, real(-3.0), inf},
        {nzero, real(-3.0), -inf},
        {nzero, real(-2.0), inf},
        {nzero, real(-0.5), inf},
        {inf, real(-2.0), zero},
        {inf, real(0.5), inf},
        {-inf, real(3.0), -inf},
        {-inf, real(2.0), inf},
        {-inf, real(-3.0), nzero},
        {-inf, real(-2.0), zero},
        {-inf, real(2.5), inf},
        {real(-2.0), real(0.5), nan},
        {real(-2.0), real(-1.5), nan},
        {-real(1e-300), real(1e-300), nan},
        {-one, real(0x1p60), one},
        {-one, real(0x1p60 + 0x1p9), one},
        {-one, real(-3.0), -one},
        {-one, real(4.0), one},
        {real(-2.0), real(3.0), real(-8.0)},
        {real(-2.0), real(-3.0), real(-0.125)},
        {real(-2.0), real(2.0), real(4.0)},
        {real(2.0), real(1.0), real(2.0)},
        {real(3.0), real(-1.0), real(1.0) / real(3.0)},
        {real(1.0 + 0x1p-52), real(0x1p80), inf},
        {real(1.0 + 0x1p-52), real(-0x1p80), zero},
        {real(1.0 - 0x1p-53), real(0x1p80), zero},
        {real(-1.0 + 0x1p-53), real(-0x1p80), inf},
        {real(1.0 + 0x1p-30), real(0x1p45), inf},  // e^32768
        {real(1.0 - 0x1p-30), real(0x1p45), zero},
        {real(-1.0 - 0x1p-30), real(-0x1p45), zero},
        {real(1.0 + 0x1p-40), real(0x1p55), inf},
        {real(1.0 + 0x1p-40), real(-0x1p55), zero},
        {real(2.0), real(1e300), inf},
        {real(0.5), real(1e300), zero},
        {real(4.0), real(0.5), real(2.0)},
        {real(0.0625), real(-0.25), real(2.0)},
        {real(9.0), real(1.5), real(27.0)},
    };
    for (const row& r : table) EXPECT_TRUE(same(pow(r.x, r.y), r.want)) << show(r.x) << " ^ " << show(r.y);
    EXPECT_TRUE(same(pow(nan, qnan), eccfit::detail::propagate_nan(nan, qnan)));
    EXPECT_TRUE(same(pow(real(7.0), 0.0), one));
    EXPECT_TRUE(same(pow(qnan, -0.0), one));
    EXPECT_TRUE(same(pow(real(3.0), 2.0), real(9.0)));
}

// Exact and midpoint results, and the edges of the range.
TEST(pow, exact_and_boundaries) {
    const real max = make_real(false, 2 * top_bit - 1, max_binade - 52);
    const real tiny = make_real(false, top_bit, min_quantum - 52);  // 2^-16434
    struct row {
        real x, y, want;
    };
    const row table[] = {
        // (2^26 * 1.5 + 1)^2 needs 54 bits and ends in 1: a tie.
        {real(0x1.8p26 + 1), real(2.0), exact_power(real(0x1.8p26 + 1), 2)},
        {real(0x1.8p26 + 3), real(2.0), exact_power(real(0x1.8p26 + 3), 2)},
        {real(1.0 + 0x1p-18), real(3.0), real(1.0 + 3 * 0x1p-18 + 3 * 0x1p-36)},  // a quarter ulp above
        // Odd cubes keep their residue mod 4, so these ties go both ways.
        {real(250003.0), real(3.0), make_real(false, 0x1bc1aee350b426, 1)},
        {real(250001.0), real(3.0), make_real(false, 0x1bc1833b43fa58, 1)},
        {real(3.0), real(40.0), real(12157665459056928801.0)},
        {real(10.0), real(22.0), real(1e22)},
        {real(10.0), real(23.0), real(1e23)},
        {two_to(-8217), real(2.0), tiny},       // 2^-16434
        {two_to(-8218), real(2.0), real(0.0)},  // half the quantum: to even
        {real(-1.5) * two_to(-8218), real(2.0), tiny},
        {real(-1.5) * two_to(-5478), real(3.0), make_real(true, 3, min_quantum)},  // -3.375 quanta
        {two_to(8191), real(2.0), two_to(16382)},
        {two_to(8192), real(2.0), eccfit::infinity()},
        {two_to(-8191), real(-2.0), two_to(16382)},
        {two_to(-8192), real(-2.0), eccfit::infinity()},
        {two_to(4), real(-4109), real(0.0)},  // 2^-16436
        {two_to(4), real(-4108), two_to(-16432)},
        {two_to(5), real(-3287), real(0.0)},  // 2^-16435, a tie
        {real(0.5), real(16434.0), tiny},
        {real(0.5), real(16435.0), real(0.0)},
        {real(-0.5), real(-16383.0), -two_to(16383)},
        {real(2.0), real(16384.0), eccfit::infinity()},
        {max, real(1.0), max},
        {max, real(-1.0), real(1.0) / max},
    };
    for (const row& r : table) {
        EXPECT_TRUE(same(pow(r.x, r.y), r.want)) << show(r.x) << " ^ " << show(r.y);
        if (parts(r.x).kind == real_parts::finite && parts(r.y).exp >= -52) {
            int64_t n = static_cast<int64_t>(eccfit::to_double(r.y));
            EXPECT_TRUE(same(pow(r.x, r.y), exact_power(r.x, n))) << show(r.x) << " ^ " << n;
        }
    }
}

// An odd t below 2^50 with t^2 = c (mod 2^52), for c = 1 (mod 8), by
// lifting one bit at a time.
uint64_t square_root_mod_2_52(uint64_t c) {
    uint64_t t = 1;
    for (int k = 3; k < 52; ++k)
        if (((t * t - c) >> k) & 1) t += uint64_t{1} << (k - 1);
    t &= (uint64_t{1} << 51) - 1;  // t + 2^51 is a root too
    return t < (uint64_t{1} << 50) ? t : (uint64_t{1} << 51) - t;
}

// x = 1 + t 2^-52 squares to within 2^-104 of a midpoint, the low 52 bits of
// (2^52 + t)^2 being c: too close for double-double, not exact either.
TEST(pow, squares_next_to_midpoints) {
    const uint64_t half = uint64_t{1} << 51;
    const uint64_t lows[] = {half + 1, half - 7, half + 9, half - 15, half + 0x100001, half - 0x100007};
    for (uint64_t c : lows) {
        real x = make_real(false, top_bit + square_root_mod_2_52(c), -52);
        real want = exact_power(x, 2);
        EXPECT_TRUE(same(pow(x, real(2.0)), want)) << show(x);
        EXPECT_TRUE(same(pow(-x, real(2.0)), want)) << show(x);
        EXPECT_TRUE(same(pow(x * two_to(-4000), real(2.0)), want * two_to(-8000))) << show(x);
        // The last bit goes up exactly when c lies above the midpoint.
        real_parts p = parts(want);
        uint64_t t = square_root_mod_2_52(c);
        // t^2 / 2^52 lies near the middle between integers: the double's
        // rounding cannot move its floor.
        uint64_t cut = top_bit + 2 * t + static_cast<uint64_t>((static_cast<double>(t) * t) * 0x1p-52);
        EXPECT_EQ(p.sig - cut, c > half ? 1u : 0u) << show(x);
    }
}

// ---- Against the exact oracle -------------------------------------------------

real random_base(std::mt19937_64& rng, int64_t target_binade, int64_t n) {
    uint64_t sig = (rng() >> 11) | top_bit;
    bool negative = rng() & 1;
    int64_t b = target_binade / n;
    return make_real(negative, sig, static_cast<int>(b - 52));
}

// The models' bases 1 - p and 1 + p for odd i, and for even i bases across
// the range, whose n-th powers land anywhere on the grid.
real mixed_base(std::mt19937_64& rng, int i, int64_t n) {
    if (i % 2 == 0) return random_base(rng, std::uniform_int_distribution<int64_t>(-16520, 16420)(rng), n);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> decade(1, 15);
    real p = real(mantissa(rng)) * eccfit::power_of_ten(-decade(rng));
    return (i % 4 == 1) ? real(1.0) - p : real(1.0) + p;
}

TEST(pow, random_bases_against_exact_oracle) {
    std::mt19937_64 rng(20240611);
    std::uniform_int_distribution<int64_t> target(-16520, 16420);
    std::uniform_int_distribution<int64_t> small(2, 64);
    for (int i = 0; i < 6000; ++i) {
        int64_t n = small(rng);
        if (rng() & 1) n = -n;
        real x = random_base(rng, target(rng), n);
        ASSERT_TRUE(same(pow(x, real(static_cast<double>(n))), exact_power(x, n))) << show(x) << " ^ " << n;
    }
    std::uniform_int_distribution<int64_t> large(65, 3000);
    for (int i = 0; i < 40; ++i) {
        int64_t n = large(rng);
        if (i & 1) n = -n;
        real x = random_base(rng, target(rng), n);
        ASSERT_TRUE(same(pow(x, real(static_cast<double>(n))), exact_power(x, n))) << show(x) << " ^ " << n;
    }
}

// 1 - p and 1 + p for small p, as the models raise them.
TEST(pow, bases_near_one_against_exact_oracle) {
    std::mt19937_64 rng(77);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> decade(3, 15);
    std::uniform_int_distribution<int64_t> exponent(2, 64);
    for (int i = 0; i < 3000; ++i) {
        real p = real(mantissa(rng)) * eccfit::power_of_ten(-decade(rng));
        real x = (i & 1) ? real(1.0) - p : real(1.0) + p;
        int64_t n = i % 7 == 0 ? -exponent(rng) : exponent(rng);
        ASSERT_TRUE(same(pow(x, real(static_cast<double>(n))), exact_power(x, n))) << show(x) << " ^ " << n;
    }
    for (int64_t n = 14; n <= 35; ++n) {
        real x = real(1.0) - real(3.7) * eccfit::fit_unit();
        EXPECT_TRUE(same(pow(x, real(static_cast<double>(n))), exact_power(x, n))) << n;
    }
}

// The 128-bit stage and its rounding check against the exact path it falls
// back to, on the models' bases near 1, bases across the range (results in
// the underflow zone and at the overflow edge included) and squares next to
// midpoints, where the check must stand aside.
TEST(pow, fast_stage_matches_exact_path) {
    std::mt19937_64 rng(41);
    std::uniform_int_distribution<int64_t> exponent(2, 64);
    for (int i = 0; i < 8000; ++i) {
        int64_t n = exponent(rng);
        if (i % 5 == 0) n = -n;
        real x = mixed_base(rng, i, n);
        real y(static_cast<double>(n));
        real exact = eccfit::detail::pow_exact(x, y);
        ASSERT_TRUE(same(pow(x, y), exact)) << show(x) << " ^ " << n;
        if (i % 16 == 0) {
            ASSERT_TRUE(same(exact, exact_power(x, n))) << show(x) << " ^ " << n;
        }
    }
    const uint64_t half = uint64_t{1} << 51;
    for (uint64_t c : {half + 1, half - 7, half + 0x100001}) {
        real x = make_real(false, top_bit + square_root_mod_2_52(c), -52);
        EXPECT_TRUE(same(pow(x, real(2.0)), eccfit::detail::pow_exact(x, real(2.0)))) << show(x);
    }
}

// Exponents beyond the exact oracle's reach, up to 2^62: bases close to 1
// keep the powers on the grid, overflowing and underflowing ones included.
TEST(pow, huge_exponents_against_cut_products) {
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> log_result(-12000.0, 12000.0);
    std::uniform_int_distribution<int> shift(33, 62);
    for (int i = 0; i < 60; ++i) {
        uint64_t n = rng() >> (64 - shift(rng));
        if (n >> 53) n &= ~((uint64_t{1} << (64 - __builtin_clzll(n) - 53)) - 1);  // a double
        double p = log_result(rng) / static_cast<double>(n);
        real x = real(1.0) + real(p);
        bool reciprocal = i % 3 == 0;
        real want;
        if (!approximate_power(x, n, reciprocal, want)) continue;
        double y = static_cast<double>(n);
        EXPECT_TRUE(same(pow(x, real(reciprocal ? -y : y)), want)) << show(x) << " ^ " << (reciprocal ? "-" : "") << n;
    }
}

// ---- Runs of whole exponents ---------------------------------------------------

// pow_descending against pow, power by power: runs of n - 1 down to n - 4 on
// the models' bases near 1, bases across the range (results in the
// underflow zone and at the overflow edge), a run through a tie (3^34
// needs 54 bits) and runs that are no runs at all.
TEST(pow_descending, gives_each_power_as_pow_does) {
    auto check = [](real x, std::vector<real> e) {
        real out[8];
        eccfit::pow_descending(x, e.data(), static_cast<int>(e.size()), out);
        for (std::size_t i = 0; i < e.size(); ++i)
            ASSERT_TRUE(same(out[i], pow(x, e[i]))) << show(x) << " ^ " << show(e[i]) << " in a run of " << e.size();
    };
    auto run = [](int64_t first, int count) {
        std::vector<real> e;
        for (int i = 0; i < count; ++i) e.push_back(real(static_cast<double>(first - i)));
        return e;
    };
    std::mt19937_64 rng(2026);
    std::uniform_int_distribution<int> count(1, 4);
    std::uniform_int_distribution<int64_t> exponent(5, 70);
    for (int i = 0; i < 4000; ++i) {
        int64_t n = exponent(rng);
        real x = mixed_base(rng, i, n);
        check(x, run(n, count(rng)));
        if (i % 64 == 0) {
            real out[1];
            eccfit::pow_descending(x, run(n, 1).data(), 1, out);
            ASSERT_TRUE(same(out[0], exact_power(x, n))) << show(x) << " ^ " << n;
        }
    }
    check(real(3.0), run(36, 4));
    EXPECT_TRUE(same(pow(real(3.0), real(34.0)), exact_power(real(3.0), 34)));
    check(real(1.0) - real(3.7) * eccfit::fit_unit(), run(35, 4));
    check(real(1.0) - real(3.7) * eccfit::fit_unit(), run(17, 4));
    check(real(1.0 + 0x1p-20), run(int64_t{1} << 40, 3));  // 2^40 and below: far off the grid
    for (real x : {real(2.0), real(0.5), real(1.0), real(0.0), real(-0.0), eccfit::infinity(), real(-1.5),
                   real(std::numeric_limits<double>::quiet_NaN())})
        check(x, run(6, 4));
    const real base(0.75);
    check(base, {real(5.0), real(3.0)});
    check(base, {real(3.0), real(2.0), real(1.0)});
    check(base, {real(2.5), real(1.5)});
    check(base, {real(-2.0), real(-3.0)});
    check(base, {real(0x1p48), real(0x1p48 - 1)});
    check(base, {real(7.0) * two_to(-600), real(6.0)});
}

// ---- Powers of ten ------------------------------------------------------------

TEST(power_of_ten, matches_correctly_rounded_decimal_conversion) {
    for (int e = -400; e <= 400; ++e) {
        std::string text = "1e" + std::to_string(e);
        double want = std::strtod(text.c_str(), nullptr);
        EXPECT_TRUE(same(eccfit::power_of_ten(e), real(want))) << e;
    }
    EXPECT_TRUE(same(eccfit::power_of_ten(-100000), real(0.0)));
    EXPECT_TRUE(same(eccfit::power_of_ten(100000), eccfit::infinity()));
    EXPECT_TRUE(same(eccfit::power_of_ten(std::numeric_limits<int>::min()), real(0.0)));
}

TEST(power_of_ten, fit_unit) {
    EXPECT_TRUE(same(eccfit::fit_unit(), real(0x1.12e0be826d695p-30)));
    EXPECT_TRUE(same(eccfit::fit_unit(), real(1e-9)));
    EXPECT_TRUE(same(eccfit::power_of_ten(-6), real(1e-6)));
}

// ---- Fractional exponents -------------------------------------------------------

TEST(pow, fractional_exponents) {
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> mant(1.0, 2.0);
    std::uniform_int_distribution<int> ex(-1000, 1000);
    std::uniform_real_distribution<double> log_result(-1000.0, 1000.0);
    for (int i = 0; i < 2000; ++i) {
        double x = std::ldexp(mant(rng), ex(rng));
        EXPECT_TRUE(same(pow(real(x), 0.5), real(std::sqrt(x)))) << x;
        double y = log_result(rng) / std::log2(x);
        if (y == std::floor(y)) continue;
        double want = std::pow(x, y);
        if (std::isinf(want) || want == 0 || !std::isnormal(want)) continue;
        double got = eccfit::to_double(pow(real(x), y));
        EXPECT_LE(std::fabs(got - want), std::fabs(std::nextafter(want, 0.0) - want)) << x << " ^ " << y;
    }
    // Results outside the double range.
    EXPECT_TRUE(same(pow(two_to(-10000), 1.5), two_to(-15000)));
    EXPECT_TRUE(same(pow(two_to(9000), 1.75), two_to(15750)));
    EXPECT_TRUE(same(pow(two_to(10000), 1.75), eccfit::infinity()));
    EXPECT_TRUE(same(pow(two_to(-10000), 1.75), real(0.0)));
    EXPECT_TRUE(same(pow(two_to(12000), 0.5), two_to(6000)));
    EXPECT_TRUE(same(pow(real(3.0), make_real(false, top_bit, -16000)), real(1.0)));
}

// ---- Integer power against the run time on the x87 ----------------------------

#ifdef ECCFIT_HAVE_X87

// A random significand at the given binade, cut to the grid's quantum.
real random_real(std::mt19937_64& rng, int64_t binade) {
    uint64_t sig = (rng() >> 11) | top_bit;
    int64_t exp = binade - 52;
    if (exp < min_quantum) sig &= ~((uint64_t{1} << (min_quantum - exp)) - 1);
    return make_real(rng() & 1, sig, static_cast<int>(exp));
}

// The x87 result, which precision control 53 leaves with 53 bits at most.
real from_x87(long double v) {
    eccfit::testing::ext x = eccfit::testing::ext_of(v);
    EXPECT_TRUE(eccfit::testing::fits_53_bits(x)) << "more than 53 bits: " << eccfit::testing::hex(x);
    return eccfit::testing::real_of(x);
}

TEST(powi, matches_run_time_on_x87) {
    eccfit::testing::x87_precision_53 pc53;
    std::mt19937_64 rng(11);
    std::uniform_int_distribution<int> exponent(-70, 70);
    std::uniform_int_distribution<int> binade(-16500, 16400);
    for (int i = 0; i < 20000; ++i) {
        volatile int j = exponent(rng);
        int scale = j == 0 ? 1 : (j < 0 ? -j : j);
        int b = binade(rng) / scale;
        real x = random_real(rng, b);
        volatile long double lx = eccfit::testing::to_x87(x);
        long double want = __builtin_powil(lx, j);
        ASSERT_TRUE(same(eccfit::powi(x, j), from_x87(want))) << show(x) << " ^ " << j;
    }
}

#endif

TEST(powi, exponent_one_and_zero) {
    const real nan = std::numeric_limits<double>::quiet_NaN();
    const real odd_nan = eccfit::detail::double_of(0xfff8000000000123);
    const real table[] = {
        nan,        odd_nan,   eccfit::default_nan(), eccfit::infinity(), eccfit::infinity(true), real(0.0),
        -real(0.0), real(3.5), two_to(-16434),        two_to(16383)};
    for (real x : table) {
        EXPECT_TRUE(same(eccfit::powi(x, 1), x)) << show(x);
        EXPECT_TRUE(same(eccfit::powi(x, 0), real(1.0))) << show(x);
    }
    EXPECT_TRUE(same(eccfit::powi(real(2.0), -3), real(0.125)));
    EXPECT_TRUE(same(eccfit::powi(real(0.0), -1), eccfit::infinity()));
    EXPECT_TRUE(same(eccfit::powi(real(-2.0), std::numeric_limits<int>::min()), real(0.0)));
}

}  // namespace
