#pragma once
// One program of the family: its name and banner, its positional fields and
// the entry that turns those fields into class rates.

#include <iosfwd>
#include <string>

#include "kernel/class_rates.h"

namespace eccfit {

struct model_result {
    real scale_factor;
    class_rates rates;
};

// Reads the program's fields and runs its model once. A field the model
// cannot use (an unknown device width) gives false and a message.
using model_entry = bool (*)(const char* const* fields, model_result& result, std::string& error);

struct program_spec {
    const char* name;
    const char* banner;
    const char* summary;             // one line for --help
    const char* operands;            // the positional fields as the usage line shows them, one word
                                     // each; lower-cased, they head the CSV columns
    const char* const* field_names;  // for "missing ..." messages
    int field_count;
    const char* details;             // the rest of --help, after the options
    model_entry run;
};

// The whole program: command line, then the model, normaliser and report
// once, or once per configuration line of `in` with --batch. Returns the
// exit status: 0; 1 when a batch line failed or the output could not be
// written; 2 for a usage error.
int program_main(const program_spec& program, int argc, const char* const* argv, std::istream& in,
                 std::ostream& out, std::ostream& err);
// The same, with --batch reading standard input.
int program_main(const program_spec& program, int argc, const char* const* argv, std::ostream& out,
                 std::ostream& err);
// The process: the standard streams, unsynchronised from C's stdio.
int program_main(const program_spec& program, int argc, const char* const* argv);

}  // namespace eccfit
