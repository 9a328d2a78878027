/*
 * Scales class rates to shares of a fixed total, then writes already scaled values as labelled
 * text, with no state kept between the two steps.
 */
#include "report.h"

#include <ostream>

#include "format.h"

namespace eccfit {

class_rates result_normaliser(const class_rates& rates, real scale_factor) noexcept {
    const real fixed_total(40.33);
    real total = rates[CE_tr];
    for (int c = CE_pr; c < class_count; ++c) total = total + rates[c];
    class_rates printed;
    // Multiplying before dividing fixes where rounding falls, so reordering can change last
    // digits; at scale 1, a rate of 2 in a total of 80.66 gives about 1.
    for (int c = 0; c < class_count; ++c) printed[c] = ((rates[c] * fixed_total) / total) * scale_factor;
    return printed;
}

void report_printer(std::ostream& out, const char* banner, const class_rates& printed, int digits) {
    out << banner << std::endl;
    for (int c = 0; c < class_count; ++c) out << class_labels[c] << format(printed[c], digits) << std::endl;
}

}  // namespace eccfit
