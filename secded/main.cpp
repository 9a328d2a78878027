// eccfit_bitwise: the SECDED calculator.

#include <eccfit/frame/program.h>
#include <eccfit/secded/secded_program.h>

int main(int argc, char** argv) { return eccfit::program_main(eccfit::secded_program, argc, argv); }
