/*
 * Ties the single-chip model to the shared symbol-code command line. symbol_entry reads the fields
 * and gathers the configurations that parse; model turns them into inputs and computes their rates
 * in one call. Rejected lines never reach model, and out[k] belongs to lines[k].
 */
#include <eccfit/symbol/single_chip_program.h>

#include <eccfit/symbol/single_chip_model.h>

namespace {

// At most one group of command lines at a time.
void model(const eccfit::symbol_command_line* lines, eccfit::class_rates* out, std::size_t count) {
    eccfit::single_chip_inputs in[eccfit::fault_group_size];
    for (std::size_t k = 0; k < count; ++k) in[k] = eccfit::make_single_chip_inputs(lines[k]);
    eccfit::single_chip_class_rates(in, out, count);
}

}  // namespace

const eccfit::program_spec eccfit::single_chip_program = {
    "eccfit_symbol_one",
    "ChipkillSC",
    "Print the class rates of a rank under a single-chip-correct symbol code,\n"
    "rescaled to a total of 40.33 FIT and multiplied by SCALE.",
    eccfit::symbol_operands,
    eccfit::symbol_field_names,
    eccfit::symbol_field_keys,
    eccfit::symbol_field_count,
    eccfit::symbol_details,
    eccfit::symbol_entry<model>,
    nullptr,
};
