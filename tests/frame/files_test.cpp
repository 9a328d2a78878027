// Batch input from FILE operands and as JSON Lines: each file read as
// standard input would be, messages naming the file and line, one header
// for all, and output fed back in giving the same output.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <eccfit/codes/registry.h>
#include <eccfit/frame/quote.h>
#include <eccfit/kernel/format.h>
#include <eccfit/kernel/normaliser.h>
#include <eccfit/secded/secded_model.h>
#include <eccfit/symbol/double_chip_model.h>
#include <eccfit/tests/support/run_program.h>

using eccfit::testing::ones;
using eccfit::testing::run;
using eccfit::testing::run_output;
using eccfit::testing::tenths;
using eccfit::testing::words;

namespace {

const eccfit::program_spec& two = eccfit::double_chip_program;

const std::string header = "scale,width,tr0,pr0,tr1,pr1,tr2,pr2,tr3,pr3,tr4,pr4,tr5,pr5\n";
const std::string row_tenths = "1,x4,0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9,1.0,1.1,1.2\n";
const std::string row_ones = "2,x8,1,1,1,1,1,1,1,1,1,1,1,1\n";

// A file of the running test's own, gone when it ends: ctest runs the
// tests of this program side by side, and their files share names.
struct temp_file {
    std::string path;
    temp_file(const std::string& name, const std::string& text)
        : path(::testing::TempDir() + "eccfit_files_test_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name) {
        std::ofstream(path, std::ios::binary) << text;
    }
    ~temp_file() { std::remove(path.c_str()); }
};

// What a single input gives.
std::string csv_out(const std::vector<std::string>& options, const std::string& text) {
    return run(two, options, text).out;
}

TEST(files, each_csv_file_has_its_header_and_the_output_one) {
    temp_file a("a.csv", "# first\n" + header + row_tenths);
    temp_file b("b.csv", header + row_ones + "1,x2,1,1,1,1,1,1,1,1,1,1,1,1\n");
    run_output r = run(two, {"--input-format=csv", a.path, "-", b.path}, "\n" + header + row_ones);
    // What the three inputs give as one input of the same rows.
    std::string all = csv_out({"--input-format=csv"}, header + row_tenths + row_ones + row_ones);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, all);
    EXPECT_EQ(r.err, "eccfit_symbol_two: " + b.path + ":3: unknown device width 'x2' (expected x4 or x8)\n");
}

// A file says how much of it is left, and the workers start only where
// enough is: SECDED files that end soon after the lines that wait for the
// workers, and long after, and symbol-code files just past their own start
// and well past it, print on many jobs what they print on one.
TEST(files, long_files_print_the_same_for_any_jobs) {
    const struct {
        const eccfit::program_spec& program;
        int lines;
    } cases[] = {
        {eccfit::secded_program, 17000},
        {eccfit::secded_program, 40000},
        {two, 70},
        {two, 200},
    };
    for (const auto& c : cases) {
        std::string text;
        for (int i = 0; i < c.lines; ++i)
            text += std::to_string(1 + i % 97 / 10.0) +
                    (c.program.field_count > 1 ? " x4 1 2 3 4 5 6 7 8 9 10 11 12" : "") + "\n";
        temp_file f(std::to_string(c.lines) + ".txt", text);
        run_output one = run(c.program, {"--batch", "--jobs", "1", f.path});
        ASSERT_EQ(one.status, 0) << one.err;
        for (const char* jobs : {"4", "0"}) {
            run_output many = run(c.program, {"--batch", "--jobs", jobs, f.path});
            EXPECT_EQ(many.status, 0) << many.err;
            EXPECT_TRUE(many.out == one.out) << c.lines << " lines, --jobs " << jobs;
        }
    }
}

TEST(files, fields_files_and_standard_input_read_alike) {
    std::string one = "1 x4" + tenths + "\n", other = "2 x8" + ones + "\n";
    temp_file a("a.txt", one);
    run_output r = run(two, {"--batch", a.path, "--", "-"}, other);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, run(two, {"--batch"}, one + other).out);
    // A number not read in full names the file's line; its comma may be
    // CSV's.
    temp_file bad("bad.txt", "# a comment\n2 x8 1 1 1 1 1 1 1 1 1 1 1 1,5\n");
    run_output w = run(two, {"--batch", bad.path}, "");
    EXPECT_EQ(w.status, 0);
    EXPECT_EQ(w.err, "eccfit_symbol_two: " + bad.path +
                         ":2: warning: '1,5' read as 1\n"
                         "eccfit_symbol_two: hint: if the input is CSV, read it with '--input-format=csv'\n");
}

