// Every code's program in one WebAssembly module for the web page: the
// first argument names the program, the rest are its own.

#include <cstring>

#include <eccfit/codes/registry.h>
#include <eccfit/frame/program.h>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    for (std::size_t c = 0; c < eccfit::code_count; ++c)
        if (std::strcmp(argv[1], eccfit::codes[c].program.name) == 0)
            return eccfit::program_main(eccfit::codes[c].program, argc - 1, argv + 1);
    return 2;
}
