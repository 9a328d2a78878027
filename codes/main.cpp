// The program of one code: ECCFIT_CODE_INDEX is its place in the registry,
// which the build gives each program.

#include <eccfit/codes/registry.h>
#include <eccfit/frame/program.h>

int main(int argc, char** argv) { return eccfit::program_main(eccfit::codes[ECCFIT_CODE_INDEX].program, argc, argv); }
