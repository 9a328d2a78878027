/*
 * Turns a command line into class rates for the double-chip-detect code. make_double_chip_inputs
 * prepares the inputs, block_inputs hands them to the shared fault-count blocks, and classify maps
 * the running sums to classes. The single and the grouped entry point use the same two helpers, so
 * they differ only in how the blocks run.
 */
#include <eccfit/symbol/double_chip_model.h>

#include <eccfit/kernel/power.h>
#include <eccfit/symbol/fault_blocks.h>
#include <eccfit/symbol/fault_data.h>

namespace eccfit {

double_chip_inputs make_double_chip_inputs(const symbol_command_line& line) noexcept {
    double_chip_inputs in;
    in.device_count = line.device_count;
    in.fit_rates = line.fit_rates;
    in.overlap_factors = quotients(double_chip_overlap.numerators, double_chip_overlap.divisors);
    in.ce_share_transient = real(ce_share_transient);
    in.ce_share_permanent = real(ce_share_permanent);
    // Each step rounds twice: the sum to 53 bits, then the store to single.
    in.total_fit = 0.0f;
    for (int s = 0; s < slot_count; ++s) in.total_fit = to_float(in.fit_rates[s] + real(in.total_fit));
    return in;
}

namespace {

fault_block_inputs block_inputs(const double_chip_inputs& in) noexcept {
    // The closing false leaves out pairs of a transient first slot and a permanent second.
    return {in.device_count, in.fit_rates, in.overlap_factors, real(in.total_fit) * probability_unit(), false};
}

class_rates classify(const double_chip_inputs& in, const fault_accumulators& a) noexcept {
    const real total(in.total_fit);
    class_rates c;
    // The correctable rates are fixed shares of the total and take nothing from the blocks; the
    // other four come from the running sums, divided by fit_unit() to give FIT.
    c[CE_tr] = total * in.ce_share_transient;
    c[CE_pr] = total * in.ce_share_permanent;
    c[DUE_tr] = a.sum[two_fault_tr] / fit_unit();
    c[DUE_pr] = a.sum[two_fault_pr] / fit_unit();
    c[SDC_tr] = a.sum[multi_fault_tr] / fit_unit();
    c[SDC_pr] = a.sum[multi_fault_pr] / fit_unit();
    return c;
}

}  // namespace

class_rates double_chip_class_rates(const double_chip_inputs& in) noexcept {
    return classify(in, fault_count_blocks(block_inputs(in)));
}

void double_chip_class_rates(const double_chip_inputs* in, class_rates* out, std::size_t count) noexcept {
    grouped_class_rates<double_chip_inputs, block_inputs, classify>(in, out, count);
}

}  // namespace eccfit
