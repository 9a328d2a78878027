/*
 * Wraps the double-chip model as a program spec: model builds the inputs from a parsed line and
 * evaluates them, and symbol_entry makes it the spec's run entry.
 */
#include "double_chip_program.h"

#include "double_chip_model.h"

namespace {

eccfit::class_rates model(const eccfit::symbol_command_line& line) {
    return eccfit::double_chip_class_rates(eccfit::make_double_chip_inputs(line));
}

}  // namespace

// The last entry is null because these rates depend on the fields.
const eccfit::program_spec eccfit::double_chip_program = {
    "eccfit_symbol_two",
    "ChipkillDC",
    "Print the class rates of a rank under a double-chip-detect symbol code,\n"
    "rescaled to a total of 40.33 FIT and multiplied by SCALE.",
    eccfit::symbol_operands,
    eccfit::symbol_field_names,
    eccfit::symbol_field_keys,
    eccfit::symbol_field_count,
    eccfit::symbol_details,
    eccfit::symbol_entry<model>,
    nullptr,
};
