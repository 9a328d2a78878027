#include "fault_blocks.h"

#include "fault_data.h"
#include "fault_segments.h"
#include "kernel/binomial.h"
#include "kernel/power.h"


namespace eccfit {

real probability_unit() noexcept { return power_of_ten(probability_unit_exponent); }

fault_factors make_fault_factors(const fault_block_inputs& in) noexcept {
    const real n = in.device_count;
    const real unit = probability_unit();
    const real one(1), zero(0);
    fault_factors f;
    for (int s = 0; s < slot_count; ++s) {
        real p = in.fit_rates[s] * unit;
        for (int t = 0; t < 4; ++t) f.g[t][s] = binomial_term(n - real(t), one, p);
    }
    for (int k = 2; k <= 4; ++k) {
        f.q[k - 2] = binomial_term(n - real(k), zero, in.total_probability);
        f.c[k - 2] = comb(n, real(k));
    }
    return f;
}

fault_accumulators fault_count_blocks(const fault_block_inputs& in, chain_order order) noexcept {
    const fault_factors f = make_fault_factors(in);
    const auto& g = f.g;
    const real q2 = f.q[0], q3 = f.q[1];
    const real c2 = f.c[0], c3 = f.c[1];

    fault_accumulators a{};
    for (int i = 0; i < slot_count; ++i) {
        const real w = in.overlap_factors[i] * q2;
        for (int j = 0; j < slot_count; ++j) {
            bool transient = is_transient(i) && is_transient(j);
            if (is_transient(i) && !is_transient(j) && !in.counts_transient_permanent_pairs) continue;
            real term = (g[1][j] * g[0][i]) * w;
            add_then_divide(transient ? a.two_fault_tr : a.two_fault_pr, term, c2);
        }
    }
    for (int i = 0; i < slot_count; ++i) {
        const real w = in.overlap_factors[i] * q3;
        for (int j = 0; j < slot_count; ++j) {
            const real g21 = g[1][j] * g[0][i];
            for (int l = 0; l < slot_count; ++l) {
                bool transient = is_transient(i) && is_transient(j) && is_transient(l);
                real term = (g[2][l] * g21) * w;
                add_then_divide(transient ? a.multi_fault_tr : a.multi_fault_pr, term, c3);
            }
        }
    }
    // The longest block: 20736 steps, each a link in one of two division
    // chains.
    real tr = a.multi_fault_tr, pr = a.multi_fault_pr;
    if (order == chain_order::segmented)
        hot_block_segmented(in, f, tr, pr);
    else
        hot_block_stepwise(in, f, tr, pr);
    a.multi_fault_tr = tr;
    a.multi_fault_pr = pr;
    return a;
}

}  // namespace eccfit
