#include "frame/program.h"

#include <algorithm>
#include <atomic>
#include <iostream>
#include <sstream>
#include <vector>

#include "frame/batch_line.h"
#include "frame/cli.h"
#include "frame/csv.h"
#include "kernel/format.h"
#include "frame/normaliser.h"
#include "frame/report.h"
#include "frame/threads.h"

namespace eccfit {

namespace {

// Output that never arrived is a failure, not a success: a full disk or a
// closed pipe must not leave a script with an exit status of 0.
bool flushed(const program_spec& program, std::ostream& out, std::ostream& err) {
    if (out.flush()) return true;
    err << program.name << ": cannot write to standard output\n";
    return false;
}

int usage_error(std::ostream& err, const program_spec& program, const std::string& error) {
    err << program.name << ": " << error << '\n' << usage_line(program);
    err << "Try '" << program.name << " --help' for more information.\n";
    return 2;
}

// The fields' column names, then the class labels without their colons.
std::string csv_header(const program_spec& program) {
    std::string row;
    for (int f = 0; f < program.field_count; ++f) {
        if (f > 0) row += ',';
        row += program.field_keys[f];
    }
    for (const char* label : class_labels) {
        row += ',';
        row.append(label, std::char_traits<char>::length(label) - 1);
    }
    return row += '\n';
}

void append_csv_row(std::string& row, const char* const* fields, int field_count, const class_rates& printed,
                    int digits) {
    row.clear();
    for (int f = 0; f < field_count; ++f) {
        append_csv_field(row, fields[f]);
        row += ',';
    }
    for (int c = 0; c < class_count; ++c) {
        row += format(printed[c], digits);
        row += c + 1 < class_count ? ',' : '\n';
    }
}

// One line of a batch: its text, then what it prints or why it cannot run.
struct batch_slot {
    std::string line;
    std::vector<const char*> fields;
    enum { skipped, printed, failed } outcome = skipped;
    std::string text;                   // the block or row; or the message
    std::vector<std::string> warnings;  // numbers not read in full
};

// What each thread runs on the lines it takes: it touches nothing but the
// slot and its own `block`.
void run_line(const program_spec& program, const command_line& options, const class_rates* fixed,
              batch_slot& slot, std::ostringstream& block) {
    slot.warnings.clear();
    int given = split_batch_line(slot.line, program.field_count, slot.fields);
    if (given < 0) {
        slot.outcome = batch_slot::skipped;
        return;
    }
    slot.outcome = batch_slot::failed;
    if (given < program.field_count) {
        slot.text = missing_field_error(program, given, "field");
        return;
    }
    model_job job;
    job.fields = slot.fields.data();
    program.run(&job, 1, fixed);
    if (!job.ok) {
        slot.text = std::move(job.error);
        return;
    }
    if (options.strict && !job.numbers.partial.empty()) {
        slot.text = strict_message(job.numbers.partial.front());
        return;
    }
    for (const partial_number& p : job.numbers.partial) slot.warnings.push_back(warning_message(p));
    const model_result& result = job.result;
    class_rates printed = result_normaliser(result.rates, result.scale_factor);
    if (options.output == output_kind::csv) {
        append_csv_row(slot.text, slot.fields.data(), program.field_count, printed, options.digits);
    } else {
        block.str(std::string());
        report_printer(block, program.banner, printed, options.digits);
        slot.text = block.str();
    }
    slot.outcome = batch_slot::printed;
}

// Whether reading the next line may have to wait for input.
bool may_wait(std::istream& in) { return in.rdbuf() && in.rdbuf()->in_avail() <= 0; }

// Reads up to slots.size() lines, at least one unless the input has ended.
// A read that may wait comes only after the lines read so far have printed:
// it ends the chunk, or, at its start, first sends the output on. So a
// program that feeds one line at a time gets each answer before it sends
// the next, and a file or a full pipe costs one flush per buffer, not one
// per line.
std::size_t read_chunk(std::istream& in, std::ostream& out, std::vector<batch_slot>& slots, bool& ended) {
    std::size_t count = 0;
    while (count < slots.size()) {
        if (may_wait(in)) {
            if (count > 0) break;
            out.flush();
        }
        if (!std::getline(in, slots[count].line)) {
            ended = true;
            break;
        }
        ++count;
    }
    return count;
}

int run_batch(const program_spec& program, const command_line& options, std::istream& in, std::ostream& out,
              std::ostream& err) {
    // Lines come in chunks of a few per thread, computed at once, then
    // printed in order; the buffers are reused, so memory stays flat however
    // long the input.
    int jobs = options.jobs > 0 ? options.jobs : std::min(hardware_threads(), max_jobs);
    std::vector<batch_slot> slots(32 * static_cast<std::size_t>(jobs));
    bool failed = false, ended = false;
    class_rates fixed;
    if (program.fixed_rates) fixed = program.fixed_rates();
    if (options.output == output_kind::csv) out << csv_header(program);
    for (unsigned long long number = 1; out && !ended;) {
        std::size_t count = read_chunk(in, out, slots, ended);
        std::atomic<std::size_t> next{0};
        auto work = [&] {
            std::ostringstream block;  // the report flushes every line; here only the loop flushes
            for (std::size_t i; (i = next++) < count;)
                run_line(program, options, program.fixed_rates ? &fixed : nullptr, slots[i], block);
        };
        run_on_threads(static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(jobs), count)), work);
        for (std::size_t i = 0; i < count && out; ++i, ++number) {
            const batch_slot& slot = slots[i];
            if (!slot.warnings.empty()) {
                out.flush();
                for (const std::string& w : slot.warnings) err << program.name << ": line " << number << ": " << w << '\n';
            }
            if (slot.outcome == batch_slot::printed) {
                out << slot.text;
            } else if (slot.outcome == batch_slot::failed) {
                out.flush();  // keeps the message after the blocks of earlier lines
                err << program.name << ": line " << number << ": " << slot.text << '\n';
                failed = true;
            }
        }
    }
    if (!flushed(program, out, err)) return 1;
    return failed ? 1 : 0;
}

}  // namespace

