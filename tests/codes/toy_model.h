#pragma once
// A toy symbol code, for the registry's test only: a code is its entry and
// its model, and this one's arithmetic is plain enough to check by eye.

#include <cstddef>

#include <eccfit/kernel/class_rates.h>
#include <eccfit/symbol/command_line.h>

namespace eccfit {

struct toy_inputs {
    real device_count;
    slot_table fit_rates;
};

toy_inputs make_toy_inputs(const symbol_command_line& line) noexcept;

// CE: the transient or the permanent rates added up, times the devices;
// DUE: mode 0's rates; SDC: mode 5's rates over the devices.
void toy_class_rates(const toy_inputs* in, class_rates* out, std::size_t count) noexcept;

}  // namespace eccfit
