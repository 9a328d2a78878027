#pragma once
// How a configuration's result is written: the text block, or a CSV row
// under a header.

#include <string>

#include "frame/cli.h"
#include "frame/io.h"
#include "frame/program.h"

namespace eccfit {

// What comes before the first record (the CSV header), if anything.
void render_header(output_buffer& out, const program_spec& program, const command_line& options);

// One configuration's record into `text`, replacing what it held.
void render_record(std::string& text, const program_spec& program, const command_line& options,
                   const char* const* fields, const class_rates& printed);

}  // namespace eccfit
