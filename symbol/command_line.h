#pragma once
// The command line both symbol-code calculators read: scale factor, device
// width and twelve FIT rates, one transient/permanent pair per fault mode.

#include <string>

#include "slots.h"

namespace eccfit {

constexpr int symbol_field_count = 14;

inline constexpr const char* symbol_field_names[symbol_field_count] = {
    "scale factor",
    "device width",
    "transient FIT rate of mode 0",
    "permanent FIT rate of mode 0",
    "transient FIT rate of mode 1",
    "permanent FIT rate of mode 1",
    "transient FIT rate of mode 2",
    "permanent FIT rate of mode 2",
    "transient FIT rate of mode 3",
    "permanent FIT rate of mode 3",
    "transient FIT rate of mode 4",
    "permanent FIT rate of mode 4",
    "transient FIT rate of mode 5",
    "permanent FIT rate of mode 5",
};

struct symbol_command_line {
    real scale_factor;
    real device_count;  // 36 for "x4", 18 for "x8"
    slot_table fit_rates;
};

// Fields are the fourteen positional arguments. Only the device width can
// be wrong: anything but "x4" or "x8" gives false and a message.
bool read_symbol_command_line(const char* const* fields, symbol_command_line& line, std::string& error);

}  // namespace eccfit
