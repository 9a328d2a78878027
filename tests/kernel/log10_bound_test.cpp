// The fast decimal logarithm's error bound and its table, against MPFR at
// 400 bits: the bound must hold for every input, the worst shapes among
// them, or the fast path could settle a rounding wrongly.

// <cstdint> before <mpfr.h>, which then declares mpfr_get_uj.
#include <cstdint>

#include <mpfr.h>

#include <eccfit/kernel/bits.h>
#include <eccfit/kernel/log10_fixed.h>
#include <eccfit/kernel/log10_table.h>

#include <gtest/gtest.h>

#include <random>

namespace {

using eccfit::make_real;
using eccfit::parts;
using eccfit::real;
using eccfit::real_parts;
using eccfit::detail::u128;
using std::uint64_t;

constexpr uint64_t top = uint64_t{1} << 52;
constexpr mpfr_prec_t precision = 400;

struct number {
    mpfr_t v;
    number() { mpfr_init2(v, precision); }
    ~number() { mpfr_clear(v); }
    number(const number&) = delete;
    number& operator=(const number&) = delete;
};

void set_wide(mpfr_t out, u128 v) {
    number low;
    mpfr_set_uj(out, static_cast<uint64_t>(v >> 64), MPFR_RNDN);
    mpfr_mul_2ui(out, out, 64, MPFR_RNDN);
    mpfr_set_uj(low.v, static_cast<uint64_t>(v), MPFR_RNDN);
    mpfr_add(out, out, low.v, MPFR_RNDN);  // exact at 400 bits
}

// floor(v) for 0 <= v < 2^128.
u128 floor_wide(const mpfr_t v) {
    number t, h;
    mpfr_div_2ui(t.v, v, 64, MPFR_RNDN);
    mpfr_floor(h.v, t.v);
    uint64_t high = mpfr_get_uj(h.v, MPFR_RNDZ);
    mpfr_mul_2ui(h.v, h.v, 64, MPFR_RNDN);
    mpfr_sub(t.v, v, h.v, MPFR_RNDN);
    return (static_cast<u128>(high) << 64) | mpfr_get_uj(t.v, MPFR_RNDZ);
}

u128 wide(eccfit::detail::word_pair w) { return (static_cast<u128>(w.high) << 64) | w.low; }

TEST(log10_bound, table) {
    number x, y;
    mpfr_set_ui(x.v, 2, MPFR_RNDN);
    mpfr_log10(y.v, x.v, MPFR_RNDN);
    mpfr_mul_2ui(y.v, y.v, 128, MPFR_RNDN);
    EXPECT_TRUE(floor_wide(y.v) == wide(eccfit::detail::log10_of_2));
    mpfr_set_ui(x.v, 1, MPFR_RNDN);
    mpfr_exp(x.v, x.v, MPFR_RNDN);
    mpfr_log10(y.v, x.v, MPFR_RNDN);
    mpfr_mul_2ui(y.v, y.v, 128, MPFR_RNDN);
    EXPECT_TRUE(floor_wide(y.v) == wide(eccfit::detail::log10_of_e));
    for (unsigned i = 2; i < 16; ++i) {
        // floor(2^w / i) = c when 2^w - c i lies in [0, i), taken mod 2^w.
        EXPECT_TRUE(u128{0} - wide(eccfit::detail::reciprocal_of[i]) * i < i) << i;
        EXPECT_LT(uint64_t{0} - eccfit::detail::short_reciprocal_of[i] * i, i) << i;
    }
    for (unsigned j = 0; j < 256; ++j) {
        const auto& e = eccfit::detail::log10_table[j];
        u128 bound = static_cast<u128>(1) << 71;
        EXPECT_EQ(e.inverse, static_cast<uint64_t>((bound + 255 + j) / (256 + j))) << j;
        mpfr_set_ui_2exp(x.v, 1, 63, MPFR_RNDN);
        mpfr_set_uj(y.v, e.inverse, MPFR_RNDN);
        mpfr_div(x.v, x.v, y.v, MPFR_RNDN);
        mpfr_log10(y.v, x.v, MPFR_RNDN);
        mpfr_mul_2ui(y.v, y.v, 128, MPFR_RNDN);
        EXPECT_TRUE(floor_wide(y.v) == wide(e.log10)) << j;
    }
}

// |log10 x - value * 2^scale| < error * 2^scale, the sign right, for the
// stage's estimate.
::testing::AssertionResult within_bound(real x, eccfit::detail::log10_estimate (*stage)(real) noexcept) {
    real_parts p = parts(x);
    eccfit::detail::log10_estimate e = stage(x);
    if (!e.known) return ::testing::AssertionSuccess();
    number exact, value, d;
    mpfr_set_uj_2exp(exact.v, p.sig, p.exp, MPFR_RNDN);
    mpfr_log10(exact.v, exact.v, MPFR_RNDN);
    if ((mpfr_sgn(exact.v) < 0) != e.negative)
        return ::testing::AssertionFailure() << "sign, sig " << std::hex << p.sig << std::dec << " exp " << p.exp;
    mpfr_abs(exact.v, exact.v, MPFR_RNDN);
    mpfr_mul_2si(exact.v, exact.v, -e.scale, MPFR_RNDN);
    set_wide(value.v, e.value);
    mpfr_sub(d.v, exact.v, value.v, MPFR_RNDN);
    mpfr_abs(d.v, d.v, MPFR_RNDN);
    set_wide(value.v, e.error);
    if (mpfr_less_p(d.v, value.v)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "off by " << mpfr_get_d(d.v, MPFR_RNDN) << " of "
                                         << static_cast<double>(static_cast<uint64_t>(e.error)) << ", sig " << std::hex
                                         << p.sig << std::dec << " exp " << p.exp;
}

// Both stages, on random reals and the shapes where the terms are
// largest: the top of a table cell (r near 2^-8), the cells beside 1 from
// both sides, the largest and smallest exponents.
TEST(log10_bound, holds) {
    std::mt19937_64 rng(11);
    std::uniform_int_distribution<uint64_t> sig(top, 2 * top - 1);
    std::uniform_int_distribution<int> exp(-16434 - 52, 16383 - 52);
    const int exps[] = {-52, -53, -51, -54, -16486, 16331, -1074, 1000};
    for (int i = 0; i < 20000; ++i) {
        uint64_t s = sig(rng);
        int e = exp(rng);
        switch (i % 4) {
            case 1: s |= (uint64_t{1} << 44) - 1 - (rng() & 0xffff); break;
            case 2: e = exps[rng() % 8]; break;
            case 3:
                s = i % 8 == 3 ? top + (rng() >> (11 + i % 53)) : 2 * top - 1 - (rng() >> (11 + i % 53));
                e = i % 8 == 3 ? -52 : -53;
                break;
            default: break;
        }
        if (s == top && e == -52) continue;  // 1, a power of ten
        ASSERT_TRUE(within_bound(make_real(false, s, e), eccfit::detail::log10_fixed)) << "two words";
        ASSERT_TRUE(within_bound(make_real(false, s, e), eccfit::detail::log10_fixed_word)) << "one word";
    }
}

// Reals whose remainder after the first cell lies at an edge of a fine
// cell, from either side: there r after both cells is nearly 0 (the one-
// word stage's estimate of it may fall below 0) or nearly 2^-16 (the
// series' terms at their largest), for random cells and exponents.
TEST(log10_bound, fine_cell_edges) {
    std::mt19937_64 rng(12);
    const int exps[] = {-52, -53, -50, -60, -16486, 16331, -1074, 1000};
    int tried = 0;
    for (int i = 0; i < 4000; ++i) {
        unsigned cell = static_cast<unsigned>(rng() % 256), fine = static_cast<unsigned>(rng() % 257);
        uint64_t inverse = eccfit::detail::log10_table[cell].inverse;
        // sig * inverse = 2^115 (1 + fine / 2^16), nearly.
        uint64_t s = static_cast<uint64_t>((static_cast<u128>(65536 + fine) << 99) / inverse);
        s += rng() % 7 - 3;
        if (s < top || s >= 2 * top || ((s >> 44) & 0xff) != cell) continue;
        int e = exps[rng() % 8];
        if (s == top && e == -52) continue;  // 1, a power of ten
        ++tried;
        ASSERT_TRUE(within_bound(make_real(false, s, e), eccfit::detail::log10_fixed)) << "two words";
        ASSERT_TRUE(within_bound(make_real(false, s, e), eccfit::detail::log10_fixed_word)) << "one word";
    }
    EXPECT_GT(tried, 2000);
}

}  // namespace
