#include "single_chip_model.h"

#include "fault_blocks.h"
#include "fault_data.h"
#include "kernel/power.h"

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

class_rates single_chip_class_rates(const single_chip_inputs& in) noexcept {
    class_rates c;
    c[CE_tr] = in.ce_share_transient * in.total_fit;
    c[CE_pr] = in.ce_share_permanent * in.total_fit;

    fault_accumulators a = fault_count_blocks(
        {in.device_count, in.fit_rates, in.overlap_factors, probability_unit() * in.total_fit, true});

    const real cover(detection_coverage), one(1);
    c[SDC_tr] = ((one - cover) * a.two_fault_tr + a.multi_fault_tr) / fit_unit();
    c[SDC_pr] = ((one - cover) * a.two_fault_pr + a.multi_fault_pr) / fit_unit();
    c[DUE_tr] = (a.two_fault_tr * cover) / fit_unit();
    c[DUE_pr] = (a.two_fault_pr * cover) / fit_unit();
    return c;
}

}  // namespace eccfit
