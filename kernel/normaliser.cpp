/*
 * Scales class rates for printing, either as shares of their sum or directly.
 */
#include <eccfit/kernel/normaliser.h>

namespace eccfit {

class_rates result_normaliser(const class_rates& rates, real scale_factor) noexcept {
    const real fixed_total(normalised_total);
    real total = rates[CE_tr];
    for (int c = CE_pr; c < class_count; ++c) total = total + rates[c];
    class_rates printed;
    // Multiplying before dividing fixes where each rounding falls; a precomputed fixed_total /
    // total could change the last bits.
    for (int c = 0; c < class_count; ++c) printed[c] = ((rates[c] * fixed_total) / total) * scale_factor;
    return printed;
}

class_rates unnormalised_rates(const class_rates& rates, real scale_factor) noexcept {
    class_rates printed;
    for (int c = 0; c < class_count; ++c) printed[c] = rates[c] * scale_factor;
    return printed;
}

}  // namespace eccfit
