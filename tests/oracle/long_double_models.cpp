#include "tests/oracle/long_double_models.h"

#ifdef ECCFIT_HAVE_X87

#include <cmath>

#include "frame/normaliser.h"
#include "kernel/power.h"
#include "secded/fault_data.h"
#include "symbol/fault_data.h"

namespace eccfit::oracle {

namespace {

// A built-in double, widened at run time: through a volatile the compiler
// cannot fold the arithmetic on it at its own 64-bit precision.
long double constant(double x) {
    volatile double v = x;
    return v;
}

// x^y by the product's correctly rounded power; both ways exact.
long double real_pow(long double x, long double y) {
    return testing::to_x87(eccfit::pow(testing::from_x87(x), testing::from_x87(y)));
}

// The double-precision integer power of ten, widened.
long double power_of_ten(int e) {
    volatile double ten = 10;
    return std::pow(static_cast<double>(ten), static_cast<double>(e));
}

long double fit_unit() { return power_of_ten(eccfit::fit_unit_exponent); }

struct accumulators {
    long double two_tr = 0, two_pr = 0, multi_tr = 0, multi_pr = 0;
};

// The fault-count blocks of both symbol codes, k = 2, 3, 4 faulty devices.
accumulators blocks(long double n, const long double (&rate)[12], const overlap_table& table,
                    long double total_probability, bool counts_tr_pr) {
    long double overlap[12];
    for (int s = 0; s < 12; ++s) overlap[s] = constant(table.numerators[s]) / constant(table.divisors[s]);
    long double unit = power_of_ten(probability_unit_exponent);
    long double g[4][12];
    for (int s = 0; s < 12; ++s)
        for (int t = 0; t < 4; ++t) g[t][s] = binomial_term(n - t, 1, rate[s] * unit);
    long double q2 = binomial_term(n - 2, 0, total_probability);
    long double q3 = binomial_term(n - 3, 0, total_probability);
    long double q4 = binomial_term(n - 4, 0, total_probability);
    long double c2 = comb(n, 2), c3 = comb(n, 3), c4 = comb(n, 4);
    accumulators a;
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) {
            if (i < 6 && j >= 6 && !counts_tr_pr) continue;
            long double& acc = (i < 6 && j < 6) ? a.two_tr : a.two_pr;
            long double term = (g[1][j] * g[0][i]) * (overlap[i] * q2);
            acc = term + acc;
            acc = acc / c2;
        }
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            for (int l = 0; l < 12; ++l) {
                long double& acc = (i < 6 && j < 6 && l < 6) ? a.multi_tr : a.multi_pr;
                long double term = (g[2][l] * (g[1][j] * g[0][i])) * (overlap[i] * q3);
                acc = term + acc;
                acc = acc / c3;
            }
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            for (int l = 0; l < 12; ++l)
                for (int m = 0; m < 12; ++m) {
                    long double& acc = (i < 6 && j < 6 && l < 6 && m < 6) ? a.multi_tr : a.multi_pr;
                    long double term = (g[3][m] * (g[2][l] * (g[1][j] * g[0][i]))) * (overlap[i] * q4);
                    acc = term + acc;
                    acc = acc / c4;
                }
    return a;
}

}  // namespace

long double comb(long double n, long double k) {
    if (k > n / 2) k = n - k;
    if (k == 0) return 1;
    long double c = (n - k) + 1;
    for (int g = 2; k >= g; ++g) c = (((n - k) + g) * c) / g;
    return c;
}

long double binomial_term(long double m, long double k, long double p) {
    long double a = comb(m, k);
    long double b;
    if (k == 1)
        b = __builtin_powil(p, 1);
    else if (k == 0)
        b = real_pow(p, static_cast<double>(k));
    else
        b = real_pow(p, k);
    long double t = a * b;
    long double q = 1 - p;
    long double e = m - k;
    return t * real_pow(q, e);
}

