#pragma once
// What the two symbol-code programs share on their command line.

#include <string>

#include "command_line.h"
#include "frame/program.h"

namespace eccfit {

// The twelve rates are shortened so that the usage line fits 80 columns.
inline constexpr const char* symbol_operands = "SCALE WIDTH TR0 PR0 ... TR5 PR5";

inline constexpr const char* symbol_details =
    "\nWIDTH is x4 (36 devices) or x8 (18 devices). TR0 PR0 TR1 PR1 ... TR5 PR5 are\n"
    "twelve FIT rates, one transient/permanent pair per fault mode 0 to 5.\n"
    "Arguments after the fourteenth field are ignored.\n";

// The entry of a symbol-code program: the shared command line, then one
// model on it, configuration by configuration.
template <class_rates (*model)(const symbol_command_line&)>
void symbol_entry(model_job* jobs, std::size_t count, const class_rates*) {
    for (std::size_t i = 0; i < count; ++i) {
        model_job& job = jobs[i];
        symbol_command_line line;
        job.ok = read_symbol_command_line(job.fields, job.numbers, line, job.error);
        if (!job.ok) continue;
        job.result.scale_factor = line.scale_factor;
        job.result.rates = model(line);
    }
}

}  // namespace eccfit
