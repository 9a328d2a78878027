/*
 * Pins the single-chip model's results to fixed reference figures and checks how it treats zero,
 * lone, one-kind and NaN rates. Argument lists built here go down two paths: straight into the
 * model, whose class rates are compared at 12 digits, and through the whole program, whose exit
 * status and printed text are compared. The two paths give different numbers, since the program
 * prints rescaled rates.
 */
#include <gtest/gtest.h>

#include <eccfit/codes/registry.h>
#include <eccfit/kernel/format.h>
#include <eccfit/symbol/single_chip_model.h>
#include <eccfit/tests/support/run_program.h>

using eccfit::format;
using eccfit::testing::block;
using eccfit::testing::run;

namespace {

// Rates alternate by slot: even indexes are transient and odd ones permanent, so index 10 is
// transient slot 5.
const std::vector<std::string> set_a = {"1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1"};
const std::vector<std::string> set_b = {"14.07517", "13.22824", "0.08066", "0",       "1.53254", "1.97617",
                                        "2.29881",  "2.46013",  "1.65353", "2.21815", "0.28231", "0.52429"};

std::vector<std::string> args(const char* scale, const char* width, const std::vector<std::string>& rates) {
    std::vector<std::string> a = {scale, width};
    a.insert(a.end(), rates.begin(), rates.end());
    return a;
}

// One rate at a command-line position (3 to 14), the others zero.
std::vector<std::string> single_rate(int position, const char* rate) {
    std::vector<std::string> rates(12, "0");
    // The first rate sits at position 3, after scale and width, so position 13 sets index 10.
    // Positions outside 3 to 14 would index past the vector.
    rates[position - 3] = rate;
    return args("1", "x4", rates);
}

// The fields borrow the strings of the argument list and are passed without a count, so the list
// must hold scale, width and all twelve rates. A failed read is recorded by EXPECT_TRUE but does
// not stop the function.
eccfit::class_rates model(const std::vector<std::string>& a) {
    std::vector<const char*> fields;
    for (auto& s : a) fields.push_back(s.c_str());
    eccfit::symbol_command_line line;
    std::string error;
    EXPECT_TRUE(eccfit::read_symbol_command_line(fields.data(), line, error));
    return eccfit::single_chip_class_rates(eccfit::make_single_chip_inputs(line));
}

TEST(single_chip, reference_figures) {
    struct {
        std::vector<std::string> args;
        // For set_a the twelve ones total 12, and 12 * 0.494044 gives the returned 5.928528. The
        // printed values of every case add up to about 40.33 whatever the input total, as in
        // 19.9182 + 20.3984 + 2 * 0.0067269.
        std::array<const char*, 6> returned, printed;
    } cases[] = {
        {args("1", "x4", set_a),
         {"5.928528", "6.07146396", "0.00200222434902", "0.00200222434902", "7.43221804327e-12", "7.43221804327e-12"},
         {"19.9182", "20.3984", "0.0067269", "0.0067269", "2.49701e-11", "2.49701e-11"}},
        {args("1", "x8", set_a),
         {"5.928528", "6.07146396", "0.00201270497537", "0.00201270497537", "7.47101070672e-12", "7.47101070672e-12"},
         {"19.9181", "20.3983", "0.0067621", "0.0067621", "2.51004e-11", "2.51004e-11"}},
        {args("1", "x4", set_b),
         {"19.92479452", "20.4051784589", "0.000160659417477", "0.000552679815603", "5.9459210139e-13",
          "2.04672639079e-12"},
         {"19.9245", "20.4048", "0.000160657", "0.00055267", "5.94582e-13", "2.04669e-12"}},
    };
    for (const auto& c : cases) {
        eccfit::class_rates rates = model(c.args);
        for (int i = 0; i < eccfit::class_count; ++i)
            EXPECT_EQ(format(rates[i], 12), c.returned[i]) << c.args[1] << " " << eccfit::class_labels[i];
        auto r = run(eccfit::single_chip_program, c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, block("ChipkillSC",
                               {c.printed[0], c.printed[1], c.printed[2], c.printed[3], c.printed[4], c.printed[5]}));
    }
}

TEST(single_chip, twelve_zero_rates_print_negative_nans) {
    auto r = run(eccfit::single_chip_program, args("1", "x4", std::vector<std::string>(12, "0")));
    EXPECT_EQ(r.out, block("ChipkillSC", {"-nan", "-nan", "-nan", "-nan", "-nan", "-nan"}));
}

TEST(single_chip, a_single_rate_is_divided_once_per_later_step) {
    // Slot 0 (position 3) is the first of 36 transient pairs, slot 5
    // (position 13) the last.
    EXPECT_NE(run(eccfit::single_chip_program, single_rate(3, "1")).out.find("DUE_tr:1.2674e-107\n"),
              std::string::npos);
    EXPECT_NE(run(eccfit::single_chip_program, single_rate(13, "1")).out.find("DUE_tr:0.0804908\n"), std::string::npos);
}

// The DUE and SDC classes follow their own kind of rate, while the CE classes are fixed shares of
// the total, so both stay above zero when one kind is absent.
TEST(single_chip, kinds_stay_apart) {
    std::vector<std::string> transient_only = set_a, permanent_only = set_a;
    for (int m = 0; m < 6; ++m) {
        transient_only[2 * m + 1] = "0";
        permanent_only[2 * m] = "0";
    }
    eccfit::class_rates t = model(args("1", "x4", transient_only));
    EXPECT_EQ(format(t[eccfit::DUE_pr]), "0");
    EXPECT_EQ(format(t[eccfit::SDC_pr]), "0");
    EXPECT_NE(format(t[eccfit::CE_pr]), "0");
    eccfit::class_rates p = model(args("1", "x4", permanent_only));
    EXPECT_EQ(format(p[eccfit::DUE_tr]), "0");
    EXPECT_EQ(format(p[eccfit::SDC_tr]), "0");
    EXPECT_NE(format(p[eccfit::CE_tr]), "0");
}

TEST(single_chip, a_nan_rate_makes_every_value_a_nan) {
    auto rates = set_a;
    // One transient rate is enough to spoil the permanent classes too. The expected text has no
    // minus sign, unlike the all-zero case.
    rates[4] = "nan";
    auto r = run(eccfit::single_chip_program, args("1", "x4", rates));
    EXPECT_EQ(r.out, block("ChipkillSC", {"nan", "nan", "nan", "nan", "nan", "nan"}));
}

}  // namespace
