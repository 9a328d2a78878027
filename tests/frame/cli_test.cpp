// The shared command-line handling, through a toy program with two fields.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <eccfit/frame/cli.h>
#include <eccfit/frame/io.h>
#include <eccfit/frame/long_option.h>
#include <eccfit/kernel/number.h>
#include <eccfit/tests/support/run_program.h>
#include <eccfit/tests/support/usage_errors.h>

using eccfit::testing::expect_usage_errors;
using eccfit::testing::run;

namespace {

// Handles a run of jobs in one call and judges each on its own: a job whose second field is "bad"
// gets an error and keeps ok as it was, and the loop goes on to the next. That gives the tests a
// way to provoke a field error, as in {"1", "bad"}, while other texts such as "x" pass.
void toy_run(eccfit::model_job* jobs, std::size_t count, const eccfit::class_rates*) {
    for (std::size_t i = 0; i < count; ++i) {
        eccfit::model_job& job = jobs[i];
        if (std::string(job.fields[1]) == "bad") {
            job.error = "bad second field";
            continue;
        }
        // The number is read through job.numbers, and toy_run prints nothing itself. The warnings
        // and strict failures expected further down, such as '1,5' read as 1, come from the code
        // that runs it.
        job.result.scale_factor = job.numbers.number(job.fields[0]);
        // The rates ignore the scale factor, so the printed values show the work done after this
        // call. The raw rates sum to 21, so the first class prints as 40.33 / 21 = 1.92048 at
        // scale 1, and as 0 at scale 0.
        for (int c = 0; c < eccfit::class_count; ++c) job.result.rates[c] = eccfit::real(c + 1);
        job.ok = true;
    }
}

// These texts end up in messages: leaving out the second argument is reported as "missing second
// field (argument 2 of 2)".
const char* const toy_fields[] = {"scale factor", "second field"};
const char* const toy_keys[] = {"scale", "second"};

// Filled by position, so the order must follow the members of program_spec. The 2 is the count of
// fields and has to match the length of both arrays above, because the pointers carry no length.
const eccfit::program_spec toy = {"toy",    "TOY", "A toy.",     "SCALE SECOND", toy_fields,
                                  toy_keys, 2,     "Details.\n", toy_run,        nullptr};

// Rates 1..6 normalised to 40.33: 40.33/21 * c.
const std::string one_x =
    "TOY\nCE_tr:1.92048\nCE_pr:3.84095\nDUE_tr:5.76143\nDUE_pr:7.6819\nSDC_tr:9.60238\nSDC_pr:11.5229\n";

TEST(command_line, help_and_version_go_to_standard_output) {
    const std::string help = eccfit::help_text(toy);
    // The version number comes from the ECCFIT_VERSION macro, so a new release does not break the
    // comparison; the rest of the text is pinned word for word.
    const std::string version = std::string("toy (eccfit) ") + ECCFIT_VERSION +
                                "\n"
                                "Copyright (C) 2026 the eccfit authors.\n"
                                "License MIT: <https://opensource.org/licenses/MIT>.\n"
                                "This is free software: you are free to change and redistribute it.\n"
                                "There is NO WARRANTY, to the extent permitted by law.\n";
    // With a start of 0, rfind can match at the very front alone, so a result of 0 means the help
    // begins with this text. The cases below take help_text itself as their expected output, which
    // leaves this check to pin the wording.
    EXPECT_EQ(help.rfind("Usage: toy [OPTION]... SCALE SECOND\n  or:  toy --batch [OPTION]... [FILE]...\n"
                         "  or:  toy --input-format=FMT [OPTION]... [FILE]...\nA toy.\n",
                         0),
              0u);
    // In the --batch case -h takes effect before --bogus is reached, so no unknown-option error
    // appears; in the last case --version comes before --help and wins. The member out refers to
    // the two strings above, which outlive the table.
    struct {
        std::vector<std::string> args;
        const std::string& out;
    } cases[] = {
        {{"--help"}, help},
        {{"-h"}, help},
        {{"--he"}, help},
        {{"--h"}, help},
        {{"1", "x", "--help"}, help},  // options anywhere
        {{"--digits", "3", "--help"}, help},
        {{"--batch", "-h", "--bogus"}, help},  // the first of them wins, as getopt reads them
        {{"--version"}, version},
        {{"--vers"}, version},
        {{"--v"}, version},
        {{"1", "--version", "--help"}, version},
    };
    for (const auto& c : cases) {
        auto r = run(toy, c.args);
        EXPECT_EQ(r.status, 0) << c.args[0];
        EXPECT_EQ(r.err, "") << c.args[0];
        EXPECT_EQ(r.out, c.out) << c.args[0];
    }
}

TEST(command_line, usage_errors) {
    // Two dashes and 131072 letters make 131074 bytes. The message shows the first 60 of them, the
    // dashes and 58 letters, and then the full length, so a huge argument still gives a short
    // error line.
    std::string long_option = "--" + std::string(128 * 1024, 'y');
    // Each entry pairs arguments with the message expected for them. A separate value is taken
    // even when it starts with a dash, so "--digits -3" complains about a bad number, not an
    // unknown option. Leading zeros do not count against the range: 00041 fails for being 41. With
    // --csv followed by --output-format=text the later format holds, which leaves --log10 without
    // a format it can go with. Control characters come out as escapes.
    expect_usage_errors(
        toy, {
                 {{}, "missing scale factor (argument 1 of 2)"},
                 {{"1"}, "missing second field (argument 2 of 2)"},
                 {{"--digits"}, "option '--digits' needs a number from 1 to 40"},
                 {{"1", "x", "--dig"}, "option '--digits' needs a number from 1 to 40"},
                 {{"--digits", "0", "1", "2"}, "invalid number of digits '0' (expected 1 to 40)"},
                 {{"--digits", "41", "1", "2"}, "invalid number of digits '41' (expected 1 to 40)"},
                 {{"--digits", "7x", "1", "2"}, "invalid number of digits '7x' (expected 1 to 40)"},
                 {{"--digits", "", "1", "2"}, "invalid number of digits '' (expected 1 to 40)"},
                 {{"--digits=-3", "1", "2"}, "invalid number of digits '-3' (expected 1 to 40)"},
                 {{"--digits", "-3", "1", "2"}, "invalid number of digits '-3' (expected 1 to 40)"},
                 {{"1", "2", "--d=100"}, "invalid number of digits '100' (expected 1 to 40)"},
                 {{"1", "2", "--d=000"}, "invalid number of digits '000' (expected 1 to 40)"},
                 {{"1", "2", "--d=00041"}, "invalid number of digits '00041' (expected 1 to 40)"},
                 {{"--frobnicate", "1", "2"}, "unknown option '--frobnicate'"},
                 {{"1", "2", "--bogus", "extra"}, "unknown option '--bogus'"},
                 {{"--digitsx=3", "1", "2"}, "unknown option '--digitsx=3'"},
                 {{"--1", "1", "2"}, "unknown option '--1'"},
                 {{"--=3", "1", "2"}, "unknown option '--=3'"},
                 {{"-x", "1"}, "unknown option '-x'"},
                 {{"-V"}, "unknown option '-V'"},
                 {{"1", "2", "-q"}, "unknown option '-q'"},
                 {{"-help", "1", "2"}, "unknown option '-help'"},
                 {{"-hx", "1", "2"}, "unknown option '-hx'"},
                 {{"-e5", "1"}, "unknown option '-e5'"},
                 {{"-x\033]0;pwn\a", "1", "2"}, "unknown option '-x\\033]0;pwn\\a'"},
                 {{long_option}, "unknown option '--" + std::string(58, 'y') + "'... (131074 bytes)"},
                 {{"--batch=yes"}, "option '--batch' takes no argument"},
                 {{"--help=1"}, "option '--help' takes no argument"},
                 {{"--str=", "1", "2"}, "option '--strict' takes no argument"},
                 {{"1", "2", "--output-format"}, "option '--output-format' needs one of text, csv or jsonl"},
                 {{"--output-format=xml", "1", "2"}, "invalid output format 'xml' (expected text, csv or jsonl)"},
                 {{"--output-format=", "1", "2"}, "invalid output format '' (expected text, csv or jsonl)"},
                 {{"--output-format", "CSV", "1", "2"}, "invalid output format 'CSV' (expected text, csv or jsonl)"},
                 {{"--input-format"}, "option '--input-format' needs one of text, csv or jsonl"},
                 {{"--input-format=xml"}, "invalid input format 'xml' (expected text, csv or jsonl)"},
                 {{"--log10", "1", "2"}, "option '--log10' needs '--output-format=csv' or '--output-format=jsonl'"},
                 {{"--csv", "--log10", "--output-format=text", "1", "2"},
                  "option '--log10' needs '--output-format=csv' or '--output-format=jsonl'"},
                 {{"--jobs", "2", "1", "2"}, "option '--jobs' needs '--batch'"},
                 {{"1", "bad"}, "bad second field"},
                 {{"--strict", "1,5", "x"}, "invalid number '1,5' (read as 1)"},
                 {{"x", "--strict", "1"}, "invalid number 'x' (read as 0)"},
             });
}

// getopt_long's matching: an exact name wins, else a prefix of one name.
TEST(command_line, long_options_match_by_unambiguous_prefix) {
    // "out" is itself a name and also begins "output" and "outline", so the table can tell an
    // exact match from a prefix shared by several names.
    const std::vector<std::string_view> names = {"output", "out", "outline", "input"};
    struct {
        const char* given;
        // Position in names, or -1 when no single name fits. An empty candidates list then means
        // unknown; a filled one means ambiguous and keeps the order of names. The empty string
        // counts as unknown although it begins every name, and "inputs" fails because it is longer
        // than "input".
        int index;
        std::vector<std::string_view> candidates;
    } cases[] = {
        {"out", 1, {}},
        {"output", 0, {}},
        {"outp", 0, {}},
        {"outl", 2, {}},
        {"i", 3, {}},
        {"input", 3, {}},
        {"inputs", -1, {}},
        {"x", -1, {}},
        {"", -1, {}},
        {"ou", -1, {"output", "out", "outline"}},
        {"o", -1, {"output", "out", "outline"}},
    };
    for (const auto& c : cases) {
        eccfit::option_match m = eccfit::match_long_option(names.data(), names.size(), c.given);
        EXPECT_EQ(m.index, c.index) << c.given;
        EXPECT_EQ(m.candidates, c.candidates) << c.given;
    }
    // The messages when nothing matches, or too much.
    EXPECT_EQ(eccfit::unmatched_option_error("--ou=3", eccfit::match_long_option(names.data(), names.size(), "ou")),
              "option '--ou=3' is ambiguous; possibilities: '--output' '--out' '--outline'");
    // The argument is quoted as it was typed, with the newline as an escape so the message stays
    // on one line. The match itself was given the bare name, without the dashes or a "=value".
    EXPECT_EQ(eccfit::unmatched_option_error("--x\n", eccfit::match_long_option(names.data(), names.size(), "x\n")),
              "unknown option '--x\\n'");
}

TEST(command_line, options_stand_anywhere_before_the_end_of_options) {
    // These are the rates of one_x at two significant digits, not two decimals: 1.92048 gives 1.9
    // and 11.5229 gives 12.
    const std::string two = "TOY\nCE_tr:1.9\nCE_pr:3.8\nDUE_tr:5.8\nDUE_pr:7.7\nSDC_tr:9.6\nSDC_pr:12\n";
    struct {
        std::vector<std::string> args;
        const std::string& out;
    } cases[] = {
        {{"1", "x"}, one_x},
        {{"--digits", "2", "1", "x"}, two},
        {{"--digits=2", "1", "x"}, two},
        {{"1", "--digits", "2", "x"}, two},
        {{"1", "x", "--digits", "2"}, two},
        {{"1", "x", "--dig=2"}, two},
        {{"1", "x", "--d", "2"}, two},
        {{"--digits=0002", "1", "x"}, two},                     // leading zeros, however many
        {{"--digits", "2", "--digits", "6", "1", "x"}, one_x},  // the last one counts
        {{"--strict", "1", "x", "--output-format=text"}, one_x},
        {{"--csv", "--output-format=t", "1", "x"}, one_x},
        {{"--", "1", "x"}, one_x},
        {{"1", "--", "x"}, one_x},
        {{"1", "x", "extra", "99"}, one_x},          // arguments after the fields are ignored, with a warning
        {{"1", "x", "--", "--bogus", "-q"}, one_x},  // also after "--"
    };
    for (const auto& c : cases) {
        auto r = run(toy, c.args);
        EXPECT_EQ(r.status, 0) << c.args[0];
        // Stays empty for the cases that must run without a message. Where operands are left over,
        // the first alone is named: "extra" but not "99". After "--" the text --bogus is an
        // operand, so it draws this warning and not an unknown-option error.
        std::string extra;
        if (c.args.back() == "99") extra = "toy: warning: ignoring extra operand 'extra'\n";
        if (c.args.back() == "-q") extra = "toy: warning: ignoring extra operand '--bogus'\n";
        EXPECT_EQ(r.err, extra) << c.args[0];
        EXPECT_EQ(r.out, c.out) << c.args[0];
    }
}

TEST(command_line, numbers_that_look_like_options_stay_numbers) {
    struct {
        // In these cases a dash followed by a digit, sign, point, comma, blank, or the start of
        // inf or nan makes an operand, while other letters make an option, even in "-e5". Two
        // dashes make an option even before a digit, and a bare "--" ends the options.
        const char* arg;
        eccfit::argument_kind kind;
    } cases[] = {
        {"-1", eccfit::argument_kind::operand},        {"-.5", eccfit::argument_kind::operand},
        {"-0", eccfit::argument_kind::operand},        {"-0x10", eccfit::argument_kind::operand},
        {"-inf", eccfit::argument_kind::operand},      {"-INF", eccfit::argument_kind::operand},
        {"-infinity", eccfit::argument_kind::operand}, {"-Infinity", eccfit::argument_kind::operand},
        {"-nan", eccfit::argument_kind::operand},      {"-NaN", eccfit::argument_kind::operand},
        {"-nan(1)", eccfit::argument_kind::operand},   {"-", eccfit::argument_kind::operand},
        {"-+1", eccfit::argument_kind::operand},       {"- 1", eccfit::argument_kind::operand},
        {"-,5", eccfit::argument_kind::operand},       {"", eccfit::argument_kind::operand},
        {"1", eccfit::argument_kind::operand},         {"x4", eccfit::argument_kind::operand},
        {"-x", eccfit::argument_kind::option},         {"-h", eccfit::argument_kind::option},
        {"-e5", eccfit::argument_kind::option},        {"-Z", eccfit::argument_kind::option},
        {"--", eccfit::argument_kind::end_of_options}, {"--x", eccfit::argument_kind::option},
        {"---", eccfit::argument_kind::option},        {"--1", eccfit::argument_kind::option},
    };
    for (const auto& c : cases) EXPECT_EQ(eccfit::classify_argument(c.arg), c.kind) << c.arg;
    // Through the program, read as atof reads them, each text read in full.
    for (const char* scale : {"-1", "-.5", "-inf", "-nan", "-infinity", "-NaN", "-0"}) {
        auto r = run(toy, {scale, "x"});
        EXPECT_EQ(r.status, 0) << scale;
        // An empty error stream shows that the text was read to its end, as a partly read number
        // would draw a warning.
        EXPECT_EQ(r.err, "") << scale;
        // The minus sign must reach the output, also for -nan and -0, where a comparison of
        // numbers would not notice that it was lost.
        EXPECT_EQ(r.out.rfind("TOY\nCE_tr:-", 0), 0u) << scale << r.out;
    }
}

TEST(command_line, numbers_not_read_in_full_warn) {
    const std::string zero = "TOY\nCE_tr:0\nCE_pr:0\nDUE_tr:0\nDUE_pr:0\nSDC_tr:0\nSDC_pr:0\n";
    // Text left over after the number draws the warning, be it a comma, the letter O or a trailing
    // blank. The rates still follow the part that was read, so "1,5" prints the same as scale 1.
    // After "--" even "-x" is taken as a number and reads as 0. The escape byte is expected as
    // \033 in readable form, so it cannot act on a terminal.
    struct {
        std::vector<std::string> args;
        const std::string& out;
        std::string err;
    } cases[] = {
        {{"1,5", "x"}, one_x, "toy: warning: '1,5' read as 1\n"},
        {{"1O", "x"}, one_x, "toy: warning: '1O' read as 1\n"},
        {{"1abc", "x", "--digits=6"}, one_x, "toy: warning: '1abc' read as 1\n"},
        {{"", "x"}, zero, "toy: warning: '' read as 0\n"},
        {{"-", "x"}, zero, "toy: warning: '-' read as 0\n"},
        {{"--", "-x", "x"}, zero, "toy: warning: '-x' read as 0\n"},
        {{"-nope", "x"}, zero, "toy: warning: '-nope' read as 0\n"},
        {{"1\033[2J", "x"}, one_x, "toy: warning: '1\\033[2J' read as 1\n"},
        {{"1 ", "x"}, one_x, "toy: warning: '1 ' read as 1\n"},
        {{" 1", "x"}, one_x, ""},  // atof skips blanks in front
    };
    for (const auto& c : cases) {
        auto r = run(toy, c.args);
        EXPECT_EQ(r.status, 0) << c.args[0];
        EXPECT_EQ(r.out, c.out) << c.args[0];
        EXPECT_EQ(r.err, c.err) << c.args[0];
    }
}

// Output that cannot be written, as on a full disk: nothing is accepted.
class full_buffer : public std::streambuf {
protected:
    // The base class starts without a put area, so a single character comes straight here, and
    // end-of-file tells the stream that it was refused.
    int_type overflow(int_type) override { return traits_type::eof(); }
    // Whole strings arrive here. Taking 0 characters, fewer than were offered, puts the stream in
    // an error state, which is how the program can notice the failure.
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(command_line, output_that_cannot_be_written_is_a_failure) {
    for (std::vector<const char*> argv :
         {std::vector<const char*>{"toy", "1", "x"}, std::vector<const char*>{"toy", "--help"},
          std::vector<const char*>{"toy", "--version"}}) {
        // Buffer and stream are new for each case, because the error state of an ostream stays set
        // until it is cleared. The buffer is declared first so that it outlives the stream
        // pointing to it.
        full_buffer full;
        std::ostream out(&full);
        std::istringstream in;
        std::ostringstream err;
        EXPECT_EQ(eccfit::program_main(toy, static_cast<int>(argv.size()), argv.data(), in, out, err), 1) << argv[1];
        // A plain stream cannot say why a write failed, so the message ends without a reason.
        EXPECT_EQ(err.str(), "toy: cannot write to standard output\n") << argv[1];
    }
}

// Written to a descriptor, the failure says why, as the system gave it.
TEST(command_line, a_failed_write_says_why) {
    // On Linux this device opens normally and then fails writes with ENOSPC, just as a full disk
    // would.
    int full = ::open("/dev/full", O_WRONLY);
    // GTEST_SKIP returns from the test, so nothing below runs with an invalid descriptor.
    if (full < 0) GTEST_SKIP() << "no /dev/full";
    for (std::vector<const char*> argv :
         {std::vector<const char*>{"toy", "1", "x"}, std::vector<const char*>{"toy", "--help"},
          std::vector<const char*>{"toy", "--batch"}}) {
        // Two rows for the --batch case to read. The stream is rebuilt each time, so no case finds
        // it already used up.
        std::istringstream text("1 x\n2 y\n");
        eccfit::stream_source in(text);
        // The cases share one descriptor, so the sink must leave it open when it goes away; a
        // closed one would fail with another error than ENOSPC. It is closed once, after the loop.
        eccfit::fd_sink out(full);
        std::ostringstream err_text;
        eccfit::stream_sink err(err_text);
        EXPECT_EQ(eccfit::program_main(toy, static_cast<int>(argv.size()), argv.data(), in, out, err), 1) << argv[1];
        // The expected reason is taken from strerror, because its wording depends on the system.
        EXPECT_EQ(err_text.str(), "toy: cannot write to standard output: " + std::string(std::strerror(ENOSPC)) + "\n")
            << argv[1];
    }
    ::close(full);
}

}  // namespace
