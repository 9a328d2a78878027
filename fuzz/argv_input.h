#pragma once
// A fuzz input read as a command line and a standard input: one argument a
// line, after the program name, up to the first NUL byte; what follows the
// NUL is standard input. A final newline ends the last argument rather than
// adding an empty one, so text files make readable seeds.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eccfit::fuzz {

// Past this many arguments nothing new happens: the programs read a few
// options and at most fourteen fields.
constexpr std::size_t max_args = 64;

struct program_input {
    std::vector<std::string> args;
    std::string input;
};

inline program_input split_input(const std::uint8_t* data, std::size_t size) {
    program_input result;
    std::string current;
    std::size_t i = 0;
    for (; i < size && data[i] != '\0'; ++i) {
        if (data[i] != '\n') {
            current += static_cast<char>(data[i]);
        } else if (result.args.size() < max_args) {
            result.args.push_back(current);
            current.clear();
        }
    }
    if (!current.empty() && result.args.size() < max_args) result.args.push_back(current);
    if (i < size) result.input.assign(reinterpret_cast<const char*>(data) + i + 1, size - i - 1);
    return result;
}

}  // namespace eccfit::fuzz