TEST(files, a_file_that_cannot_be_read_fails_and_the_others_go_on) {
    temp_file a("a.csv", header + row_tenths);
    const std::string missing = ::testing::TempDir() + "eccfit_files_test_missing.csv";
    run_output r = run(two, {"--input-format=csv", missing, a.path}, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, csv_out({"--input-format=csv"}, header + row_tenths));
    // The name as the programs quote it (a Windows path's backslashes too).
    EXPECT_EQ(r.err, "eccfit_symbol_two: " + eccfit::quote(missing) + ": No such file or directory\n");
#if !defined(_WIN32)
    // A directory opens, and fails at its first read (Windows refuses to
    // open it).
    run_output d = run(two, {"--batch", ::testing::TempDir()}, "");
    EXPECT_EQ(d.status, 1);
    EXPECT_NE(d.err.find("cannot read '"), std::string::npos) << d.err;
#endif
}

TEST(files, a_later_header_must_name_the_same_columns) {
    temp_file a("a.csv", header + row_tenths);
    temp_file b("b.csv", "id," + header + "7," + row_ones);
    temp_file c("c.csv", "SCALE,width,tr0,pr0,tr1,pr1,tr2,pr2,tr3,pr3,tr4,pr4,tr5,pr5\n" + row_ones);
    run_output same = run(two, {"--input-format=csv", a.path, c.path}, "");
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(same.out, csv_out({"--input-format=csv"}, header + row_tenths + row_ones));
    run_output r = run(two, {"--input-format=csv", a.path, b.path}, "");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(
        r.err.substr(0, r.err.find('\n')),
        "eccfit_symbol_two: " + b.path + ":1: the columns differ from those of " + a.path + ":1: which the output has");
    // A header without a field names its file and line too.
    temp_file d("d.csv", "\nscale,width\n");
    run_output no = run(two, {"--input-format=csv", d.path}, "");
    EXPECT_EQ(no.status, 2);
    EXPECT_EQ(no.err.substr(0, no.err.find('\n')),
              "eccfit_symbol_two: " + d.path + ":2: the header has no column 'tr0' (transient FIT rate of mode 0)");
}

TEST(formats, a_table_in_gives_the_same_kind_out_unless_asked) {
    std::string csv = header + "1,x4,0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9,1.0,1.1,1.2\n";
    EXPECT_EQ(run(two, {"--input-format=csv"}, csv).out, run(two, {"--input-format=csv", "--csv"}, csv).out);
    EXPECT_EQ(run(two, {"--input-format=csv", "--output-format=text"}, csv).out, run(two, words("1 x4" + tenths)).out);
    std::string jsonl = run(two, {"--input-format=csv", "--output-format=jsonl"}, csv).out;
    EXPECT_EQ(run(two, {"--input-format=jsonl"}, jsonl).out, jsonl);
    EXPECT_EQ(run(two, {"--input-format=jsonl", "--csv"}, jsonl).out, run(two, {"--input-format=csv"}, csv).out);
}

TEST(formats, csv_read_as_fields_gets_one_hint) {
    run_output r = run(two, {"--batch"}, header + row_tenths + row_ones);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "eccfit_symbol_two: line 1: missing device width (field 2 of 14)\n"
              "eccfit_symbol_two: hint: if the input is CSV, read it with '--input-format=csv'\n"
              "eccfit_symbol_two: line 2: missing device width (field 2 of 14)\n"
              "eccfit_symbol_two: line 3: missing device width (field 2 of 14)\n");
    // Lines without a comma that fail get none.
    EXPECT_EQ(run(two, {"--batch"}, "1 x4\n").err,
              "eccfit_symbol_two: line 1: missing transient FIT rate of mode 0 (field 3 of 14)\n");
}

