/*
 * Computes six rates per configuration in long double: a SECDED pass with built-in rates, and two
 * symbol-code passes that take a device count and twelve rates. The symbol passes share one set of
 * fault-count loops and differ in their overlap factors, in how the total is rounded and in how
 * the accumulators become results. Even result slots come from the tr side, odd ones from pr. The
 * passes leave the x87 precision control alone, so the caller's setting decides the rounding, and
 * brackets and loop order are part of the result.
 */
#include "long_double_models.h"

#include <cmath>

namespace eccfit::bench {

namespace {

// Binomial coefficient as a running product. After step g, c is the coefficient of n - k + g over
// g, so whole n divides evenly: comb(36, 2) starts at 35 and gives 36 * 35 / 2 = 630.
long double comb(long double n, long double k) {
    if (k > n / 2) k = n - k;
    if (k == 0) return 1;
    long double c = (n - k) + 1;
    for (int g = 2; k >= g; ++g) c = (((n - k) + g) * c) / g;
    return c;
}

// Binomial probability of k faults among m devices. k must be 0 or 1, since p enters to the first
// power or not at all; k = 0 leaves (1 - p)^m.
long double term(long double m, long double k, long double p) {
    long double a = comb(m, k);
    long double b = k == 1 ? p : powl(p, static_cast<long double>(0.0));
    return (a * b) * powl(1 - p, m - k);
}

// A term goes to a tr member only when all its slot indices are below 6; a single index of 6 or
// more sends it to pr.
struct accumulators {
    long double two_tr = 0, two_pr = 0, multi_tr = 0, multi_pr = 0;
};

// Each step adds a term and then divides the whole accumulator, so earlier terms shrink again with
// later steps and reordering the loops changes the result. A zero rate adds nothing but still
// divides.
accumulators blocks(long double n, const long double (&rate)[12], const long double (&overlap)[12], long double total,
                    bool counts_tr_pr) {
    long double unit = std::pow(10.0, -6.0);
    long double g[4][12];
    // g[t] serves the fault placed after t others, with n - t devices left to choose from.
    for (int s = 0; s < 12; ++s)
        for (int t = 0; t < 4; ++t) g[t][s] = term(n - t, 1, rate[s] * unit);
    long double p = total * unit;
    long double q2 = term(n - 2, 0, p), q3 = term(n - 3, 0, p), q4 = term(n - 4, 0, p);
    long double c2 = comb(n, 2), c3 = comb(n, 3), c4 = comb(n, 4);
    accumulators a;
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) {
            // The skip leaves out the division as well: two_pr then takes 72 steps instead of 108.
            if (i < 6 && j >= 6 && !counts_tr_pr) continue;
            long double& acc = (i < 6 && j < 6) ? a.two_tr : a.two_pr;
            acc = (g[1][j] * g[0][i]) * (overlap[i] * q2) + acc;
            acc = acc / c2;
        }
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            for (int l = 0; l < 12; ++l) {
                long double& acc = (i < 6 && j < 6 && l < 6) ? a.multi_tr : a.multi_pr;
                acc = (g[2][l] * (g[1][j] * g[0][i])) * (overlap[i] * q3) + acc;
                acc = acc / c3;
            }
    // These terms continue in the accumulators the three-fault loop filled, dividing those sums
    // further by c4, which is 58905 at n = 36.
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            for (int l = 0; l < 12; ++l)
                for (int m = 0; m < 12; ++m) {
                    long double& acc = (i < 6 && j < 6 && l < 6 && m < 6) ? a.multi_tr : a.multi_pr;
                    acc = (g[3][m] * (g[2][l] * (g[1][j] * g[0][i]))) * (overlap[i] * q4) + acc;
                    acc = acc / c4;
                }
    return a;
}

}  // namespace

ld_rates ld_single_chip_pass(long double n, const long double (&rate)[12]) {
    static const long double overlap[12] = {4.0L / 268435456, 4.0L / 33554432, 1.0L / 2048, 1.0L / 16384, 1.0L / 8, 1,
                                            1.0L / 268435456, 1.0L / 33554432, 1.0L / 2048, 1.0L / 16384, 1.0L / 8, 1};
    long double total = 0;
    for (long double r : rate) total = r + total;
    ld_rates c;
    c[0] = 0.494044 * total;
    c[1] = 0.50595533 * total;
    accumulators a = blocks(n, rate, overlap, total, true);
    // About 3.7e-9 of each pair sum moves from slots 2 and 3 to slots 4 and 5. Both constants
    // start as doubles and keep that rounding.
    long double unit = std::pow(10.0, -9.0), cover = 0.9999999963;
    c[4] = ((1 - cover) * a.two_tr + a.multi_tr) / unit;
    c[5] = ((1 - cover) * a.two_pr + a.multi_pr) / unit;
    c[2] = (a.two_tr * cover) / unit;
    c[3] = (a.two_pr * cover) / unit;
    return c;
}

