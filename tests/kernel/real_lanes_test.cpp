// The lane chains against the real's own operations, lane by lane: every
// lane the chain does not flag ends with the real's sum, bits and all.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include <eccfit/kernel/format.h>
#include <eccfit/kernel/real_lanes_chain.h>

// The lane vectors stay inside this file (see kernel/real_lanes.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

using eccfit::real;
using namespace eccfit::lanes;

bool same_bits(real a, real b) {
    eccfit::real_parts x = eccfit::parts(a), y = eccfit::parts(b);
    return x.kind == y.kind && x.negative == y.negative && x.sig == y.sig && x.exp == y.exp;
}

// 2^e as a real.
real power_of_two(int e) { return eccfit::make_real(false, std::uint64_t{1} << 52, e - 52); }

// A factor of some kind: near 1, zero, far below or above the window, in
// the blocks at the edge of the range, or none the lanes can take.
real random_factor(std::mt19937_64& rng) {
    std::uniform_real_distribution<double> u(0.5, 2);
    auto scaled = [&](int e) { return real(u(rng)) * power_of_two(e); };
    switch (std::uniform_int_distribution<int>(0, 15)(rng)) {
        case 0:
        case 1: return real(0);
        case 2: return scaled(-static_cast<int>(rng() % 2000));
        case 3: return scaled(-static_cast<int>(rng() % 16000));
        case 4: return scaled(static_cast<int>(rng() % 2000));
        case 5: return scaled(-16300 - static_cast<int>(rng() % 100));
        case 6: return real(-u(rng));
        case 7: return real(std::nan(""));
        default: return scaled(-static_cast<int>(rng() % 60));
    }
}

// A row of steps acc = ((a[s] * b) * w + acc) / c in the reals, lane by
// lane, from the sums the lanes started with.
struct real_row {
    const real (&sum)[width];
    const real (&a)[12][width];
    const real (&b)[width];
    const real (&w)[width];
    const real (&c)[width];
    int from, to;
};

// Each lane the chain kept, counted into `kept`, ends with the reals' sum,
// bits and all; where `fit` is given, only the lanes it marks (the others
// are redone whatever the chain says).
void check_kept_lanes(const chain& acc, const flags& bad, const real_row& r, int round, int& kept,
                      const bool* fit = nullptr) {
    for (int v = 0; v < width; ++v) {
        if (fit && !fit[v]) continue;
        real x = r.sum[v];
        for (int s = r.from; s < r.to; ++s) x = ((r.a[s][v] * r.b[v]) * r.w[v] + x) / r.c[v];
        if (bad[v]) continue;
        ++kept;
        ASSERT_TRUE(same_bits(acc.at(v), x)) << "round " << round << " lane " << v << ": "
                                             << eccfit::format(acc.at(v), 17) << " against " << eccfit::format(x, 17);
    }
}

TEST(real_lanes, wide_chain_gives_the_reals_sums) {
    std::mt19937_64 rng(21);
    int kept = 0, fit_lanes = 0;
    for (int round = 0; round < 400; ++round) {
        lane_real a[12], b, w;
        chain acc;
        doubles c;
        real ar[12][width], br[width], wr[width], cr[width], sum[width];
        for (int v = 0; v < width; ++v) {
            for (int s = 0; s < 12; ++s) a[s].set(v, ar[s][v] = random_factor(rng));
            b.set(v, br[v] = random_factor(rng));
            w.set(v, wr[v] = random_factor(rng));
            cr[v] = real(rng() % 3 ? 58905 : 1 + static_cast<double>(rng() % 4000));
            c.set(v, near_value(cr[v]));
            // Sums of every block the chains meet: zero, near 1, far below.
            sum[v] = rng() % 4 == 0 ? real(0) : random_factor(rng);
            if (sum[v].sign_bit() || sum[v].is_nan()) sum[v] = real(0);
            acc.set(v, sum[v]);
        }
        flags bad{};
        int from = static_cast<int>(rng() % 6), to = from + static_cast<int>(rng() % 7);
        run_wide_chain(a, b, w, c, from, to, acc, bad);
        bool fit[width];
        for (int v = 0; v < width; ++v) {
            fit[v] = wide_row_factor(br[v]) && wide_row_factor(wr[v]);
            for (int s = 0; s < 12; ++s) fit[v] = fit[v] && wide_row_factor(ar[s][v]);
            fit_lanes += fit[v];
        }
        check_kept_lanes(acc, bad, {sum, ar, br, wr, cr, from, to}, round, kept, fit);
        if (::testing::Test::HasFatalFailure()) return;
    }
    // Only the edge blocks send a lane back: most stay.
    EXPECT_GT(kept, fit_lanes * 3 / 4);
}

