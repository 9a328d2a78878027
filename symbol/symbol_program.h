#pragma once
// What the two symbol-code programs share on their command line.

#include <string>

#include <eccfit/frame/program_spec.h>
#include <eccfit/symbol/command_line.h>
#include <eccfit/symbol/fault_blocks.h>

namespace eccfit {

// The twelve rates are shortened so that the usage line fits 80 columns.
inline constexpr const char* symbol_operands = "SCALE WIDTH TR0 PR0 ... TR5 PR5";

inline constexpr const char* symbol_details =
    "\nWIDTH is x4 (36 devices) or x8 (18 devices). TR0 PR0 TR1 PR1 ... TR5 PR5 are\n"
    "twelve FIT rates, one transient/permanent pair per fault mode 0 to 5.\n"
    "Arguments after the fourteenth field are ignored, with a warning. Rates\n"
    "adding up to more than 1e6 FIT make a fault probability above 1, outside\n"
    "the model's domain: a warning says so, and the results may be negative or\n"
    "NaN.\n";

// The entry of a symbol-code program: the shared command line, then one
// model on the configurations that can run, a group at a time side by side.
template <void (*model)(const symbol_command_line* lines, class_rates* out, std::size_t count)>
void symbol_entry(model_job* jobs, std::size_t count, const class_rates*) {
    symbol_command_line lines[fault_group_size];
    model_job* group[fault_group_size];
    std::size_t n = 0;
    auto run = [&] {
        class_rates rates[fault_group_size];
        model(lines, rates, n);
        for (std::size_t k = 0; k < n; ++k) group[k]->result.rates = rates[k];
        n = 0;
    };
    for (std::size_t i = 0; i < count; ++i) {
        model_job& job = jobs[i];
        job.ok = read_symbol_command_line(job.fields, job.numbers, lines[n], job.error);
        if (!job.ok) continue;
        job.result.scale_factor = lines[n].scale_factor;
        std::string outside = domain_warning(lines[n]);
        if (!outside.empty()) job.warnings.push_back(std::move(outside));
        group[n++] = &job;
        if (n == fault_group_size) run();
    }
    if (n > 0) run();
}

}  // namespace eccfit
