#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <eccfit/codes/registry.h>
#include <eccfit/kernel/format.h>
#include <eccfit/python/configuration.h>
#include <eccfit/tests/support/run_program.h>

// This test's registry holds the SECDED code and the toy code of
// toy.cmake, and nothing else: whatever reaches the toy's program and its
// Python layer came from its entry.

namespace {

using eccfit::testing::run;

const eccfit::code& toy() {
    const eccfit::code* c = eccfit::code_named("toy");
    if (!c) throw std::logic_error("no toy code");
    return *c;
}

TEST(registry, holds_the_entries_in_their_order) {
    ASSERT_EQ(eccfit::code_count, 2u);
    EXPECT_STREQ(eccfit::codes[eccfit::secded_code].key, "secded");
    EXPECT_STREQ(eccfit::codes[eccfit::toy_code].key, "toy");
    EXPECT_EQ(&eccfit::toy_program, &toy().program);
    EXPECT_STREQ(toy().program.name, "eccfit_toy");
    EXPECT_STREQ(toy().program.banner, "Toy");
    ASSERT_EQ(toy().widths.count, 3);
    EXPECT_STREQ(toy().widths.widths[2].name, "x16");
    EXPECT_EQ(toy().widths.widths[2].devices, 9);
    EXPECT_EQ(eccfit::code_named("single_chip"), nullptr);
    EXPECT_EQ(eccfit::codes[eccfit::secded_code].model, nullptr);
}

// The model's own rates (--unnormalised), so that each reads plainly:
// twelve rates of 1 over 72 devices (x2) or 9 (x16).
const std::string over_x2 = eccfit::testing::block("Toy", {"432", "432", "1", "1", "0.0138889", "0.0138889"});
const std::string over_x16 = eccfit::testing::block("Toy", {"108", "108", "2", "2", "0.222222", "0.222222"});

TEST(registry, runs_a_toy_code_as_a_program) {
    auto x2 = run(eccfit::toy_program, eccfit::testing::words("--unnormalised 1 x2" + eccfit::testing::ones));
    EXPECT_EQ(x2.status, 0) << x2.err;
    EXPECT_EQ(x2.out, over_x2);
    auto x16 = run(eccfit::toy_program, eccfit::testing::words("--unnormalised 2 x16" + eccfit::testing::ones));
    EXPECT_EQ(x16.out, over_x16);

    // Its widths, not the standard ones, in what it reads and says.
    auto x8 = run(eccfit::toy_program, eccfit::testing::words("1 x8" + eccfit::testing::ones));
    EXPECT_EQ(x8.status, 2);
    EXPECT_EQ(x8.out, "");
    EXPECT_EQ(x8.err.substr(0, x8.err.find('\n')), "eccfit_toy: unknown device width 'x8' (expected x2, x4 or x16)");
    auto help = run(eccfit::toy_program, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("under a toy symbol code"), std::string::npos) << help.out;
    // Its widths lead the text after the options, in lines that fit.
    EXPECT_NE(help.out.find("\nWIDTH is x2 (72 devices), x4 (36 devices) or x16 (9 devices). TR0 PR0 TR1 PR1\n"
                            "... TR5 PR5 are\ntwelve FIT rates"),
              std::string::npos)
        << help.out;
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;

    // A batch, a line a configuration, in CSV with its banner.
    auto batch = run(eccfit::toy_program, {"--batch", "--csv", "--unnormalised"},
                     "1 x2" + eccfit::testing::ones + "\n2 x16" + eccfit::testing::ones + "\n");
    EXPECT_EQ(batch.status, 0) << batch.err;
    EXPECT_NE(batch.out.find("\nToy,1,x2,"), std::string::npos) << batch.out;
    EXPECT_NE(batch.out.find(",108,108,2,2,0.222222,0.222222\n"), std::string::npos) << batch.out;
}

std::string printed(const eccfit::python::outcome& o) {
    std::string text = "Toy\n";
    const char* const labels[] = {"CE_tr:", "CE_pr:", "DUE_tr:", "DUE_pr:", "SDC_tr:", "SDC_pr:"};
    for (int k = 0; k < eccfit::class_count; ++k) text += labels[k] + eccfit::format(o.printed[k]) + "\n";
    return text;
}

TEST(registry, runs_a_toy_code_as_python_does) {
    using eccfit::python::field;
    std::vector<field> fields = {{true, "1", {}}, {true, "x2", {}}};
    for (int s = 0; s < eccfit::slot_count; ++s) fields.push_back({false, "", eccfit::real(1)});
    const eccfit::class_rates fixed = eccfit::python::fixed_rates(toy());
    eccfit::python::outcome o = eccfit::python::run(toy(), fields, fixed, true);
    ASSERT_TRUE(o.ok) << o.error;
    EXPECT_EQ(printed(o), over_x2);

    // The same as a group, as a sweep hands it over, beside a row the
    // toy's widths refuse.
    std::vector<field> x16 = fields, x8 = fields;
    x16[0].text = "2";
    x16[1].text = "x16";
    x8[1].text = "x8";
    std::vector<std::vector<field>> rows = {x16, x8, fields};
    eccfit::python::outcome out[3];
    eccfit::python::run(toy(), rows.data(), out, 3, fixed, true);
    EXPECT_EQ(printed(out[0]), over_x16);
    EXPECT_FALSE(out[1].ok);
    EXPECT_EQ(out[1].error, "unknown device width 'x8' (expected x2, x4 or x16)");
    EXPECT_EQ(printed(out[2]), over_x2);
}

}  // namespace
