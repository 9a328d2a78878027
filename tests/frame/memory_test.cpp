// Memory that runs out at each allocation a batch run makes, one at a time,
// on whichever thread makes it: the run ends as a message and a failure,
// never as a crash, a hang or a wrong line, and what it printed is the
// output of the lines before.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include <eccfit/codes/registry.h>
#include <eccfit/tests/support/run_program.h>

namespace {

// The allocation that fails, counted down from the next one; 0 fails none.
std::atomic<long> countdown{0};
// Whether memory stays exhausted once an allocation has failed, and whether
// one has.
std::atomic<bool> persistent{false}, exhausted{false};
// Allocations made so far.
std::atomic<long> made{0};

}  // namespace

void* operator new(std::size_t n) {
    made.fetch_add(1, std::memory_order_relaxed);
    if (exhausted.load(std::memory_order_relaxed)) throw std::bad_alloc();
    if (countdown.load(std::memory_order_relaxed) > 0 && countdown.fetch_sub(1) == 1) {
        if (persistent.load(std::memory_order_relaxed)) exhausted = true;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using eccfit::testing::run;
using eccfit::testing::run_output;

// A stream's room taken in advance, so that the test's own streams never
// allocate: standard output and error take no memory of the program's.
class fixed_buffer : public std::streambuf {
public:
    fixed_buffer() : text_(std::size_t{1} << 20, '\0') { setp(&text_[0], &text_[0] + text_.size()); }
    std::string str() const { return std::string(pbase(), pptr()); }

private:
    std::string text_;
};

// The run with its `k`-th allocation failing (0: none), counting only the
// program's own; how many it made.
run_output run_failing(const std::vector<std::string>& args, const std::string& input, long k, long& count) {
    std::vector<const char*> argv{eccfit::single_chip_program.name};
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::istringstream in(input);
    fixed_buffer out_text, err_text;
    std::ostream out(&out_text), err(&err_text);
    long before = made.load();
    countdown = k;
    int status =
        eccfit::program_main(eccfit::single_chip_program, static_cast<int>(argv.size()), argv.data(), in, out, err);
    exhausted = false;
    count = made.load() - before;
    if (k > 0 && countdown.exchange(0) > 0) count = -1;  // fewer allocations than k
    return {status, out_text.str(), err_text.str()};
}

// The i-th configuration, as a text line or a CSV row.
std::string configuration(int i, bool csv) {
    std::string line = std::to_string(1 + i % 7) + (i % 2 ? " x8" : " x4") + eccfit::testing::tenths;
    if (csv)
        for (char& c : line)
            if (c == ' ') c = ',';
    return line;
}

const std::string csv_header = "scale,width,tr0,pr0,tr1,pr1,tr2,pr2,tr3,pr3,tr4,pr4,tr5,pr5\n";

// Lines of several fields, so that a split line is seen again on a retry
// (a text line ends in a blank); a blank and a comment line, and one that
// fails, among them.
std::string input_lines(int count, bool csv) {
    std::string in = csv ? csv_header : "";
    for (int i = 0; i < count; ++i) {
        in += configuration(i, csv) + (csv ? "\n" : " \n");
        if (i == 5 && !csv) in += "\n# a comment\n";
        if (i == 9) in += csv ? "1,x16,1,1,1,1,1,1,1,1,1,1,1,1\n" : "1 x16" + eccfit::testing::ones + "\n";
    }
    return in;
}

// Where `out` ends: after how many whole records, or -1 mid-record.
int whole_records(const std::string& out, const std::vector<std::string>& records) {
    std::size_t at = 0;
    for (std::size_t k = 0; k <= records.size(); ++k) {
        if (at == out.size()) return static_cast<int>(k);
        if (k == records.size() || out.compare(at, records[k].size(), records[k]) != 0) return -1;
        at += records[k].size();
    }
    return -1;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
    }
    return lines;
}

// Every `stride`-th allocation of the run failing in turn, once or for good:
// the run either gets over it unseen, or ends in whole records, says it ran
// out of memory last, and says nothing else but what the run says anyway.
void check_allocations(const std::vector<std::string>& args, int lines, long stride = 1) {
    const bool csv = std::find(args.begin(), args.end(), "--input-format=csv") != args.end();
    const std::string in = input_lines(lines, csv);
    const run_output whole = run(eccfit::single_chip_program, args, in);
    ASSERT_EQ(whole.status, 1);  // the x16 line
    ASSERT_EQ(lines_of(whole.err).size(), 1u);
    // The output a line at a time: the header, then each configuration's.
    const std::string header = run(eccfit::single_chip_program, args, csv ? csv_header : "").out;
    std::vector<std::string> records{header};
    std::string joined = header;
    for (int i = 0; i < lines; ++i) {
        std::string line = (csv ? csv_header : "") + configuration(i, csv) + "\n";
        records.push_back(run(eccfit::single_chip_program, args, line).out.substr(header.size()));
        joined += records.back();
    }
    ASSERT_EQ(whole.out, joined);
    const std::string oom = "eccfit_symbol_one: out of memory";
    const std::vector<std::string> may_say = {lines_of(whole.err)[0], oom};

    long total = 0;
    run_failing(args, in, 0, total);
    ASSERT_GT(total, 100);
    for (bool for_good : {false, true}) {
        persistent = for_good;
        for (long k = 1; k <= total + 5; k += stride) {
            long count = 0;
            run_output r = run_failing(args, in, k, count);
            SCOPED_TRACE(std::string(for_good ? "from" : "at") + " allocation " + std::to_string(k) + " of about " +
                         std::to_string(total));
            if (r.err.find("out of memory") == std::string::npos) {
                EXPECT_EQ(r.status, whole.status);
                EXPECT_EQ(r.out, whole.out);
                EXPECT_EQ(r.err, whole.err);
                continue;
            }
            EXPECT_GE(count, 0);
            EXPECT_EQ(r.status, 1);
            std::vector<std::string> said = lines_of(r.err);
            for (const std::string& line : said)
                EXPECT_NE(std::find(may_say.begin(), may_say.end(), line), may_say.end()) << line;
            EXPECT_EQ(said.back(), oom);
            EXPECT_GE(whole_records(r.out, records), 0) << r.out;
        }
    }
    persistent = false;
}

TEST(memory, every_allocation_of_a_batch_on_one_thread) { check_allocations({"--batch", "--jobs", "1"}, 40); }

TEST(memory, every_allocation_of_a_batch_on_threads) { check_allocations({"--batch", "--jobs", "4"}, 40); }

TEST(memory, every_allocation_of_csv_in_and_out) {
    check_allocations({"--input-format=csv", "--csv", "--jobs", "1"}, 40);
    check_allocations({"--input-format=csv", "--output-format=jsonl", "--jobs", "3"}, 40);
}

// Past the first chunk: later chunks reuse the first's room.
TEST(memory, allocations_of_several_chunks) {
    check_allocations({"--batch", "--jobs", "1"}, 150, 3);
    check_allocations({"--batch", "--jobs", "2"}, 300, 7);
}

}  // namespace
