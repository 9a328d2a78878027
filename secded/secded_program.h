#pragma once

#include "frame/program_spec.h"

namespace eccfit {

extern const program_spec secded_program;

}  // namespace eccfit
