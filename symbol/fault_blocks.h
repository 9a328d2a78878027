#pragma once
// The fault-count blocks both symbol-code models share: ordered
// combinations of two, three and four faulty devices over the twelve rate
// slots, each running sum divided by comb(n, k) after every addition.

#include <cstddef>
#include <cstdint>

#include <eccfit/kernel/class_rates.h>
#include <eccfit/symbol/fault_rows.h>
#include <eccfit/symbol/slots.h>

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

// The running sums, indexed by fault_sum.
struct fault_accumulators {
    real sum[fault_sum_count];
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

// What the rows of one configuration make their terms of: the fault
// factors, the weights w[k][i] = overlap_factors[i] * Q(k + 2) and the
// divisors comb(n, k + 2).
struct row_operands {
    real g[4][slot_count];
    real w[3][slot_count];
    real c[3];

    row_operands() = default;
    row_operands(const fault_block_inputs& in, const fault_factors& f) noexcept;

    // The b of a row: the product of the fault factors before the last.
    real factor(const fault_row& r) const noexcept {
        real b = g[0][r.slot[0]];
        if (r.depth > 1) b = g[1][r.slot[1]] * b;
        if (r.depth > 2) b = g[2][r.slot[2]] * b;
        return b;
    }
};

// The running sum takes the whole term, then is divided as a whole.
inline void add_then_divide(real& acc, real term, real divisor) noexcept {
    acc = term + acc;
    acc = acc / divisor;
}

// A row in the reals, onto the sums; with `only` at a sum's index, the
// steps into that sum alone.
inline void run_row(const row_operands& x, const fault_row& r, real* sum, int only = -1) noexcept {
    const real b = x.factor(r), w = x.w[r.depth - 1][r.slot[0]], c = x.c[r.depth - 1];
    const real* a = x.g[r.depth];
    for (int s = 0; s < r.end; ++s) {
        const int into = r.into[s < r.split ? 0 : 1];
        if (only < 0 || into == only) add_then_divide(sum[into], (a[s] * b) * w, c);
    }
}

// The longest block's chains run step after step, or in segments side by
// side; both give the same bits.
enum class chain_order { stepwise, segmented };
fault_accumulators fault_count_blocks(const fault_block_inputs& in,
                                      chain_order order = chain_order::segmented) noexcept;

// How many configurations one grouped pass runs side by side, how many it
// runs at a call, and how many a model orders among themselves, those alike
// side by side.
constexpr std::size_t fault_group_size = 16;
constexpr std::size_t fault_pass_lines = 4 * fault_group_size;
constexpr std::size_t fault_order_window = 32 * fault_group_size;

// The same for `count` configurations at once, side by side: each result is
// bit for bit the one its configuration gives alone. All of them count
// transient-then-permanent pairs alike; device counts may differ.
void fault_count_blocks(const fault_block_inputs* in, fault_accumulators* out, std::size_t count) noexcept;

// The vector instructions a grouped pass runs on. Each gives the same bits;
// the pass above takes the fastest this processor has.
enum class lane_set { portable, avx2, avx512 };
bool lane_set_available(lane_set set) noexcept;
lane_set fastest_lane_set() noexcept;
void fault_count_blocks(const fault_block_inputs* in, fault_accumulators* out, std::size_t count,
                        lane_set set) noexcept;

// A row takes a slower path in every lane when one lane needs it, and
// configurations alike in this key need it in the same rows: the grouped
// pass runs them side by side. `fault_order` gives the order of `count`
// keys (at most fault_order_window), those alike together, ties as they
// come, the same on every run.
std::uint32_t fault_order_key(const fault_block_inputs& in) noexcept;
void fault_order(const std::uint32_t* keys, std::size_t count, std::uint16_t* order) noexcept;

// A model's class rates for `count` configurations, their blocks run side by
// side: `blocks` gives a configuration's block inputs, `classify` turns its
// accumulators into class rates. A window of them is ordered by its keys,
// then run a pass at a time, which the stack holds.
template <class inputs, fault_block_inputs (*blocks)(const inputs&),
          class_rates (*classify)(const inputs&, const fault_accumulators&)>
void grouped_class_rates(const inputs* in, class_rates* out, std::size_t count) noexcept {
    std::uint32_t keys[fault_order_window];
    std::uint16_t order[fault_order_window];
    fault_block_inputs g[fault_pass_lines];
    fault_accumulators a[fault_pass_lines];
    for (std::size_t first = 0; first < count; first += fault_order_window) {
        const inputs* from = in + first;
        class_rates* to = out + first;
        std::size_t m = count - first < fault_order_window ? count - first : fault_order_window;
        for (std::size_t v = 0; v < m; ++v) keys[v] = fault_order_key(blocks(from[v]));
        fault_order(keys, m, order);
        for (std::size_t p = 0; p < m; p += fault_pass_lines) {
            std::size_t n = m - p < fault_pass_lines ? m - p : fault_pass_lines;
            for (std::size_t v = 0; v < n; ++v) g[v] = blocks(from[order[p + v]]);
            fault_count_blocks(g, a, n);
            for (std::size_t v = 0; v < n; ++v) to[order[p + v]] = classify(from[order[p + v]], a[v]);
        }
    }
}

}  // namespace eccfit
