#pragma once
// The command line both symbol-code calculators read: scale factor, device
// width and twelve FIT rates, one transient/permanent pair per fault mode.

#include <string>

#include <eccfit/symbol/slots.h>

namespace eccfit {
struct field_reader;
}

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
    real device_count;  // by the device width: 36 for "x4", 18 for "x8"
    slot_table fit_rates;
};

// A device width as the command line names it, and the devices of a rank
// of that width.
struct device_width {
    const char* name;
    int devices;
};

// The widths a code accepts, in the order its messages list them.
struct width_list {
    const device_width* widths;
    int count;
};

// The widths of the library's symbol codes: a rank of 36 x4 or of 18 x8
// devices. A program takes its code's own widths from the registry.
inline constexpr device_width standard_widths[] = {{"x4", 36}, {"x8", 18}};
inline constexpr width_list standard_width_list = {standard_widths, 2};

// The fields' names as CSV and JSON Lines columns.
inline constexpr const char* symbol_field_keys[symbol_field_count] = {
    "scale", "width", "tr0", "pr0", "tr1", "pr1", "tr2", "pr2", "tr3", "pr3", "tr4", "pr4", "tr5", "pr5",
};

// Fields are the fourteen positional arguments. Only the device width can
// be wrong: any but one of `widths` gives false and a message. `numbers`
// notes each number whose text is not read in full. Without `widths`, the
// standard ones, x4 and x8.
bool read_symbol_command_line(const char* const* fields, field_reader& numbers, width_list widths,
                              symbol_command_line& line, std::string& error);
bool read_symbol_command_line(const char* const* fields, field_reader& numbers, symbol_command_line& line,
                              std::string& error);
bool read_symbol_command_line(const char* const* fields, symbol_command_line& line, std::string& error);

// Whether the rates lie outside the models' domain: a FIT rate, or the
// twelve together, times 10^-6 is a fault probability, and above 1 the
// binomial terms turn negative or NaN without a sign. Empty when they lie
// inside; else a warning that says so.
std::string domain_warning(const symbol_command_line& line);

}  // namespace eccfit
