#pragma once

#include <eccfit/kernel/class_rates.h>

namespace eccfit {

// The SECDED model over its built-in fault data: one pass over one to four
// faulty devices, classified by bits in error, in FIT per device.
class_rates secded_class_rates() noexcept;

}  // namespace eccfit
