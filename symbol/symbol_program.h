#pragma once
// What the symbol-code programs share on their command line, and the entry
// that runs one of their models on it.

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include <eccfit/frame/program_spec.h>
#include <eccfit/symbol/command_line.h>
#include <eccfit/symbol/fault_blocks.h>

namespace eccfit {

// The twelve rates are shortened so that the usage line fits 80 columns.
inline constexpr const char* symbol_operands = "SCALE WIDTH TR0 PR0 ... TR5 PR5";

// The rest of --help, after the options, for a code whose widths `lead`
// it in, a string literal broken into lines as they fit: "WIDTH is x4 (36
// devices) or x8 (18 devices). TR0 PR0 TR1 PR1 ... TR5 PR5 are".
#define ECCFIT_SYMBOL_DETAILS(lead)                                               \
    "\n" lead                                                                     \
    "\n"                                                                          \
    "twelve FIT rates, one transient/permanent pair per fault mode 0 to 5.\n"     \
    "Arguments after the fourteenth field are ignored, with a warning. Rates\n"   \
    "adding up to more than 1e6 FIT make a fault probability above 1, outside\n"  \
    "the model's domain: a warning says so, and the results may be negative or\n" \
    "NaN.\n"

// A symbol code's model over at most a group of command lines.
using symbol_model = void (*)(const symbol_command_line* lines, class_rates* out, std::size_t count);

// The model of a code whose inputs are made from a command line and whose
// class rates come a group at a time.
template <class inputs, inputs (*make)(const symbol_command_line&),
          void (*rates)(const inputs* in, class_rates* out, std::size_t count)>
void grouped_model(const symbol_command_line* lines, class_rates* out, std::size_t count) {
    std::vector<inputs> in(count);
    for (std::size_t k = 0; k < count; ++k) in[k] = make(lines[k]);
    rates(in.data(), out, count);
}

// The entry of a symbol-code program: the shared command line with the
// code's widths, then its model on the configurations that can run, a
// group at a time side by side.
inline void run_symbol_jobs(model_job* jobs, std::size_t count, width_list widths, symbol_model model) {
    std::vector<symbol_command_line> lines(std::min(count, fault_order_window));
    std::vector<model_job*> group(lines.size());
    std::vector<class_rates> rates(lines.size());
    std::size_t n = 0;
    auto run = [&] {
        model(lines.data(), rates.data(), n);
        for (std::size_t k = 0; k < n; ++k) group[k]->result.rates = rates[k];
        n = 0;
    };
    for (std::size_t i = 0; i < count; ++i) {
        model_job& job = jobs[i];
        job.ok = read_symbol_command_line(job.fields, job.numbers, widths, lines[n], job.error);
        if (!job.ok) continue;
        job.result.scale_factor = lines[n].scale_factor;
        std::string outside = domain_warning(lines[n]);
        if (!outside.empty()) job.warnings.push_back(std::move(outside));
        group[n++] = &job;
        if (n == fault_order_window) run();
    }
    if (n > 0) run();
}

// The same as a program's model_entry.
template <const width_list& widths, symbol_model model>
void symbol_entry(model_job* jobs, std::size_t count, const class_rates*) {
    run_symbol_jobs(jobs, count, widths, model);
}

}  // namespace eccfit
