#pragma once
// The six class rates every model hands to the run frame, always in this
// order: corrected, detected uncorrectable and silent errors, each split
// into the share of transient ("tr") and of permanent ("pr") faults.

#include <array>

#include <eccfit/kernel/real.h>

namespace eccfit {

enum class_rate : int { CE_tr, CE_pr, DUE_tr, DUE_pr, SDC_tr, SDC_pr };

constexpr int class_count = 6;

using class_rates = std::array<real, class_count>;

constexpr std::array<const char*, class_count> class_labels = {
    "CE_tr:", "CE_pr:", "DUE_tr:", "DUE_pr:", "SDC_tr:", "SDC_pr:"};

}  // namespace eccfit
