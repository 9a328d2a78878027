// The command line of the SECDED calculator.

#include "secded/secded_program.h"
#include "program_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    eccfit::fuzz::fuzz_program(eccfit::secded_program, data, size);
    return 0;
}
