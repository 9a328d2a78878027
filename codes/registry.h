#pragma once
// The codes the programs compute, one entry each. The entries are
// codes/codes.cmake; CMake writes them as the rows of
// <eccfit/registry/codes.def>, from which this table is built, so that a
// program, the Python module, a fuzzer or a benchmark finds every code
// here and names none itself.

#include <cstddef>
#include <string_view>

#include <eccfit/frame/program_spec.h>
#include <eccfit/symbol/symbol_program.h>

namespace eccfit {

struct code {
    const char* key;       // the code's name in the library and in Python
    program_spec program;  // its program: name, banner, fields, entry
    width_list widths;     // the device widths it takes; none for a fixed code
    symbol_model model;    // its model over command lines; none for a fixed code, whose rates are program.fixed_rates
};

// The codes' places in the table, in the order of their entries:
// secded_code and the like.
enum code_index : std::size_t {
#define ECCFIT_FIXED_CODE(key, ...) key##_code,
#define ECCFIT_SYMBOL_CODE(key, ...) key##_code,
#include <eccfit/registry/codes.def>
#undef ECCFIT_FIXED_CODE
#undef ECCFIT_SYMBOL_CODE
    code_count
};

// Every code.
extern const code codes[code_count];

// The code of that key, or none.
const code* code_named(std::string_view key) noexcept;

// Each code's program by name, secded_program and the like.
#define ECCFIT_FIXED_CODE(key, ...) extern const program_spec& key##_program;
#define ECCFIT_SYMBOL_CODE(key, ...) extern const program_spec& key##_program;
#include <eccfit/registry/codes.def>
#undef ECCFIT_FIXED_CODE
#undef ECCFIT_SYMBOL_CODE

}  // namespace eccfit
