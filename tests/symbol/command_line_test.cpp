#include <gtest/gtest.h>

#include "kernel/format.h"
#include "symbol/command_line.h"
#include "symbol/double_chip_program.h"
#include "symbol/single_chip_program.h"
#include "tests/support/run_program.h"

using eccfit::format;
using eccfit::testing::run;

namespace {

std::vector<std::string> line_with(std::vector<std::string> first, const char* fill = "1") {
    while (first.size() < 14) first.push_back(fill);
    return first;
}

TEST(symbol_command_line, rates_are_stored_transient_first) {
    std::vector<std::string> args = {"1", "x4", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
    std::vector<const char*> fields;
    for (auto& a : args) fields.push_back(a.c_str());
    eccfit::symbol_command_line line;
    std::string error;
    ASSERT_TRUE(eccfit::read_symbol_command_line(fields.data(), line, error));
    const char* expected[] = {"1", "3", "5", "7", "9", "11", "2", "4", "6", "8", "10", "12"};
    for (int s = 0; s < eccfit::slot_count; ++s) EXPECT_EQ(format(line.fit_rates[s]), expected[s]) << s;
    EXPECT_EQ(format(line.device_count), "36");
}

TEST(symbol_command_line, numbers_are_read_as_atof_reads_them) {
    struct {
        const char* text;
        const char* value;
    } cases[] = {{"2.5e1", "25"}, {"3FIT", "3"}, {"abc", "0"},      {"", "0"},        {"0x10", "16"},
                 {"inf", "inf"},  {"-inf", "-inf"}, {"nan", "nan"}, {"-nan", "-nan"}, {"  7", "7"},
                 {"-0", "-0"},    {"1e-5000", "0"}, {"0x1p-3", "0.125"}};
    for (const auto& c : cases) {
        std::vector<std::string> args = line_with({c.text, "x8", c.text});
        std::vector<const char*> fields;
        for (auto& a : args) fields.push_back(a.c_str());
        eccfit::symbol_command_line line;
        std::string error;
        ASSERT_TRUE(eccfit::read_symbol_command_line(fields.data(), line, error));
        EXPECT_EQ(format(line.scale_factor), c.value) << c.text;
        EXPECT_EQ(format(line.fit_rates[0]), c.value) << c.text;
        EXPECT_EQ(format(line.device_count), "18");
    }
}

TEST(symbol_command_line, bad_lines_are_usage_errors_in_both_programs) {
    struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{}, "missing scale factor (argument 1 of 14)"},
        {{"1"}, "missing device width (argument 2 of 14)"},
        {{"1", "x4", "1", "1", "1", "1", "1", "1", "1"}, "missing permanent FIT rate of mode 3 (argument 10 of 14)"},
        {{"1", "x4", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1"},
         "missing permanent FIT rate of mode 5 (argument 14 of 14)"},
        {line_with({"1", "X4"}), "unknown device width 'X4' (expected x4 or x8)"},
        {line_with({"1", "x16"}), "unknown device width 'x16' (expected x4 or x8)"},
        {line_with({"1", ""}), "unknown device width '' (expected x4 or x8)"},
        {line_with({"1", "x4 "}), "unknown device width 'x4 ' (expected x4 or x8)"},
    };
    for (const eccfit::program_spec* program : {&eccfit::single_chip_program, &eccfit::double_chip_program})
        for (const auto& c : cases) {
            auto r = run(*program, c.args);
            EXPECT_EQ(r.status, 2) << c.error;
            EXPECT_EQ(r.out, "") << c.error;
            EXPECT_EQ(r.err.substr(0, r.err.find('\n')), std::string(program->name) + ": " + c.error);
            EXPECT_NE(r.err.find("Usage: "), std::string::npos);
        }
}

TEST(symbol_command_line, arguments_after_the_fourteenth_are_ignored) {
    auto args = line_with({"1", "x4"});
    auto more = args;
    more.insert(more.end(), {"99", "--help", "x8"});
    for (const eccfit::program_spec* program : {&eccfit::single_chip_program, &eccfit::double_chip_program}) {
        auto r = run(*program, more);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, run(*program, args).out);
    }
}

}  // namespace
