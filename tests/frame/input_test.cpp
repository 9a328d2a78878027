// Batch input that goes wrong: failed reads, lines past the bound, control
// characters and exhausted memory each end as a message and a failure,
// never as a silent success.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <sstream>
#include <thread>

#include <eccfit/codes/registry.h>
#include <eccfit/frame/io.h>
#include <eccfit/frame/line_reader.h>
#include <eccfit/frame/program.h>
#include <eccfit/tests/support/run_program.h>

using eccfit::program_spec;
using eccfit::testing::run;
using eccfit::testing::run_output;

namespace {

// Input that gives its text, then fails with `error` instead of ending.
class failing_source : public eccfit::byte_source {
public:
    failing_source(std::string text, int error_number) : text_(std::move(text)), errno_(error_number) {}
    long read(char* buf, std::size_t n) override {
        if (at_ == text_.size()) {
            error = errno_;
            return -1;
        }
        n = std::min(n, text_.size() - at_);
        std::memcpy(buf, text_.data() + at_, n);
        at_ += n;
        return static_cast<long>(n);
    }
    bool may_wait() override { return false; }

private:
    std::string text_;
    std::size_t at_ = 0;
    int errno_;
};

class string_sink : public eccfit::byte_sink {
public:
    std::string text;
    bool write(const char* data, std::size_t n) override {
        text.append(data, n);
        return true;
    }
};

run_output run_source(const program_spec& program, std::vector<std::string> args, eccfit::byte_source& in) {
    std::vector<const char*> argv{program.name};
    for (const std::string& a : args) argv.push_back(a.c_str());
    string_sink out, err;
    int status = eccfit::program_main(program, static_cast<int>(argv.size()), argv.data(), in, out, err);
    return {status, out.text, err.text};
}

std::string block_of_one() { return run(eccfit::secded_program, {"1"}).out; }

TEST(input, a_failed_read_is_a_failure_after_the_lines_before_it) {
    const std::string one_block = block_of_one();
    for (const char* jobs : {"1", "3"}) {
        failing_source in("1\n1\n", EIO);
        run_output r = run_source(eccfit::secded_program, {"--batch", "--jobs", jobs}, in);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, one_block + one_block);
        EXPECT_EQ(r.err, "eccfit_bitwise: cannot read standard input: " + std::string(std::strerror(EIO)) + "\n");
    }
    // A line cut short by the failure is not computed.
    failing_source in("1\n2", EISDIR);
    run_output r = run_source(eccfit::secded_program, {"--batch", "--csv"}, in);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, run(eccfit::secded_program, {"--batch", "--csv"}, "1\n").out);
}

// Input that arrives a byte at a time.
class trickling_source : public eccfit::byte_source {
public:
    explicit trickling_source(std::string text) : text_(std::move(text)) {}
    long read(char* buf, std::size_t n) override {
        if (at_ == text_.size() || n == 0) return 0;
        *buf = text_[at_++];
        return 1;
    }
    bool may_wait() override { return false; }

private:
    std::string text_;
    std::size_t at_ = 0;
};

// Editors start a file with a byte order mark: it is no part of the first
// line, however the input arrives. Anywhere else it is text, and a warning
// shows its bytes.
TEST(input, a_byte_order_mark_starting_the_input_is_passed_over) {
    const std::string bom = "\xef\xbb\xbf";
    const std::string expected = run(eccfit::secded_program, {"--batch"}, "2.5\n1\n").out;
    for (const char* jobs : {"1", "2"}) {
        run_output r = run(eccfit::secded_program, {"--batch", "--jobs", jobs}, bom + "2.5\n1\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, expected);
        EXPECT_EQ(r.err, "");
        trickling_source in(bom + "2.5\n1\n");
        r = run_source(eccfit::secded_program, {"--batch", "--jobs", jobs}, in);
        EXPECT_EQ(r.out, expected);
        EXPECT_EQ(r.err, "");
    }
    for (const std::string& only : {bom, bom + "\n"}) {
        trickling_source in(only);
        run_output r = run_source(eccfit::secded_program, {"--batch"}, in);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
    }
    run_output r = run(eccfit::secded_program, {"--batch"}, "1\n" + bom + "2.5\n");
    EXPECT_EQ(r.err, "eccfit_bitwise: line 2: warning: '\\357\\273\\2772.5' read as 0\n");
}

TEST(input, lines_past_the_bound_are_reported_and_passed_over) {
    const std::string one_block = block_of_one();
    std::string longest(eccfit::max_line_bytes, ' ');
    longest[0] = '#';  // a comment exactly at the bound is still a line
    std::string too_long(eccfit::max_line_bytes + 1, '1');
    // A CR before the LF is the line end's, not the line's; one further in
    // is the line's.
    std::string cr_inside = std::string(eccfit::max_line_bytes, '#') + "\r ";
    for (const char* jobs : {"1", "4"}) {
        run_output r =
            run(eccfit::secded_program, {"--batch", "--jobs", jobs},
                "1\n" + longest + "\n" + longest + "\r\n" + too_long + "\n1\n" + cr_inside + "\n" + too_long);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, one_block + one_block);
        EXPECT_EQ(r.err,
                  "eccfit_bitwise: line 4: line longer than 1048576 bytes\n"
                  "eccfit_bitwise: line 6: line longer than 1048576 bytes\n"
                  "eccfit_bitwise: line 7: line longer than 1048576 bytes\n");
    }
}

