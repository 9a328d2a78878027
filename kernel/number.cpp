#include "number.h"

#include <cstdlib>

namespace eccfit {

real read_number(const char* text) noexcept { return real(std::strtod(text, nullptr)); }

real read_number(const char* text, bool& full) noexcept {
    char* end = nullptr;
    double v = std::strtod(text, &end);
    full = end != text && *end == '\0';
    return real(v);
}

}  // namespace eccfit
