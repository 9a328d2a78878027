// The command line of the single-chip-correct calculator.

#include "symbol/single_chip_program.h"
#include "program_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    eccfit::fuzz::fuzz_program(eccfit::single_chip_program, data, size);
    return 0;
}
