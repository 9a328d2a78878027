/*
 * Declares the spec that the SECDED calculator's main hands to program_main.
 */
#pragma once

#include <eccfit/frame/program_spec.h>

namespace eccfit {

extern const program_spec secded_program;

}  // namespace eccfit
