/*
 * Pins down how the fourteen fields of a symbol-code line, a scale factor, a device width and
 * twelve rates, are read. The first tests hand the fields straight to read_symbol_command_line and
 * look at the parsed line. The later ones run the single-chip and double-chip programs on the same
 * arguments, so that both keep the same rules for errors, extra operands and options. The last one
 * measures the help texts of the whole registry.
 */
#include <gtest/gtest.h>

#include <sstream>

#include <eccfit/codes/registry.h>
#include <eccfit/frame/cli.h>
#include <eccfit/kernel/format.h>
#include <eccfit/symbol/command_line.h>
#include <eccfit/tests/support/run_program.h>
#include <eccfit/tests/support/usage_errors.h>

using eccfit::format;
using eccfit::testing::run;

namespace {

// Pads a list to the fourteen fields a full line has, and leaves a longer one as it is. The parser
// is handed a bare pointer without a count, so a test that calls it directly must supply all
// fourteen.
std::vector<std::string> line_with(std::vector<std::string> first, const char* fill = "1") {
    while (first.size() < 14) first.push_back(fill);
    return first;
}

// Puts the option ahead of the scale factor; args is a copy, so the caller's list does not change.
std::vector<std::string> before(const char* option, std::vector<std::string> args) {
    args.insert(args.begin(), option);
    return args;
}

TEST(symbol_command_line, rates_are_stored_transient_first) {
    std::vector<std::string> args = {"1", "x4", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
    std::vector<const char*> fields;
    // The pointers borrow the characters of args, so the loop needs a reference: c_str() of a loop
    // copy would dangle after each step. The list must also stay unchanged until the parser has
    // returned.
    for (auto& a : args) fields.push_back(a.c_str());
    eccfit::symbol_command_line line;
    std::string error;
    ASSERT_TRUE(eccfit::read_symbol_command_line(fields.data(), line, error));
    // The line gives the rates as transient and permanent pairs, mode by mode, while the slots
    // hold the six transient rates first and then the six permanent ones. Mode 1 is the pair 3 and
    // 4: 3 goes to slot 1 and 4 to slot 1 + 6 = 7.
    const char* expected[] = {"1", "3", "5", "7", "9", "11", "2", "4", "6", "8", "10", "12"};
    for (int s = 0; s < eccfit::slot_count; ++s) EXPECT_EQ(format(line.fit_rates[s]), expected[s]) << s;
    EXPECT_EQ(format(line.device_count), "36");
}

// Leading blanks are skipped and whatever follows the number is dropped, so 3FIT is 3 and text
// without a number is 0. 1e-5000 becomes 0 because it lies below even the working real's smallest
// step, 2^-16434, or about 1e-4947.
TEST(symbol_command_line, numbers_are_read_as_atof_reads_them) {
    struct {
        const char* text;
        const char* value;
    } cases[] = {{"2.5e1", "25"}, {"3FIT", "3"},    {"abc", "0"},       {"", "0"},        {"0x10", "16"},
                 {"inf", "inf"},  {"-inf", "-inf"}, {"nan", "nan"},     {"-nan", "-nan"}, {"  7", "7"},
                 {"-0", "-0"},    {"1e-5000", "0"}, {"0x1p-3", "0.125"}};
    for (const auto& c : cases) {
        // The same text serves as scale factor and as first rate, which shows that both fields are
        // read by the same rule.
        std::vector<std::string> args = line_with({c.text, "x8", c.text});
        std::vector<const char*> fields;
        for (auto& a : args) fields.push_back(a.c_str());
        eccfit::symbol_command_line line;
        std::string error;
        ASSERT_TRUE(eccfit::read_symbol_command_line(fields.data(), line, error));
        // Comparing text tells -0 from 0 and -nan from nan, which == on numbers cannot do.
        EXPECT_EQ(format(line.scale_factor), c.value) << c.text;
        EXPECT_EQ(format(line.fit_rates[0]), c.value) << c.text;
        EXPECT_EQ(format(line.device_count), "18");
    }
}

// Arguments are counted from 1 and modes from 0, so the permanent rate of mode m is argument 2m +
// 4: mode 3 gives 10, and the case with nine arguments stops there. The width must match exactly,
// case and blanks included. An escape byte in it is shown as \033 and does not reach the terminal
// raw.
TEST(symbol_command_line, bad_lines_are_usage_errors_in_both_programs) {
    for (const eccfit::program_spec* program : {&eccfit::single_chip_program, &eccfit::double_chip_program})
        eccfit::testing::expect_usage_errors(
            *program, {
                          {{}, "missing scale factor (argument 1 of 14)"},
                          {{"1"}, "missing device width (argument 2 of 14)"},
                          {{"1", "x4", "1", "1", "1", "1", "1", "1", "1"},
                           "missing permanent FIT rate of mode 3 (argument 10 of 14)"},
                          {{"1", "x4", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1"},
                           "missing permanent FIT rate of mode 5 (argument 14 of 14)"},
                          {line_with({"1", "X4"}), "unknown device width 'X4' (expected x4 or x8)"},
                          {line_with({"1", "x16"}), "unknown device width 'x16' (expected x4 or x8)"},
                          {line_with({"1", ""}), "unknown device width '' (expected x4 or x8)"},
                          {line_with({"1", "x4 "}), "unknown device width 'x4 ' (expected x4 or x8)"},
                          {line_with({"1", "x4\033[31m"}), "unknown device width 'x4\\033[31m' (expected x4 or x8)"},
                          // An option among the rates is read as an option.
                          {line_with({"1", "x4", "1", "-x"}), "unknown option '-x'"},
                          {before("--strict", line_with({"1", "x4", "1,5"})), "invalid number '1,5' (read as 1)"},
                      });
}

TEST(symbol_command_line, arguments_after_the_fourteenth_are_ignored_with_a_warning) {
    auto args = line_with({"1", "x4"});
    for (const eccfit::program_spec* program : {&eccfit::single_chip_program, &eccfit::double_chip_program}) {
        std::string expected = run(*program, args).out;
        // In the second list "--" ends the options and is not itself an operand, so --help and -x
        // after it are plain extras and --help is the one named.
        for (std::vector<std::string> extra : {std::vector<std::string>{"99", "x8", "abc"}, {"--", "--help", "-x"}}) {
            auto more = args;
            more.insert(more.end(), extra.begin(), extra.end());
            auto r = run(*program, more);
            EXPECT_EQ(r.status, 0);
            // The first operand it cannot use, as coreutils name it.
            std::string first = extra[0] == "--" ? extra[1] : extra[0];
            // Comparing the whole of standard error also proves that several extras give a single
            // warning.
            EXPECT_EQ(r.err, std::string(program->name) + ": warning: ignoring extra operand '" + first + "'\n");
            EXPECT_EQ(r.out, expected);
        }
        // Before "--", an option after the fields is still an option.
        auto help = args;
        // With no "--" before it, --help takes effect even behind an extra operand, and the help
        // text replaces the results.
        help.insert(help.end(), {"99", "--help"});
        EXPECT_EQ(run(*program, help).out, eccfit::help_text(*program));
    }
}

// -1, -.5 and -0 start with a dash but are numbers, so they must be taken as fields and not as
// unknown options.
TEST(symbol_command_line, options_and_negative_rates_mix_in_any_order) {
    std::vector<std::string> plain = {"-1", "x8", "-.5", "2", "1", "1", "1", "1", "1", "1", "1", "1", "1", "-0"};
    for (const eccfit::program_spec* program : {&eccfit::single_chip_program, &eccfit::double_chip_program}) {
        auto digits = plain;
        // Lands after the scale factor, the width and three rates, in the middle of the rates.
        // --dig is a shortened --digits with its value in the next word.
        digits.insert(digits.begin() + 5, {"--dig", "9"});
        auto first = plain;
        first.insert(first.begin(), "--digits=9");
        auto r = run(*program, digits);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, run(*program, first).out);
        // Without this check the test would also pass if the option were ignored in both places.
        EXPECT_NE(r.out, run(*program, plain).out);
    }
}

// What a terminal of 80 columns shows without wrapping: usage, help and
// version of every program of the registry, the programs' names included.
TEST(symbol_command_line, texts_fit_eighty_columns) {
    // Going through the registry covers a newly registered program without a change here.
    for (const eccfit::code& c : eccfit::codes) {
        const eccfit::program_spec* program = &c.program;
        for (const std::string& text :
             {eccfit::usage_line(*program), eccfit::help_text(*program), eccfit::version_text(*program)}) {
            std::istringstream in(text);
            for (std::string line; std::getline(in, line);) EXPECT_LE(line.size(), 80u) << line;
        }
        // Every option is described.
        std::string help = eccfit::help_text(*program);
        // The two blanks before and the one after make the match cover the whole option entry, so
        // a longer option that merely contains the name does not count.
        for (const char* option : {"--batch", "--csv", "--output-format=FMT", "--input-format=FMT", "--log10",
                                   "--strict", "--digits=N", "--jobs=N", "-h, --help", "--version"})
            EXPECT_NE(help.find(std::string("  ") + option + " "), std::string::npos) << option;
    }
}

}  // namespace
