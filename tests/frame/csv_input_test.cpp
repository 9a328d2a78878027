// CSV input: records split as RFC 4180 quotes them, the header mapped to
// the fields by name, rows run as the same fields would run positionally,
// and output fed back as input giving the same output.

#include <gtest/gtest.h>

#include <eccfit/codes/registry.h>
#include <eccfit/frame/csv_input.h>
#include <eccfit/tests/support/run_program.h>

using eccfit::program_spec;
using eccfit::testing::ones;
using eccfit::testing::run;
using eccfit::testing::run_output;
using eccfit::testing::tenths;
using eccfit::testing::with;
using eccfit::testing::words;

namespace {

using cells = std::vector<std::string>;

// Physical lines go in one at a time. take returns true once a record is complete; while a quote
// is open it returns false, and the next line continues the same cell with the LF put back in
// between, so "multi and line",x give the cells multi LF line and x.
TEST(csv_records, split_as_rfc_4180_quotes_them) {
    struct {
        // A CR at the end of a line is dropped as part of the line end only when no quote is open.
        // In the case of "multi CR, line" CR, the first CR stays in the cell and the second, after
        // the closing quote, goes.
        std::vector<std::string> lines;  // physical lines, without their LF
        cells expected;
        // A malformed record still counts as complete: take returns true and the fault is left in
        // error, so the caller can go on with the next line.
        bool malformed;
    } cases[] = {
        {{"a,b,c"}, {"a", "b", "c"}, false},
        {{"a,b,c\r"}, {"a", "b", "c"}, false},  // CR LF line end
        {{""}, {""}, false},
        {{","}, {"", ""}, false},
        {{"a,"}, {"a", ""}, false},
        {{"\"\""}, {""}, false},
        {{"\"\",\"\""}, {"", ""}, false},
        {{"\"a,b\",c"}, {"a,b", "c"}, false},
        {{"\"a\"\"b\""}, {"a\"b"}, false},
        {{"\"\"\"\""}, {"\""}, false},
        {{"\" a \", b "}, {" a ", " b "}, false},
        {{"a\"b,c"}, {"a\"b", "c"}, false},  // a quote inside an unquoted cell is kept
        {{"\"a\"b,c"}, {}, true},            // malformed: the cells do not matter
        {{"\"x\" ,y"}, {}, true},
        {{"\"multi", "line\",x"}, {"multi\nline", "x"}, false},
        {{"\"multi\r", "line\"\r"}, {"multi\r\nline"}, false},  // CR LF inside quotes stays
        {{"\"x\r", "\r", "y\""}, {"x\r\n\r\ny"}, false},
        {{"\"a\"\"", "\"\"\""}, {"a\"\n\""}, false},
        {{"\"", "", "# not a comment", "\""}, {"\n\n# not a comment\n"}, false},
        {{"1,\"a\r\"\r"}, {"1", "a\r"}, false},  // a CR inside quotes before the line end
        {{std::string("a\0b,c", 5)}, {std::string("a\0b", 3), "c"}, false},
    };
    for (const auto& c : cases) {
        eccfit::csv_records records;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            bool done = records.take(c.lines[i]);
            // The last line, and no earlier one, must finish the record. An early true would cut a
            // quoted cell in two, and a late one would swallow the line that follows.
            EXPECT_EQ(done, i + 1 == c.lines.size()) << c.lines[0];
            EXPECT_EQ(records.open(), !done) << c.lines[0];
        }
        EXPECT_EQ(!records.error.empty(), c.malformed) << c.lines[0];
        if (!c.malformed) {
            EXPECT_EQ(records.cells, c.expected) << c.lines[0];
        }
    }
    // The reader starts each record afresh.
    eccfit::csv_records records;
    // Leaves an error behind on purpose, for the next call to clear.
    records.take("\"a\"b");
    EXPECT_TRUE(records.take("x,y"));
    EXPECT_EQ(records.cells, (cells{"x", "y"}));
    EXPECT_EQ(records.error, "");
}

