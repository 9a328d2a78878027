// eccfit_symbol_two: the double-chip-detect calculator.

#include <eccfit/frame/program.h>
#include <eccfit/symbol/double_chip_program.h>

// The exit status is whatever program_main returns for the double_chip_program spec.
int main(int argc, char** argv) { return eccfit::program_main(eccfit::double_chip_program, argc, argv); }