TEST(jsonl_input, fields_as_strings_or_numbers_and_other_keys_pass_through) {
    const std::string csv =
        "id,SCALE,width,tr0,pr0,tr1,pr1,tr2,pr2,tr3,pr3,tr4,pr4,tr5,pr5\n"
        "a,1,x4,0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9,1.0,1.1,1.2\n"
        "b \"q\",2,x8,1,1,1,1,1,1,1,1,1,1,1,1e-4000\n";
    const std::string jsonl =
        "{\"id\":\"a\",\"SCALE\":1,\"width\":\"x4\",\"tr0\":0.1,\"pr0\":\"0.2\",\"tr1\":0.3,\"pr1\":0.4,\"tr2\":0.5,"
        "\"pr2\":0.6,\"tr3\":0.7,\"pr3\":0.8,\"tr4\":0.9,\"pr4\":1.0,\"tr5\":1.1,\"pr5\":1.2}\n"
        "\n"
        // Keys in another order, escapes, and a number beyond the range.
        " { \"pr5\" : 1e-4000, \"width\":\"\\u0078\\u0038\", \"id\":\"b \\\"q\\\"\",\"SCALE\":\"2\",\"tr0\":1,"
        "\"pr0\":1,\"tr1\":1,\"pr1\":1,\"tr2\":1,\"pr2\":1,\"tr3\":1,\"pr3\":1,\"tr4\":1,\"pr4\":1,\"tr5\":1 }\r\n";
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--csv"}, {"--output-format=jsonl", "--log10"}, {"--output-format=text"}}) {
        std::vector<std::string> as_csv = options, as_jsonl = options;
        as_csv.insert(as_csv.begin(), "--input-format=csv");
        as_jsonl.insert(as_jsonl.begin(), "--input-format=jsonl");
        run_output want = run(two, as_csv, csv), got = run(two, as_jsonl, jsonl);
        EXPECT_EQ(got.status, 0);
        EXPECT_EQ(got.out, want.out);
        EXPECT_EQ(got.err, "eccfit_symbol_two: line 3: warning: '1e-4000' out of range, read as 0\n");
    }
}

TEST(jsonl_input, objects_that_cannot_run_are_reported_by_line) {
    std::string first =
        "{\"scale\":1,\"width\":\"x4\",\"tr0\":1,\"pr0\":1,\"tr1\":1,\"pr1\":1,\"tr2\":1,\"pr2\":1,\"tr3\":1,\"pr3\":1,"
        "\"tr4\":1,\"pr4\":1,\"tr5\":1,\"pr5\":1";
    std::string good = first + "}\n";
    std::string good_out = run(two, words("1 x4" + ones)).out;
    struct {
        std::string line, err;
    } cases[] = {
        {first + ",\"extra\":2}", "key 'extra', which the first object does not have"},
        {"{\"scale\":1}", "no key 'width', which the first object has"},
        {first + ",\"scale\":2}", "the object repeats key 'scale'"},
        {"{\"scale\":null" + first.substr(first.find(',')) + "}", "key 'scale' holds neither a string nor a number"},
        {"[1]", "not a JSON object: expected '{' at byte 1"},
        {first + "} x", "not a JSON object: text after the object at byte " + std::to_string(first.size() + 3)},
        {"{\"scale\":01}", "not a JSON object: a number with a leading zero at byte 11"},
        {"{\"scale\":\"\\ud800\"}", "not a JSON object: a lone surrogate at byte 17"},
        {"{\"scale\":\"a", "not a JSON object: a string left open at byte 12"},
        {"{\"scale\":\"1\\u00002\"" + first.substr(first.find(',')) + "}", "key 'scale' holds a NUL character"},
    };
    for (const auto& c : cases) {
        run_output r = run(two, {"--input-format=jsonl", "--output-format=text"}, good + c.line + "\n" + good);
        EXPECT_EQ(r.status, 1) << c.line;
        EXPECT_EQ(r.out, good_out + good_out) << c.line;
        EXPECT_EQ(r.err, "eccfit_symbol_two: line 2: " + c.err + "\n") << c.line;
    }
    // A byte order mark before the first object is no part of it.
    EXPECT_EQ(run(two, {"--input-format=jsonl"}, "\xef\xbb\xbf" + good).out,
              run(two, {"--input-format=jsonl"}, good).out);
    // The first object sets the columns: one that cannot is a usage error.
    run_output r = run(two, {"--input-format=jsonl"}, "{\"scale\":1}\n" + good);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
              "eccfit_symbol_two: the first object has no key 'width' (device width)");
}

