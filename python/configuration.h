#pragma once
// One configuration as Python hands it over: each field a text, read as the
// command line reads it, or a number (a float, an eccfit.Real), taken exactly.

#include <string>
#include <vector>

#include <eccfit/codes/registry.h>
#include <eccfit/kernel/class_rates.h>

namespace eccfit::python {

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

// Reads the fields, as many as the code's program reads, and runs the
// model once; `fixed` is the rates of a fixed code, which take nothing
// from the fields. The printed rates are
// rescaled, or with `unnormalised` the model's own times the scale factor,
// as --unnormalised prints them. Safe on any thread.
outcome run(const code& c, const std::vector<field>& fields, const class_rates& fixed, bool unnormalised = false);

// The same for `count` consecutive configurations, those that can run
// handed to the model together, as a batch hands it its lines; each
// outcome is the one `run` gives.
void run(const code& c, const std::vector<field>* fields, outcome* out, std::size_t count, const class_rates& fixed,
         bool unnormalised = false);

// The rates a fixed code gives every configuration, or zeros for a code
// that reads its fields.
class_rates fixed_rates(const code& c);

// How many configurations a sweep hands the model at once: a thread's task
// of them, kept small so that the threads share the rows evenly, or, where
// one thread runs them all, as many as the model orders among themselves.
std::size_t group_size(bool threaded) noexcept;

}  // namespace eccfit::python
