#include <eccfit/tests/oracle/long_double_models.h>

#ifdef ECCFIT_HAVE_X87

#include <cmath>

#include <eccfit/kernel/power.h>
#include <eccfit/tests/oracle/model_steps.h>

namespace eccfit::oracle {

namespace {

// long double on the x87 unit, which the caller has set to 53 bits.
struct x87_arithmetic {
    using num = long double;

    // Through a volatile the compiler cannot fold the arithmetic on a
    // constant at its own 64-bit precision.
    static long double constant(double x) {
        volatile double v = x;
        return v;
    }

    // The product's correctly rounded power; both ways exact.
    static long double pow(long double x, long double y) {
        return testing::to_x87(eccfit::pow(testing::from_x87(x), testing::from_x87(y)));
    }

    static long double to_float(long double x) { return static_cast<float>(x); }

    // The double-precision power of ten, as C's pow gives it.
    static long double power_of_ten(int e) {
        volatile double ten = 10;
        return std::pow(static_cast<double>(ten), static_cast<double>(e));
    }
};

using steps = model_steps<x87_arithmetic>;

std::array<long double, 12> slots(const long double (&rates)[12]) {
    std::array<long double, 12> a;
    for (int s = 0; s < 12; ++s) a[s] = rates[s];
    return a;
}

}  // namespace

long double comb(long double n, long double k) { return steps::comb(n, k); }

long double binomial_term(long double m, long double k, long double p) { return steps::binomial_term(m, k, p); }

ld_rates secded_pass() { return steps::secded_pass(); }

ld_rates single_chip_pass(long double n, const long double (&rates)[12]) {
    return steps::single_chip_pass(n, slots(rates));
}

ld_rates double_chip_pass(long double n, const long double (&rates)[12]) {
    return steps::double_chip_pass(n, slots(rates));
}

ld_rates normalise(const ld_rates& rates, long double scale_factor) { return steps::normalise(rates, scale_factor); }

}  // namespace eccfit::oracle

#endif