TEST(numbers, beyond_the_double_range_warn_and_fail_with_strict) {
    const eccfit::program_spec& bitwise = eccfit::secded_program;
    struct {
        const char* text;
        const char* read_as;  // empty: read without a word
    } cases[] = {
        {"1e-4000", "0"},    {"-1e-4000", "-0"},   {"0x1p-20000", "0"}, {".5e-400", "0"},    {"1e4000", "inf"},
        {"-1e4000", "-inf"}, {"0x1p99999", "inf"}, {"0e-4000", ""},     {"0.000e99999", ""}, {"inf", ""},
        {"-Infinity", ""},   {"1e-310", ""},  // kept as a subnormal, not lost
    };
    for (const auto& c : cases) {
        run_output r = run(bitwise, {c.text});
        EXPECT_EQ(r.status, 0) << c.text;
        std::string warning = *c.read_as ? std::string("eccfit_bitwise: warning: '") + c.text +
                                               "' out of range, read as " + c.read_as + "\n"
                                         : "";
        EXPECT_EQ(r.err, warning) << c.text;
        run_output strict = run(bitwise, {"--strict", c.text});
        EXPECT_EQ(strict.status, *c.read_as ? 2 : 0) << c.text;
        if (*c.read_as) {
            EXPECT_EQ(strict.err.substr(0, strict.err.find('\n')), std::string("eccfit_bitwise: invalid number '") +
                                                                       c.text + "' (out of range, read as " +
                                                                       c.read_as + ")");
        }
    }
    // In a batch, with --strict, the line fails and the rest go on.
    run_output r = run(bitwise, {"--batch", "--strict"}, "1\n1e4000\n2\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, run(bitwise, {"--batch"}, "1\n2\n").out);
    EXPECT_EQ(r.err, "eccfit_bitwise: line 2: invalid number '1e4000' (out of range, read as inf)\n");
}

TEST(domain, rates_past_a_fault_probability_of_one_warn) {
    const std::string warning =
        ": warning: FIT rates adding up to 1.2e+06 give a fault probability above 1: the result is outside the "
        "model's domain\n";
    for (const eccfit::program_spec* program : {&eccfit::double_chip_program}) {
        std::string over = "1 x4 1e5 1e5 1e5 1e5 1e5 1e5 1e5 1e5 1e5 1e5 1e5 1e5";
        run_output r = run(*program, words(over));
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, std::string(program->name) + warning);
        // Output and status stay as they are; below the bound nothing is said.
        run_output batch = run(*program, {"--batch"}, "1 x4" + ones + "\n" + over + "\n");
        EXPECT_EQ(batch.status, 0);
        EXPECT_EQ(batch.out, run(*program, words("1 x4" + ones)).out + r.out);
        EXPECT_EQ(batch.err, std::string(program->name) + ": line 2" + warning);
        EXPECT_EQ(run(*program, words("1 x4 8e4 8e4 8e4 8e4 8e4 8e4 8e4 8e4 8e4 8e4 8e4 8e4")).err, "");
    }
}

}  // namespace

namespace {

// The model's own rates times the scale factor, from the library, against
// what --unnormalised prints; the rescaled ones add up to 40.33 x scale.
TEST(unnormalised, prints_the_models_own_rates_times_the_scale) {
    const std::string line = "3 x8" + tenths;
    std::vector<std::string> args = words(line);
    eccfit::symbol_command_line in;
    std::string error;
    std::vector<const char*> fields;
    for (const std::string& a : args) fields.push_back(a.c_str());
    ASSERT_TRUE(eccfit::read_symbol_command_line(fields.data(), in, error));
    struct {
        const eccfit::program_spec* program;
        std::vector<std::string> args;
        eccfit::class_rates model;
    } cases[] = {
        {&eccfit::secded_program, {"3"}, eccfit::secded_class_rates()},
        {&eccfit::double_chip_program, args, eccfit::double_chip_class_rates(eccfit::make_double_chip_inputs(in))},
    };
    for (const auto& c : cases) {
        std::vector<std::string> options = {"--unnormalised", "--csv", "--digits=17"};
        options.insert(options.end(), c.args.begin(), c.args.end());
        run_output r = run(*c.program, options);
        EXPECT_EQ(r.status, 0);
        std::string row = std::string(c.program->banner);
        for (const std::string& a : c.args) row += "," + a;
        for (int k = 0; k < eccfit::class_count; ++k) row += "," + eccfit::format(c.model[k] * eccfit::real(3), 17);
        EXPECT_EQ(r.out.substr(r.out.find('\n') + 1), row + "\n") << c.program->name;
        // A batch prints the same.
        std::string input;
        for (const std::string& a : c.args) input += a + " ";
        EXPECT_EQ(run(*c.program, {"--unnormalised", "--csv", "--digits=17", "--batch"}, input + "\n").out, r.out);
        // Rescaled, the six add up to 40.33 times the scale, to rounding.
        eccfit::class_rates printed = eccfit::result_normaliser(c.model, eccfit::real(3));
        double total = 0;
        for (int k = 0; k < eccfit::class_count; ++k) total += eccfit::to_double(printed[k]);
        EXPECT_NEAR(total, 40.33 * 3, 1e-12);
    }
}

}  // namespace
