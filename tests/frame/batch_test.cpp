// Batch mode and its CSV output, against one run per configuration.

#include <gtest/gtest.h>

#include <numeric>
#include <sstream>

#include <eccfit/codes/registry.h>
#include <eccfit/frame/csv.h>
#include <eccfit/frame/csv_input.h>
#include <eccfit/tests/support/run_program.h>
#include <eccfit/tests/support/usage_errors.h>

using eccfit::program_spec;
using eccfit::testing::ones;
using eccfit::testing::run;
using eccfit::testing::run_output;
using eccfit::testing::tenths;
using eccfit::testing::with;
using eccfit::testing::words;

namespace {

run_output run_batch(const program_spec& program, const std::vector<std::string>& options, const std::string& input) {
    return run(program, options, input);
}

struct program_lines {
    const program_spec* program;
    std::vector<std::string> lines;  // each a configuration
};

const program_lines configurations[] = {
    {&eccfit::secded_program, {"1", "  2.5\t", "-1 extra fields", "0x1p-3", "nan", "-inf", "1e-5000", "abc", "3\r"}},
    {&eccfit::single_chip_program,
     {"1 x4" + ones, "1 x8" + ones, "\t2\tx4" + tenths + "  extra ", "1e300 x8" + tenths,
      "1 x4 0 0 0 0 0 0 0 0 0 0 0 0", "1 x4 1 0 0 0 0 0 0 0 0 0 0 0", "-0 x4 inf 1 1 1 1 1 1 1 1 1 1 nan",
      "1 x4" + tenths + "\r"}},
    {&eccfit::double_chip_program,
     {"1 x4" + tenths, "3 x8" + ones, "1 x4 0 0 0 0 0 0 0 0 0 0 1 1", "0x10 x8 1e-9 2 3 4 5 6 7 8 9 10 11 12"}},
};

TEST(batch, prints_what_one_run_per_line_prints) {
    for (const auto& c : configurations) {
        for (const std::vector<std::string>& digits :
             {std::vector<std::string>{}, {"--digits", "3"}, {"--digits=17"}, {"--digits", "40"}}) {
            std::string input, expected, warnings;
            int number = 0;
            for (const std::string& line : c.lines) {
                input += line + "\n";
                run_output one = run(*c.program, with(digits, words(line)));
                ASSERT_EQ(one.status, 0) << line;
                expected += one.out;
                // A warning names its line in a batch.
                ++number;
                std::string prefix = std::string(c.program->name) + ": ";
                for (std::size_t at = 0; (at = one.err.find(prefix, at)) != std::string::npos; at += prefix.size())
                    one.err.insert(at + prefix.size(), "line " + std::to_string(number) + ": ");
                warnings += one.err;
            }
            run_output r = run_batch(*c.program, with(digits, {"--batch"}), input);
            EXPECT_EQ(r.status, 0) << c.program->name;
            EXPECT_EQ(r.err, warnings) << c.program->name;
            EXPECT_EQ(r.out, expected) << c.program->name;
            // A last line without its newline is still a line.
            input.pop_back();
            EXPECT_EQ(run_batch(*c.program, with(digits, {"--batch"}), input).out, expected) << c.program->name;
        }
    }
}

TEST(batch, bad_lines_are_reported_by_number_and_the_rest_go_on) {
    const program_spec& one = eccfit::single_chip_program;
    std::string good = run(one, words("1 x4" + ones)).out;
    struct {
        const program_spec* program;
        std::string input, out, err;
    } cases[] = {
        {&one, "1 x2" + ones + "\n1 x4" + ones + "\n", good,
         "eccfit_symbol_one: line 1: unknown device width 'x2' (expected x4 or x8)\n"},
        {&one, "1 x4" + ones + "\n1 x4 1\n\n# a comment\n   \n\t# indented\n1 X4" + ones + "\n1 x4" + ones, good + good,
         "eccfit_symbol_one: line 2: missing permanent FIT rate of mode 0 (field 4 of 14)\n"
         "eccfit_symbol_one: line 7: unknown device width 'X4' (expected x4 or x8)\n"},
        {&eccfit::double_chip_program, "1\n1 x4 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.0 1.1\n", "",
         "eccfit_symbol_two: line 1: missing device width (field 2 of 14)\n"
         "eccfit_symbol_two: line 2: missing permanent FIT rate of mode 5 (field 14 of 14)\n"},
        {&one, "  #1 x2\n1 x4" + ones + "1#x\n1 x4" + ones + " # words after the fields are ignored\n",
         run(one, words("1 x4" + ones + "1")).out + good, "eccfit_symbol_one: line 2: warning: '11#x' read as 11\n"},
    };
    for (const auto& c : cases) {
        run_output r = run_batch(*c.program, {"--batch"}, c.input);
        EXPECT_EQ(r.status, c.err.find(": warning: ") != std::string::npos || c.err.empty() ? 0 : 1) << c.input;
        EXPECT_EQ(r.out, c.out) << c.input;
        EXPECT_EQ(r.err, c.err) << c.input;
    }
}

TEST(batch, input_with_nothing_to_run_prints_nothing) {
    for (const char* input : {"", "\n", "# only a comment\n\n", "  \t \r\n"}) {
        run_output r = run_batch(eccfit::secded_program, {"--batch"}, input);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(run_batch(eccfit::secded_program, {"--batch", "--csv"}, input).out,
                  "code,scale,CE_tr,CE_pr,DUE_tr,DUE_pr,SDC_tr,SDC_pr\n");
    }
}

TEST(batch, usage_errors) {
    eccfit::testing::expect_usage_errors(
        eccfit::secded_program,
        {
            {{"--batch", "--digits", "0"}, "invalid number of digits '0' (expected 1 to 40)"},
            {{"--batch", "--log10"}, "option '--log10' needs '--output-format=csv' or '--output-format=jsonl'"},
        },
        "1\n");
}

// The value after the label on each of the six lines of a block.
std::vector<std::string> block_values(const std::string& block) {
    std::vector<std::string> values;
    std::istringstream in(block);
    std::string line;
    std::getline(in, line);  // the banner
    while (std::getline(in, line)) values.push_back(line.substr(line.find(':') + 1));
    return values;
}

TEST(csv, a_header_then_the_fields_as_given_and_the_one_run_values) {
    const char* headers[] = {
        "code,scale,CE_tr,CE_pr,DUE_tr,DUE_pr,SDC_tr,SDC_pr\n",
        "code,scale,width,tr0,pr0,tr1,pr1,tr2,pr2,tr3,pr3,tr4,pr4,tr5,pr5,CE_tr,CE_pr,DUE_tr,DUE_pr,SDC_tr,SDC_pr\n",
        "code,scale,width,tr0,pr0,tr1,pr1,tr2,pr2,tr3,pr3,tr4,pr4,tr5,pr5,CE_tr,CE_pr,DUE_tr,DUE_pr,SDC_tr,SDC_pr\n",
    };
    int h = 0;
    for (const auto& c : configurations) {
        for (const std::vector<std::string>& digits : {std::vector<std::string>{}, {"--digits", "12"}}) {
            std::string input, expected = headers[h];
            for (const std::string& line : c.lines) {
                input += line + "\n";
                std::vector<std::string> fields = words(line);
                fields.resize(c.program->field_count);  // extras are not echoed
                std::vector<std::string> values = block_values(run(*c.program, with(digits, words(line))).out);
                fields.insert(fields.end(), values.begin(), values.end());
                std::string row = c.program->banner;
                for (const std::string& f : fields) row += "," + f;
                expected += row + "\n";
            }
            run_output r = run_batch(*c.program, with(digits, {"--batch", "--csv"}), input);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out, expected) << c.program->name;
        }
        ++h;
    }
}

