#pragma once
// eccfit._core.sweep: a table of configurations streamed through the
// frame's worker threads a chunk at a time, its results written straight
// into the caller's float64 columns.

#include <pybind11/pybind11.h>

namespace eccfit::python {

void bind_sweep(pybind11::module_& m);

}  // namespace eccfit::python
