// The command line of the double-chip-detect calculator.

#include "symbol/double_chip_program.h"
#include "program_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    eccfit::fuzz::fuzz_program(eccfit::double_chip_program, data, size);
    return 0;
}
