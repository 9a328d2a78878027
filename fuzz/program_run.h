#pragma once
// One fuzzed run of a whole program, in process, with what every run must
// keep: status 0, 1 only for a failed batch line, 2 for a usage error with
// nothing on standard output; a single run's report, the blocks or CSV rows
// of a batch, or the help or version text; and for one batch in four the
// same output on two workers as on the reading thread. (Each run costs the
// models' arithmetic, most of a run's time: a second run of the same
// command line would halve the rate and find nothing the tests miss.)

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <eccfit/frame/cli.h>
#include <eccfit/frame/csv_input.h>
#include <eccfit/frame/program_spec.h>
#include <eccfit/frame/rate_names.h>
#include <eccfit/fuzz/argv_input.h>
#include <eccfit/tests/support/run_program.h>

namespace eccfit::fuzz {

[[noreturn]] inline void fail(const char* what, const std::string& out, const std::string& err) {
    std::fprintf(stderr, "fuzz check failed: %s\nstdout:\n%s\nstderr:\n%s\n", what, out.c_str(), err.c_str());
    std::abort();
}

using testing::run_output;

// argv ends in a null pointer, as a process gets it.
inline run_output run(const program_spec& program, const std::vector<const char*>& argv, const std::string& input) {
    return testing::run_argv(program, static_cast<int>(argv.size() - 1), argv.data(), input);
}

// A printed value: "nan", "inf", or a decimal in the %g notation, each with
// an optional minus sign.
inline bool is_value(const std::string& v) {
    std::size_t i = !v.empty() && v[0] == '-' ? 1 : 0;
    if (v.compare(i, std::string::npos, "nan") == 0 || v.compare(i, std::string::npos, "inf") == 0) return true;
    auto digit = [&](std::size_t k) { return k < v.size() && v[k] >= '0' && v[k] <= '9'; };
    if (!digit(i)) return false;
    while (digit(i)) ++i;
    if (i < v.size() && v[i] == '.') {
        ++i;
        if (!digit(i)) return false;
        while (digit(i)) ++i;
    }
    if (i < v.size() && v[i] == 'e') {
        ++i;
        if (i >= v.size() || (v[i] != '+' && v[i] != '-')) return false;
        ++i;
        if (!digit(i) || !digit(i + 1)) return false;
        while (digit(i)) ++i;
    }
    return i == v.size();
}

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Banner and six labelled values, as many times as there are blocks.
inline void check_blocks(const program_spec& program, const run_output& r) {
    std::vector<std::string> lines = lines_of(r.out);
    if (lines.size() % (1 + class_count) != 0) fail("report length", r.out, r.err);
    for (std::size_t i = 0; i < lines.size(); i += 1 + class_count) {
        if (lines[i] != program.banner) fail("banner", r.out, r.err);
        for (int c = 0; c < class_count; ++c) {
            const std::string& line = lines[i + 1 + c];
            std::string_view label = rate_label(c);
            if (line.compare(0, label.size(), label) != 0) fail("label", r.out, r.err);
            if (!is_value(line.substr(label.size()))) fail("value", r.out, r.err);
        }
    }
}

// A header that starts with the code, then rows that start with the banner
// and end in the six values, and their logarithms with --log10 (the cells
// between are the configuration, quoted as needed).
inline void check_csv(const program_spec& program, const command_line& line, const run_output& r) {
    std::size_t values = line.log10 ? 2 * class_count : class_count;
    csv_records records;
    bool header = true;  // the first record; its cells may span lines too
    for (const std::string& text : lines_of(r.out)) {
        if (!records.take(text)) continue;
        const std::vector<std::string>& cells = records.cells;
        if (header) {
            if (!records.error.empty() || cells.empty() || cells[0] != "code") fail("csv header", r.out, r.err);
            header = false;
            continue;
        }
        if (!records.error.empty() || cells.size() < 1 + values || cells[0] != program.banner)
            fail("csv row", r.out, r.err);
        for (std::size_t c = cells.size() - values; c < cells.size(); ++c)
            if (!is_value(cells[c])) fail("csv value", r.out, r.err);
    }
    if (header) fail("csv header", r.out, r.err);
    if (records.open()) fail("csv row cut short", r.out, r.err);
}

// One object a line, each starting with the code.
inline void check_jsonl(const program_spec& program, const run_output& r) {
    std::string start = std::string("{\"code\":\"") + program.banner + "\",";
    for (const std::string& object : lines_of(r.out))
        if (object.compare(0, start.size(), start) != 0 || object.back() != '}') fail("json line", r.out, r.err);
}

// Past this many jobs nothing new happens but threads, which cost a fuzzer
// dearly: each one a sanitizer's bookkeeping that is never given back.
constexpr int max_fuzz_jobs = 8;

// The argv with a number of jobs put first, for a batch; a --jobs of the
// input's own comes later and wins.
inline std::vector<const char*> with_jobs(const std::vector<const char*>& argv, const char* jobs) {
    std::vector<const char*> result(argv);
    result.insert(result.begin() + 1, jobs);
    return result;
}

// Returns -1 for an input not worth keeping (see max_fuzz_jobs), else 0.
inline int fuzz_program(const program_spec& program, const std::uint8_t* data, std::size_t size) {
    program_input input = split_input(data, size);
    std::vector<const char*> argv{program.name};
    for (const std::string& a : input.args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    command_line line = parse_command_line(program, static_cast<int>(argv.size() - 1), argv.data());
    // A batch computes on the reading thread, then for one input in four on
    // two workers: the output must not change. (Without a --jobs, it would
    // start a worker per CPU.)
    unsigned hash = 0;
    for (std::size_t i = 0; i < size; ++i) hash = hash * 31 + data[i];
    std::vector<const char*> first = line.batch ? with_jobs(argv, "--jobs=1") : argv;
    const bool on_workers = line.batch && hash % 4 == 0;
    std::vector<const char*> second = with_jobs(argv, "--jobs=2");
    if (line.batch) {
        // A batch reads the files it names: a fuzzer reads none of the
        // machine's, only standard input.
        for (const char* file : line.files)
            if (std::strcmp(file, "-") != 0) return -1;
        // The input's own --jobs: 0 is a worker per CPU.
        int jobs = parse_command_line(program, static_cast<int>(first.size() - 1), first.data()).jobs;
        if (jobs == 0 || jobs > max_fuzz_jobs) return -1;
    }
    run_output r = run(program, first, input.input);

    bool usage = r.status == 2;
    if (r.status != 0 && r.status != 1 && !usage) fail("exit status", r.out, r.err);
    if (r.status == 1 && !line.batch) fail("status 1 outside a batch", r.out, r.err);
    if (usage != (line.action == command_line::usage_error) && !(usage && line.action == command_line::run))
        fail("usage error status", r.out, r.err);
    if (usage && !r.out.empty()) fail("usage error wrote standard output", r.out, r.err);
    // A run that succeeds writes at most warnings, and hints, on standard
    // error.
    if (r.status != 0 && r.err.empty()) fail("no message", r.out, r.err);
    if (r.status == 0)
        for (const std::string& line : lines_of(r.err))
            if (line.find(": warning: ") == std::string::npos && line.find(": hint: ") == std::string::npos)
                fail("standard error", r.out, r.err);
    if (!r.err.empty() && r.err.back() != '\n') fail("standard error line end", r.out, r.err);
    if (!r.out.empty() && r.out.back() != '\n') fail("standard output line end", r.out, r.err);
    if (line.action == command_line::help && r.out != help_text(program)) fail("help text", r.out, r.err);
    if (line.action == command_line::version && r.out != version_text(program)) fail("version text", r.out, r.err);
    if (line.action == command_line::run && !usage) {
        if (line.output == find_output_format("csv"))
            check_csv(program, line, r);
        else if (line.output == find_output_format("jsonl"))
            check_jsonl(program, r);
        else
            check_blocks(program, r);
        if (!line.batch && r.out.empty()) fail("no report", r.out, r.err);
    }

    if (!on_workers) return 0;
    run_output again = run(program, second, input.input);
    if (again.status != r.status || again.out != r.out || again.err != r.err)
        fail("second run differs", again.out, again.err);
    return 0;
}

}  // namespace eccfit::fuzz
