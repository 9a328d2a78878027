/*
 * Turns the text fields into scale factor, device count and slot rates, and checks those rates
 * against the models' domain. The two shorter overloads forward to the first, which does the
 * reading. domain_warning works on a filled line and rejects nothing; it only returns text.
 */
#include <eccfit/symbol/command_line.h>

#include <cstring>

#include <eccfit/frame/fields.h>
#include <eccfit/frame/quote.h>
#include <eccfit/kernel/format.h>
#include <eccfit/symbol/fault_blocks.h>

namespace eccfit {

bool read_symbol_command_line(const char* const* fields, field_reader& numbers, width_list widths,
                              symbol_command_line& line, std::string& error) {
    // Rates come in pairs per mode; the store holds the transient ones first.
    for (int m = 0; m < transient_slots; ++m) {
        // Mode 1, for instance, takes fields 4 and 5 into slots 1 and 7.
        line.fit_rates[m] = numbers.number(fields[2 + 2 * m]);
        line.fit_rates[transient_slots + m] = numbers.number(fields[3 + 2 * m]);
    }
    line.scale_factor = numbers.number(fields[0]);
    // Compared whole and in the listed order.
    const char* width = fields[1];
    for (int w = 0; w < widths.count; ++w)
        if (std::strcmp(width, widths.widths[w].name) == 0) {
            line.device_count = real(widths.widths[w].devices);
            return true;
        }
    // The numbers were read before the width was checked, so numbers holds its notes on them even
    // here; device_count stays unwritten.
    error = "unknown device width " + quote(width) + " (expected ";
    // The standard widths read "x4 or x8"; three would read "a, b or c".
    for (int w = 0; w < widths.count; ++w)
        error += std::string(w == 0 ? "" : w + 1 < widths.count ? ", " : " or ") + widths.widths[w].name;
    error += ")";
    return false;
}

bool read_symbol_command_line(const char* const* fields, field_reader& numbers, symbol_command_line& line,
                              std::string& error) {
    return read_symbol_command_line(fields, numbers, standard_width_list, line, error);
}

bool read_symbol_command_line(const char* const* fields, symbol_command_line& line, std::string& error) {
    field_reader numbers;
    return read_symbol_command_line(fields, numbers, line, error);
}

std::string domain_warning(const symbol_command_line& line) {
    const real one(1), unit = probability_unit();
    real total(0);
    bool outside = false;
    for (int s = 0; s < slot_count; ++s) {
        total = line.fit_rates[s] + total;
        // Each rate is tested as well as the total, since a negative one can hide another: 1500000
        // and -1000000 add up to 500000, yet the first alone gives 1.5.
        outside = outside || line.fit_rates[s] * unit > one;
    }
    if (!outside && !(total * unit > one)) return std::string();
    return "FIT rates adding up to " + format(total, default_digits) +
           " give a fault probability above 1: the result is outside the model's domain";
}

}  // namespace eccfit
