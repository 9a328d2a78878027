#pragma once
// Batch mode: configurations from standard input, one a line, read,
// computed and printed in a pipeline; the output is the same bytes, in the
// same order, for any number of jobs.

#include <eccfit/frame/cli.h>
#include <eccfit/frame/io.h>
#include <eccfit/frame/program_spec.h>

namespace eccfit {

// `fixed` holds the program's fixed_rates when it has them. Returns the
// exit status: 0, or 1 when a line failed, the input could not be read,
// memory ran out or the output could not be written.
int run_batch(const program_spec& program, const command_line& options, const class_rates* fixed, byte_source& in,
              output_buffer& out, byte_sink& err);

}  // namespace eccfit
