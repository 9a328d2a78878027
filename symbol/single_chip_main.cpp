// eccfit_symbol_one: the single-chip-correct calculator.

#include <eccfit/frame/program.h>
#include <eccfit/symbol/single_chip_program.h>

// Hands the arguments to program_main with the single-chip spec; its result is the exit status.
int main(int argc, char** argv) { return eccfit::program_main(eccfit::single_chip_program, argc, argv); }