// Factors of the window, often zero (so that sums sink row after row), often
// at its foot (so that terms fall below 2^-700); sums in block 0, one block
// down, far down (often at the top of their block) and at the edge of the
// range; divisors up to the largest the rows take.
TEST(real_lanes, sinking_chain_gives_the_reals_sums) {
    std::mt19937_64 rng(22);
    std::uniform_real_distribution<double> u(0.5, 2);
    auto window = [&](int e) { return real(std::ldexp(u(rng), e)); };
    auto factor = [&]() {
        switch (rng() % 8) {
            case 0:
            case 1: return real(0);
            case 2:
            case 3:
            case 4: return window(-250 + static_cast<int>(rng() % 8));
            default: return window(-static_cast<int>(rng() % 60));
        }
    };
    const int blocks[] = {0, 0, 0, -1, -1, -2, -5, -31, -32, 1};
    int kept = 0, lanes_run = 0;
    for (int round = 0; round < 600; ++round) {
        doubles a[12], b, w, c;
        chain acc;
        real ar[12][width], br[width], wr[width], cr[width], sum[width];
        for (int v = 0; v < width; ++v) {
            for (int s = 0; s < 12; ++s) a[s].set(v, near_value(ar[s][v] = factor()));
            b.set(v, near_value(br[v] = factor()));
            w.set(v, near_value(wr[v] = factor()));
            const double divisors[] = {58905, 3060, 153, 1, 0x1p21, 1 + static_cast<double>(rng() % 4000)};
            c.set(v, near_value(cr[v] = real(divisors[rng() % 6])));
            const int k = blocks[rng() % 10];
            sum[v] = rng() % 5 == 0 ? real(0)
                                    : window(rng() % 2 ? 250 - static_cast<int>(rng() % 40)
                                                       : static_cast<int>(rng() % 500) - 250) *
                                          from_parts(1, k);
            acc.set(v, sum[v]);
            // Every third round, no sum two blocks down or more meets a term.
            if (round % 3 == 0 && block(sum[v]) <= -2) b.set(v, near_value(br[v] = real(0)));
        }
        flags bad{};
        int from = static_cast<int>(rng() % 6), to = from + static_cast<int>(rng() % 7);
        run_sinking_chain(a, b, w, c, from, to, acc, bad);
        check_kept_lanes(acc, bad, {sum, ar, br, wr, cr, from, to}, round, kept);
        lanes_run += width;
        if (::testing::Test::HasFatalFailure()) return;
    }
    EXPECT_GT(kept, lanes_run * 3 / 4);
}

// Factors below the window run as zeros beside a bound of their terms:
// sums about the window's lower edge, where such a term may or may not be
// under half a sum's last place, and zero sums, which absorb nothing.
TEST(real_lanes, absorbing_chain_gives_the_reals_sums) {
    std::mt19937_64 rng(31);
    std::uniform_real_distribution<double> u(0.5, 2);
    auto window = [&](int e) { return real(std::ldexp(u(rng), e)); };
    int kept = 0, lanes_run = 0;
    for (int round = 0; round < 600; ++round) {
        doubles a[12], b, w, c, bound;
        chain acc;
        real ar[12][width], br[width], wr[width], cr[width], sum[width];
        for (int v = 0; v < width; ++v) {
            // Some slots below the window; b and w of the window.
            for (int s = 0; s < 12; ++s) {
                const bool low = rng() % 3 == 0;
                ar[s][v] = low ? window(-258 - static_cast<int>(rng() % 40)) : window(-static_cast<int>(rng() % 60));
                a[s].set(v, low ? 0 : near_value(ar[s][v]));
            }
            b.set(v, near_value(br[v] = window(-static_cast<int>(rng() % 30))));
            w.set(v, near_value(wr[v] = window(-static_cast<int>(rng() % 30))));
            const double divisors[] = {58905, 3060, 153, 1, 1 + static_cast<double>(rng() % 4000)};
            c.set(v, near_value(cr[v] = real(divisors[rng() % 5])));
            sum[v] = rng() % 6 == 0 ? real(0) : window(-256 + static_cast<int>(rng() % 120));
            acc.set(v, sum[v]);
        }
        const int from = static_cast<int>(rng() % 6), to = from + static_cast<int>(rng() % 7);
        for (int v = 0; v < width; ++v) {
            // The greatest term below the window, as the real forms it: a
            // normal double.
            double most = 0;
            for (int s = from; s < to; ++s) {
                if (a[s][v] != 0) continue;
                const real term = (ar[s][v] * br[v]) * wr[v];
                ASSERT_EQ(block(term), -1);
                most = std::max(most, near_value(term) * 0x1p-512);
            }
            bound.set(v, most);
        }
        flags bad{};
        run_absorbing_chain(a, b, w, c, from, to, flags{}, bound, acc, bad);
        check_kept_lanes(acc, bad, {sum, ar, br, wr, cr, from, to}, round, kept);
        lanes_run += width;
        if (::testing::Test::HasFatalFailure()) return;
    }
    EXPECT_GT(kept, lanes_run / 2);
    EXPECT_LT(kept, lanes_run);
}