ld_rates single_chip_pass(long double n, const long double (&rate)[12]) {
    long double total = 0;
    for (long double r : rate) total = r + total;
    ld_rates c;
    c[0] = constant(ce_share_transient) * total;
    c[1] = constant(ce_share_permanent) * total;
    long double p = power_of_ten(probability_unit_exponent) * total;
    accumulators a = blocks(n, rate, single_chip_overlap, p, true);
    long double cover = constant(detection_coverage);
    c[4] = ((1 - cover) * a.two_tr + a.multi_tr) / fit_unit();
    c[5] = ((1 - cover) * a.two_pr + a.multi_pr) / fit_unit();
    c[2] = (a.two_tr * cover) / fit_unit();
    c[3] = (a.two_pr * cover) / fit_unit();
    return c;
}

ld_rates double_chip_pass(long double n, const long double (&rate)[12]) {
    // Each step rounds twice: the sum at 53 bits, then the store to single.
    float total = 0;
    for (long double r : rate) total = static_cast<float>(r + total);
    ld_rates c;
    c[0] = total * constant(ce_share_transient);
    c[1] = total * constant(ce_share_permanent);
    long double p = total * power_of_ten(probability_unit_exponent);
    accumulators a = blocks(n, rate, double_chip_overlap, p, false);
    c[2] = a.two_tr / fit_unit();
    c[3] = a.two_pr / fit_unit();
    c[4] = a.multi_tr / fit_unit();
    c[5] = a.multi_pr / fit_unit();
    return c;
}

ld_rates secded_pass() {
    using namespace secded;
    const mode_table* shares[4] = {&share_1bit, &share_2bit, &share_3bit, &share_4bit};
    long double unit = fit_unit();
    long double n = constant(device_count);
    long double bits[2][4] = {};
    for (int kind = 0; kind < 2; ++kind) {
        const mode_table& rate = kind == 0 ? transient_fit : permanent_fit;
        long double f[4][4][6];  // share table, position, mode
        for (int s = 0; s < 4; ++s)
            for (int m = 0; m < 6; ++m) {
                long double p = (constant(rate[m]) * constant((*shares[s])[m])) * unit;
                for (int t = 0; t < 4; ++t) f[s][t][m] = binomial_term(n - t, 1, p);
            }
        long double* b = bits[kind];
        for (int i = 0; i < 6; ++i)
            for (int s = 0; s < 4; ++s) b[s] = b[s] + f[s][0][i];
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) {
                long double x2 = f[0][0][i] * f[0][1][j];
                long double x3 = f[1][0][i] * f[0][1][j];
                long double x4 = f[1][0][i] * f[1][1][j];
                b[1] = b[1] + (x2 + x2);
                b[2] = b[2] + (x3 + x3);
                b[3] = b[3] + (x4 + x4);
            }
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j)
                for (int k = 0; k < 6; ++k) {
                    long double x3 = (f[0][0][i] * f[0][1][j]) * f[0][2][k];
                    long double x4 = (f[1][0][i] * f[0][1][j]) * f[0][2][k];
                    b[2] = b[2] + x3 * 3;
                    b[3] = b[3] + x4 * 3;
                }
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j)
                for (int k = 0; k < 6; ++k)
                    for (int l = 0; l < 6; ++l) {
                        long double x = ((f[0][0][i] * f[0][1][j]) * f[0][2][k]) * f[0][3][l];
                        b[3] = b[3] + x * 4;
                    }
    }
    long double s3 = constant(silent_share_3bit), s4 = constant(silent_share_4bit);
    ld_rates c;
    for (int kind = 0; kind < 2; ++kind) {
        const long double* b = bits[kind];
        c[0 + kind] = b[0];
        c[2 + kind] = ((1 - s3) * b[2] + b[1]) + (1 - s4) * b[3];
        c[4 + kind] = b[2] * s3 + b[3] * s4;
    }
    for (long double& r : c) r = (r / fit_unit()) / n;
    return c;
}

ld_rates normalise(const ld_rates& rates, long double scale_factor) {
    long double total = ((((rates[0] + rates[1]) + rates[2]) + rates[3]) + rates[4]) + rates[5];
    long double fixed_total = constant(normalised_total);
    ld_rates printed;
    for (int c = 0; c < 6; ++c) printed[c] = ((rates[c] * fixed_total) / total) * scale_factor;
    return printed;
}

}  // namespace eccfit::oracle

#endif
