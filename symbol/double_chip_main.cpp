// eccfit_symbol_two: the double-chip-detect calculator.

#include "double_chip_program.h"
#include "frame/program.h"

int main(int argc, char** argv) { return eccfit::program_main(eccfit::double_chip_program, argc, argv); }