ld_rates ld_double_chip_pass(long double n, const long double (&rate)[12]) {
    static const long double overlap[12] = {4.0L / 134217728, 4.0L / 33554432, 1.0L / 2048, 1.0L / 16384, 1.0L / 8, 1,
                                            4.0L / 134217728, 4.0L / 33554432, 1.0L / 2048, 1.0L / 16384, 1.0L / 8, 1};
    // Rounded to float after each addition; the rounded total also feeds the no-further-fault
    // powers in blocks.
    float total = 0;
    for (long double r : rate) total = static_cast<float>(r + total);
    ld_rates c;
    c[0] = total * 0.494044L;
    c[1] = total * 0.50595533L;
    accumulators a = blocks(n, rate, overlap, total, false);
    long double unit = std::pow(10.0, -9.0);
    c[2] = a.two_tr / unit;
    c[3] = a.two_pr / unit;
    c[4] = a.multi_tr / unit;
    c[5] = a.multi_pr / unit;
    return c;
}

ld_rates ld_secded_pass() {
    static const double tr[6] = {14.07517, 0.08066, 1.53254, 2.29881, 1.65353, 0.28231};
    static const double pr[6] = {13.22824, 0.0, 1.97617, 2.46013, 2.21815, 0.52429};
    static const double share[4][6] = {{1.0, 1.0, 0.858, 0.311, 0.555, 0.175},
                                       {0.0, 0.0, 0.034, 0.668, 0.229, 0.334},
                                       {0.0, 0.0, 0.008, 0.014, 0.038, 0.035},
                                       {0.0, 0.0, 0.1, 0.007, 0.178, 0.456}};
    long double unit = std::pow(10.0, -9.0);
    long double bits[2][4] = {};
    for (int kind = 0; kind < 2; ++kind) {
        const double* rate = kind == 0 ? tr : pr;
        long double f[4][4][6];  // share, position, mode
        for (int s = 0; s < 4; ++s)
            for (int t = 0; t < 4; ++t)
                for (int m = 0; m < 6; ++m)
                    f[s][t][m] = term(18.0L - t, 1, (static_cast<long double>(rate[m]) * share[s][m]) * unit);
        long double* b = bits[kind];
        for (int i = 0; i < 6; ++i)
            for (int s = 0; s < 4; ++s) b[s] = b[s] + f[s][0][i];
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) {
                // Share row s counts as s + 1 bits: rows 0 and 0 land in b[1], 1 and 0 in b[2], 1
                // and 1 in b[3].
                long double x2 = f[0][0][i] * f[0][1][j], x3 = f[1][0][i] * f[0][1][j], x4 = f[1][0][i] * f[1][1][j];
                b[1] = b[1] + (x2 + x2);
                b[2] = b[2] + (x3 + x3);
                b[3] = b[3] + (x4 + x4);
            }
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j)
                for (int k = 0; k < 6; ++k) {
                    b[2] = b[2] + ((f[0][0][i] * f[0][1][j]) * f[0][2][k]) * 3;
                    b[3] = b[3] + ((f[1][0][i] * f[0][1][j]) * f[0][2][k]) * 3;
                }
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j)
                for (int k = 0; k < 6; ++k)
                    for (int l = 0; l < 6; ++l)
                        b[3] = b[3] + (((f[0][0][i] * f[0][1][j]) * f[0][2][k]) * f[0][3][l]) * 4;
    }
    long double s3 = 0.5628, s4 = 0.008;
    ld_rates c;
    for (int kind = 0; kind < 2; ++kind) {
        long double* b = bits[kind];
        c[0 + kind] = b[0];
        // b[2] and b[3] are split, not dropped: 0.4372 of b[2] stays here and 0.5628 goes to slot
        // 4 + kind.
        c[2 + kind] = ((1 - s3) * b[2] + b[1]) + (1 - s4) * b[3];
        c[4 + kind] = b[2] * s3 + b[3] * s4;
    }
    // Undoes the 1e-9 scale and the 18 devices the first fault could fall on, giving rates per
    // device.
    for (long double& r : c) r = (r / unit) / 18;
    return c;
}

}  // namespace eccfit::bench
