// The shared command-line handling, through a toy program with two fields.

#include <gtest/gtest.h>

#include "frame/cli.h"
#include "kernel/number.h"
#include "tests/support/run_program.h"

using eccfit::testing::run;

namespace {

void toy_run(eccfit::model_job* jobs, std::size_t count, const eccfit::class_rates*) {
    for (std::size_t i = 0; i < count; ++i) {
        eccfit::model_job& job = jobs[i];
        if (std::string(job.fields[1]) == "bad") {
            job.error = "bad second field";
            continue;
        }
        job.result.scale_factor = job.numbers.number(job.fields[0]);
        for (int c = 0; c < eccfit::class_count; ++c) job.result.rates[c] = eccfit::real(c + 1);
        job.ok = true;
    }
}

const char* const toy_fields[] = {"scale factor", "second field"};
const char* const toy_keys[] = {"scale", "second"};

const eccfit::program_spec toy = {"toy",     "TOY",       "A toy.", "SCALE SECOND", toy_fields, toy_keys, 2,
                                  "Details.\n", toy_run, nullptr};

TEST(command_line, help_and_version_go_to_standard_output) {
    for (const char* option : {"--help", "--version"}) {
        auto r = run(toy, {option});
        EXPECT_EQ(r.status, 0) << option;
        EXPECT_EQ(r.err, "") << option;
        EXPECT_FALSE(r.out.empty()) << option;
    }
    EXPECT_EQ(run(toy, {"--help"}).out.rfind("Usage: toy [--digits N] SCALE SECOND\n", 0), 0u);
    EXPECT_EQ(run(toy, {"--version"}).out, "toy 1.0.0\n");
    // Help wins wherever it stands among the options.
    EXPECT_EQ(run(toy, {"--digits", "3", "--help"}).status, 0);
}

TEST(command_line, usage_errors) {
    struct {
        std::vector<std::string> args;
        const char* first_line;
    } cases[] = {
        {{}, "toy: missing scale factor (argument 1 of 2)"},
        {{"1"}, "toy: missing second field (argument 2 of 2)"},
        {{"--digits"}, "toy: option '--digits' needs a number from 1 to 40"},
        {{"--digits", "0", "1", "2"}, "toy: invalid number of digits '0' (expected 1 to 40)"},
        {{"--digits", "41", "1", "2"}, "toy: invalid number of digits '41' (expected 1 to 40)"},
        {{"--digits", "7x", "1", "2"}, "toy: invalid number of digits '7x' (expected 1 to 40)"},
        {{"--digits", "", "1", "2"}, "toy: invalid number of digits '' (expected 1 to 40)"},
        {{"--digits=-3", "1", "2"}, "toy: invalid number of digits '-3' (expected 1 to 40)"},
        {{"--frobnicate", "1", "2"}, "toy: unknown option '--frobnicate'"},
        {{"1", "bad"}, "toy: bad second field"},
    };
    for (const auto& c : cases) {
        auto r = run(toy, c.args);
        EXPECT_EQ(r.status, 2) << c.first_line;
        EXPECT_EQ(r.out, "") << c.first_line;
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first_line);
        EXPECT_NE(r.err.find("\nUsage: toy [--digits N] SCALE SECOND\n"), std::string::npos) << c.first_line;
    }
}

TEST(command_line, numbers_that_look_like_options_stay_numbers) {
    std::string plus = run(toy, {"1", "x"}).out;
    for (const char* scale : {"-1", "-inf", "-nan", "-0"}) {
        auto r = run(toy, {scale, "x"});
        EXPECT_EQ(r.status, 0) << scale;
        EXPECT_EQ(r.out.size() > 0 && r.err.empty(), true) << scale;
    }
    EXPECT_EQ(run(toy, {"--", "1", "x"}).out, plus);
    EXPECT_EQ(run(toy, {"1", "x", "--bogus", "extra"}).out, plus);  // extras are ignored
}

TEST(command_line, digits_sets_the_precision_of_the_six_values) {
    // Rates 1..6 normalised to 40.33: 40.33/21 * c.
    EXPECT_EQ(run(toy, {"1", "x"}).out,
              "TOY\nCE_tr:1.92048\nCE_pr:3.84095\nDUE_tr:5.76143\nDUE_pr:7.6819\nSDC_tr:9.60238\nSDC_pr:11.5229\n");
    EXPECT_EQ(run(toy, {"--digits", "2", "1", "x"}).out,
              "TOY\nCE_tr:1.9\nCE_pr:3.8\nDUE_tr:5.8\nDUE_pr:7.7\nSDC_tr:9.6\nSDC_pr:12\n");
    EXPECT_EQ(run(toy, {"--digits=2", "1", "x"}).out, run(toy, {"--digits", "2", "1", "x"}).out);
}

// Output that cannot be written, as on a full disk: nothing is accepted.
class full_buffer : public std::streambuf {
protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(command_line, output_that_cannot_be_written_is_a_failure) {
    for (std::vector<const char*> argv : {std::vector<const char*>{"toy", "1", "x"},
                                          std::vector<const char*>{"toy", "--help"},
                                          std::vector<const char*>{"toy", "--version"}}) {
        full_buffer full;
        std::ostream out(&full);
        std::istringstream in;
        std::ostringstream err;
        EXPECT_EQ(eccfit::program_main(toy, static_cast<int>(argv.size()), argv.data(), in, out, err), 1) << argv[1];
        EXPECT_EQ(err.str(), "toy: cannot write to standard output\n") << argv[1];
    }
}

}  // namespace
