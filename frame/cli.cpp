/*
 * Turns the argument vector into a command_line and builds the texts for help, version and usage
 * errors. parse_command_line sorts each argument with classify_argument, hands long options to
 * read_long_option, which looks them up in option_table and stores what they set, and checks
 * combinations of options only after the last argument. An error travels as text in the
 * command_line's error field until failed turns it into a usage_error result. Parsing, messages
 * and help take their number ranges from the same constants. The result holds pointers from argv,
 * so those strings must outlive it.
 */
#include <eccfit/frame/cli.h>

#include <cstring>
#include <iterator>
#include <string_view>

#include <eccfit/frame/long_option.h>
#include <eccfit/frame/message.h>
#include <eccfit/frame/output_format.h>
#include <eccfit/frame/program_spec.h>
#include <eccfit/frame/quote.h>

namespace eccfit {

namespace {

// The switch in read_long_option has a case for each of these and no default, so a compiler that
// warns of unhandled enumerators will point out a new one.
enum class option_id {
    batch,
    csv,
    digits,
    help,
    input_format,
    jobs,
    log10,
    output_format,
    strict,
    unnormalised,
    version
};

// A value an option takes: none, a whole number in a range, or one word of
// a list.
enum class value_kind { none, count, word };

struct option_def {
    const char* name;  // without the dashes
    option_id id;
    value_kind value;
};

// The index that match_long_option returns is used on this table, because read_long_option copies
// the names in table order. A new row that takes a value also needs its own branch in
// count_rule_of or word_rule_of: their last return would otherwise give it the rule of jobs or
// input-format.
constexpr option_def option_table[] = {
    {"batch", option_id::batch, value_kind::none},
    {"csv", option_id::csv, value_kind::none},
    {"digits", option_id::digits, value_kind::count},
    {"help", option_id::help, value_kind::none},
    {"input-format", option_id::input_format, value_kind::word},
    {"jobs", option_id::jobs, value_kind::count},
    {"log10", option_id::log10, value_kind::none},
    {"output-format", option_id::output_format, value_kind::word},
    {"strict", option_id::strict, value_kind::none},
    {"unnormalised", option_id::unnormalised, value_kind::none},
    {"version", option_id::version, value_kind::none},
};

constexpr std::string_view input_words[] = {"text", "csv", "jsonl"};

// The words an option takes; the output formats' come from their registry.
struct word_choices {
    std::vector<std::string_view> words;
};

std::string range(int low, int high) { return std::to_string(low) + " to " + std::to_string(high); }

// "text, csv or jsonl"
template <class texts>
std::string listed(const texts& words) {
    std::string text;
    std::size_t count = words.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The separator goes in before each word but the first. With three words, i = 1 adds ", "
        // and i = 2 adds " or "; two words get only " or ", and an empty list gives an empty
        // string.
        if (i > 0) text += i + 1 < count ? ", " : " or ";
        text += words[i];
    }
    return text;
}

std::string word_list(const word_choices& list) { return listed(list.words); }

// The formats --log10 works with, whose records show columns; `before` and
// `after` go around each name.
std::string column_formats(const char* before = "", const char* after = "") {
    std::vector<std::string> names;
    // The names come from the registry itself, so the lookup is used without a test for null.
    for (std::string_view name : output_format_names())
        if (find_output_format(name)->columns) names.push_back(before + std::string(name) + after);
    return listed(names);
}

// What --help says of --output-format: each format, the default first.
std::string output_format_help() {
    std::string text;
    for (std::string_view name : output_format_names()) {
        const output_format* f = find_output_format(name);
        // The default is recognised by its address, so default_output_format has to return the
        // very object that find_output_format finds.
        text += std::string(name) + (f == &default_output_format() ? " (the default): " : ": ") + f->help + "; ";
    }
    return text + "for a single run as with --batch";
}

// A whole decimal number from `low` to `high`, with no more digits than
// `high` has after its leading zeros, and nothing else.
bool parse_count(const char* text, int low, int high, int& count) {
    // With high = 40 the width is 2: "0040" is cut to "40" and taken, "041" is cut to "41" and
    // fails the range, and "100" fails on its length.
    std::size_t width = std::to_string(high).size();
    if (*text == '\0') return false;
    while (text[0] == '0' && text[1] != '\0') ++text;
    // This bounds n before the loop computes it: with high = 1024 at most four digits are left, so
    // n cannot pass 9999, let alone overflow.
    if (std::strlen(text) > width) return false;
    int n = 0;
    for (const char* c = text; *c; ++c) {
        // Signs, blanks and points fail here too, so "+5" and " 5" are refused.
        if (*c < '0' || *c > '9') return false;
        n = n * 10 + (*c - '0');
    }
    if (n < low || n > high) return false;
    // Written only on success; after a refusal the caller's value is as it was.
    count = n;
    return true;
}

struct count_rule {
    const char* noun;  // what the number counts
    int low, high;
    // A pointer to member, so that read_value can store any count through the same line of code.
    int command_line::*target;
};

struct word_rule {
    const char* noun;  // what the word chooses
    word_choices words;
};

// Meant for options of kind count only: any id other than digits gets the rule of jobs.
count_rule count_rule_of(option_id id) {
    if (id == option_id::digits) return {"digits", min_digits, max_digits, &command_line::digits};
    return {"jobs", min_jobs, max_jobs, &command_line::jobs};
}

word_rule word_rule_of(option_id id) {
    if (id == option_id::output_format) return {"output format", {output_format_names()}};
    // The inner braces choose the vector's constructor from two iterators; the pointers do not
    // convert to string_view, so they cannot be taken for two elements.
    return {"input format", {{std::begin(input_words), std::end(input_words)}}};
}

// Takes the name from the table, not from the argument, so a message about a shortened option
// shows its full name.
std::string dashed(const option_def& option) { return std::string("'--") + option.name + "'"; }

// What the option needs when its value is missing.
std::string missing_value(const option_def& option) {
    if (option.value == value_kind::count) {
        count_rule rule = count_rule_of(option.id);
        return "option " + dashed(option) + " needs a number from " + range(rule.low, rule.high);
    }
    return "option " + dashed(option) + " needs one of " + word_list(word_rule_of(option.id).words);
}

// Reads the option's value into `line`; false, with line.error set, when it
// is not one the option takes.
bool read_value(const option_def& option, const char* value, command_line& line) {
    if (option.value == value_kind::count) {
        count_rule rule = count_rule_of(option.id);
        // parse_count writes straight into the field of `line` that the rule points to.
        if (parse_count(value, rule.low, rule.high, line.*rule.target)) return true;
        line.error = std::string("invalid number of ") + rule.noun + " " + quote(value) + " (expected " +
                     range(rule.low, rule.high) + ")";
        return false;
    }
    word_rule rule = word_rule_of(option.id);
    option_match match = match_long_option(rule.words.words.data(), rule.words.words.size(), value);
    if (match.index < 0) {
        line.error =
            std::string("invalid ") + rule.noun + " " + quote(value) + " (expected " + word_list(rule.words) + ")";
        return false;
    }
    // This is the list's own spelling, not the text typed, so the comparisons below hold for a
    // shortened word too. Any input word other than "csv" and "jsonl" ends up as fields; a new one
    // needs a branch here as well as a place in input_words.
    std::string_view word = rule.words.words[match.index];
    if (option.id == option_id::output_format)
        line.output = find_output_format(word);
    else
        line.input = word == "csv" ? input_kind::csv : word == "jsonl" ? input_kind::jsonl : input_kind::fields;
    return true;
}

// Finds the long option of argv[i], an argument that starts with "--", and
// applies it, stepping over its value when that is the next argument.
// Returns the option, or null, with line.error set, for a usage error.
const option_def* read_long_option(int argc, const char* const* argv, int& i, command_line& line) {
    const char* arg = argv[i];
    std::string_view body(arg + 2);
    // For "--digits=12" the body is "digits=12", `equals` is 6 and only "digits" is matched.
    // Without a '=' it is npos, and substr then takes the whole body.
    std::size_t equals = body.find('=');
    std::string_view names[std::size(option_table)];
    for (std::size_t k = 0; k < std::size(option_table); ++k) names[k] = option_table[k].name;
    option_match match = match_long_option(names, std::size(names), body.substr(0, equals));
    if (match.index < 0) {
        line.error = unmatched_option_error(arg, match);
        return nullptr;
    }
    const option_def& option = option_table[match.index];
    const char* value = nullptr;
    if (equals != std::string_view::npos) {
        // Skips the dashes, the name as typed and the '='. "--digits=" gives an empty value, which
        // parse_count refuses; the next argument is not taken in its place.
        value = arg + 2 + equals + 1;
        if (option.value == value_kind::none) {
            line.error = "option " + dashed(option) + " takes no argument";
            return nullptr;
        }
    } else if (option.value != value_kind::none) {
        if (i + 1 >= argc) {
            line.error = missing_value(option);
            return nullptr;
        }
        // The next argument is the value whatever it looks like: "--digits --help" fails on
        // "--help" as a number. As `i` is the caller's loop variable, the caller does not read the
        // value again as an operand.
        value = argv[++i];
    }
    switch (option.id) {
        case option_id::batch: line.batch = true; break;
        case option_id::csv: line.output = find_output_format("csv"); break;
        case option_id::help: line.action = command_line::help; break;
        case option_id::version: line.action = command_line::version; break;
        case option_id::log10: line.log10 = true; break;
        case option_id::strict: line.strict = true; break;
        case option_id::unnormalised: line.unnormalised = true; break;
        // option_table gives these four a kind other than none, so `value` was set above and is
        // not null.
        case option_id::digits:
        case option_id::jobs:
        case option_id::output_format:
        case option_id::input_format:
            if (!read_value(option, value, line)) return nullptr;
            break;
    }
    // Points into the constant table, so it stays valid after the return.
    return &option;
}

// One option of the help: its label, then its description from column
// `description_column`, wrapped at blanks to lines of at most `help_width`;
// a '~' is a blank the lines do not break at.
constexpr std::size_t description_column = 27;
constexpr std::size_t help_width = 80;

// Makes "1 to 40" into "1~to~40", which append_option measures and places as one word of seven
// characters.
std::string unbroken(std::string text) {
    for (char& c : text)
        if (c == ' ') c = '~';
    return text;
}

void append_option(std::string& help, const std::string& label, const std::string& description) {
    // Six blanks put a long option under the "--help" of "  -h, --help".
    std::string line = (label[0] == '-' && label[1] == '-' ? "      " : "  ") + label;
    // At least two blanks part the label from its description. "      --batch" has 13 characters
    // and gets 14 blanks; "      --output-format=FMT" has 25 and just fits with two. A longer
    // label stands on a line of its own, which also keeps the unsigned subtraction from wrapping
    // round.
    line += line.size() + 2 <= description_column ? std::string(description_column - line.size(), ' ')
                                                  : "\n" + std::string(description_column, ' ');
    std::size_t column = description_column;
    bool first = true;
    for (std::size_t at = 0; at < description.size();) {
        std::size_t end = description.find(' ', at);
        if (end == std::string::npos) end = description.size();
        std::size_t word = end - at;
        // The 1 is the blank before the word: from column 70 a word of 9 ends at 80 and stays,
        // while one of 10 moves to the next line. The first word is never moved, so no empty line
        // can come before it.
        if (!first && column + 1 + word > help_width) {
            line += "\n" + std::string(description_column, ' ');
            column = description_column;
        } else if (!first) {
            line += ' ';
            ++column;
        }
        // Each '~' turns into a blank only now, after the wrapping is decided; a description
        // therefore cannot show a real '~'.
        for (std::size_t k = at; k < end; ++k) line += description[k] == '~' ? ' ' : description[k];
        column += word;
        first = false;
        // Steps over the blank; after the last word this lies past the end and stops the loop.
        at = end + 1;
    }
    help += line + "\n";
}

// Starts from a fresh command_line, so no options or fields read before the mistake reach the
// caller.
command_line failed(std::string error) {
    command_line result;
    result.action = command_line::usage_error;
    result.error = std::move(error);
    return result;
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// A lone "-" has a NUL as its second character, which is no letter, so it is an operand and can
// name standard input in a batch. An empty argument is an operand too.
argument_kind classify_argument(const char* arg) {
    if (arg[0] != '-') return argument_kind::operand;
    if (arg[1] == '-') return arg[2] == '\0' ? argument_kind::end_of_options : argument_kind::option;
    char c = arg[1];
    // Only the first letter is looked at, so "-name" counts as an operand just as "-nan" does,
    // while "-e5" is an option.
    bool number = !is_letter(c) || c == 'i' || c == 'I' || c == 'n' || c == 'N';
    return number ? argument_kind::operand : argument_kind::option;
}

command_line parse_command_line(const program_spec& program, int argc, const char* const* argv) {
    command_line result;
    // These record that an option was given, which its value cannot show: "--jobs=0" leaves the
    // same value as no --jobs at all.
    bool jobs = false, output = false;
    // Options are read wherever they stand, as getopt_long permutes them;
    // the first --help or --version ends the reading, as does the first
    // mistake.
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        switch (classify_argument(arg)) {
            case argument_kind::operand: result.fields.push_back(arg); continue;
            case argument_kind::end_of_options:
                // After "--" even "--help" is an operand. The loop leaves `i` at argc, so the
                // outer loop ends as well.
                for (++i; i < argc; ++i) result.fields.push_back(argv[i]);
                continue;
            case argument_kind::option: break;
        }
        if (arg[1] != '-') {
            // "-h" is the only option with a single dash; short options are not bundled, so "-hx"
            // is unknown.
            if (std::strcmp(arg, "-h") != 0) return failed("unknown option " + quote(arg));
            result.action = command_line::help;
            return result;
        }
        const option_def* option = read_long_option(argc, argv, i, result);
        if (!option) return failed(result.error);
        // Returns before the checks below, so "--help" works without the fields the program needs.
        // A mistake that stands before it is still the one reported.
        if (result.action != command_line::run) return result;
        jobs = jobs || option->id == option_id::jobs;
        output = output || option->id == option_id::csv || option->id == option_id::output_format;
    }
    // CSV and JSON Lines input are a batch of their own, and unless another
    // format is asked for, what comes in as a table goes out as one of the
    // same kind: its pass-through columns would vanish from text blocks.
    if (result.input != input_kind::fields) {
        // Has to come before the --jobs check, so that "--input-format=csv --jobs=4" passes
        // without "--batch".
        result.batch = true;
        if (!output) result.output = find_output_format(result.input == input_kind::csv ? "csv" : "jsonl");
    }
    // Waits until the input kind has settled the output format, because options come in any order
    // and the format judged must be the final one.
    if (result.log10 && !result.output->columns)
        return failed("option '--log10' needs " + column_formats("'--output-format=", "'"));
    if (jobs && !result.batch) return failed("option '--jobs' needs '--batch'");
    if (result.batch) {
        // The operands of a batch are the files it reads.
        result.files.swap(result.fields);
        return result;
    }
    // Only too few fields are an error; extras stay in `fields` for the caller.
    if (static_cast<int>(result.fields.size()) < program.field_count)
        return failed(missing_field_error(program, static_cast<int>(result.fields.size())));
    return result;
}

// `given` must be less than field_count, since it indexes the first name not supplied. With 2
// given of 5, the text names the third field and adds "(argument 3 of 5)"; a program with a single
// field gets the name alone.
std::string missing_field_error(const program_spec& program, int given, const char* unit) {
    std::string text = std::string("missing ") + program.field_names[given];
    if (program.field_count > 1)
        text += std::string(" (") + unit + " " + std::to_string(given + 1) + " of " +
                std::to_string(program.field_count) + ")";
    return text;
}

std::string usage_message(const program_spec& program, const std::string& error) {
    return message_line(program.name, error) + usage_line(program) + "Try '" + program.name +
           " --help' for more information.\n";
}

std::string usage_line(const program_spec& program) {
    return std::string("Usage: ") + program.name + " [OPTION]... " + program.operands + "\n" +
           "  or:  " + program.name + " --batch [OPTION]... [FILE]...\n" + "  or:  " + program.name +
           " --input-format=FMT [OPTION]... [FILE]...\n";
}

// The number ranges and format names are filled in from the constants and the registry, but the
// labels are typed here: an option added to option_table needs its own append_option call to show
// up.
std::string help_text(const program_spec& program) {
    std::string help = usage_line(program) + program.summary +
                       "\n\n"
                       "Options may stand anywhere before '--', which ends them; a long option may\n"
                       "be shortened to any prefix that names only one.\n";
    append_option(help, "--batch", "read configurations from each FILE, or standard input, one a line");
    append_option(help, "--input-format=FMT",
                  "how the input is read: text (the default), the fields separated by blanks; csv, a header "
                  "row that names the fields' columns in any case, then one row a configuration; or jsonl, "
                  "one JSON object a line, the fields' keys holding strings or numbers; other columns and "
                  "keys pass through to the output; csv and jsonl imply --batch, and output in the same "
                  "format unless another is asked for");
    append_option(help, "--output-format=FMT", output_format_help());
    append_option(help, "--csv", "the same as --output-format=csv");
    append_option(help, "--log10",
                  "with " + column_formats() + ": six more columns or keys, the decimal logarithms of the six values");
    append_option(help, "--digits=N",
                  "print N significant digits (" + unbroken(range(min_digits, max_digits)) + ") instead of " +
                      std::to_string(default_digits));
    append_option(help, "--jobs=N",
                  "with --batch: compute N configurations at once (" + unbroken(range(min_jobs, max_jobs)) +
                      "; 0, the default: one per usable CPU)");
    append_option(help, "--strict", "fail on a number not read in full, or out of range, instead of warning");
    append_option(help, "--unnormalised",
                  "print the model's own class rates in FIT, times SCALE, without the rescaling to a total of "
                  "40.33");
    append_option(help, "-h, --help", "print this help and exit");
    append_option(help, "--version", "print the version and exit");
    // From here on the text does not pass through append_option, so its line breaks are kept by
    // hand.
    return help + program.details +
           "\n"
           "A number is read as C's atof reads it. When its text is not read in full\n"
           "('1,5' is read as 1), or lies beyond the double range ('1e-4000' is read\n"
           "as 0, '1e4000' as inf), a warning says so on standard error; with --strict\n"
           "that is a usage error, or, in a batch, a failed line.\n"
           "\n"
           "The model's six class rates are rescaled to add up to 40.33 FIT, then\n"
           "multiplied by the scale factor in one final rounding: every output's six\n"
           "values add up to 40.33 times SCALE, each class's share of a fixed total.\n"
           "--unnormalised prints the model's own rates times SCALE instead.\n"
           "\n"
           "With --batch, each line of each FILE holds the fields of one configuration;\n"
           "with no FILE, or when FILE is -, standard input is read. Blank lines and\n"
           "lines whose first character other than a blank is '#' are skipped. Every\n"
           "line prints what a run with those arguments prints; a line that cannot run\n"
           "is reported on standard error as FILE:LINE: (or 'line N:' on standard\n"
           "input alone), and the lines after it go on. Each CSV file has its own\n"
           "header, and all must name the same columns in the same order. The output\n"
           "is the same for every --jobs.\n"
           "\n"
           "Exit status: 0 on success, 1 if a batch line failed, an input could not be\n"
           "read, the output could not be written or memory ran out, 2 for a usage\n"
           "error.\n";
}

// ECCFIT_PACKAGE and ECCFIT_VERSION must be string literals, because they are joined to the
// literals beside them at compile time.
std::string version_text(const program_spec& program) {
    return std::string(program.name) + " (" ECCFIT_PACKAGE ") " ECCFIT_VERSION
                                       "\n"
                                       "Copyright (C) 2026 the eccfit authors.\n"
                                       "License MIT: <https://opensource.org/licenses/MIT>.\n"
                                       "This is free software: you are free to change and redistribute it.\n"
                                       "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace eccfit
