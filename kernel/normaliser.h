#pragma once
// The rescaling every model's result goes through: the class rates to the fixed total 40.33,
// then times the scale factor. A study that varies the rates thus sees each
// class's share of a fixed total, not the rates themselves.

#include <eccfit/kernel/class_rates.h>

namespace eccfit {

// The total the six class rates are rescaled to, as the double nearest 40.33.
constexpr double normalised_total = 40.33;

// The six printed values: (c * 40.33) / total, then times the scale factor,
// with the total summed from the left in class order.
class_rates result_normaliser(const class_rates& rates, real scale_factor) noexcept;

// The model's own class rates in FIT, each times the scale factor in one
// rounding, without the rescaling: what --unnormalised prints. Their total
// is the model's, not 40.33 times the scale factor.
class_rates unnormalised_rates(const class_rates& rates, real scale_factor) noexcept;

}  // namespace eccfit
