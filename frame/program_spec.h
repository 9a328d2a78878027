#pragma once
// One program of the family: its name and banner, its positional fields and
// the entry that turns those fields into class rates. Every layer of the run
// reads it; it knows nothing of how a run is driven.

#include <cstddef>
#include <string>
#include <vector>

#include <eccfit/frame/fields.h>
#include <eccfit/kernel/class_rates.h>

namespace eccfit {

struct model_result {
    real scale_factor;
    class_rates rates;
};

// One configuration on its way through a model: its fields in, its result
// or the reason it cannot run out.
struct model_job {
    const char* const* fields;  // the program's field_count fields
    field_reader numbers;       // collects the warnings of its numbers
    model_result result;
    bool ok = false;
    std::string error;                  // when not ok: what was wrong with a field
    std::vector<std::string> warnings;  // what the result means less than it seems: rates outside the model's domain
};

// Reads the fields of `count` configurations and runs the model on each that
// can run. Jobs are independent; an entry may run consecutive ones together,
// provided each gives the bits it gives alone. `fixed` holds the program's
// fixed_rates when it has them, computed once for the whole run.
using model_entry = void (*)(model_job* jobs, std::size_t count, const class_rates* fixed);

struct program_spec {
    const char* name;
    const char* banner;
    const char* summary;             // one line for --help
    const char* operands;            // the positional fields as the usage line shows them
    const char* const* field_names;  // for "missing ..." messages
    const char* const* field_keys;   // the fields' column names in CSV and JSON Lines
    int field_count;
    const char* details;  // the rest of --help, after the options
    model_entry run;
    // For a model that takes nothing from its fields (SECDED): its class
    // rates, which a run computes once however many configurations it has.
    class_rates (*fixed_rates)();
};

}  // namespace eccfit
