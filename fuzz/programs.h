#pragma once
// The programs of the registry's codes, picked by the first line of a fuzz
// input: a program's own name picks it, any other text one of them by its
// bytes, so that every input runs some program and readable seeds say which.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <eccfit/codes/registry.h>
#include <eccfit/frame/program_spec.h>

namespace eccfit::fuzz {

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
    for (std::size_t c = 0; c < code_count; ++c)
        if (first == codes[c].program.name) return {codes[c].program, rest};
    for (char c : first) sum += static_cast<unsigned char>(c);
    return {codes[sum % code_count].program, rest};
}

}  // namespace eccfit::fuzz
