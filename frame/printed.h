#pragma once
// What a run prints, as its command line asks: the layout of its records
// and the six values of each configuration.

#include <eccfit/frame/cli.h>
#include <eccfit/frame/output_format.h>
#include <eccfit/frame/program_spec.h>

namespace eccfit {

// The layout of a run whose input columns are the program's fields.
output_layout field_layout(const program_spec& program, const command_line& options);

// The six values a run prints: rescaled, or with --unnormalised as the
// model gave them, times the scale factor.
class_rates printed_rates(const command_line& options, const model_result& result) noexcept;

}  // namespace eccfit
