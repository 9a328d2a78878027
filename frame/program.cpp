#include "frame/program.h"

#include <algorithm>
#include <atomic>
#include <iostream>
#include <string_view>
#include <vector>

#include "frame/batch_line.h"
#include "frame/cli.h"
#include "frame/csv_input.h"
#include "frame/normaliser.h"
#include "frame/output_format.h"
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

// One line of a batch: its text, then what it prints or why it cannot run.
struct batch_slot {
    std::string line;
    unsigned long long number = 0;    // of its line, or of the first line of its CSV record
    std::vector<std::string> record;  // with CSV input: the cells of its row
    bool unreadable = false;          // with CSV input: a record that could not be read (text holds why)
    std::vector<const char*> fields;
    std::vector<std::string_view> cells;  // the input columns the output shows
    enum { skipped, printed, failed } outcome = skipped;
    std::string text;                   // the block or row; or the message
    std::vector<std::string> warnings;  // numbers not read in full
};

// What each thread runs on the lines it takes: it touches nothing but the
// slot.
void run_line(const program_spec& program, const command_line& options, const output_layout& layout,
              const csv_input& csv, const class_rates* fixed, batch_slot& slot) {
    slot.warnings.clear();
    if (options.input == input_kind::csv) {
        slot.outcome = batch_slot::failed;
        if (slot.unreadable || !map_csv_row(csv.columns, slot.record, slot.fields, slot.cells, slot.text)) return;
    } else {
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
        slot.cells.assign(slot.fields.begin(), slot.fields.end());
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
    slot.text.clear();
    output_format_for(options.output).record(slot.text, layout, {slot.cells.data(), printed});
    slot.outcome = batch_slot::printed;
}

// Whether reading the next line may have to wait for input.
bool may_wait(std::istream& in) { return in.rdbuf() && in.rdbuf()->in_avail() <= 0; }

// Where the lines of a batch come from, and what came of them so far.
struct batch_input {
    std::istream& in;
    csv_input* csv;                // with CSV input
    unsigned long long lines = 0;  // read so far
    bool ended = false;
    std::string usage;             // a header that cannot be used
};

// Takes the next line into `slot`, or with CSV input the record that ends
// on it. Returns whether the slot now holds something to run or report;
// the header of CSV input is written out at once, in the output's format.
bool take_line(batch_input& input, batch_slot& slot, std::ostream& out, const output_format& format,
               output_layout& layout) {
    if (!std::getline(input.in, slot.line)) {
        input.ended = true;
        if (!input.csv) return false;
        if (!input.csv->has_header) out << format.header(layout);
        if (input.csv->finish() != csv_input::failed) return false;
        slot.number = input.csv->record_line, slot.unreadable = true, slot.text = input.csv->error;
        return true;
    }
    slot.number = ++input.lines;
    if (!input.csv) return true;
    csv_input& csv = *input.csv;
    switch (csv.take(slot.line, slot.number)) {
        case csv_input::header:
            if (!csv.error.empty()) {
                input.usage = csv.error;
                input.ended = true;
                return false;
            }
            layout.columns = csv.columns.names;
            out << format.header(layout);
            return false;
        case csv_input::row:
            slot.record.swap(csv.record);
            slot.number = csv.record_line, slot.unreadable = false;
            return true;
        case csv_input::failed:
            slot.number = csv.record_line, slot.unreadable = true, slot.text = csv.error;
            return true;
        case csv_input::pending:
        case csv_input::skipped:
            break;
    }
    return false;
}

// Reads up to slots.size() lines, at least one unless the input has ended.
// A read that may wait comes only after the lines read so far have printed:
// it ends the chunk, or, at its start, first sends the output on. So a
// program that feeds one line at a time gets each answer before it sends
// the next, and a file or a full pipe costs one flush per buffer, not one
// per line.
std::size_t read_chunk(batch_input& input, std::ostream& out, std::vector<batch_slot>& slots,
                       const output_format& format, output_layout& layout) {
    std::size_t count = 0;
    while (count < slots.size() && !input.ended) {
        if (may_wait(input.in)) {
            if (count > 0) break;
            out.flush();
        }
        if (take_line(input, slots[count], out, format, layout)) ++count;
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
    bool failed = false;
    class_rates fixed;
    if (program.fixed_rates) fixed = program.fixed_rates();
    const output_format& format = output_format_for(options.output);
    output_layout layout = field_layout(program, options);
    csv_input csv(program);
    batch_input input{in, options.input == input_kind::csv ? &csv : nullptr, 0, false, std::string()};
    if (!input.csv) out << format.header(layout);
    while (out && !input.ended) {
        std::size_t count = read_chunk(input, out, slots, format, layout);
        if (!input.usage.empty()) return usage_error(err, program, input.usage);
        std::atomic<std::size_t> next{0};
        auto work = [&] {
            for (std::size_t i; (i = next++) < count;)
                run_line(program, options, layout, csv, program.fixed_rates ? &fixed : nullptr, slots[i]);
        };
        run_on_threads(static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(jobs), count)), work);
        for (std::size_t i = 0; i < count && out; ++i) {
            const batch_slot& slot = slots[i];
            if (!slot.warnings.empty()) {
                out.flush();
                for (const std::string& w : slot.warnings)
                    err << program.name << ": line " << slot.number << ": " << w << '\n';
            }
            if (slot.outcome == batch_slot::printed) {
                out << slot.text;
            } else if (slot.outcome == batch_slot::failed) {
                out.flush();  // keeps the message after the blocks of earlier lines
                err << program.name << ": line " << slot.number << ": " << slot.text << '\n';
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
    const output_format& format = output_format_for(line.output);
    output_layout layout = field_layout(program, line);
    std::vector<std::string_view> cells(line.fields.begin(), line.fields.begin() + program.field_count);
    std::string text = format.header(layout);
    format.record(text, layout, {cells.data(), result_normaliser(result.rates, result.scale_factor)});
    out << text;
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
