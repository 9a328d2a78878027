#pragma once
// The single-chip-correct calculator: its inputs and its model.

#include <cstddef>

#include <eccfit/kernel/class_rates.h>
#include <eccfit/symbol/command_line.h>

namespace eccfit {

struct single_chip_inputs {
    real device_count;
    slot_table fit_rates;
    slot_table overlap_factors;
    real total_fit;
    real ce_share_transient, ce_share_permanent;
};

single_chip_inputs make_single_chip_inputs(const symbol_command_line& line) noexcept;

class_rates single_chip_class_rates(const single_chip_inputs& in) noexcept;

// The same for `count` configurations, run side by side: each result is
// bit for bit the one its configuration gives alone.
void single_chip_class_rates(const single_chip_inputs* in, class_rates* out, std::size_t count) noexcept;

}  // namespace eccfit
