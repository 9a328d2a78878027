#pragma once
// One configuration as Python hands it over: each field a text, read as the
// command line reads it, or a number (a float, an eccfit.Real), taken exactly.

#include <string>
#include <vector>

#include <eccfit/kernel/class_rates.h>

namespace eccfit::python {

enum class code { secded, single_chip, double_chip };

// The number of fields each code reads: the scale factor; or the scale
// factor, the device width and twelve rates in command-line order.
int field_count(code c) noexcept;
const char* banner(code c) noexcept;

struct field {
    bool is_text;
    std::string text;
    real value;  // when not text
};

struct outcome {
    bool ok = false;
    std::string error;                  // what the command line would say, when not ok
    std::vector<std::string> warnings;  // numbers whose text was not read in full
    class_rates printed;                // normalised (unless asked not to) and scaled
};

// Reads the fields and runs the model once; `secded` is the SECDED model's
// class rates, which take nothing from the fields. The printed rates are
// rescaled, or with `unnormalised` the model's own times the scale factor,
// as --unnormalised prints them. Safe on any thread.
outcome run(code c, const std::vector<field>& fields, const class_rates& secded, bool unnormalised = false);

// The same for `count` consecutive configurations, those that can run
// handed to the model together, as a batch hands it its lines; each
// outcome is the one `run` gives.
void run(code c, const std::vector<field>* fields, outcome* out, std::size_t count, const class_rates& secded,
         bool unnormalised = false);

// How many configurations a sweep hands the model at once.
std::size_t group_size() noexcept;

}  // namespace eccfit::python
