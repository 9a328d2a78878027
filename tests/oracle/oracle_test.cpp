// The models, the binomial helper and the normaliser against the same
// steps written in long double on the x87 unit at precision control 53,
// bit for bit, NaN signs included, over random configurations from the
// whole input space.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include <eccfit/kernel/binomial.h>
#include <eccfit/kernel/format.h>
#include <eccfit/kernel/normaliser.h>
#include <eccfit/secded/secded_model.h>
#include <eccfit/symbol/double_chip_model.h>
#include <eccfit/symbol/single_chip_model.h>
#include <eccfit/tests/oracle/long_double_models.h>
#include <eccfit/tests/oracle/random_inputs.h>

namespace {

using eccfit::real;

#ifdef ECCFIT_HAVE_X87

using eccfit::oracle::any_double;
using eccfit::oracle::any_real;
using eccfit::oracle::describe;
using eccfit::oracle::draw_rates;
using eccfit::oracle::ld_rates;
using eccfit::testing::ext_of;
using eccfit::testing::hex;
using eccfit::testing::same;
using eccfit::testing::to_x87;
using pc53 = eccfit::testing::x87_precision_53;

::testing::AssertionResult same_rates(const eccfit::class_rates& got, const ld_rates& want) {
    for (int c = 0; c < eccfit::class_count; ++c) {
        // Real and long double are brought to one form by ext_of before they are compared. The
        // message shows that form in hex, where a difference in the last bit or in a NaN's sign
        // can be seen.
        if (!same(ext_of(got[c]), ext_of(want[c])))
            return ::testing::AssertionFailure()
                   << eccfit::class_labels[c] << " real " << hex(ext_of(got[c])) << ", x87 " << hex(ext_of(want[c]));
    }
    return ::testing::AssertionSuccess();
}

// Gives the x87 normaliser the product's own rates as input, for the test that draws rates at
// random instead of taking them from a model.
ld_rates widen(const eccfit::class_rates& r) {
    ld_rates w;
    for (int c = 0; c < eccfit::class_count; ++c) w[c] = to_x87(r[c]);
    return w;
}

TEST(model_oracle, secded_pass_and_printed_values) {
    // The name is not used again; what counts is that the object lives to the end of the body. At
    // the unit's full 64-bit precision the long double steps would round differently from the
    // 53-bit ones they are compared with.
    pc53 pc;
    eccfit::class_rates rates = eccfit::secded_class_rates();
    ld_rates want = eccfit::oracle::secded_pass();
    ASSERT_TRUE(same_rates(rates, want));
    std::mt19937_64 rng(1);
    for (int i = 0; i < 2000; ++i) {
        double scale = any_double(rng);
        // The double scale widens to long double exactly at the call, so both normalisers multiply
        // by the same value.
        EXPECT_TRUE(same_rates(eccfit::result_normaliser(rates, real(scale)), eccfit::oracle::normalise(want, scale)))
            << "scale " << eccfit::format(real(scale), 17);
    }
}

TEST(model_oracle, normaliser_over_the_whole_range) {
    pc53 pc;
    std::mt19937_64 rng(2);
    for (int i = 0; i < 20000; ++i) {
        eccfit::class_rates rates;
        for (real& r : rates) r = any_real(rng);
        // any_real itself takes a quarter of its values from any_double, so five scales in eight
        // are doubles and the rest are spread over the extended range.
        real scale = rng() % 2 ? real(any_double(rng)) : any_real(rng);
        // Several rates can be NaN at once, and the sign of the sum then depends on which NaN an
        // addition keeps, so this also holds the product to the order of the additions.
        ASSERT_TRUE(same_rates(eccfit::result_normaliser(rates, scale),
                               eccfit::oracle::normalise(widen(rates), to_x87(scale))));
    }
}

TEST(model_oracle, comb_and_binomial_term) {
    pc53 pc;
    for (int n = -3; n <= 60; ++n)
        for (double k : {-2.0, -1.0, -0.5, 0.0, 0.5, 1.0, 2.0, 2.5, 3.0, 4.0, 7.0, 17.0, 30.0}) {
            real got = eccfit::comb(real(n), real(k));
            long double want = eccfit::oracle::comb(n, k);
            EXPECT_TRUE(same(ext_of(got), ext_of(want))) << n << " over " << k;
        }
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 20000; ++i) {
        double m = static_cast<double>(rng() % 40);
        // Only 0 and 1, the values the model steps use; the grid above covers comb for other k.
        double k = static_cast<double>(rng() % 2);
        double p = rng() % 2 ? any_double(rng) : (rng() % 2 ? unit(rng) : 1 - unit(rng) * 1e-6);
        real got = eccfit::binomial_term(real(m), real(k), real(p));
        long double want = eccfit::oracle::binomial_term(m, k, p);
        ASSERT_TRUE(same(ext_of(got), ext_of(want)))
            << "binomial_term(" << m << ", " << k << ", " << eccfit::format(real(p), 17) << "): real "
            << hex(ext_of(got)) << ", x87 " << hex(ext_of(want));
    }
}

