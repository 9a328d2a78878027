#include "frame/cli.h"

#include <cstring>

#include "frame/program.h"

namespace eccfit {

namespace {

// A whole decimal number from `low` to `high`, with no more digits than
// `high` has, and nothing else.
bool parse_count(const char* text, int low, int high, int& count) {
    std::size_t width = std::to_string(high).size();
    if (*text == '\0' || std::strlen(text) > width) return false;
    int n = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9') return false;
        n = n * 10 + (*c - '0');
    }
    if (n < low || n > high) return false;
    count = n;
    return true;
}

// A numeric option, given as "--name N" or "--name=N".
struct count_option {
    const char* name;  // without the dashes
    const char* noun;  // what the number counts, for messages
    int low, high;
};

constexpr count_option digits_option{"digits", "digits", 1, max_digits};
constexpr count_option jobs_option{"jobs", "jobs", 0, max_jobs};

// Whether argv[i] is the option; if so, reads its value (stepping over it
// when it is the next argument) into count, or sets error.
bool read_count_option(const count_option& option, int argc, const char* const* argv, int& i, int& count,
                       std::string& error) {
    const char* arg = argv[i] + 2;
    std::size_t n = std::strlen(option.name);
    if (std::strncmp(arg, option.name, n) != 0 || (arg[n] != '\0' && arg[n] != '=')) return false;
    std::string range = std::to_string(option.low) + " to " + std::to_string(option.high);
    const char* value = arg[n] == '=' ? arg + n + 1 : i + 1 < argc ? argv[++i] : nullptr;
    if (!value)
        error = std::string("option '--") + option.name + "' needs a number from " + range;
    else if (!parse_count(value, option.low, option.high, count))
        error = std::string("invalid number of ") + option.noun + " '" + value + "' (expected " + range + ")";
    return true;
}

command_line failed(std::string error) {
    command_line result;
    result.action = command_line::usage_error;
    result.error = std::move(error);
    return result;
}

}  // namespace

command_line parse_command_line(const program_spec& program, int argc, const char* const* argv) {
    command_line result;
    bool jobs = false;
    int i = 1;
    for (; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strncmp(arg, "--", 2) != 0) break;
        if (std::strcmp(arg, "--") == 0) {
            ++i;
            break;
        }
        if (std::strcmp(arg, "--help") == 0) {
            result.action = command_line::help;
            return result;
        }
        if (std::strcmp(arg, "--version") == 0) {
            result.action = command_line::version;
            return result;
        }
        if (std::strcmp(arg, "--batch") == 0) {
            result.batch = true;
            continue;
        }
        if (std::strcmp(arg, "--csv") == 0 || std::strcmp(arg, "--output-format=csv") == 0) {
            result.output = output_kind::csv;
            continue;
        }
        if (std::strcmp(arg, "--output-format=jsonl") == 0) {
            result.output = output_kind::jsonl;
            continue;
        }
        if (std::strcmp(arg, "--output-format=text") == 0) {
            result.output = output_kind::text;
            continue;
        }
        if (std::strcmp(arg, "--input-format=csv") == 0) {
            result.input = input_kind::csv;
            result.batch = true;
            continue;
        }
        if (std::strcmp(arg, "--log10") == 0) {
            result.log10 = true;
            continue;
        }
        if (std::strcmp(arg, "--strict") == 0) {
            result.strict = true;
            continue;
        }
        std::string error;
        if (read_count_option(digits_option, argc, argv, i, result.digits, error)) {
            if (!error.empty()) return failed(error);
            continue;
        }
        if (read_count_option(jobs_option, argc, argv, i, result.jobs, error)) {
            if (!error.empty()) return failed(error);
            jobs = true;
            continue;
        }
        return failed(std::string("unknown option '") + arg + "'");
    }
    for (; i < argc; ++i) result.fields.push_back(argv[i]);
    if (result.output == output_kind::csv && !result.batch) return failed("option '--csv' needs '--batch'");
    if (jobs && !result.batch) return failed("option '--jobs' needs '--batch'");
    if (result.batch) {
        if (!result.fields.empty())
            return failed(std::string("unexpected argument '") + result.fields[0] +
                          "' (with '--batch' the fields come from standard input)");
        return result;
    }
    if (static_cast<int>(result.fields.size()) < program.field_count)
        return failed(missing_field_error(program, static_cast<int>(result.fields.size())));
    return result;
}

std::string missing_field_error(const program_spec& program, int given, const char* unit) {
    std::string text = std::string("missing ") + program.field_names[given];
    if (program.field_count > 1)
        text += std::string(" (") + unit + " " + std::to_string(given + 1) + " of " +
                std::to_string(program.field_count) + ")";
    return text;
}

std::string usage_line(const program_spec& program) {
    return std::string("Usage: ") + program.name + " [--digits N] " + program.operands + "\n" +
           "  or:  " + program.name + " --batch [--csv] [--digits N] [--jobs N] < FILE\n";
}

std::string help_text(const program_spec& program) {
    return usage_line(program) + program.summary +
           "\n\n"
           "Options:\n"
           "  --batch      read the fields from standard input, one configuration a line\n"
           "  --csv        with --batch: print a CSV header, then one row a configuration\n"
           "  --digits N   print N significant digits (1 to 40) instead of 6\n"
           "  --help       print this help and exit\n"
           "  --jobs N     with --batch: compute N configurations at once (1 to 1024;\n"
           "               0, the default: one per hardware thread)\n"
           "  --version    print the version and exit\n" +
           program.details +
           "\n"
           "With --batch, each line of standard input holds the fields, separated by\n"
           "spaces or tabs; blank lines and lines whose first character other than a\n"
           "blank is '#' are skipped. Every line prints what a run with those arguments\n"
           "prints; a line that cannot run is reported on standard error with its\n"
           "number, and the lines after it go on. With --csv, each row holds the\n"
           "fields as given, then the six values. The output is the same for every\n"
           "--jobs.\n"
           "\n"
           "Exit status: 0 on success, 1 if a batch line failed or the output could not be\n"
           "written, 2 for a usage error.\n";
}

std::string version_text(const program_spec& program) { return std::string(program.name) + " " ECCFIT_VERSION "\n"; }

}  // namespace eccfit
