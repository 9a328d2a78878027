/*
 * Declares the spec through which main runs the single-chip calculator.
 */
#pragma once

#include <eccfit/symbol/symbol_program.h>

namespace eccfit {

extern const program_spec single_chip_program;

}  // namespace eccfit
