#pragma once

#include "frame/program.h"

namespace eccfit {

extern const program_spec secded_program;

}  // namespace eccfit
