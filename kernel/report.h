#pragma once
// The run frame's last two steps: rescale the class rates to the fixed
// total 40.33 times the scale factor, and print them under the banner.

#include <iosfwd>

#include "class_rates.h"
#include "format.h"

namespace eccfit {

// The six printed values: c * 40.33 / total, then times the scale factor,
// with the total summed from the left in class order.
class_rates result_normaliser(const class_rates& rates, real scale_factor) noexcept;

// The banner line, then one "label" + value line per class; each line is
// flushed as it is written.
void report_printer(std::ostream& out, const char* banner, const class_rates& printed,
                    int digits = default_digits);

}  // namespace eccfit