int program_main(const program_spec& program, int argc, const char* const* argv, std::istream& in, std::ostream& out,
                 std::ostream& err) {
    command_line line = parse_command_line(program, argc, argv);
    switch (line.action) {
        case command_line::help:
            out << help_text(program);
            return flushed(program, out, err) ? 0 : 1;
        case command_line::version:
            out << version_text(program);
            return flushed(program, out, err) ? 0 : 1;
        case command_line::usage_error:
            return usage_error(err, program, line.error);
        case command_line::run:
            break;
    }
    if (line.batch) return run_batch(program, line, in, out, err);
    model_job job;
    job.fields = line.fields.data();
    class_rates fixed;
    if (program.fixed_rates) fixed = program.fixed_rates();
    program.run(&job, 1, program.fixed_rates ? &fixed : nullptr);
    if (!job.ok) return usage_error(err, program, job.error);
    if (line.strict && !job.numbers.partial.empty())
        return usage_error(err, program, strict_message(job.numbers.partial.front()));
    for (const partial_number& p : job.numbers.partial) err << program.name << ": " << warning_message(p) << '\n';
    const model_result& result = job.result;
    report_printer(out, program.banner, result_normaliser(result.rates, result.scale_factor), line.digits);
    return flushed(program, out, err) ? 0 : 1;
}

int program_main(const program_spec& program, int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    return program_main(program, argc, argv, std::cin, out, err);
}

int program_main(const program_spec& program, int argc, const char* const* argv) {
    // Nothing here uses C's stdio: unsynchronised, the streams keep buffers
    // of their own, and input no longer flushes the output on every read.
    std::ios_base::sync_with_stdio(false);
    std::cin.tie(nullptr);
    return program_main(program, argc, argv, std::cin, std::cout, std::cerr);
}

}  // namespace eccfit
