// The programs' frame, in process, checked as the whole-program
// target checks it (see program_run.h), with a stand-in for each model: the
// command line, the fields and their warnings, batch and CSV input, the
// threads, the output formats and the messages. A model's arithmetic costs
// a whole run nearly all of its time and takes no path the input picks
// (the oracle tests and the real_x87 target check it), so that without it
// the frame is fuzzed many times as fast.
//
// The input is the whole-program target's: the first line names the
// program (see programs.h); the rest is its arguments and input (see
// argv_input.h).

#include <array>
#include <utility>

#include <eccfit/codes/registry.h>
#include <eccfit/fuzz/program_run.h>
#include <eccfit/fuzz/programs.h>
#include <eccfit/symbol/symbol_program.h>

namespace {

using namespace eccfit;

// Rates that follow the inputs in a few operations each, so that zeros,
// NaNs, infinities and the far exponents reach the normaliser and the
// formats as the models' would.
void stand_in_model(const symbol_command_line* lines, class_rates* out, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k)
        for (int c = 0; c < class_count; ++c)
            out[k][c] = lines[k].fit_rates[2 * c] * lines[k].device_count + lines[k].fit_rates[2 * c + 1];
}

class_rates stand_in_fixed_rates() {
    class_rates rates;
    for (int c = 0; c < class_count; ++c) rates[c] = real(c + 1) / real(7);
    return rates;
}

// The symbol code `which`'s entry with the stand-in for its model.
template <std::size_t which>
void stand_in_entry(model_job* jobs, std::size_t count, const class_rates*) {
    run_symbol_jobs(jobs, count, codes[which].widths, stand_in_model);
}

// The program of code `which` with its model replaced: everything it
// reads and prints is the program's own.
template <std::size_t which>
program_spec stand_in() {
    program_spec p = codes[which].program;
    if (p.fixed_rates)
        p.fixed_rates = stand_in_fixed_rates;
    else
        p.run = stand_in_entry<which>;
    return p;
}

template <std::size_t... which>
std::array<program_spec, code_count> stand_ins(std::index_sequence<which...>) {
    return {stand_in<which>()...};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::array<program_spec, code_count> programs = stand_ins(std::make_index_sequence<code_count>());
    fuzz::picked pick = fuzz::pick_program(data, size);
    std::size_t which = 0;
    while (&codes[which].program != &pick.program) ++which;
    return fuzz::fuzz_program(programs[which], data + pick.rest, size - pick.rest);
}
