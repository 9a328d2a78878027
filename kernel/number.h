#pragma once

#include <eccfit/kernel/real.h>

namespace eccfit {

// A command-line number read as C's atof reads it: leading blanks skipped,
// the longest prefix that is a decimal or hexadecimal constant, an infinity
// or a NaN, and 0 when nothing converts. The double it gives is exact in a real.
real read_number(const char* text) noexcept;

// The same, telling whether the whole text was read: false for "1,5",
// "3abc", "" or "abc".
real read_number(const char* text, bool& full) noexcept;

}  // namespace eccfit
