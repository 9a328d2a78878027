// The models, the binomial helper, the normaliser and the power against the
// same steps in MPFR (53 bits, the extended exponent range, gradual
// underflow, MPFR's correctly rounded power), on every platform MPFR is
// built for. NaNs agree as NaNs; their signs are the x87 oracle's part.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>

#include <eccfit/kernel/binomial.h>
#include <eccfit/kernel/normaliser.h>
#include <eccfit/kernel/power.h>
#include <eccfit/secded/secded_model.h>
#include <eccfit/symbol/double_chip_model.h>
#include <eccfit/symbol/single_chip_model.h>
#include <eccfit/tests/oracle/model_steps.h>
#include <eccfit/tests/oracle/mpfr_arithmetic.h>
#include <eccfit/tests/oracle/random_inputs.h>
#include <eccfit/tests/support/same_real.h>

namespace {

using eccfit::real;
using eccfit::oracle::any_double;
using eccfit::oracle::any_real;
using eccfit::oracle::mp;
using steps = eccfit::oracle::model_steps<eccfit::oracle::mpfr_arithmetic>;

::testing::AssertionResult agrees(real got, const mp& want) {
    // MPFR has one NaN without a sign, so to_real could only give the default NaN; a wanted NaN is
    // matched by kind before any values are compared.
    if (want.is_nan()) {
        if (got.is_nan()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << eccfit::testing::show(got) << " vs NaN";
    }
    // Nothing is rounded on this way back: a result of mp already has 53 bits and lies on the
    // extended format's range, so a last-bit difference shows up here.
    return eccfit::testing::same(got, want.to_real());
}

::testing::AssertionResult agrees(const eccfit::class_rates& got, const steps::rates& want) {
    for (int c = 0; c < eccfit::class_count; ++c) {
        ::testing::AssertionResult r = agrees(got[c], want[c]);
        // The first class that differs ends the comparison, and its label goes in front of the
        // inner message.
        if (!r) return ::testing::AssertionFailure() << eccfit::class_labels[c] << " " << r.message();
    }
    return ::testing::AssertionSuccess();
}

// Lets the MPFR normaliser start from the product's own inputs. mp::of keeps every value but a
// NaN's sign, provided the extended range is in force; a subnormal such as 2^-16434 needs the
// lowered minimum exponent.
steps::rates exactly(const eccfit::class_rates& r) {
    steps::rates m;
    for (int c = 0; c < eccfit::class_count; ++c) m[c] = mp::of(r[c]);
    return m;
}

// Holds the exponent range for the whole test body. GoogleTest builds a new fixture for each test,
// so the range is set before the first mp is computed and restored after the body's locals are
// gone. Under MPFR's default range mp::round would neither overflow nor underflow where the
// extended format does.
class mpfr_oracle : public ::testing::Test {
    eccfit::oracle::mpfr_extended_range range_;
};

TEST_F(mpfr_oracle, secded_pass_and_printed_values) {
    eccfit::class_rates rates = eccfit::secded_class_rates();
    steps::rates want = steps::secded_pass();
    // Stops the test on a mismatch, since the loop below feeds each side its own rates and would
    // otherwise report the same difference for every scale.
    ASSERT_TRUE(agrees(rates, want));
    std::mt19937_64 rng(11);
    for (int i = 0; i < 500; ++i) {
        double scale = any_double(rng);
        EXPECT_TRUE(agrees(eccfit::result_normaliser(rates, real(scale)), steps::normalise(want, mp(scale))))
            << "scale " << eccfit::format(real(scale), 17);
    }
}

TEST_F(mpfr_oracle, normaliser_over_the_whole_range) {
    std::mt19937_64 rng(12);
    for (int i = 0; i < 5000; ++i) {
        eccfit::class_rates rates;
        // Rates that no model need produce: their sum can overflow, cancel, or come out as zero or
        // NaN, and the division by the total has to agree there too.
        for (real& r : rates) r = any_real(rng);
        real scale = any_real(rng);
        ASSERT_TRUE(agrees(eccfit::result_normaliser(rates, scale), steps::normalise(exactly(rates), mp::of(scale))));
    }
}

// The power the models take, (1 - p)^(m - k), and any other: whole
// exponents small and large, fractional ones, bases over the whole range.
TEST_F(mpfr_oracle, power) {
    std::mt19937_64 rng(13);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 20000; ++i) {
        real x;
        switch (rng() % 3) {
            // The base as the models form it, 1 - p with p a rate times 10^-6: a rate of 12.5
            // gives 0.9999875.
            case 0: x = real(1) - real(any_double(rng)) * eccfit::power_of_ten(-6); break;
            case 1: x = any_real(rng); break;
            // From 0.5 up to 1.5, close enough to 1 that large exponents can still give finite,
            // nonzero powers.
            default: x = real(1) + real(unit(rng) - 0.5); break;
        }
        real y;
        switch (rng() % 4) {
            case 0: y = real(static_cast<double>(rng() % 40)); break;
            // From -1000 to 1000. The cast to int comes before the subtraction, which in the
            // generator's unsigned type would wrap for draws below 1000.
            case 1: y = real(static_cast<double>(static_cast<int>(rng() % 2001) - 1000)); break;
            case 2:
                // Shifting by 20 leaves 44 bits, so the exponent runs from -2^43 to 2^43 - 1,
                // whole numbers that a double holds exactly.
                y = real(static_cast<double>(static_cast<std::int64_t>(rng() >> 20) - (std::int64_t{1} << 43)));
                break;
            default: y = real(any_double(rng)); break;
        }
        ASSERT_TRUE(agrees(eccfit::pow(x, y), mp::power(mp::of(x), mp::of(y))))
            << eccfit::testing::show(x) << " ^ " << eccfit::testing::show(y);
    }
}

TEST_F(mpfr_oracle, binomial_term) {
    std::mt19937_64 rng(14);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 5000; ++i) {
        double m = static_cast<double>(rng() % 40);
        // The two values of k that the model steps pass, and they take different paths: k = 1 uses
        // p itself, k = 0 calls the real power. m may be smaller than k: for m = 0, k = 1 comb
        // turns k into -1 and returns 2, and the power's exponent is -1.
        double k = static_cast<double>(rng() % 2);
        // Half the draws come from the whole double range, a quarter from 0 to 1, and a quarter
        // from within 1e-6 of 1, where 1 - p is tiny. With p = 0.9999995, m = 39 and k = 0 the
        // power is about 2e-246.
        double p = rng() % 2 ? any_double(rng) : (rng() % 2 ? unit(rng) : 1 - unit(rng) * 1e-6);
        ASSERT_TRUE(agrees(eccfit::binomial_term(real(m), real(k), real(p)), steps::binomial_term(mp(m), mp(k), mp(p))))
            << "binomial_term(" << m << ", " << k << ", " << eccfit::format(real(p), 17) << ")";
    }
}

