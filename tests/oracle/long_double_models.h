#pragma once
// The three models' passes, the binomial helper and the normaliser written
// a second time (tests/oracle/model_steps.h), in long double on the x87
// unit at precision control 53: the oracle the working real's models are
// held to bit for bit, and the baseline the benchmarks measure them
// against. x86-64 only (where ECCFIT_HAVE_X87 is defined); call every
// function under testing::x87_precision_53.
//
// The constants come from the product's own tables, so that each has one
// home. The real power is the product's correctly rounded pow, converted
// exactly in and out: a difference is then a fault of the model code or
// of the arithmetic, never of the platform's powl.

#include <eccfit/tests/support/x87.h>

#ifdef ECCFIT_HAVE_X87

#include <array>

namespace eccfit::oracle {

using ld_rates = std::array<long double, 6>;  // CE_tr, CE_pr, DUE_tr, DUE_pr, SDC_tr, SDC_pr

long double comb(long double n, long double k);
long double binomial_term(long double m, long double k, long double p);

// The class rates in FIT, as the models return them.
ld_rates secded_pass();
ld_rates single_chip_pass(long double device_count, const long double (&fit_rates)[12]);
ld_rates double_chip_pass(long double device_count, const long double (&fit_rates)[12]);

// The printed values: rescaled to the fixed total, then times the scale.
ld_rates normalise(const ld_rates& rates, long double scale_factor);

}  // namespace eccfit::oracle

#endif
