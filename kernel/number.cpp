#include "number.h"

#include <cstdlib>

namespace eccfit {

real read_number(const char* text) noexcept { return real(std::strtod(text, nullptr)); }

}  // namespace eccfit
