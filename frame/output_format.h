#pragma once
// The output formats behind one interface. A run picks its format once from
// the command line; the format turns each configuration into text. Records
// are formatted into strings the caller owns, one per thread if it likes:
// a format keeps no state, so any number of threads may use it at once.
// A new format is one file, NAME_format.cpp, that defines its output_format
// NAME_format, and its name in the list of formats in frame/CMakeLists.txt,
// from which the build makes the registry: the command line, its help and
// its messages take the formats from there.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <eccfit/kernel/class_rates.h>
#include <eccfit/kernel/format.h>

namespace eccfit {

// What every record of a run shares.
struct output_layout {
    const char* code;                  // the banner of the program's code (SECDED, say)
    std::vector<std::string> columns;  // the names of the input columns, in output order
    int digits = default_digits;       // significant digits of the six values
    bool log10 = false;                // add the decimal logarithms of the six values
};

// One configuration: the texts of its input columns, one per column of the
// layout, exactly as given; and its six printed values.
struct output_record {
    const std::string_view* cells;
    const class_rates& printed;
};

struct output_format {
    const char* name;  // as --output-format names it
    const char* help;  // what --help says of it
    // Whether its records show the input columns, and so can show the
    // decimal logarithms of the six values beside them.
    bool columns;
    // What goes before the first record, once per run: a header, or nothing.
    std::string (*header)(const output_layout& layout);
    // Appends one record to `out`.
    void (*record)(std::string& out, const output_layout& layout, const output_record& record);
    // The most bytes a record writes for one byte of a cell, or of a
    // column name, that it shows: escapes and doubled quotes.
    std::size_t growth;
    // For a format whose column names must differ in more than their bytes,
    // or null: what is wrong with a table's `names` (found in its `columns`,
    // numbered from 0), or nothing when they will do.
    std::string (*name_clash)(const std::vector<std::string>& names, const std::vector<std::size_t>& columns);
};

// The format of a run that asks for none: the first registered.
const output_format& default_output_format();
// The registered format of that name, or nullptr.
const output_format* find_output_format(std::string_view name);
// The registered formats' names, in registry order.
std::vector<std::string_view> output_format_names();

// The decimal logarithm of a printed value, from its exact value, in 17
// significant digits, so that a reader that holds doubles loses nothing of
// it: 4.01707e-1250 gives "-1249.3960...". Zero gives "-inf", +inf "inf",
// a NaN or a negative value "nan".
std::string log10_text(real value);

// The same in two steps, for a record's six values: the logarithms, each
// taken before any is laid out (each is a chain of dependent products, and
// text laid out on one waits for its end, where the next could be under
// way), then the text of one ("nan" for the logarithm of a NaN or a
// negative value), appended.
class_rates log10_values(const class_rates& printed);
void append_log10_text(std::string& out, real log10_value);

}  // namespace eccfit
