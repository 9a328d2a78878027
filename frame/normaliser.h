#pragma once
// The run frame's rescaling: the class rates to the fixed total 40.33,
// then times the scale factor.

#include <eccfit/kernel/class_rates.h>

namespace eccfit {

// The total the six class rates are rescaled to, as the double nearest 40.33.
constexpr double normalised_total = 40.33;

// The six printed values: (c * 40.33) / total, then times the scale factor,
// with the total summed from the left in class order.
class_rates result_normaliser(const class_rates& rates, real scale_factor) noexcept;

}  // namespace eccfit