TEST(input, the_line_reader_holds_no_more_than_the_bound) {
    std::istringstream text(std::string(5 * eccfit::max_line_bytes, 'x') + "\nnext\n");
    eccfit::stream_source source(text);
    eccfit::line_reader lines(source);
    std::string line;
    EXPECT_EQ(lines.next(line), eccfit::line_reader::too_long);
    EXPECT_LE(line.capacity(), eccfit::max_line_bytes);
    EXPECT_EQ(lines.next(line), eccfit::line_reader::line);
    EXPECT_EQ(line, "next");
    EXPECT_EQ(lines.next(line), eccfit::line_reader::end);
}

TEST(input, control_characters_fail_their_line) {
    const std::string one_block = block_of_one();
    struct {
        std::string line;
        const char* message;  // empty: the line runs
    } cases[] = {
        {std::string("1\0", 2), "control character '\\000' at byte 2"},
        {std::string("\0", 1), "control character '\\000' at byte 1"},
        {"\f", "control character '\\f' at byte 1"},
        {"\v", "control character '\\v' at byte 1"},
        {"1\x1b]0;x\a", "control character '\\033' at byte 2"},
        {"1\x7f", "control character '\\177' at byte 2"},
        {"1\r2\r3\r", "control character '\\r' at byte 2"},  // CR-only line ends
        {"# note\x01", "control character '\\001' at byte 7"},
        {"\t1\t", ""},
        {"1\r", ""},
    };
    for (const auto& c : cases) {
        bool fails = *c.message != '\0';
        run_output r = run(eccfit::secded_program, {"--batch"}, c.line + "\n1\n");
        EXPECT_EQ(r.err, fails ? std::string("eccfit_bitwise: line 1: ") + c.message + "\n" : "") << c.message;
        EXPECT_EQ(r.status, fails ? 1 : 0) << c.message;
        EXPECT_EQ(r.out, fails ? one_block : one_block + one_block) << c.message;
        // The same as a last line without its LF.
        r = run(eccfit::secded_program, {"--batch"}, "1\n" + c.line);
        EXPECT_EQ(r.err, fails ? std::string("eccfit_bitwise: line 2: ") + c.message + "\n" : "") << c.message;
        EXPECT_EQ(r.out, fails ? one_block : one_block + one_block) << c.message;
    }
}

// A CR LF line end is a line end, whatever the input format: every line,
// comments and blank lines among them, reads and fails as with LF, down to
// the byte a message points at.
TEST(input, cr_lf_line_ends_read_as_lf_in_every_format) {
    struct {
        std::vector<std::string> options;
        std::string input;  // with LF line ends
    } cases[] = {
        {{"--batch"}, "# note\n\n  \t\n1\n2 extra\nabc\n1,5 # x\n4\x01\n\t3\t\n"},
        {{"--input-format=csv"}, "# note\n\nid, Scale \n  # between\na,1\nb,2,3\n\"c\",\"4\"\n\nd,5\n"},
        {{"--input-format=jsonl"},
         "# note\n\n{\"id\":\"a\",\"scale\":1}\n \t\n{\"id\":\"b\",\"scale\":2\n{\"id\":\"c\",\"scale\":3} x\n"
         "{\"id\":\"d\",\"scale\":\"4\"}\n"},
    };
    for (const auto& c : cases) {
        std::string crlf;
        for (char ch : c.input) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        run_output lf = run(eccfit::secded_program, c.options, c.input);
        run_output cr = run(eccfit::secded_program, c.options, crlf);
        EXPECT_EQ(lf.status, 1) << c.options[0];  // each case has a line that fails
        EXPECT_EQ(cr.status, lf.status) << c.options[0];
        EXPECT_EQ(cr.out, lf.out) << c.options[0];
        EXPECT_EQ(cr.err, lf.err) << c.options[0];
        // The same for a last line without its LF, which then ends in the CR.
        lf = run(eccfit::secded_program, c.options, c.input.substr(0, c.input.size() - 1));
        cr = run(eccfit::secded_program, c.options, crlf.substr(0, crlf.size() - 1));
        EXPECT_EQ(cr.out, lf.out) << c.options[0];
        EXPECT_EQ(cr.err, lf.err) << c.options[0];
    }
}

