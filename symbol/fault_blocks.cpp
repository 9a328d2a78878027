/*
 * Runs the fault-count blocks for one configuration. make_fault_factors computes the binomial
 * factors, row_operands combines them with the overlap factors, and fault_count_blocks adds the
 * terms into the running sums. Since a division follows each addition, the order of rows and steps
 * is part of the result.
 */
#include <eccfit/symbol/fault_blocks.h>

#include <eccfit/kernel/binomial.h>
#include <eccfit/kernel/power.h>
#include <eccfit/symbol/fault_data.h>
#include <eccfit/symbol/fault_segments.h>

namespace eccfit {

real probability_unit() noexcept { return power_of_ten(probability_unit_exponent); }

fault_factors make_fault_factors(const fault_block_inputs& in) noexcept {
    const real n = in.device_count;
    const real unit = probability_unit();
    const real one(1), zero(0);
    fault_factors f;
    // binomial_term(n - t, 1, p) for t = 0 .. 3 and each slot's p
    real p[slot_count], g[slot_count][4];
    for (int s = 0; s < slot_count; ++s) p[s] = in.fit_rates[s] * unit;
    // Fills g slot by slot, four positions each, hence the swapped indices in the copy to f.g.
    binomial_terms(n, one, p, slot_count, 4, &g[0][0]);
    for (int s = 0; s < slot_count; ++s)
        for (int t = 0; t < 4; ++t) f.g[t][s] = g[s][t];
    // Zero faults among the other n - k devices: n = 36 leaves 34, 33 and 32 of them, stored at 0,
    // 1 and 2.
    for (int k = 2; k <= 4; ++k) {
        f.q[k - 2] = binomial_term(n - real(k), zero, in.total_probability);
        f.c[k - 2] = comb(n, real(k));
    }
    return f;
}

row_operands::row_operands(const fault_block_inputs& in, const fault_factors& f) noexcept {
    for (int t = 0; t < 4; ++t)
        for (int s = 0; s < slot_count; ++s) g[t][s] = f.g[t][s];
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < slot_count; ++i) w[k][i] = in.overlap_factors[i] * f.q[k];
        c[k] = f.c[k];
    }
}

fault_accumulators fault_count_blocks(const fault_block_inputs& in, chain_order order) noexcept {
    const fault_factors f = make_fault_factors(in);
    const row_operands x(in, f);
    const fault_row_table& rows = fault_rows(in.counts_transient_permanent_pairs);
    fault_accumulators a{};
    // These rows run before the longest block, which is handed the sums they leave in a.
    for (int r = 0; r < first_row[2]; ++r) run_row(x, rows[static_cast<std::size_t>(r)], a.sum);
    // The longest block: 20736 steps, each a link in one of two division
    // chains.
    if (order == chain_order::segmented)
        hot_block_segmented(in, f, a);
    else
        hot_block_stepwise(in, f, a);
    return a;
}

}  // namespace eccfit
