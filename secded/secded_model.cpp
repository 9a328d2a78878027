#include <eccfit/secded/secded_model.h>

#include <eccfit/kernel/binomial.h>
#include <eccfit/kernel/power.h>
#include <eccfit/secded/fault_data.h>

namespace eccfit {

namespace {

using namespace secded;

constexpr int positions = 4;  // a combination has at most four faulty devices

// The probability factor of every fault a combination can hold, by position
// in the combination and mode, for one rate table and one share table; only
// the first `used` positions, those the share's faults take in combinations.
struct factor_table {
    real at[positions][mode_count];
};

factor_table fault_factors(const mode_table& rate, const mode_table& share, int used, real unit) noexcept {
    factor_table f;
    for (int m = 0; m < mode_count; ++m) {
        real p = (real(rate[m]) * real(share[m])) * unit;
        for (int t = 0; t < used; ++t) f.at[t][m] = binomial_term(real(device_count) - real(t), real(1), p);
    }
    return f;
}

// One fault kind's eight-way split: the four bit-error sums and their factors.
struct kind_sums {
    factor_table one, two, three, four;  // by share table: share_1bit ... share_4bit
    real bits1, bits2, bits3, bits4;
};

kind_sums sums_for(const mode_table& rate, real unit) noexcept {
    // One-bit faults fill all four positions, two-bit faults the first two,
    // three- and four-bit faults stand alone.
    kind_sums s{fault_factors(rate, share_1bit, 4, unit),
                fault_factors(rate, share_2bit, 2, unit),
                fault_factors(rate, share_3bit, 1, unit),
                fault_factors(rate, share_4bit, 1, unit),
                real(),
                real(),
                real(),
                real()};
    for (int i = 0; i < mode_count; ++i) {
        s.bits1 = s.bits1 + s.one.at[0][i];
        s.bits2 = s.bits2 + s.two.at[0][i];
        s.bits3 = s.bits3 + s.three.at[0][i];
        s.bits4 = s.bits4 + s.four.at[0][i];
    }
    for (int i = 0; i < mode_count; ++i)
        for (int j = 0; j < mode_count; ++j) {
            real x2 = s.one.at[0][i] * s.one.at[1][j];
            real x3 = s.two.at[0][i] * s.one.at[1][j];
            real x4 = s.two.at[0][i] * s.two.at[1][j];
            s.bits2 = s.bits2 + (x2 + x2);
            s.bits3 = s.bits3 + (x3 + x3);
            s.bits4 = s.bits4 + (x4 + x4);
        }
    const real three(3), four(4);
    for (int i = 0; i < mode_count; ++i)
        for (int j = 0; j < mode_count; ++j)
            for (int k = 0; k < mode_count; ++k) {
                real x3 = (s.one.at[0][i] * s.one.at[1][j]) * s.one.at[2][k];
                real x4 = (s.two.at[0][i] * s.one.at[1][j]) * s.one.at[2][k];
                s.bits3 = s.bits3 + (x3 * three);
                s.bits4 = s.bits4 + (x4 * three);
            }
    for (int i = 0; i < mode_count; ++i)
        for (int j = 0; j < mode_count; ++j) {
            real x12 = s.one.at[0][i] * s.one.at[1][j];
            for (int k = 0; k < mode_count; ++k) {
                real x123 = x12 * s.one.at[2][k];
                for (int l = 0; l < mode_count; ++l) {
                    real x = x123 * s.one.at[3][l];
                    s.bits4 = s.bits4 + (x * four);
                }
            }
        }
    return s;
}

}  // namespace

class_rates secded_class_rates() noexcept {
    real unit = fit_unit();
    // The two kinds never mix within a term, so each runs its own blocks.
    kind_sums tr = sums_for(transient_fit, unit);
    kind_sums pr = sums_for(permanent_fit, unit);

    const real s3(silent_share_3bit), s4(silent_share_4bit), one(1);
    class_rates c;
    c[CE_tr] = tr.bits1;
    c[CE_pr] = pr.bits1;
    c[DUE_tr] = ((one - s3) * tr.bits3 + tr.bits2) + (one - s4) * tr.bits4;
    c[DUE_pr] = ((one - s3) * pr.bits3 + pr.bits2) + (one - s4) * pr.bits4;
    c[SDC_tr] = tr.bits3 * s3 + tr.bits4 * s4;
    c[SDC_pr] = pr.bits3 * s3 + pr.bits4 * s4;
    const real n(device_count);
    for (real& rate : c) rate = (rate / fit_unit()) / n;
    return c;
}

}  // namespace eccfit