enum class code { single_chip, double_chip };

// Sets the precision itself, so the tests that call it need no guard of their own. A failed
// assertion returns from this function only, not from the calling test.
void check_symbol(code which, double device_count, std::uint64_t seed, int runs) {
    pc53 pc;
    std::mt19937_64 rng(seed);
    for (int i = 0; i < runs; ++i) {
        double rates[12];
        draw_rates(rng, rates);
        double scale = any_double(rng);
        eccfit::symbol_command_line line;
        line.scale_factor = real(scale);
        line.device_count = real(device_count);
        long double ld[12];
        for (int s = 0; s < 12; ++s) {
            line.fit_rates[s] = real(rates[s]);
            // Exact, as each double fits a long double; the x87 pass and the product's command
            // line therefore hold equal rates.
            ld[s] = rates[s];
        }
        eccfit::class_rates got;
        ld_rates want;
        if (which == code::single_chip) {
            // The product's side goes through its own input builder, so the conversion from
            // command line to model inputs is checked along with the model, while the oracle takes
            // the plain rates.
            got = eccfit::single_chip_class_rates(eccfit::make_single_chip_inputs(line));
            want = eccfit::oracle::single_chip_pass(device_count, ld);
        } else {
            got = eccfit::double_chip_class_rates(eccfit::make_double_chip_inputs(line));
            want = eccfit::oracle::double_chip_pass(device_count, ld);
        }
        ASSERT_TRUE(same_rates(got, want)) << describe(rates, scale);
        // Reached only when the class rates match bit for bit, so a failure marked "printed" lies
        // in the normaliser.
        ASSERT_TRUE(
            same_rates(eccfit::result_normaliser(got, line.scale_factor), eccfit::oracle::normalise(want, scale)))
            << "printed, " << describe(rates, scale);
    }
}

// The tests have different seeds, so each draws its own configurations; changing a seed replaces
// the whole set.
TEST(model_oracle, single_chip_x4) { check_symbol(code::single_chip, 36, 4, 1500); }
TEST(model_oracle, single_chip_x8) { check_symbol(code::single_chip, 18, 5, 1500); }
TEST(model_oracle, double_chip_x4) { check_symbol(code::double_chip, 36, 6, 1500); }
TEST(model_oracle, double_chip_x8) { check_symbol(code::double_chip, 18, 7, 1500); }
// Device counts the command line never gives, on either side of 85, the
// last whose divisors comb(n, 4) let the rows run in plain doubles.
TEST(model_oracle, device_counts_around_the_double_rows) {
    // The divisors on either side of the limit are comb(85, 4) = 2024785 and comb(86, 4) =
    // 2123555, with 2^21 = 2097152 between them.
    for (double n : {37.0, 85.0, 86.0}) {
        // The seed stays the same for every n, so all three counts see the same rates and scales,
        // and a failure at one count alone points to the count. The loop goes on after a failed
        // call.
        check_symbol(code::single_chip, n, 8, 150);
        check_symbol(code::double_chip, n, 9, 150);
    }
}

#else

// Keeps the suite present in builds without the x87 oracle, where it reports a skip instead of
// vanishing from the results.
TEST(model_oracle, needs_the_x87_unit) { GTEST_SKIP() << "the long double oracle runs on x86-64 only"; }

#endif

}  // namespace
