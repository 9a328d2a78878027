#pragma once
// The command-line handling the three programs share, read as GNU tools
// read theirs: options anywhere before "--", long options by any prefix
// that names only one, "-h" for "--help". An argument such as "-1", "-.5",
// "-inf" or "-nan" is a number, not an option.

#include <string>
#include <vector>

#include <eccfit/frame/output_format.h>
#include <eccfit/kernel/format.h>

namespace eccfit {

// The bounds that --digits and --jobs accept; messages quote them.
constexpr int min_digits = 1;
constexpr int max_digits = 40;
constexpr int min_jobs = 0;  // one per usable CPU
constexpr int max_jobs = 1024;

struct program_spec;

// Blank-separated fields, CSV with a header, or JSON Lines: one object a
// configuration.
enum class input_kind { fields, csv, jsonl };

struct command_line {
    enum action_t { run, help, version, usage_error } action = run;
    int digits = default_digits;
    bool batch = false;  // configurations come from files or standard input, one a line
    const output_format* output = &default_output_format();  // unless asked for, a table as input gives its own
    input_kind input = input_kind::fields;                   // csv and jsonl imply batch
    bool log10 = false;                                      // CSV and JSON Lines add the decimal logarithms
    bool strict = false;                                     // a number not read in full is an error, not a warning
    bool unnormalised = false;        // the model's own class rates, without the rescaling to 40.33
    int jobs = 0;                     // batch configurations computed at once; 0: one per usable CPU
    std::vector<const char*> fields;  // the positional arguments, extras included
    std::vector<const char*> files;   // in a batch: the FILE operands, "-" for standard input; none: standard input
    std::string error;                // what was wrong, for usage_error
};

// What an argument before "--" is. An option starts with "--", or is "-"
// followed by a letter that cannot begin a number: any but the i of "inf"
// and "infinity" and the n of "nan", in either case.
enum class argument_kind { operand, option, end_of_options };
argument_kind classify_argument(const char* arg);

command_line parse_command_line(const program_spec& program, int argc, const char* const* argv);

// The two usage forms, one a line; for --help, the whole help text; for
// --version, the GNU version text with its copyright and licence.
std::string usage_line(const program_spec& program);
// What a usage error prints: "program: what was wrong", the usage and
// where to read more.
std::string usage_message(const program_spec& program, const std::string& error);
std::string help_text(const program_spec& program);
std::string version_text(const program_spec& program);

// What is missing when fewer fields than the program needs were given;
// `unit` names a field where it stands: an "argument", or a "field" of a
// batch line.
std::string missing_field_error(const program_spec& program, int given, const char* unit = "argument");

}  // namespace eccfit
