#pragma once
// Decimal output of a real in the general notation (%g) with a given number
// of significant digits, digit for digit as the C library prints the same
// value held in the extended format.

#include <string>

#include <eccfit/kernel/real.h>

namespace eccfit {

// The standard stream's default precision, which the programs print with.
constexpr int default_digits = 6;

// The exact value rounded once, half to even, to `precision` significant
// digits (0 counts as 1, a negative precision as 6); plain notation for
// decimal exponents from -4 up to precision - 1, otherwise d.ddde±XX;
// trailing zeros and a trailing point dropped. Specials print as "inf",
// "nan", "0", with a leading "-" when the sign bit is set.
std::string format(real x, int precision = default_digits);
// The same text appended to out: a row of many values makes no string for
// each one.
void format_to(std::string& out, real x, int precision = default_digits);

}  // namespace eccfit