TEST(input, csv_input_refuses_the_same_lines) {
    const std::string header = "code,id,scale,CE_tr,CE_pr,DUE_tr,DUE_pr,SDC_tr,SDC_pr\n";
    const std::string row = run(eccfit::secded_program, {"--input-format=csv", "--csv"}, "id,scale\nb,1\n").out;
    std::string too_long(eccfit::max_line_bytes + 1, '1');
    run_output r =
        run(eccfit::secded_program, {"--input-format=csv", "--csv"}, "id,scale\na\f,1\n" + too_long + "\nb,1\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, row);
    EXPECT_EQ(row.compare(0, header.size(), header), 0);
    EXPECT_EQ(r.err,
              "eccfit_bitwise: line 2: control character '\\f' at byte 2\n"
              "eccfit_bitwise: line 3: line longer than 1048576 bytes\n");
}

// Inside a quoted cell such a line fails its record. A line with a control
// character is still read for its quotes, so that the record ends where it
// ends; a line past the bound makes the record too long, and the next line
// starts afresh. Either way the rows after it run, and nothing runs from
// the middle of a record.
TEST(input, a_refused_line_inside_a_quoted_cell_fails_its_record_alone) {
    const std::string rows =
        run(eccfit::secded_program, {"--input-format=csv", "--csv"}, "id,scale\ngood,2\ngood2,3\n").out;
    const std::string too_long(eccfit::max_line_bytes + 1, 'x');
    const struct {
        std::string record, message;
    } cases[] = {
        {"\"a\nb\001\",1\n", "line 3: control character '\\001' at byte 2"},
        {"\"a\nb\001\nc\",1\n", "line 3: control character '\\001' at byte 2"},
        {"\"a\n\f\n\001\nc\",1\n", "line 3: control character '\\f' at byte 1"},
        {"\"a\n" + too_long + "\",1\n", "line 2: a record longer than 1048576 bytes (a quote left open?)"},
        {"\"a\n" + too_long + "\n", "line 2: a record longer than 1048576 bytes (a quote left open?)"},
    };
    for (const auto& c : cases) {
        for (const char* jobs : {"1", "3"}) {
            run_output r = run(eccfit::secded_program, {"--input-format=csv", "--csv", "--jobs", jobs},
                               "id,scale\n" + c.record + "good,2\ngood2,3\n");
            EXPECT_EQ(r.status, 1) << c.message;
            EXPECT_EQ(r.out, rows) << c.message;
            EXPECT_EQ(r.err, "eccfit_bitwise: " + c.message + "\n");
        }
    }
    // A record that the refused line leaves open to the end fails there.
    run_output r = run(eccfit::secded_program, {"--input-format=csv", "--csv"}, "id,scale\n\"a\n\001\ngood,2\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "eccfit_bitwise: line 2: the input ends inside a quoted cell\n");
}

// Where the header is due such a line may have been the header: the run
// cannot read its rows, and a row must not be taken for the header instead.
TEST(input, a_refused_line_where_the_header_is_due_is_a_usage_error) {
    const std::string too_long(eccfit::max_line_bytes + 1, 's');
    const struct {
        std::string input, message;
    } cases[] = {
        {"# rates\nscale,id\001\nscale,id\n1,a\n", "line 2: control character '\\001' at byte 9"},
        {too_long + "\n1\n", "line 1: line longer than 1048576 bytes"},
    };
    for (const auto& c : cases) {
        run_output r = run(eccfit::secded_program, {"--input-format=csv", "--csv", "--jobs", "2"}, c.input);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "eccfit_bitwise: " + c.message + ", where the header was due");
        EXPECT_NE(r.err.find("\nUsage: "), std::string::npos);
    }
}

// Non-blocking descriptors, where there are any (not on Windows).
// WebAssembly has neither the threads these tests feed a pipe from nor
// the poll the programs wait with.
#if !defined(_WIN32)
#if defined(__EMSCRIPTEN__)
constexpr bool waits_on_nonblocking = false;
#else
constexpr bool waits_on_nonblocking = true;
#endif

// A pipe whose end `nonblocking` (0 the reading end, 1 the writing end) is
// non-blocking, as an event loop may hand it to a program.
struct nonblocking_pipe {
    int fd[2] = {-1, -1};
    explicit nonblocking_pipe(int nonblocking) {
        if (pipe(fd) != 0) ADD_FAILURE() << std::strerror(errno);
        fcntl(fd[nonblocking], F_SETFL, fcntl(fd[nonblocking], F_GETFL) | O_NONBLOCK);
    }
    void close_end(int end) {
        if (fd[end] >= 0) close(fd[end]);
        fd[end] = -1;
    }
    ~nonblocking_pipe() { close_end(0), close_end(1); }
};

// Input that pauses, on a non-blocking descriptor, is waited for: the run
// reads it all.
TEST(input, a_nonblocking_input_that_pauses_is_waited_for) {
    if (!waits_on_nonblocking) GTEST_SKIP() << "no threads or poll on this platform";
    nonblocking_pipe p(0);
    std::thread writer([&p] {
        for (const char* part : {"1\n", "2.5\n", "3\n"}) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (write(p.fd[1], part, std::strlen(part)) < 0) ADD_FAILURE() << std::strerror(errno);
        }
        p.close_end(1);
    });
    eccfit::fd_source in(p.fd[0]);
    run_output r = run_source(eccfit::secded_program, {"--batch", "--csv"}, in);
    writer.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, run(eccfit::secded_program, {"--batch", "--csv"}, "1\n2.5\n3\n").out);
}

