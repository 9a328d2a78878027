/*
 * Writes the banner and one line per class, with nothing put between label and value.
 */
#include "frame/report.h"

#include <ostream>

namespace eccfit {

void report_printer(std::ostream& out, const char* banner, const class_rates& printed, int digits) {
    out << banner << std::endl;
    for (int c = 0; c < class_count; ++c) out << class_labels[c] << format(printed[c], digits) << std::endl;
}

}  // namespace eccfit
