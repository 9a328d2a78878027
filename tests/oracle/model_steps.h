#pragma once
// The three models' passes, comb, binomial_term and the normaliser, written
// once more, straight from their definitions, for any arithmetic A that
// rounds every operation as the working real does. The oracles instantiate
// it with long double on the x87 unit and with MPFR. A supplies:
//   num                    the number type, with + - * /, comparisons and
//                          construction from an int
//   constant(double)       a built-in double, widened exactly
//   pow(num, num)          the real power
//   to_float(num)          rounded to single precision, widened back
//   power_of_ten(int)      the double nearest 10^e, widened
// The constants come from the product's own tables, so that each has one
// home.

#include <array>

#include <eccfit/kernel/normaliser.h>
#include <eccfit/kernel/power.h>
#include <eccfit/secded/fault_data.h>
#include <eccfit/symbol/fault_data.h>

namespace eccfit::oracle {

template <class A>
struct model_steps {
    using num = typename A::num;
    using rates = std::array<num, 6>;  // CE_tr, CE_pr, DUE_tr, DUE_pr, SDC_tr, SDC_pr

    static num comb(num n, num k) {
        if (k > n / num(2)) k = n - k;
        if (k == num(0)) return num(1);
        num c = (n - k) + num(1);
        for (int g = 2; k >= num(g); ++g) c = (((n - k) + num(g)) * c) / num(g);
        return c;
    }

    // p^1 is p itself (the integer power); p^0, with its exponent as a
    // double, goes through the real power like (1 - p)^(m - k).
    static num binomial_term(num m, num k, num p) {
        num a = comb(m, k);
        num b = k == num(1) ? p : A::pow(p, k);
        num t = a * b;
        num q = num(1) - p;
        num e = m - k;
        return t * A::pow(q, e);
    }

    static num fit_unit() { return A::power_of_ten(fit_unit_exponent); }

    struct accumulators {
        num two_tr = num(0), two_pr = num(0), multi_tr = num(0), multi_pr = num(0);
    };