TEST(csv, odd_fields_are_quoted_and_formulas_guarded) {
    struct {
        std::string field, written;
    } cases[] = {
        {"1", "1"},
        {"", ""},
        {"1,5", "\"1,5\""},
        {"a\"b", "\"a\"\"b\""},
        {"\"", "\"\"\"\""},
        {"1\r2", "\"1\r2\""},
        {"x\n", "\"x\n\""},
        {"1\r\n2", "\"1\r\n2\""},
        {"x\r", "\"x\r\""},
        {"'x;y'", "'x;y'"},
        // A cell a spreadsheet would run as a formula shows as text...
        {"=1+2", "'=1+2"},
        {"+x", "'+x"},
        {"-1x", "'-1x"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tcmd", "'\tcmd"},
        {"\r=1", "\"'\r=1\""},
        {"=1,2", "\"'=1,2\""},
        {"=\"a\"", "\"'=\"\"a\"\"\""},
        {"-", "'-"},
        {"+", "'+"},
        {"=", "'="},
        {std::string("-1\0x", 4), std::string("'-1\0x", 5)},
        // ...and so does one that strtod would read in full but a
        // spreadsheet reads as a formula...
        {"-nan(SUM)", "'-nan(SUM)"},
        {"-nan(A1)", "'-nan(A1)"},
        {"+0x41", "'+0x41"},
        {"-0x1p-3", "'-0x1p-3"},
        {"-infinity", "'-infinity"},
        {"+nan", "'+nan"},
        {"-INF", "'-INF"},
        {"+inf", "'+inf"},
        {"\t5", "'\t5"},
        {"-1e", "'-1e"},
        {"-.", "'-."},
        {"-1e+", "'-1e+"},
        // ...but a decimal number stays a number.
        {"-1", "-1"},
        {"+5", "+5"},
        {"1e-5", "1e-5"},
        {"-1.5e+300", "-1.5e+300"},
        {"-.5E3", "-.5E3"},
        {"-5.", "-5."},
        {"-inf", "-inf"},  // as the programs print it
        {"-nan", "-nan"},
        {"a=1", "a=1"},
        {" =1", " =1"},
        {"nan", "nan"},
    };
    for (const auto& c : cases) {
        std::string row = "a,";
        eccfit::append_csv_field(row, c.field);
        EXPECT_EQ(row, "a," + c.written) << c.field;
        // The reader takes the cell back as it was, the guard aside, fed
        // one line at a time as the line reader gives them.
        eccfit::csv_records records;
        bool complete = false;
        for (std::size_t at = 0; at <= row.size();) {
            std::size_t lf = std::min(row.find('\n', at), row.size());
            EXPECT_FALSE(complete) << c.field;
            complete = records.take(std::string_view(row).substr(at, lf - at));
            at = lf + 1;
        }
        bool guarded = (c.written[0] == '\'' || c.written.compare(0, 2, "\"'") == 0) && c.field[0] != '\'';
        EXPECT_TRUE(complete) << c.field;
        EXPECT_EQ(records.error, "") << c.field;
        EXPECT_EQ(records.cells, (std::vector<std::string>{"a", guarded ? "'" + c.field : c.field})) << c.field;
    }
    // Through the program: the odd field is echoed quoted and read as atof
    // reads it.
    run_output r = run_batch(eccfit::secded_program, {"--batch", "--csv"}, "2,5\n\"3\"\n=2+3\n");
    std::istringstream rows(r.out);
    std::string header, first, second, third;
    std::getline(rows, header);
    std::getline(rows, first);
    std::getline(rows, second);
    std::getline(rows, third);
    EXPECT_EQ(first.substr(0, 21), "SECDED,\"2,5\",34.3056,");
    EXPECT_EQ(second.substr(0, 17), "SECDED,\"\"\"3\"\"\",0,");
    EXPECT_EQ(third.substr(0, 13), "SECDED,'=2+3,");
}

// Input that arrives a line at a time, as from a program that waits for each
// answer before it writes the next line; it notes what output had gone out
// whenever the reader has to wait.
class lockstep_input : public std::streambuf {
public:
    lockstep_input(std::vector<std::string> lines, const std::string& sent) : lines_(std::move(lines)), sent_(sent) {}
    std::vector<std::string> seen;

private:
    int_type underflow() override {
        seen.push_back(sent_);
        if (next_ == lines_.size()) return traits_type::eof();
        current_ = lines_[next_++];
        setg(&current_[0], &current_[0], &current_[0] + current_.size());
        return traits_type::to_int_type(current_[0]);
    }
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
    std::string current_;
    const std::string& sent_;
};

// Output that reaches its destination only when flushed or full.
class held_output : public std::streambuf {
public:
    std::string sent;

private:
    int_type overflow(int_type c) override {
        sync();
        if (!traits_type::eq_int_type(c, traits_type::eof())) sent += traits_type::to_char_type(c);
        return traits_type::not_eof(c);
    }
    int sync() override {
        sent.append(pbase(), pptr());
        setp(buffer_, buffer_ + sizeof buffer_);
        return 0;
    }
    char buffer_[1 << 16] = {};
};

// A run fed `pieces` one at a time: its status, what had gone out at each
// wait for input, and its standard error.
struct lockstep_run {
    int status;
    std::vector<std::string> seen;
    std::string sent, err;
};

lockstep_run run_lockstep(const program_spec& program, const std::vector<std::string>& options,
                          const std::vector<std::string>& pieces) {
    std::vector<const char*> argv{program.name};
    for (const std::string& a : options) argv.push_back(a.c_str());
    held_output out_buffer;
    lockstep_input in_buffer(pieces, out_buffer.sent);
    std::istream in(&in_buffer);
    std::ostream out(&out_buffer);
    std::ostringstream err;
    int status = eccfit::program_main(program, static_cast<int>(argv.size()), argv.data(), in, out, err);
    return {status, in_buffer.seen, out_buffer.sent, err.str()};
}

// What must have gone out at each wait: `before` at the first, then all
// that the pieces read so far print.
std::vector<std::string> answers(const program_spec& program, const std::vector<std::string>& options,
                                 const std::vector<std::string>& pieces, const std::string& before) {
    std::vector<std::string> expected = {before};
    for (std::size_t k = 1; k <= pieces.size(); ++k)
        expected.push_back(
            run_batch(program, options, std::accumulate(pieces.begin(), pieces.begin() + k, std::string())).out);
    return expected;
}

TEST(batch, answers_each_line_before_waiting_for_the_next) {
    const program_spec& program = eccfit::single_chip_program;
    // The fourth piece arrives as several lines at once: they run together.
    std::vector<std::string> pieces = {"1 x4" + ones + "\n", "2 x8" + ones + "\n", "1 x2" + ones + "\n",
                                       "1 x4" + tenths + "\n2 x4" + ones + "\n1 x2\n\n3 x8" + tenths + "\n",
                                       "1 x4" + tenths + "\n"};
    for (bool csv : {false, true}) {
        for (const char* jobs : {"1", "4"}) {
            std::vector<std::string> options = {"--batch", "--jobs", jobs};
            if (csv) options.push_back("--csv");
            lockstep_run r = run_lockstep(program, options, pieces);
            EXPECT_EQ(r.status, 1);
            // Before the first wait the CSV header, if any, has gone out.
            std::vector<std::string> expected = answers(program, options, pieces, run_batch(program, options, "").out);
            EXPECT_EQ(r.seen, expected) << jobs;
            EXPECT_EQ(r.sent, expected.back()) << jobs;
        }
    }
}

TEST(batch, answers_each_csv_record_before_waiting_for_the_next) {
    const program_spec& program = eccfit::secded_program;
    // The header comes alone and is answered at once in CSV; a quoted cell
    // whose line end ends a piece waits for the next.
    std::vector<std::string> pieces = {"# named\nid,scale\r\n",   "a,1\r\n",     "\"b\n",
                                       "c\",2\n\"d\",3\nshort\n", "e,\"1,5\"\n", "f,4\ng,5\n"};
    for (const char* output : {"--csv", "--output-format=jsonl"}) {
        for (const char* jobs : {"1", "4"}) {
            std::vector<std::string> options = {"--input-format=csv", output, "--jobs", jobs};
            lockstep_run r = run_lockstep(program, options, pieces);
            EXPECT_EQ(r.status, 1);
            // The header is not known before it arrives.
            std::vector<std::string> expected = answers(program, options, pieces, "");
            EXPECT_EQ(r.seen, expected) << output << " " << jobs;
            EXPECT_EQ(r.sent, expected.back()) << output << " " << jobs;
            EXPECT_EQ(r.err,
                      "eccfit_bitwise: line 7: 1 cell where the header has 2\n"
                      "eccfit_bitwise: line 8: warning: '1,5' read as 1\n");
        }
    }
}

// A piece that fills a chunk to the line and then ends in lines that take
// no slot (a blank, a comment) leaves the reader with nothing new to hold:
// the full chunk must still go out before the reader waits.
TEST(batch, answers_a_full_chunk_of_csv_rows_before_waiting) {
    const program_spec& program = eccfit::secded_program;
    for (int jobs : {1, 2, 4}) {
        std::string rows;
        for (int i = 0; i < 64 * jobs; ++i) rows += "1\n";
        std::vector<std::string> pieces = {"scale\n", rows + "\n# note\n", "2\n"};
        std::vector<std::string> options = {"--input-format=csv", "--output-format=jsonl", "--jobs",
                                            std::to_string(jobs)};
        lockstep_run r = run_lockstep(program, options, pieces);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.seen, answers(program, options, pieces, "")) << jobs;
    }
}

}  // namespace
