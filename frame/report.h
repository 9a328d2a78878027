#pragma once
// The text block the programs print: the banner, then six labelled values.

#include <iosfwd>

#include "kernel/class_rates.h"
#include "kernel/format.h"

namespace eccfit {

// The banner line, then one "label" + value line per class; each line is
// flushed as it is written.
void report_printer(std::ostream& out, const char* banner, const class_rates& printed,
                    int digits = default_digits);

}  // namespace eccfit
