// Batch mode on several threads: the same bytes, in the same order, for any
// number of jobs.

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>

#include <eccfit/codes/registry.h>
#include <eccfit/frame/threads.h>
#include <eccfit/tests/support/run_program.h>
#include <eccfit/tests/support/usage_errors.h>

using eccfit::program_spec;
using eccfit::testing::run;
using eccfit::testing::run_output;
using eccfit::testing::words;

namespace {

// Callers read errors from `out` too: one_run_per_line puts results and error lines into one
// string, so comparing `out` alone also checks that each error falls between the right results.
run_output run_merged(const program_spec& program, const std::vector<std::string>& options, const std::string& input) {
    return run(program, options, input, true);
}

// A few hundred lines, longer than several chunks: configurations with
// varied rates, blank lines, comments, lines with too few fields and
// unknown widths.
std::vector<std::string> sweep(const program_spec& program) {
    std::vector<std::string> lines;
    for (int i = 0; i < 400; ++i) {
        // The first field runs from 1 to 7 and the width alternates, x4 for even i and x8 for odd:
        // i = 3 starts "4 x8". A program with a single field gets no width.
        std::string line = std::to_string(1 + i % 7) + (program.field_count > 1 ? i % 2 ? " x8" : " x4" : "");
        // Fields 0 and 1 are already written, so f starts at 2. The values are tenths from 0.0 to
        // 10.0: i = 1, f = 2 gives 59 % 101 / 10.0 = 5.9.
        for (int f = 2; f < program.field_count; ++f) line += " " + std::to_string((i * 37 + f * 11) % 101 / 10.0);
        // The first branch that matches wins, and i = 5, 7, 11 and 13 are the first hits of the
        // four. The width branch needs field_count > 1: without " x" in the line, find gives npos
        // and replace throws.
        if (i % 17 == 5)
            line = i % 2 ? "" : "  \t";
        else if (i % 23 == 7)
            line = "# line " + std::to_string(i + 1);
        else if (i % 29 == 11 && program.field_count > 1)
            line.replace(line.find(" x"), 3, " x2");
        else if (i % 31 == 13 && program.field_count > 1)
            line = "2 x8 1 1";
        lines.push_back(line);
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    // The last line gets its line end too, so element n of the vector is input line n + 1.
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// What one run per line prints, each failure as batch mode reports it.
std::string one_run_per_line(const program_spec& program, const std::vector<std::string>& lines) {
    std::string expected;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        std::vector<std::string> args = words(lines[n]);
        // Skipped lines print nothing but still advance n, so the numbers put into later errors
        // count them. The empty check comes first because args[0] needs a word to exist.
        if (args.empty() || args[0][0] == '#') continue;
        run_output one = run(program, args);
        if (one.status == 0) {
            expected += one.out;
            continue;
        }
        // Only the first line of the error text is kept; whatever a single run prints after it is
        // not expected from a batch.
        std::string error = one.err.substr(0, one.err.find('\n'));
        error.insert(error.find(": ") + 2, "line " + std::to_string(n + 1) + ": ");
        std::size_t unit = error.find("(argument ");  // a batch line has fields
        // unit is the place of the bracket, so the 8 letters of "argument" start one further on:
        // "(argument 2" becomes "(field 2".
        if (unit != std::string::npos) error.replace(unit + 1, 8, "field");
        expected += error + "\n";
    }
    return expected;
}

// The empty entry leaves the option out. The others cover both spellings, with a space and with
// "=", and both ends of the accepted range, 0 and 1024.
const std::vector<std::vector<std::string>> job_counts = {
    {}, {"--jobs", "1"}, {"--jobs=2"}, {"--jobs", "3"}, {"--jobs", "8"}, {"--jobs", "0"}, {"--jobs", "1024"},
};

TEST(jobs, every_count_prints_what_one_run_per_line_prints) {
    for (const program_spec* program :
         {&eccfit::secded_program, &eccfit::single_chip_program, &eccfit::double_chip_program}) {
        std::vector<std::string> lines = sweep(*program);
        std::string expected = one_run_per_line(*program, lines);
        // one_run_per_line inserts ": line " for each failed line, so finding it means that at
        // least one line failed and the whole batch must end with status 1, even though the other
        // lines succeed.
        int status = expected.find(": line ") == std::string::npos ? 0 : 1;
        for (const std::vector<std::string>& jobs : job_counts) {
            std::vector<std::string> options = {"--batch"};
            options.insert(options.end(), jobs.begin(), jobs.end());
            run_output r = run_merged(*program, options, joined(lines));
            EXPECT_EQ(r.status, status) << program->name << " " << options.back();
            EXPECT_EQ(r.out, expected) << program->name << " " << options.back();
        }
    }
}

TEST(jobs, every_count_prints_the_same_csv) {
    for (const program_spec* program : {&eccfit::secded_program, &eccfit::double_chip_program}) {
        std::string input = joined(sweep(*program));
        // The run on one job is the reference here, so this test compares job counts with each
        // other and not with single runs. Printing 17 digits lets small differences show.
        run_output one = run_merged(*program, {"--batch", "--csv", "--digits", "17", "--jobs", "1"}, input);
        for (const std::vector<std::string>& jobs : job_counts) {
            std::vector<std::string> options = {"--batch", "--csv", "--digits", "17"};
            options.insert(options.end(), jobs.begin(), jobs.end());
            run_output r = run_merged(*program, options, input);
            EXPECT_EQ(r.status, one.status) << program->name << " " << options.back();
            EXPECT_EQ(r.out, one.out) << program->name << " " << options.back();
        }
    }
}

// Closing the pool ends its workers once the queue is empty: every task
// queued before still runs, and one submitted after runs on the caller.
TEST(jobs, a_closed_pool_finishes_its_queue) {
    // WebAssembly without threads starts none: the batch then runs on the caller.
    if (eccfit::worker_pool(1).size() == 0) GTEST_SKIP() << "no threads on this platform";
    // Several workers add to this at once, so it is atomic. It is declared outside the block so
    // that it outlives the pool whose tasks refer to it.
    std::atomic<int> done{0};
    {
        eccfit::worker_pool pool(4);
        ASSERT_EQ(pool.size(), 4);
        for (int i = 0; i < 1000; ++i) pool.submit([&done] { ++done; });
        pool.close();
        std::thread::id ran_on;
        pool.submit([&ran_on, &done] {
            ran_on = std::this_thread::get_id();
            ++done;
        });
        // ran_on is read without a lock. That works only because the task has already run on this
        // thread by the time submit returns.
        EXPECT_EQ(ran_on, std::this_thread::get_id());
    }
    // The 1000 tasks queued before close and the one submitted after it. The count is read once
    // the pool has gone out of scope.
    EXPECT_EQ(done, 1001);
}

TEST(jobs, usage_errors) {
    // Each case pairs arguments with the message they must give: a missing value, numbers just
    // outside the range, text around the digits, an empty value, the option without '--batch', and
    // a longer name that must not be taken for '--jobs'.
    eccfit::testing::expect_usage_errors(
        eccfit::double_chip_program,
        {
            {{"--batch", "--jobs"}, "option '--jobs' needs a number from 0 to 1024"},
            {{"--batch", "--jobs", "1025"}, "invalid number of jobs '1025' (expected 0 to 1024)"},
            {{"--batch", "--jobs", "10000"}, "invalid number of jobs '10000' (expected 0 to 1024)"},
            {{"--batch", "--jobs=-1"}, "invalid number of jobs '-1' (expected 0 to 1024)"},
            {{"--batch", "--jobs", "2x"}, "invalid number of jobs '2x' (expected 0 to 1024)"},
            {{"--batch", "--jobs", " 4"}, "invalid number of jobs ' 4' (expected 0 to 1024)"},
            {{"--batch", "--jobs="}, "invalid number of jobs '' (expected 0 to 1024)"},
            {{"--jobs", "2", "1", "x4", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1"},
             "option '--jobs' needs '--batch'"},
            {{"--jobs=0"}, "option '--jobs' needs '--batch'"},
            {{"--jobsx", "--batch"}, "unknown option '--jobsx'"},
        });
}

}  // namespace
