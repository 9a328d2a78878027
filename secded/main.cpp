// eccfit_bitwise: the SECDED calculator.

#include "frame/program.h"
#include "secded_program.h"

int main(int argc, char** argv) { return eccfit::program_main(eccfit::secded_program, argc, argv); }
