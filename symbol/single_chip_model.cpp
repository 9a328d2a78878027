/*
 * Turns a parsed command line into the six class rates of the single-chip-correct code. The inputs
 * are made once per configuration; block_inputs passes them to the shared fault-count blocks, and
 * classify splits the sums that come back into classes. The single and the grouped entry use the
 * same two helpers.
 */
#include <eccfit/symbol/single_chip_model.h>

#include <eccfit/kernel/power.h>
#include <eccfit/symbol/fault_blocks.h>
#include <eccfit/symbol/fault_data.h>

namespace eccfit {

single_chip_inputs make_single_chip_inputs(const symbol_command_line& line) noexcept {
    single_chip_inputs in;
    in.device_count = line.device_count;
    in.fit_rates = line.fit_rates;
    in.overlap_factors = quotients(single_chip_overlap.numerators, single_chip_overlap.divisors);
    in.ce_share_transient = real(ce_share_transient);
    in.ce_share_permanent = real(ce_share_permanent);
    in.total_fit = real(0);
    for (int s = 0; s < slot_count; ++s) in.total_fit = in.fit_rates[s] + in.total_fit;
    return in;
}

namespace {

fault_block_inputs block_inputs(const single_chip_inputs& in) noexcept {
    // The last value, true, lets a transient slot followed by a permanent one count as a pair, so
    // such rows run over all 12 slots.
    return {in.device_count, in.fit_rates, in.overlap_factors, probability_unit() * in.total_fit, true};
}

class_rates classify(const single_chip_inputs& in, const fault_accumulators& a) noexcept {
    class_rates c;
    c[CE_tr] = in.ce_share_transient * in.total_fit;
    c[CE_pr] = in.ce_share_permanent * in.total_fit;

    const real cover(detection_coverage), one(1);
    // Pairs split by coverage between SDC and DUE, while combinations of three or four devices go
    // wholly to SDC.
    c[SDC_tr] = ((one - cover) * a.sum[two_fault_tr] + a.sum[multi_fault_tr]) / fit_unit();
    c[SDC_pr] = ((one - cover) * a.sum[two_fault_pr] + a.sum[multi_fault_pr]) / fit_unit();
    c[DUE_tr] = (a.sum[two_fault_tr] * cover) / fit_unit();
    c[DUE_pr] = (a.sum[two_fault_pr] * cover) / fit_unit();
    return c;
}

}  // namespace

class_rates single_chip_class_rates(const single_chip_inputs& in) noexcept {
    return classify(in, fault_count_blocks(block_inputs(in)));
}

void single_chip_class_rates(const single_chip_inputs* in, class_rates* out, std::size_t count) noexcept {
    grouped_class_rates<single_chip_inputs, block_inputs, classify>(in, out, count);
}

}  // namespace eccfit