enum class code { single_chip, double_chip };

// Runs one symbol code over random configurations, product and MPFR steps side by side. The seed
// and the order of the draws fix every configuration, so an extra draw inside the loop changes all
// the later ones.
void check_symbol(code which, double device_count, std::uint64_t seed, int runs) {
    std::mt19937_64 rng(seed);
    for (int i = 0; i < runs; ++i) {
        double rates[12];
        eccfit::oracle::draw_rates(rng, rates);
        double scale = any_double(rng);
        eccfit::symbol_command_line line;
        line.scale_factor = real(scale);
        line.device_count = real(device_count);
        std::array<mp, 12> exact;
        for (int s = 0; s < 12; ++s) {
            line.fit_rates[s] = real(rates[s]);
            // Both sides start from the same double, widened without rounding, so a difference can
            // only arise in the steps that follow.
            exact[s] = mp(rates[s]);
        }
        eccfit::class_rates got;
        steps::rates want;
        if (which == code::single_chip) {
            got = eccfit::single_chip_class_rates(eccfit::make_single_chip_inputs(line));
            want = steps::single_chip_pass(mp(device_count), exact);
        } else {
            got = eccfit::double_chip_class_rates(eccfit::make_double_chip_inputs(line));
            want = steps::double_chip_pass(mp(device_count), exact);
        }
        ASSERT_TRUE(agrees(got, want)) << eccfit::oracle::describe(rates, scale);
        // Each side normalises its own class rates, so this checks the normaliser alone only
        // because the assertion above has already matched them.
        ASSERT_TRUE(agrees(eccfit::result_normaliser(got, line.scale_factor), steps::normalise(want, mp(scale))))
            << "printed, " << eccfit::oracle::describe(rates, scale);
    }
}

// One run passes through 12^4 = 20736 four-device terms in MPFR, besides the shorter loops, so the
// last argument largely sets how long the test takes.
TEST_F(mpfr_oracle, single_chip_x4) { check_symbol(code::single_chip, 36, 15, 150); }
TEST_F(mpfr_oracle, single_chip_x8) { check_symbol(code::single_chip, 18, 16, 150); }
TEST_F(mpfr_oracle, double_chip_x4) { check_symbol(code::double_chip, 36, 17, 150); }
TEST_F(mpfr_oracle, double_chip_x8) { check_symbol(code::double_chip, 18, 18, 150); }

}  // namespace
