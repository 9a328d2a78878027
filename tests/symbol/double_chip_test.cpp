/*
 * Checks the double-chip model stage by stage: the inputs made from a parsed line, the class rates
 * computed from them, and the block the program prints. Each case is a line of text that is split
 * into words and read by the same parser the symbol programs are tested with. Transient rates
 * stand in slots 0 to 5 and permanent ones in slots 6 to 11, which is why a mode's two slots are
 * six apart.
 */
#include <gtest/gtest.h>

#include <eccfit/codes/registry.h>
#include <eccfit/kernel/format.h>
#include <eccfit/symbol/double_chip_model.h>
#include <eccfit/tests/support/run_program.h>

using eccfit::format;
using eccfit::testing::block;
using eccfit::testing::run;
using eccfit::testing::words;

namespace {

// The line must hold all fourteen words, since the parser receives no count. A failed parse is
// reported but does not stop the helper, because ASSERT_TRUE cannot be used in a function that
// returns a value.
eccfit::double_chip_inputs inputs(const std::string& line) {
    auto a = words(line);
    std::vector<const char*> fields;
    for (auto& s : a) fields.push_back(s.c_str());
    eccfit::symbol_command_line parsed;
    std::string error;
    EXPECT_TRUE(eccfit::read_symbol_command_line(fields.data(), parsed, error));
    return eccfit::make_double_chip_inputs(parsed);
}

std::string printed(const std::string& line) { return run(eccfit::double_chip_program, words(line)).out; }

// Float rounding is part of the result: twelve times 0.1 gives 1.2000001668930054 and not 1.2. At
// 16777216 = 2^24 the next float is 2 away, so adding 1 is a tie that rounds back, and all eleven
// ones vanish. That holds only while the large rate is added first; the ones summed beforehand
// would survive as 11. Widening the sum or reordering it breaks these cases.
TEST(double_chip, total_is_summed_in_single_precision) {
    struct {
        const char* rates;
        double total;
    } cases[] = {
        {"0.1 0.1 0.1 0.1 0.1 0.1 0.1 0.1 0.1 0.1 0.1 0.1", 1.2000001668930054},
        {"16777216 1 1 1 1 1 1 1 1 1 1 1", 16777216},
        {"1 1e-8 1e-8 1e-8 1e-8 1e-8 1e-8 1e-8 1e-8 1e-8 1e-8 1e-8", 1},
        {"1 1 1 1 1 1 1 1 1 1 1 1", 12},
        {"0 0 0 0 0 0 0 0 0 0 0 0", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(inputs(std::string("1 x4 ") + c.rates).total_fit, c.total) << c.rates;
}

// A mode has the same factor in its transient and its permanent slot. Twenty-one digits are more
// than the 17 that tell any two 53-bit values apart, so equal text means equal value.
TEST(double_chip, overlap_factors_are_exact_powers_of_two) {
    auto in = inputs("1 x4 1 1 1 1 1 1 1 1 1 1 1 1");
    EXPECT_EQ(format(in.overlap_factors[0], 21), format(eccfit::real(0x1p-25), 21));
    EXPECT_EQ(format(in.overlap_factors[6], 21), format(eccfit::real(0x1p-25), 21));
    EXPECT_EQ(format(in.overlap_factors[1], 21), format(eccfit::real(0x1p-23), 21));
    EXPECT_EQ(format(in.overlap_factors[7], 21), format(eccfit::real(0x1p-23), 21));
    EXPECT_EQ(format(in.overlap_factors[5]), "1");
    EXPECT_EQ(format(in.overlap_factors[11]), "1");
}

// The rates add up to 7.8, yet for either width the six printed lines add up to about 40.33.
TEST(double_chip, reference_figures) {
    EXPECT_EQ(printed("1 x4 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.0 1.1 1.2"),
              block("ChipkillDC", {"19.9113", "20.3913", "0.0125161", "0.0148955", "1.81491e-13", "2.57041e-13"}));
    EXPECT_EQ(printed("1 x8 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.0 1.1 1.2"),
              block("ChipkillDC", {"19.9112", "20.3913", "0.0125693", "0.0149599", "1.81576e-13", "2.57165e-13"}));
}

// The smallest positive double is about 4.9e-324, so any step done in double would turn these SDC
// rates into 0. The newline in the searched text makes sure the exponent ends there.
TEST(double_chip, values_far_below_the_double_range_print_in_full) {
    std::string late_zero = printed("1 x4 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.0 0 1.2");
    EXPECT_NE(late_zero.find("DUE_tr:3.09613e-23\n"), std::string::npos) << late_zero;
    EXPECT_NE(late_zero.find("SDC_tr:4.01707e-1250\n"), std::string::npos) << late_zero;
    EXPECT_NE(printed("1 x8 1 1 1 1 1 1 1 1 1 1 0 1").find("SDC_tr:1.73571e-917\n"), std::string::npos);
    EXPECT_NE(printed("1 x8 1 1 0 0 0 0 0 0 0 0 0 0").find("SDC_tr:1.4118e-4534\n"), std::string::npos);
}

TEST(double_chip, twelve_zero_rates_print_negative_nans) {
    EXPECT_EQ(printed("1 x4 0 0 0 0 0 0 0 0 0 0 0 0"),
              block("ChipkillDC", {"-nan", "-nan", "-nan", "-nan", "-nan", "-nan"}));
}

TEST(double_chip, single_slot_terms_land_where_their_pair_stands) {
    // Slot 5 (position 13) holds the last transient pair, slot 11
    // (position 14) the last permanent pair: each divided once.
    for (const char* line : {"1 x4 0 0 0 0 0 0 0 0 0 0 1 0", "1 x4 0 0 0 0 0 0 0 0 0 0 0 1"}) {
        auto in = inputs(line);
        eccfit::class_rates c = eccfit::double_chip_class_rates(in);
        // The last word is the permanent rate of mode 5; when it is 0, the line's single non-zero
        // rate is the transient one before it.
        bool transient = std::string(line).back() == '0';
        EXPECT_EQ(format(c[transient ? eccfit::DUE_pr : eccfit::DUE_tr]), "0") << line;
        EXPECT_NE(format(c[transient ? eccfit::DUE_tr : eccfit::DUE_pr]), "0") << line;
    }
    // The slot-5 pair and the slot-11 pair carry the same term.
    auto t = eccfit::double_chip_class_rates(inputs("1 x4 0 0 0 0 0 0 0 0 0 0 1 0"));
    auto p = eccfit::double_chip_class_rates(inputs("1 x4 0 0 0 0 0 0 0 0 0 0 0 1"));
    EXPECT_EQ(format(t[eccfit::DUE_tr], 21), format(p[eccfit::DUE_pr], 21));
}

// Rates of one kind leave the other kind's DUE and SDC at exactly 0, since even tiny values would
// print in full. CE is different: it stays non-zero for the kind that has no rates at all.
TEST(double_chip, kinds_stay_apart) {
    auto t = eccfit::double_chip_class_rates(inputs("1 x4 1 0 1 0 1 0 1 0 1 0 1 0"));
    EXPECT_EQ(format(t[eccfit::DUE_pr]), "0");
    EXPECT_EQ(format(t[eccfit::SDC_pr]), "0");
    EXPECT_NE(format(t[eccfit::CE_pr]), "0");
    auto p = eccfit::double_chip_class_rates(inputs("1 x4 0 1 0 1 0 1 0 1 0 1 0 1"));
    EXPECT_EQ(format(p[eccfit::DUE_tr]), "0");
    EXPECT_EQ(format(p[eccfit::SDC_tr]), "0");
    EXPECT_NE(format(p[eccfit::CE_tr]), "0");
}

}  // namespace
