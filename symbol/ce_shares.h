#pragma once

namespace eccfit {

// The shares of the total rate that both symbol codes correct. They add up
// to 0.99999933, not 1; the published figures rest on that.
constexpr double ce_share_transient = 0.494044;
constexpr double ce_share_permanent = 0.50595533;

}  // namespace eccfit
