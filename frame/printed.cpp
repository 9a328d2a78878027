/*
 * Turns the command line's choices into a record layout and picks the scaling of the six values.
 */
#include <eccfit/frame/printed.h>

#include <eccfit/kernel/normaliser.h>

namespace eccfit {

output_layout field_layout(const program_spec& program, const command_line& options) {
    output_layout layout;
    layout.code = program.banner;
    // The pointer pair spans field_count keys, so the columns keep the program's own field order.
    layout.columns.assign(program.field_keys, program.field_keys + program.field_count);
    layout.digits = options.digits;
    layout.log10 = options.log10;
    return layout;
}

class_rates printed_rates(const command_line& options, const model_result& result) noexcept {
    if (options.unnormalised) return unnormalised_rates(result.rates, result.scale_factor);
    return result_normaliser(result.rates, result.scale_factor);
}

}  // namespace eccfit
