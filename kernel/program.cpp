#include "program.h"

#include <iostream>
#include <sstream>
#include <vector>

#include "batch_line.h"
#include "cli.h"
#include "csv.h"
#include "format.h"
#include "report.h"

namespace eccfit {

namespace {

int usage_error(std::ostream& err, const program_spec& program, const std::string& error) {
    err << program.name << ": " << error << '\n' << usage_line(program);
    err << "Try '" << program.name << " --help' for more information.\n";
    return 2;
}

// The operands in lower case, then the class labels without their colons.
std::string csv_header(const program_spec& program) {
    std::string row;
    for (const char* c = program.operands; *c; ++c) {
        if (*c == ' ')
            row += ',';
        else
            row += *c >= 'A' && *c <= 'Z' ? static_cast<char>(*c - 'A' + 'a') : *c;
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

// The next input line. Before a read that may have to wait, the output so
// far goes out: a program that feeds one line at a time gets each answer
// before it sends the next, and a file or a full pipe costs one flush per
// buffer, not one per line.
bool next_line(std::istream& in, std::ostream& out, std::string& line) {
    if (in.rdbuf() && in.rdbuf()->in_avail() <= 0) out.flush();
    return static_cast<bool>(std::getline(in, line));
}

int run_batch(const program_spec& program, const command_line& options, std::istream& in, std::ostream& out,
              std::ostream& err) {
    // A line lives only until the next is read, in buffers the loop reuses:
    // memory stays flat however long the input.
    std::string line, error, text;
    std::vector<const char*> fields;
    fields.reserve(program.field_count);
    std::ostringstream block;  // the report flushes every line; here only the loop flushes
    model_result result;
    bool failed = false;
    if (options.csv) out << csv_header(program);
    for (unsigned long long number = 1; out && next_line(in, out, line); ++number) {
        int given = split_batch_line(line, program.field_count, fields);
        if (given < 0) continue;
        bool ok = given == program.field_count;
        if (!ok)
            error = missing_field_error(program, given, "field");
        else
            ok = program.run(fields.data(), result, error);
        if (!ok) {
            out.flush();  // keeps the message after the blocks of earlier lines
            err << program.name << ": line " << number << ": " << error << '\n';
            failed = true;
            continue;
        }
        class_rates printed = result_normaliser(result.rates, result.scale_factor);
        if (options.csv) {
            append_csv_row(text, fields.data(), program.field_count, printed, options.digits);
        } else {
            block.str(std::string());
            report_printer(block, program.banner, printed, options.digits);
            text = block.str();
        }
        out << text;
    }
    if (!out.flush()) {
        err << program.name << ": cannot write to standard output\n";
        return 1;
    }
    return failed ? 1 : 0;
}

}  // namespace

int program_main(const program_spec& program, int argc, const char* const* argv, std::istream& in, std::ostream& out,
                 std::ostream& err) {
    command_line line = parse_command_line(program, argc, argv);
    switch (line.action) {
        case command_line::help:
            out << help_text(program);
            return 0;
        case command_line::version:
            out << version_text(program);
            return 0;
        case command_line::usage_error:
            return usage_error(err, program, line.error);
        case command_line::run:
            break;
    }
    if (line.batch) return run_batch(program, line, in, out, err);
    model_result result;
    std::string error;
    if (!program.run(line.fields.data(), result, error)) return usage_error(err, program, error);
    report_printer(out, program.banner, result_normaliser(result.rates, result.scale_factor), line.digits);
    return 0;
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
