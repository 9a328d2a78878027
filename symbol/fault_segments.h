#pragma once
// The last and longest of the fault-count blocks, four faulty devices: from
// the running sums it starts with to those it ends with.

#include <eccfit/symbol/fault_blocks.h>

namespace eccfit {

// Step after step, as the block is written.
void hot_block_stepwise(const fault_block_inputs& in, const fault_factors& f, fault_accumulators& a) noexcept;

// The same sums, bit for bit, from segments of the block run side by side.
void hot_block_segmented(const fault_block_inputs& in, const fault_factors& f, fault_accumulators& a) noexcept;

// The same for the two sums the block adds into, transient and permanent.
void hot_block_stepwise(const fault_block_inputs& in, const fault_factors& f, real& tr, real& pr) noexcept;
void hot_block_segmented(const fault_block_inputs& in, const fault_factors& f, real& tr, real& pr) noexcept;

}  // namespace eccfit
