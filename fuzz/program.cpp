// A whole program, in process: the command line, standard input and
// everything a run prints. The first line names the program (see
// programs.h); the rest is its arguments and input (see argv_input.h).

#include <eccfit/fuzz/program_run.h>
#include <eccfit/fuzz/programs.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    eccfit::fuzz::picked pick = eccfit::fuzz::pick_program(data, size);
    return eccfit::fuzz::fuzz_program(pick.program, data + pick.rest, size - pick.rest);
}
