#pragma once
// The symbol-code and SECDED passes written directly in long double, to
// measure the working real against the x87 unit doing the same work.

#include <array>

namespace eccfit::bench {

using ld_rates = std::array<long double, 6>;

ld_rates ld_secded_pass();
ld_rates ld_single_chip_pass(long double device_count, const long double (&fit_rates)[12]);
ld_rates ld_double_chip_pass(long double device_count, const long double (&fit_rates)[12]);

}  // namespace eccfit::bench