TEST(real_lanes, scaled_doubles_hold_each_factor_exactly) {
    struct spread {
        int exponents[3];
        bool zero, fits;
    };
    // The greatest sets the scale; the double's range reaches 2022 below it,
    // and no factor may lie outside the blocks of normal values.
    const spread cases[] = {{{0, -1, -2022}, false, true},   {{0, -1, -2023}, false, false},
                            {{5000, 4000, 2978}, true, true}, {{-15000, -15500, -16100}, false, true},
                            {{-15000, -15000, -16300}, true, false}, {{16000, 15000, 14000}, false, true}};
    for (const spread& c : cases) {
        real x[4];
        for (int i = 0; i < 3; ++i) x[i] = real(1.75) * power_of_two(c.exponents[i]);
        x[3] = c.zero ? real(0) : x[0];
        int e = 0;
        double out[4];
        ASSERT_EQ(scaled_doubles(x, 4, e, out), c.fits) << c.exponents[2];
        if (!c.fits) continue;
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(same_bits(real(out[i]) * power_of_two(e), x[i])) << i;
    }
}

// Factors spread over the double's whole range, at any height, zeros among
// them; sums from far below the terms to far above them, or zero; divisors
// up to the largest the rows take. Every lane whose factors the scaled
// table holds exactly, and whose values stay in the blocks of normal
// values, must give the real's sum.
TEST(real_lanes, scaled_chain_gives_the_reals_sums) {
    std::mt19937_64 rng(23);
    std::uniform_real_distribution<double> u(0.5, 2);
    auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    auto spread = [&](int low, int high) { return real(u(rng)) * power_of_two(uniform(low, high)); };
    int kept = 0, fit_lanes = 0;
    for (int round = 0; round < 800; ++round) {
        doubles a[12], c;
        lane_real b, w;
        flags a_scale{}, scaled{};
        chain acc;
        real ar[12][width], br[width], wr[width], cr[width], sum[width];
        bool fit[width], central[width];
        for (int v = 0; v < width; ++v) {
            // The factors of a lane about some height, now and then one of
            // any kind; b and w anywhere.
            const int height = uniform(-15000, 15000), ends[] = {0, -1100, -2100};
            const int low = height + ends[rng() % 3];
            bool any_kind = false;
            auto factor = [&](int from, int to) {
                const int kind = static_cast<int>(rng() % 16);
                any_kind = any_kind || kind == 1;
                return kind == 0 ? real(0) : kind == 1 ? random_factor(rng) : spread(from, to);
            };
            real column[12];
            for (int s = 0; s < 12; ++s) column[s] = ar[s][v] = factor(low, height);
            int e = 0;
            double d[12];
            const bool exact = scaled_doubles(column, 12, e, d);
            for (int s = 0; s < 12; ++s) a[s].set(v, d[s]);
            a_scale.set(v, static_cast<unsigned long long>(static_cast<long long>(e)));
            scaled.set(v, exact ? ~0ULL : 0);
            // Now and then b takes a first product past either end of the range.
            const int bh = uniform(-8000, 8000) * (rng() % 4 ? 1 : 2) - height / 2, wh = uniform(-1100, 256);
            b.set(v, br[v] = factor(bh - 300, bh));
            w.set(v, wr[v] = factor(wh, wh));
            const double divisors[] = {58905, 3060, 153, 1, 0x1p21, 1 + static_cast<double>(rng() % 4000)};
            c.set(v, near_value(cr[v] = real(divisors[rng() % 6])));
            // About the greatest term, far below it (where the terms take it
            // whole) or above it (where it takes them).
            const int top = height + bh + wh;
            switch (rng() % 4) {
                case 0: sum[v] = real(0); break;
                case 1: sum[v] = spread(top - 3000, top - 1000); break;
                case 2: sum[v] = spread(top - 1000, top + 1000); break;
                default: sum[v] = factor(top - 200, top + 20);
            }
            if (sum[v].sign_bit() || sum[v].is_nan()) sum[v] = real(0);
            acc.set(v, sum[v]);
            // Lanes with other factors are redone whatever the chain says.
            fit[v] = wide_row_factor(br[v]) && wide_row_factor(wr[v]);
            for (int s = 0; s < 12; ++s) fit[v] = fit[v] && wide_row_factor(ar[s][v]);
            // Exact factors, and values far from the edge blocks.
            central[v] = fit[v] && exact && !any_kind && std::abs(top) < 12000 && std::abs(height + bh) < 12000;
        }
        flags bad{};
        const int from = static_cast<int>(rng() % 6), to = from + 1 + static_cast<int>(rng() % 6);
        run_scaled_chain(a, a_scale, scaled, b, w, c, from, to, acc, bad);
        for (int v = 0; v < width; ++v) {
            fit_lanes += fit[v];
            ASSERT_TRUE(!central[v] || !bad[v]) << "round " << round << " lane " << v << " sent back";
        }
        check_kept_lanes(acc, bad, {sum, ar, br, wr, cr, from, to}, round, kept, fit);
        if (::testing::Test::HasFatalFailure()) return;
    }
    // Only factors too far apart, and the edge blocks, send a lane back.
    EXPECT_GT(kept, fit_lanes / 2);
}

}  // namespace
