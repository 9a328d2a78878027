#pragma once
// The fault-count blocks as data: every ordered combination of two, three
// and four faulty devices over the rate slots, one row per combination of
// all devices but the last. A row runs the last device over its slots s in
// [0, end): the term (g_depth(s) * b) * w, with b the product of the fault
// factors of the devices before and w the overlap factor of the first
// times Q(depth + 1), goes into the sum `into[0]` while s < split and into
// `into[1]` after; each sum is divided by comb(n, depth + 1) after every
// addition. The scalar pass, the segmented one and the lanes all walk this
// table; a code that splits its sums otherwise needs another table.

#include <array>
#include <cstdint>

#include <eccfit/symbol/slots.h>

namespace eccfit {

// The running sums the blocks add into, by index.
enum fault_sum : std::uint8_t { two_fault_tr, two_fault_pr, multi_fault_tr, multi_fault_pr };
constexpr int fault_sum_count = 4;

struct fault_row {
    std::uint8_t depth;    // the last device's position: 1 for pairs, 2, 3
    std::uint8_t slot[3];  // the slots of the devices before the last, in order
    std::uint8_t split, end;
    std::uint8_t into[2];
};

// The rows of the blocks of 2, 3 and 4 devices, block after block.
constexpr int block_rows[3] = {slot_count, slot_count* slot_count, slot_count* slot_count* slot_count};
constexpr int first_row[4] = {0, block_rows[0], block_rows[0] + block_rows[1],
                              block_rows[0] + block_rows[1] + block_rows[2]};
constexpr int fault_row_count = first_row[3];
using fault_row_table = std::array<fault_row, fault_row_count>;

// The table of a code, from its two rules: a combination is transient when
// every slot of it is (the transient sums take it), and a pair of a
// transient slot then a permanent one counts or does not.
constexpr fault_row_table make_fault_rows(bool counts_transient_permanent_pairs) noexcept {
    fault_row_table t{};
    int r = 0;
    for (int depth = 1; depth <= 3; ++depth) {
        const std::uint8_t tr = depth == 1 ? two_fault_tr : multi_fault_tr;
        const std::uint8_t pr = depth == 1 ? two_fault_pr : multi_fault_pr;
        for (int k = 0; k < block_rows[depth - 1]; ++k) {
            fault_row& row = t[static_cast<std::size_t>(r++)];
            row.depth = static_cast<std::uint8_t>(depth);
            bool transient = true;
            for (int d = 0, rest = k; d < depth; ++d) {
                int p = 1;
                for (int e = d + 1; e < depth; ++e) p *= slot_count;
                row.slot[d] = static_cast<std::uint8_t>(rest / p);
                rest %= p;
                transient = transient && is_transient(row.slot[d]);
            }
            // The transient slots come first, so a transient combination's
            // last slot is transient exactly while s < transient_slots.
            row.split = static_cast<std::uint8_t>(transient ? transient_slots : 0);
            row.end = static_cast<std::uint8_t>(
                depth == 1 && transient && !counts_transient_permanent_pairs ? transient_slots : slot_count);
            row.into[0] = tr;
            row.into[1] = pr;
        }
    }
    return t;
}

inline const fault_row_table& fault_rows(bool counts_transient_permanent_pairs) noexcept {
    static constexpr fault_row_table with = make_fault_rows(true), without = make_fault_rows(false);
    return counts_transient_permanent_pairs ? with : without;
}

// Whether row r adds into sum a at all.
constexpr bool adds_into(const fault_row& r, int a) noexcept {
    return (r.split > 0 && r.into[0] == a) || (r.end > r.split && r.into[1] == a);
}

}  // namespace eccfit
