#pragma once
// When a row of a fault-count block may run in plain doubles. Every factor
// lies in the window around 1 and is not negative, and the divisor lies in
// [1, 2^16] (comb(n, 4) is 58905 for 36 devices): then no term is below
// 2^-768, a sum never cancels, and a dozen steps from zero or from the
// window never leave the double's normal range, where the hardware rounds
// as the real does. A -0 factor passes: its terms add as zeros to sums that
// are not negative, on the hardware as on the real.

#include "kernel/real_lanes.h"

namespace eccfit {

inline bool double_row_factor(real x) noexcept { return lanes::near_one(x) && lanes::near_value(x) >= 0; }

inline bool double_row_divisor(real x) noexcept {
    return lanes::near_one(x) && lanes::near_value(x) >= 1 && lanes::near_value(x) <= 0x1p16;
}

}  // namespace eccfit