// Output to a non-blocking descriptor that a slow reader drains is waited
// for: every byte arrives.
TEST(input, a_nonblocking_output_that_fills_is_waited_for) {
    if (!waits_on_nonblocking) GTEST_SKIP() << "no threads or poll on this platform";
    nonblocking_pipe p(1);
    std::string input;
    for (int i = 0; i < 4000; ++i) input += std::to_string(i) + "\n";
    std::string got;
    std::thread reader([&p, &got] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        char buf[4096];
        for (ssize_t n; (n = read(p.fd[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
    });
    std::istringstream text(input);
    eccfit::stream_source in(text);
    eccfit::fd_sink out(p.fd[1]);
    string_sink err;
    const char* argv[] = {"eccfit_bitwise", "--batch"};
    int status = eccfit::program_main(eccfit::secded_program, 2, argv, in, out, err);
    p.close_end(1);
    reader.join();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err.text, "");
    const std::string expected = run(eccfit::secded_program, {"--batch"}, input).out;
    EXPECT_TRUE(got == expected) << got.size() << " bytes of " << expected.size();
}
#endif

// A model that runs out of memory on a scale factor of 13.
void hungry_run(eccfit::model_job* jobs, std::size_t count, const eccfit::class_rates*) {
    for (std::size_t i = 0; i < count; ++i) {
        if (std::string(jobs[i].fields[0]) == "13") throw std::bad_alloc();
        jobs[i].result.scale_factor = jobs[i].numbers.number(jobs[i].fields[0]);
        for (int c = 0; c < eccfit::class_count; ++c) jobs[i].result.rates[c] = eccfit::real(c + 1);
        jobs[i].ok = true;
    }
}

const char* const hungry_fields[] = {"scale factor"};
const char* const hungry_keys[] = {"scale"};
const program_spec hungry = {"hungry", "HUNGRY", "", "SCALE", hungry_fields, hungry_keys, 1, "", hungry_run, nullptr};

TEST(input, exhausted_memory_ends_the_run_after_the_lines_before_it) {
    std::string input;
    for (int i = 1; i <= 200; ++i) input += std::to_string(i) + "\n";
    std::string before;
    for (int i = 1; i <= 12; ++i) before += run(hungry, {std::to_string(i)}).out;
    for (const char* jobs : {"1", "2", "8"}) {
        run_output r = run(hungry, {"--batch", "--jobs", jobs}, input);
        EXPECT_EQ(r.status, 1) << jobs;
        EXPECT_EQ(r.out, before) << jobs;
        EXPECT_EQ(r.err, "hungry: out of memory\n") << jobs;
    }
    run_output once = run(hungry, {"13"});
    EXPECT_EQ(once.status, 1);
    EXPECT_EQ(once.out, "");
    EXPECT_EQ(once.err, "hungry: out of memory\n");
}

}  // namespace
