/*
 * Holds the SECDED figures at two levels: the class rates straight from the model at twelve
 * significant digits, and the text the whole program prints for a given scale factor. Results are
 * mostly compared as text, so a change in either the arithmetic or the number formatting shows up.
 * The program runs in process through run, which captures its status and both output streams.
 */
#include <gtest/gtest.h>

#include <eccfit/codes/registry.h>
#include <eccfit/kernel/format.h>
#include <eccfit/secded/secded_model.h>
#include <eccfit/tests/support/run_program.h>

using eccfit::format;
using eccfit::testing::block;
using eccfit::testing::run;

namespace {

const std::string reference = block("SECDED", {"17.1528", "17.0117", "2.69956", "3.30243", "0.0706768", "0.0928378"});

// The expected texts stand in class order, the order in which class_rates and class_labels are
// indexed.
TEST(secded_model, class_rates_match_the_published_figures) {
    eccfit::class_rates c = eccfit::secded_class_rates();
    const char* expected[] = {"17.1527892096", "17.0117152305",   "2.69956184997",
                              "3.30243526238", "0.0706768246245", "0.0928378111046"};
    for (int i = 0; i < eccfit::class_count; ++i) EXPECT_EQ(format(c[i], 12), expected[i]) << eccfit::class_labels[i];
}

TEST(secded_program, prints_the_reference_block) {
    auto r = run(eccfit::secded_program, {"1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, reference);
    EXPECT_EQ(r.err, "");
}

// The trailing newline in each searched text stops 17152.8 from matching a longer number. At 2.5,
// CE_tr is 17.1527892096 * 2.5 = 42.88197..., printed as 42.882. Text that is no number counts as
// 0, and the signs of -0 and -nan must reach all six lines.
TEST(secded_program, scale_factor_cases) {
    EXPECT_EQ(run(eccfit::secded_program, {"1000"}).out, run(eccfit::secded_program, {"1e3"}).out);
    EXPECT_NE(run(eccfit::secded_program, {"1000"}).out.find("CE_tr:17152.8\n"), std::string::npos);
    EXPECT_NE(run(eccfit::secded_program, {"2.5"}).out.find("CE_tr:42.882\n"), std::string::npos);
    const std::string zeros = block("SECDED", {"0", "0", "0", "0", "0", "0"});
    EXPECT_EQ(run(eccfit::secded_program, {"abc"}).out, zeros);
    EXPECT_EQ(run(eccfit::secded_program, {"0"}).out, zeros);
    EXPECT_EQ(run(eccfit::secded_program, {"-1"}).out,
              block("SECDED", {"-17.1528", "-17.0117", "-2.69956", "-3.30243", "-0.0706768", "-0.0928378"}));
    EXPECT_EQ(run(eccfit::secded_program, {"-0"}).out, block("SECDED", {"-0", "-0", "-0", "-0", "-0", "-0"}));
    EXPECT_EQ(run(eccfit::secded_program, {"inf"}).out, block("SECDED", {"inf", "inf", "inf", "inf", "inf", "inf"}));
    EXPECT_EQ(run(eccfit::secded_program, {"-nan"}).out,
              block("SECDED", {"-nan", "-nan", "-nan", "-nan", "-nan", "-nan"}));
    // Extra arguments are ignored.
    EXPECT_EQ(run(eccfit::secded_program, {"1", "2", "x"}).out, reference);
}

// Seventeen digits keep the rounding of the printed text far below the 1e-12 tolerance; the
// default six would not.
TEST(secded_program, printed_values_add_up_to_the_scaled_total) {
    auto r = run(eccfit::secded_program, {"--digits", "17", "3"});
    std::istringstream lines(r.out);
    std::string line;
    // The first line is the banner, which has no value to add.
    std::getline(lines, line);
    double sum = 0;
    while (std::getline(lines, line)) sum += std::stod(line.substr(line.find(':') + 1));
    EXPECT_NEAR(sum, 40.33 * 3, 1e-12);
}

}  // namespace