// A record holds no more cells than it is told to keep, however many it
// has: a line of a million commas costs a count, not a million strings.
TEST(csv_records, cells_past_those_kept_are_counted_only) {
    eccfit::csv_records records;
    // The limit is a setting of the reader and not of one record, so it also holds for the second
    // record below.
    records.keep = 2;
    EXPECT_TRUE(records.take("a,\"b,c\"," + std::string(1048574, ',')));
    EXPECT_EQ(records.cells, (cells{"a", "b,c"}));
    // There are 1048576 commas outside quotes, one after a, one after the quoted cell and 1048574
    // in the tail, and a record has one cell more than it has separators.
    EXPECT_EQ(records.count, 1048577u);
    // The third cell lies past the two kept, yet its quotes are still followed: the doubled quote
    // on the next line is text, the one after w closes the cell, and q is then the fault. The
    // count also starts again, from 1048577 to 3.
    EXPECT_FALSE(records.take("x,y,\"z"));
    EXPECT_TRUE(records.take("\"\"w\"q"));
    EXPECT_EQ(records.cells, (cells{"x", "y"}));
    EXPECT_EQ(records.count, 3u);
    EXPECT_EQ(records.error, "text after the closing quote of cell 3");
}

TEST(csv_header, maps_fields_by_name_and_keeps_the_other_columns_in_order) {
    const program_spec& one = eccfit::single_chip_program;
    struct {
        cells header;
        // For each field in the program's order, the 0-based input column that holds it. In the
        // second case scale is field 0 and stands in column 16, while pr5, the last field, stands
        // in column 1.
        std::vector<std::size_t> field_column;
        // Fields appear under the program's own key, so " tr5 " becomes tr5 and SCALE becomes
        // scale, while other columns keep their name, even an empty one. Of the 22 columns in the
        // second case five are output columns, which leaves 17.
        cells names;  // of the columns the output shows
    } cases[] = {
        {{"scale", "width", "tr0", "pr0", "tr1", "pr1", "tr2", "pr2", "tr3", "pr3", "tr4", "pr4", "tr5", "pr5"},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
         {"scale", "width", "tr0", "pr0", "tr1", "pr1", "tr2", "pr2", "tr3", "pr3", "tr4", "pr4", "tr5", "pr5"}},
        // Any order, any case, blanks around names; other columns pass
        // through in input order; output columns are dropped.
        {{"id",  "PR5", " tr5 ", "Code", "pr4",   "tr4",   "pr3",          "tr3",  "CE_tr", "pr2",    "tr2",
          "pr1", "tr1", "pr0",   "tr0",  "Width", "SCALE", "log10_sdc_PR", "note", "",      "sdc_pr", "LOG10_CE_TR"},
         {16, 15, 14, 13, 12, 11, 10, 9, 7, 6, 5, 4, 2, 1},
         {"id", "pr5", "tr5", "pr4", "tr4", "pr3", "tr3", "pr2", "tr2", "pr1", "tr1", "pr0", "tr0", "width", "scale",
          "note", ""}},
    };
    for (const auto& c : cases) {
        eccfit::csv_columns columns;
        std::string error;
        // Stops the test on failure, as the checks below would otherwise compare columns that were
        // never filled.
        ASSERT_TRUE(eccfit::read_csv_header(one, c.header, columns, error)) << error;
        // Counts the dropped columns too, because the rows still carry cells for them.
        EXPECT_EQ(columns.width, c.header.size());
        EXPECT_EQ(columns.field_column, c.field_column);
        EXPECT_EQ(columns.names, c.names);
        EXPECT_EQ(columns.kept.size(), c.names.size());
    }
}

