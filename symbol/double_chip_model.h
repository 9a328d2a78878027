#pragma once
// The double-chip-detect calculator: its inputs and its model.

#include <cstddef>

#include <eccfit/kernel/class_rates.h>
#include <eccfit/symbol/command_line.h>

namespace eccfit {

struct double_chip_inputs {
    real device_count;
    slot_table fit_rates;
    slot_table overlap_factors;
    float total_fit;  // summed and held in single precision
    real ce_share_transient, ce_share_permanent;
};

double_chip_inputs make_double_chip_inputs(const symbol_command_line& line) noexcept;

class_rates double_chip_class_rates(const double_chip_inputs& in) noexcept;

// The same for `count` configurations, run side by side: each result is
// bit for bit the one its configuration gives alone.
void double_chip_class_rates(const double_chip_inputs* in, class_rates* out, std::size_t count) noexcept;

}  // namespace eccfit
