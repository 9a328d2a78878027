// The three programs in one WebAssembly module for the web page: the first
// argument names the program, the rest are its own.

#include <cstring>

#include <eccfit/frame/program.h>
#include <eccfit/secded/secded_program.h>
#include <eccfit/symbol/double_chip_program.h>
#include <eccfit/symbol/single_chip_program.h>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const eccfit::program_spec* program = nullptr;
    if (std::strcmp(argv[1], "eccfit_bitwise") == 0) program = &eccfit::secded_program;
    if (std::strcmp(argv[1], "eccfit_symbol_one") == 0) program = &eccfit::single_chip_program;
    if (std::strcmp(argv[1], "eccfit_symbol_two") == 0) program = &eccfit::double_chip_program;
    if (!program) return 2;
    return eccfit::program_main(*program, argc - 1, argv + 1);
}