TEST(csv_header, a_missing_or_repeated_column_is_named) {
    // Names are compared without regard to case, and the message spells the repeated name as it
    // stands in the later column. Pass-through columns must be unique as well, as n shows. A
    // repeat is reported ahead of a missing field: the last case lacks scale and width, but the
    // message is about x\ty. When several fields are missing, the first in field order is named.
    struct {
        const program_spec* program;
        cells header;
        const char* error;
    } cases[] = {
        {&eccfit::secded_program, {"id"}, "the header has no column 'scale' (scale factor)"},
        {&eccfit::secded_program, {"scale", "Scale"}, "the header repeats column 'Scale' (columns 1 and 2)"},
        {&eccfit::secded_program, {"scale", "n", "m", "n"}, "the header repeats column 'n' (columns 2 and 4)"},
        {&eccfit::single_chip_program,
         {"scale", "width", "tr0", "pr0", "tr1", "pr1", "tr2", "pr2", "pr3", "tr4", "pr4", "tr5", "pr5"},
         "the header has no column 'tr3' (transient FIT rate of mode 3)"},
        {&eccfit::double_chip_program, {"scale", "sc\x1b[1mle"}, "the header has no column 'width' (device width)"},
        {&eccfit::double_chip_program, {"x\ty", "x\ty"}, "the header repeats column 'x\\ty' (columns 1 and 2)"},
    };
    for (const auto& c : cases) {
        eccfit::csv_columns columns;
        std::string error;
        EXPECT_FALSE(eccfit::read_csv_header(*c.program, c.header, columns, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
    // Output columns may repeat: they are dropped.
    eccfit::csv_columns columns;
    std::string error;
    EXPECT_TRUE(
        eccfit::read_csv_header(eccfit::secded_program, {"code", "scale", "CODE", "CE_tr", "ce_tr"}, columns, error));
    EXPECT_EQ(columns.names, (cells{"scale"}));
}

// Pairs a program with input lines that the tests run both as positional batch input and, through
// shuffled_csv, as CSV rows.
struct program_lines {
    const program_spec* program;
    std::vector<std::string> lines;  // each a configuration, as positional batch input
};

// Both the comparison with positional input and the round trip run over this table. A line needs a
// text for every field of its program, since shuffled_csv indexes them all, and no commas or
// quotes, since it writes them unquoted. The values include infinities, nan, negative zero and
// 1e-5000, which is far below the smallest double.
const program_lines configurations[] = {
    {&eccfit::secded_program, {"1", "2.5", "-1", "0x1p-3", "nan", "-inf", "1e-5000", "0"}},
    {&eccfit::single_chip_program,
     {"1 x4" + ones, "1 x8" + ones, "2 x4" + tenths, "1e300 x8" + tenths, "1 x4 0 0 0 0 0 0 0 0 0 0 0 0",
      "-0 x4 inf 1 1 1 1 1 1 1 1 1 1 nan"}},
    {&eccfit::double_chip_program,
     {"1 x4" + tenths, "3 x8" + ones, "1 x4 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.0 0 1.2",
      "1 x8 1 1 0 0 0 0 0 0 0 0 0 0"}},
};

// Joins the cells as they are and adds no quotes, so a cell with a comma, quote or line break must
// come in already quoted.
std::string csv_row(const cells& row) {
    std::string text;
    for (std::size_t i = 0; i < row.size(); ++i) text += (i ? "," : "") + row[i];
    return text + "\n";
}

// The configurations as CSV: the fields in reverse order, keys in upper
// case, an id column first and a note column among them.
std::string shuffled_csv(const program_lines& c) {
    const program_spec& p = *c.program;
    cells header = {"id"};
    // Counting down puts the last field first, so a program that read columns by position instead
    // of by name would give other results wherever it has more than one field.
    for (int f = p.field_count - 1; f >= 0; --f) {
        std::string key = p.field_keys[f];
        // toupper is defined for unsigned char values and EOF alone, so a plain char, which may be
        // negative, is converted first.
        for (char& k : key) k = static_cast<char>(std::toupper(static_cast<unsigned char>(k)));
        header.push_back(key);
        // The note column follows the middle field: after field 7 of 14, or after field 0 when
        // there is just one. The row loop uses the same condition, and the two must agree or the
        // cells would shift against the header.
        if (f == p.field_count / 2) header.push_back("note");
    }
    std::string text = "# a study\n" + csv_row(header);
    int n = 0;
    for (const std::string& line : c.lines) {
        cells fields = words(line);
        cells row = {"run" + std::to_string(++n)};
        for (int f = p.field_count - 1; f >= 0; --f) {
            row.push_back(fields[static_cast<std::size_t>(f)]);
            // This cell holds a comma, doubled quotes and a CR LF, so each row covers two physical
            // lines. Line numbers in messages therefore differ from those of the positional run.
            if (f == p.field_count / 2) row.push_back("\"said \"\"hi\"\", then\r\nleft\"");
        }
        // After the first row come an empty line and an indented comment ending in CR LF. Both
        // have to be skipped without being taken for a row.
        text += csv_row(row) + (n == 1 ? "\n  # between rows\r\n" : "");
    }
    return text;
}

// Messages with their "line N: " taken out.
std::string without_line_numbers(std::string text) {
    for (std::size_t at = 0; (at = text.find(": line ", at)) != std::string::npos;)
        text.erase(at + 2, text.find(": ", at + 2) + 2 - (at + 2));
    return text;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

TEST(csv_input, rows_print_what_the_same_fields_print_positionally) {
    for (const auto& c : configurations) {
        // The settings run from the default digits over 17, enough to tell any two doubles apart,
        // to 40, the largest count the command line accepts. A difference in how a number is read
        // would show in the last digits.
        for (const std::vector<std::string>& options :
             {std::vector<std::string>{}, {"--digits", "17"}, {"--output-format=text"}, {"--digits=40"}}) {
            // Text output, asked for, shows the values alone.
            run_output positional = run(*c.program, with(options, {"--batch"}), joined(c.lines));
            run_output r =
                run(*c.program, with(options, {"--input-format=csv", "--output-format=text"}), shuffled_csv(c));
            EXPECT_EQ(r.status, 0) << c.program->name << r.err;
            // The same warnings, each naming its own line.
            EXPECT_EQ(without_line_numbers(r.err), without_line_numbers(positional.err));
            EXPECT_EQ(r.out, positional.out) << c.program->name;
        }
    }
}

// This works because the code and rate columns of the output, with their log10 forms, are dropped
// when read back, while fields and pass-through columns are kept. The rates are computed again
// from the fields, so rates rounded to three digits by --digits 3 are never used as input.
TEST(csv_input, output_fed_back_as_input_gives_the_same_output) {
    for (const auto& c : configurations) {
        for (const std::vector<std::string>& options : {std::vector<std::string>{"--csv"},
                                                        {"--csv", "--log10"},
                                                        {"--output-format=csv", "--digits", "40"},
                                                        {"--csv", "--log10", "--digits", "3"}}) {
            // From positional input, and from CSV input with pass-through
            // columns.
            for (const std::string& first :
                 {run(*c.program, with(options, {"--batch"}), joined(c.lines)).out,
                  run(*c.program, with(options, {"--input-format=csv"}), shuffled_csv(c)).out}) {
                run_output again = run(*c.program, with(options, {"--input-format=csv"}), first);
                EXPECT_EQ(again.status, 0) << again.err;
                EXPECT_EQ(again.out, first) << c.program->name;
                // A third pass shows that the output has settled and does not drift from one
                // reading to the next.
                EXPECT_EQ(run(*c.program, with(options, {"--input-format=csv"}), again.out).out, first);
            }
        }
    }
    // The pass-through columns come out in input order, unchanged.
    run_output r =
        run(eccfit::secded_program, {"--input-format=csv", "--csv"}, "id,Scale,note\n\"a,1\",2,\"x\"\"y\"\nb,1, z \n");
    // The code comes first, then the kept columns in input order, then the rates. Cells that need
    // quotes get them again, " z " keeps its blanks, and Scale is written as scale. Scale 2 gives
    // twice the rates of scale 1: 2 * 17.1528 = 34.3056.
    EXPECT_EQ(r.out,
              "code,id,scale,note,CE_tr,CE_pr,DUE_tr,DUE_pr,SDC_tr,SDC_pr\n"
              "SECDED,\"a,1\",2,\"x\"\"y\",34.3056,34.0234,5.39912,6.60487,0.141354,0.185676\n"
              "SECDED,b,1, z ,17.1528,17.0117,2.69956,3.30243,0.0706768,0.0928378\n");
}

TEST(csv_input, a_byte_order_mark_starting_the_input_is_skipped) {
    // The reference is plain input without the mark. The run compared with it also uses CR LF line
    // ends, and neither may leave a trace in the output.
    std::string expected = run(eccfit::secded_program, {"--input-format=csv", "--csv"}, "scale,id\n1,a\n").out;
    EXPECT_EQ(run(eccfit::secded_program, {"--input-format=csv", "--csv"}, "\xef\xbb\xbfscale,id\r\n1,a\r\n").out,
              expected);
    // Anywhere else it is text.
    run_output r = run(eccfit::secded_program, {"--input-format=csv", "--csv"}, "\n\xef\xbb\xbfscale\n1\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "eccfit_bitwise: the header has no column 'scale' (scale factor)");
}

TEST(csv_input, cells_that_look_like_formulas_are_written_as_text) {
    // Spreadsheets take a cell that begins with =, +, - or @ as a formula. An apostrophe in front
    // turns it into text, in the header as well as in the rows.
    run_output r = run(eccfit::secded_program, {"--input-format=csv", "--csv"}, "=cmd,scale,@x\n+1+1,1,-a\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "code,'=cmd,scale,'@x,CE_tr,CE_pr,DUE_tr,DUE_pr,SDC_tr,SDC_pr\n"
              "SECDED,'+1+1,1,'-a,17.1528,17.0117,2.69956,3.30243,0.0706768,0.0928378\n");
    // Read back, the guarded texts stay as they are.
    EXPECT_EQ(run(eccfit::secded_program, {"--input-format=csv", "--csv"}, r.out).out, r.out);
}

TEST(csv_input, header_errors_are_usage_errors) {
    struct {
        const program_spec* program;
        std::string input;
        const char* first_line;
    } cases[] = {
        {&eccfit::secded_program, "# no scale\nid,factor\n1,1\n",
         "eccfit_bitwise: the header has no column 'scale' (scale factor)"},
        {&eccfit::secded_program, "scale,SCALE\n1,1\n",
         "eccfit_bitwise: the header repeats column 'SCALE' (columns 1 and 2)"},
        {&eccfit::secded_program, "\"sc\"ale\n1\n",
         "eccfit_bitwise: the header has text after the closing quote of cell 1"},
        {&eccfit::double_chip_program, "scale,width,tr0,pr0\n1,x4,1,1\n",
         "eccfit_symbol_two: the header has no column 'tr1' (transient FIT rate of mode 1)"},
        {&eccfit::single_chip_program, "scale,width,tr0,pr0,tr1,pr1,tr2,pr2,tr3,pr3,tr4,pr4,tr5,pr5,tr4\n",
         "eccfit_symbol_one: the header repeats column 'tr4' (columns 11 and 15)"},
    };
    for (const auto& c : cases) {
        // The result must not depend on the output format: even --csv may not print its own header
        // before the input header has been accepted.
        for (const char* output : {"--output-format=text", "--csv", "--output-format=jsonl"}) {
            run_output r = run(*c.program, {"--input-format=csv", output}, c.input);
            EXPECT_EQ(r.status, 2) << c.first_line;
            EXPECT_EQ(r.out, "") << c.first_line;
            // Only the first line is compared, since the usage text follows it. Unlike row errors,
            // header errors carry no line number.
            EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first_line);
            EXPECT_NE(r.err.find("\nUsage: "), std::string::npos);
        }
    }
}

TEST(csv_input, bad_rows_are_reported_by_line_and_the_rest_go_on) {
    const program_spec& two = eccfit::double_chip_program;
    std::string header = "scale,width,tr0,pr0,tr1,pr1,tr2,pr2,tr3,pr3,tr4,pr4,tr5,pr5\n";
    std::string good = "1,x4,0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9,1.0,1.1,1.2\n";
    // The expected text comes from a positional run of the same values, so this test does not
    // depend on the numbers the program computes.
    std::string good_out = run(two, words("1 x4" + tenths)).out;
    struct {
        std::string input, out, err;
    } cases[] = {
        {header + good + "1,x4\n" + good, good_out + good_out,
         "eccfit_symbol_two: line 3: 2 cells where the header has 14\n"},
        {header + "\n# comment\n" + good + "1,x4," + good + good, good_out + good_out,
         "eccfit_symbol_two: line 5: 16 cells where the header has 14\n"},
        {header + "1,x2,1,1,1,1,1,1,1,1,1,1,1,1\n" + good, good_out,
         "eccfit_symbol_two: line 2: unknown device width 'x2' (expected x4 or x8)\n"},
        {header + "\"1\n\n\",x4\n" + good, good_out, "eccfit_symbol_two: line 2: 2 cells where the header has 14\n"},
        {header + "\"1\"x,x4,1,1,1,1,1,1,1,1,1,1,1,1\n" + good, good_out,
         "eccfit_symbol_two: line 2: text after the closing quote of cell 1\n"},
        {header + good + "\"1,x4,1\n" + good, good_out,
         "eccfit_symbol_two: line 3: the input ends inside a quoted cell\n"},
        {header + "\"1,5\",x4,1,1,1,1,1,1,1,1,1,1,1,1\n", run(two, words("1 x4" + ones)).out,
         "eccfit_symbol_two: line 2: warning: '1,5' read as 1\n"},
    };
    for (const auto& c : cases) {
        run_output r = run(two, {"--input-format=csv", "--output-format=text"}, c.input);
        // One failed row makes the status 1 although the other rows print; a warning alone leaves
        // it at 0.
        EXPECT_EQ(r.status, c.err.find(": warning: ") == std::string::npos ? 1 : 0) << c.input;
        EXPECT_EQ(r.out, c.out) << c.input;
        EXPECT_EQ(r.err, c.err) << c.input;
    }
    // A quote left open fails its record once it spans more than the
    // bound, and the lines after it start afresh.
    std::string open = header + "\"1" + std::string(eccfit::csv_input::max_record_bytes / 2 - 3, 'x') + "\n" +
                       std::string(eccfit::csv_input::max_record_bytes / 2, 'y') + "\n" + good;
    run_output bounded = run(two, {"--input-format=csv", "--output-format=text"}, open);
    EXPECT_EQ(bounded.status, 1);
    EXPECT_EQ(bounded.out, good_out);
    EXPECT_EQ(bounded.err, "eccfit_symbol_two: line 2: a record longer than 1048576 bytes (a quote left open?)\n");
    // So does a record of several lines past the bound that its last line
    // closes; one just within it runs.
    const std::string half(eccfit::csv_input::max_record_bytes / 2, 'y');
    for (bool past : {true, false}) {
        // With past set, the quoted cell alone has 1048579 bytes, three over the bound. Otherwise
        // it is 64 shorter, and with the comma and the 52 bytes of the remaining cells the record
        // comes to 1048568. A longer good row could push that case over the bound.
        const std::string quoted = "\"" + half + "\n" + half.substr(0, half.size() - (past ? 0 : 64)) + "\"";
        run_output r = run(two, {"--input-format=csv", "--output-format=text"},
                           "id," + header + quoted + "," + good.substr(0, good.size() - 1) + "\n" + "b," + good);
        EXPECT_EQ(r.status, past ? 1 : 0);
        EXPECT_EQ(r.err,
                  past ? "eccfit_symbol_two: line 2: a record longer than 1048576 bytes (a quote left open?)\n" : "");
        // Text output shows no id, so a row that runs prints exactly good_out. The row with id b
        // runs either way.
        EXPECT_EQ(r.out, past ? good_out : good_out + good_out);
    }
    // With --strict a number not read in full fails its row.
    run_output r = run(two, {"--input-format=csv", "--strict"}, cases[6].input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "eccfit_symbol_two: line 2: invalid number '1,5' (read as 1)\n");
}

// A header is required once there is input to read, but input that is empty or holds just comments
// is no error. CSV output then falls back on the program's own keys, while a given header still
// decides the columns, as with id.
TEST(csv_input, input_without_rows_prints_the_header_alone) {
    struct {
        const char* input;
        const char* csv;
    } cases[] = {
        {"", "code,scale,CE_tr,CE_pr,DUE_tr,DUE_pr,SDC_tr,SDC_pr\n"},
        {"# only a comment\n\n", "code,scale,CE_tr,CE_pr,DUE_tr,DUE_pr,SDC_tr,SDC_pr\n"},
        {"Scale\r\n", "code,scale,CE_tr,CE_pr,DUE_tr,DUE_pr,SDC_tr,SDC_pr\n"},
        {"id,scale\n", "code,id,scale,CE_tr,CE_pr,DUE_tr,DUE_pr,SDC_tr,SDC_pr\n"},
    };
    for (const auto& c : cases) {
        // These formats have no header of their own, so no rows means no output at all.
        for (const char* output : {"--output-format=text", "--output-format=jsonl"}) {
            run_output r = run(eccfit::secded_program, {"--input-format=csv", output}, c.input);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out, "");
        }
        run_output r = run(eccfit::secded_program, {"--input-format=csv", "--csv"}, c.input);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.csv);
        EXPECT_EQ(r.err, "");
    }
}

TEST(csv_input, every_count_of_jobs_prints_the_same) {
    const program_spec& two = eccfit::double_chip_program;
    std::string input = "id,scale,width,tr0,pr0,tr1,pr1,tr2,pr2,tr3,pr3,tr4,pr4,tr5,pr5\n";
    // Builds rows that differ in shape, so that work divided among jobs has uneven pieces: every
    // seventh record spans two lines, widths alternate, and every third line ends in CR LF.
    for (int i = 0; i < 300; ++i) {
        input += "\"r" + std::to_string(i) + (i % 7 ? "" : "\n") + "\"," + std::to_string(1 + i % 5) +
                 (i % 2 ? ",x8" : ",x4");
        // Gives rates from 0.0 to 10.0 that are the same on each run. For i = 1 and f = 2 it is
        // (37 + 22) % 101 / 10.0 = 5.9.
        for (int f = 2; f < two.field_count; ++f) input += "," + std::to_string((i * 37 + f * 11) % 101 / 10.0);
        // Rows 3, 44, 85 and so on up to 290 get one cell too many. These eight failures are why
        // the status below is 1, and they must not disturb the order of the rows around them.
        if (i % 41 == 3) input += ",extra";
        input += i % 3 ? "\n" : "\r\n";
    }
    run_output one = run(two, {"--input-format=csv", "--output-format=jsonl", "--jobs", "1"}, input, true);
    EXPECT_EQ(one.status, 1);
    // The run with one job is the reference. Rows may be finished in another order when several
    // jobs share them, but they have to be printed in the order of the input.
    for (const char* jobs : {"2", "3", "8", "0"}) {
        run_output r = run(two, {"--input-format=csv", "--output-format=jsonl", "--jobs", jobs}, input, true);
        EXPECT_EQ(r.status, one.status) << jobs;
        EXPECT_EQ(r.out, one.out) << jobs;
    }
}

}  // namespace
