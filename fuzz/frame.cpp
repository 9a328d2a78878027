// The three programs' frame, in process, checked as the whole-program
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

// The program with its model replaced: everything it reads and prints is
// the program's own.
program_spec stand_in(const program_spec& program) {
    program_spec p = program;
    if (p.fixed_rates)
        p.fixed_rates = stand_in_fixed_rates;
    else
        p.run = symbol_entry<stand_in_model>;
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const program_spec stand_ins[] = {stand_in(fuzz::programs[0][0]), stand_in(fuzz::programs[1][0]),
                                             stand_in(fuzz::programs[2][0])};
    fuzz::picked pick = fuzz::pick_program(data, size);
    std::size_t which = 0;
    while (fuzz::programs[which] != &pick.program) ++which;
    return fuzz::fuzz_program(stand_ins[which], data + pick.rest, size - pick.rest);
}