    // The fault-count blocks of both symbol codes, k = 2, 3, 4 faulty
    // devices, each running sum divided by comb(n, k) after every addition.
    static accumulators blocks(num n, const std::array<num, 12>& rate, const overlap_table& table,
                               num total_probability, bool counts_tr_pr) {
        num overlap[12];
        for (int s = 0; s < 12; ++s) overlap[s] = A::constant(table.numerators[s]) / A::constant(table.divisors[s]);
        num unit = A::power_of_ten(probability_unit_exponent);
        num g[4][12];
        for (int s = 0; s < 12; ++s)
            for (int t = 0; t < 4; ++t) g[t][s] = binomial_term(n - num(t), num(1), rate[s] * unit);
        num q2 = binomial_term(n - num(2), num(0), total_probability);
        num q3 = binomial_term(n - num(3), num(0), total_probability);
        num q4 = binomial_term(n - num(4), num(0), total_probability);
        num c2 = comb(n, num(2)), c3 = comb(n, num(3)), c4 = comb(n, num(4));
        accumulators a;
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 12; ++j) {
                if (i < 6 && j >= 6 && !counts_tr_pr) continue;
                num& acc = (i < 6 && j < 6) ? a.two_tr : a.two_pr;
                num term = (g[1][j] * g[0][i]) * (overlap[i] * q2);
                acc = term + acc;
                acc = acc / c2;
            }
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 12; ++j)
                for (int l = 0; l < 12; ++l) {
                    num& acc = (i < 6 && j < 6 && l < 6) ? a.multi_tr : a.multi_pr;
                    num term = (g[2][l] * (g[1][j] * g[0][i])) * (overlap[i] * q3);
                    acc = term + acc;
                    acc = acc / c3;
                }
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 12; ++j)
                for (int l = 0; l < 12; ++l)
                    for (int m = 0; m < 12; ++m) {
                        num& acc = (i < 6 && j < 6 && l < 6 && m < 6) ? a.multi_tr : a.multi_pr;
                        num term = (g[3][m] * (g[2][l] * (g[1][j] * g[0][i]))) * (overlap[i] * q4);
                        acc = term + acc;
                        acc = acc / c4;
                    }
        return a;
    }

    static rates single_chip_pass(num n, const std::array<num, 12>& rate) {
        num total(0);
        for (const num& r : rate) total = r + total;
        rates c;
        c[0] = A::constant(ce_share_transient) * total;
        c[1] = A::constant(ce_share_permanent) * total;
        num p = A::power_of_ten(probability_unit_exponent) * total;
        accumulators a = blocks(n, rate, single_chip_overlap, p, true);
        num cover = A::constant(detection_coverage);
        c[4] = ((num(1) - cover) * a.two_tr + a.multi_tr) / fit_unit();
        c[5] = ((num(1) - cover) * a.two_pr + a.multi_pr) / fit_unit();
        c[2] = (a.two_tr * cover) / fit_unit();
        c[3] = (a.two_pr * cover) / fit_unit();
        return c;
    }

    static rates double_chip_pass(num n, const std::array<num, 12>& rate) {
        // Each step rounds twice: the sum at 53 bits, then the store to single.
        num total(0);
        for (const num& r : rate) total = A::to_float(r + total);
        rates c;
        c[0] = total * A::constant(ce_share_transient);
        c[1] = total * A::constant(ce_share_permanent);
        num p = total * A::power_of_ten(probability_unit_exponent);
        accumulators a = blocks(n, rate, double_chip_overlap, p, false);
        c[2] = a.two_tr / fit_unit();
        c[3] = a.two_pr / fit_unit();
        c[4] = a.multi_tr / fit_unit();
        c[5] = a.multi_pr / fit_unit();
        return c;
    }

    static rates secded_pass() {
        using namespace secded;
        const mode_table* shares[4] = {&share_1bit, &share_2bit, &share_3bit, &share_4bit};
        num unit = fit_unit();
        num n = A::constant(device_count);
        num bits[2][4];
        for (auto& kind : bits)
            for (num& b : kind) b = num(0);
        for (int kind = 0; kind < 2; ++kind) {
            const mode_table& rate = kind == 0 ? transient_fit : permanent_fit;
            num f[4][4][6];  // share table, position, mode
            for (int s = 0; s < 4; ++s)
                for (int m = 0; m < 6; ++m) {
                    num p = (A::constant(rate[m]) * A::constant((*shares[s])[m])) * unit;
                    for (int t = 0; t < 4; ++t) f[s][t][m] = binomial_term(n - num(t), num(1), p);
                }
            num* b = bits[kind];
            for (int i = 0; i < 6; ++i)
                for (int s = 0; s < 4; ++s) b[s] = b[s] + f[s][0][i];
            for (int i = 0; i < 6; ++i)
                for (int j = 0; j < 6; ++j) {
                    num x2 = f[0][0][i] * f[0][1][j];
                    num x3 = f[1][0][i] * f[0][1][j];
                    num x4 = f[1][0][i] * f[1][1][j];
                    b[1] = b[1] + (x2 + x2);
                    b[2] = b[2] + (x3 + x3);
                    b[3] = b[3] + (x4 + x4);
                }
            for (int i = 0; i < 6; ++i)
                for (int j = 0; j < 6; ++j)
                    for (int k = 0; k < 6; ++k) {
                        num x3 = (f[0][0][i] * f[0][1][j]) * f[0][2][k];
                        num x4 = (f[1][0][i] * f[0][1][j]) * f[0][2][k];
                        b[2] = b[2] + x3 * num(3);
                        b[3] = b[3] + x4 * num(3);
                    }
            for (int i = 0; i < 6; ++i)
                for (int j = 0; j < 6; ++j)
                    for (int k = 0; k < 6; ++k)
                        for (int l = 0; l < 6; ++l) {
                            num x = ((f[0][0][i] * f[0][1][j]) * f[0][2][k]) * f[0][3][l];
                            b[3] = b[3] + x * num(4);
                        }
        }
        num s3 = A::constant(silent_share_3bit), s4 = A::constant(silent_share_4bit);
        rates c;
        for (int kind = 0; kind < 2; ++kind) {
            const num* b = bits[kind];
            c[0 + kind] = b[0];
            c[2 + kind] = ((num(1) - s3) * b[2] + b[1]) + (num(1) - s4) * b[3];
            c[4 + kind] = b[2] * s3 + b[3] * s4;
        }
        for (num& r : c) r = (r / fit_unit()) / n;
        return c;
    }

    static rates normalise(const rates& r, num scale_factor) {
        num total = ((((r[0] + r[1]) + r[2]) + r[3]) + r[4]) + r[5];
        num fixed_total = A::constant(normalised_total);
        rates printed;
        for (int c = 0; c < 6; ++c) printed[c] = ((r[c] * fixed_total) / total) * scale_factor;
        return printed;
    }
};

}  // namespace eccfit::oracle
