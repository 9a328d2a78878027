#pragma once
// The fault-count blocks both symbol-code models share: ordered
// combinations of two, three and four faulty devices over the twelve rate
// slots, each running sum divided by comb(n, k) after every addition.

#include <cstddef>

#include "slots.h"
#include "kernel/class_rates.h"

namespace eccfit {

struct fault_block_inputs {
    real device_count;
    slot_table fit_rates;
    slot_table overlap_factors;
    real total_probability;  // P
    // The double-chip-detect code counts no pair whose first slot is
    // transient and whose second is permanent.
    bool counts_transient_permanent_pairs;
};

struct fault_accumulators {
    real two_fault_tr, two_fault_pr, multi_fault_tr, multi_fault_pr;
};

// The double nearest 10^-6, which turns a FIT rate into a slot probability.
real probability_unit() noexcept;

// What the blocks compute first, once: the fault factor of each position t
// and slot (position t counts over n - t devices), then Q(k) = the chance
// that the other n - k devices stay whole and comb(n, k), k = 2, 3, 4.
struct fault_factors {
    real g[4][slot_count];
    real q[3];
    real c[3];
};
fault_factors make_fault_factors(const fault_block_inputs& in) noexcept;

// The longest block's chains run step after step, or in segments side by
// side; both give the same bits.
enum class chain_order { stepwise, segmented };
fault_accumulators fault_count_blocks(const fault_block_inputs& in,
                                      chain_order order = chain_order::segmented) noexcept;

// The running sum takes the whole term, then is divided as a whole.
inline void add_then_divide(real& acc, real term, real divisor) noexcept {
    acc = term + acc;
    acc = acc / divisor;
}

// How many configurations one grouped pass runs side by side.
constexpr std::size_t fault_group_size = 16;

// The same for `count` configurations at once, side by side: each result is
// bit for bit the one its configuration gives alone. All of them count
// transient-then-permanent pairs alike; device counts may differ.
void fault_count_blocks(const fault_block_inputs* in, fault_accumulators* out, std::size_t count) noexcept;

// The vector instructions a grouped pass runs on. Each gives the same bits;
// the pass above takes the fastest this processor has.
enum class lane_set { portable, avx2 };
bool lane_set_available(lane_set set) noexcept;
lane_set fastest_lane_set() noexcept;
void fault_count_blocks(const fault_block_inputs* in, fault_accumulators* out, std::size_t count,
                        lane_set set) noexcept;

// A model's class rates for `count` configurations, their blocks run side by
// side: `blocks` gives a configuration's block inputs, `classify` turns its
// accumulators into class rates.
template <class inputs, fault_block_inputs (*blocks)(const inputs&),
          class_rates (*classify)(const inputs&, const fault_accumulators&)>
void grouped_class_rates(const inputs* in, class_rates* out, std::size_t count) noexcept {
    fault_block_inputs group[fault_group_size];
    fault_accumulators sums[fault_group_size];
    for (std::size_t first = 0; first < count; first += fault_group_size) {
        std::size_t n = count - first < fault_group_size ? count - first : fault_group_size;
        for (std::size_t v = 0; v < n; ++v) group[v] = blocks(in[first + v]);
        fault_count_blocks(group, sums, n);
        for (std::size_t v = 0; v < n; ++v) out[first + v] = classify(in[first + v], sums[v]);
    }
}

}  // namespace eccfit
