#pragma once
// Python values as the fields of a configuration: a str is read as the
// command line reads its text, a Real is taken as it is, an int goes to the
// same reader as its digits would, and any other number through float(),
// exactly.

#include <pybind11/pybind11.h>

#include <string>

#include <eccfit/python/configuration.h>

namespace eccfit::python {

// The code of one of the registry's keys (secded, single_chip, ...);
// ValueError otherwise.
const code& code_of(const std::string& name);

// What is wrong with a cell that cannot be a field; `type` when it is its
// type (a TypeError), not its value.
struct cell_error {
    bool type = false;
    std::string message;
};

// Sets `f` from `v`, or `error` and returns false. `width` for the device
// width, which is a str or nothing. Errors Python raises beyond a cell's
// type (KeyboardInterrupt in a __float__, MemoryError) propagate.
bool read_cell(pybind11::handle v, bool width, field& f, cell_error& error);

// An int64's text for the reader: its hexadecimal form, exact and quick
// to write. (An int beyond int64 goes as its decimal digits.)
std::string int_text(long long v);

// A Python str inside a message, quoted as the programs quote user text:
// escaped, and cut when long; a lone surrogate shows as the byte it
// stands for.
std::string quoted(pybind11::handle text);

}  // namespace eccfit::python
