#pragma once
// The three programs, picked by the first line of a fuzz input: a
// program's own name picks it, any other text one of them by its bytes, so
// that every input runs some program and readable seeds say which.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <eccfit/frame/program_spec.h>
#include <eccfit/secded/secded_program.h>
#include <eccfit/symbol/double_chip_program.h>
#include <eccfit/symbol/single_chip_program.h>

namespace eccfit::fuzz {

inline const program_spec* const programs[] = {&secded_program, &single_chip_program, &double_chip_program};

struct picked {
    const program_spec& program;
    std::size_t rest;  // where the input after the first line starts
};

inline picked pick_program(const std::uint8_t* data, std::size_t size) {
    std::size_t end = 0;
    while (end < size && data[end] != '\n') ++end;
    std::string_view first(reinterpret_cast<const char*>(data), end);
    std::size_t rest = end < size ? end + 1 : size;
    unsigned sum = 0;
    for (const program_spec* p : programs)
        if (first == p->name) return {*p, rest};
    for (char c : first) sum += static_cast<unsigned char>(c);
    return {*programs[sum % 3], rest};
}

}  // namespace eccfit::fuzz
