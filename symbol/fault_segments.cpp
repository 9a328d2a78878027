// One configuration's longest block in segments run side by side. Alone,
// the block is one chain of dependent divisions, and the processor waits on
// each. Cut into segments, the chains of several segments are in flight at
// once; each does the real operations of its own rows, in their order.
//
// Only the first segment starts from the sums it must start from; the
// others start from zero. A running sum soon forgets where it started: each
// step divides it by comb(n, 4) (3060 or 58905 for the two widths), so
// after a few terms the sum from zero and the sum from the true start are
// the same real, bit for bit, and from there on they cannot differ. Whether
// they met is checked exactly: the sums a segment holds after each of its
// first rows are kept, and the true chain is run on from the end of the
// segment before until it reaches one of them. Where it does not (a stretch
// of zero terms, or a divisor near 1, which forgets nothing), it runs on to
// the segment's end itself. So every sum is the one the rows give in order.

#include <eccfit/symbol/fault_segments.h>

#include <eccfit/kernel/real_lanes_chain.h>

namespace eccfit {

namespace {

constexpr int rows = block_rows[2];
constexpr int segments = 4;
constexpr int segment_rows = rows / segments;
static_assert(segment_rows * segments == rows, "segments of whole rows");
// The rows after which a segment's sums are kept, for meeting the chain
// that comes from the segment before.
constexpr int kept_rows = 16;

struct hot_rows {
    const fault_row* row;  // the block's first
    row_operands x;
    // The same as doubles, for configurations that meet the conditions of
    // double rows.
    bool near = true;
    double gd[4][slot_count], wd[3][slot_count], cd[3];
    bool adds[fault_sum_count] = {};  // the sums the block adds into

    hot_rows(const fault_block_inputs& in, const fault_factors& f) noexcept
        : row(&fault_rows(in.counts_transient_permanent_pairs)[first_row[2]]), x(in, f) {
        for (int t = 0; t < 4; ++t)
            for (int s = 0; s < slot_count; ++s) {
                near = near && lanes::double_row_factor(x.g[t][s]);
                gd[t][s] = lanes::near_value(x.g[t][s]);
            }
        for (int k = 0; k < 3; ++k) {
            for (int i = 0; i < slot_count; ++i) {
                near = near && lanes::double_row_factor(x.w[k][i]);
                wd[k][i] = lanes::near_value(x.w[k][i]);
            }
            near = near && lanes::double_row_divisor(x.c[k]);
            cd[k] = lanes::near_value(x.c[k]);
        }
        for (int r = 0; r < rows; ++r)
            for (int a = 0; a < fault_sum_count; ++a) adds[a] = adds[a] || adds_into(row[r], a);
    }
};

}  // namespace

void hot_block_segmented(const fault_block_inputs& in, const fault_factors& f, fault_accumulators& sums) noexcept {
    const hot_rows h(in, f);
    // Terms that are not negative never make a sum that is not negative
    // cancel.
    bool near = h.near;
    for (int a = 0; a < fault_sum_count; ++a) near = near && !(h.adds[a] && sums.sum[a].sign_bit());
    if (!near) {
        hot_block_stepwise(in, f, sums);
        return;
    }
    fault_accumulators seg[segments] = {};
    seg[0] = sums;
    real kept[segments][kept_rows][fault_sum_count];
    for (int o = 0; o < segment_rows; ++o) {
        // A chain whose sum and row factor are near 1 runs its row in
        // doubles; the rest run it in the reals.
        const fault_row* r[segments];
        bool fast[segments][2];
        double bd[segments], wd[segments], cd[segments], acc[segments][2];
        const double* a[segments];
        for (int k = 0; k < segments; ++k) {
            r[k] = &h.row[k * segment_rows + o];
            const int d = r[k]->depth;
            const real b = h.x.factor(*r[k]);
            bd[k] = lanes::near_value(b), wd[k] = h.wd[d - 1][r[k]->slot[0]], cd[k] = h.cd[d - 1];
            a[k] = h.gd[d];
            for (int e = 0; e < 2; ++e) {
                const real sum = seg[k].sum[r[k]->into[e]];
                fast[k][e] = lanes::near_one(b) && lanes::near_one(sum);
                acc[k][e] = lanes::near_value(sum);
            }
        }
        // The conditions of double rows hold (kernel/real_lanes_chain.h). Step by step
        // across the segments, so that their divisions overlap.
        for (int m = 0; m < slot_count; ++m)
#pragma GCC unroll 4
            for (int k = 0; k < segments; ++k) {
                double term = (a[k][m] * bd[k]) * wd[k];
                if (m < r[k]->split)
                    acc[k][0] = (term + acc[k][0]) / cd[k];
                else if (m < r[k]->end)
                    acc[k][1] = (term + acc[k][1]) / cd[k];
            }
        // A chain that started its row near 1 ends it a normal double, or
        // zero, which is exactly the real's sum; one below the window just
        // does its next row in the reals.
        for (int k = 0; k < segments; ++k)
            for (int e = 0; e < 2; ++e) {
                const int into = r[k]->into[e];
                if (e == 0 ? r[k]->split == 0 : r[k]->end == r[k]->split) continue;
                if (fast[k][e])
                    seg[k].sum[into] = real(acc[k][e]);
                else
                    run_row(h.x, *r[k], seg[k].sum, into);
            }
        if (o < kept_rows)
            for (int k = 0; k < segments; ++k)
                for (int s = 0; s < fault_sum_count; ++s) kept[k][o][s] = seg[k].sum[s];
    }
    // Each segment's sums from the true ones the segment before ends with.
    auto meet = [&h](real from, int k, int s, const real(*kept)[fault_sum_count], real end) {
        const fault_row* first = h.row + k * segment_rows;
        for (int o = 0; o < segment_rows; ++o) {
            if (adds_into(first[o], s)) {
                real one[fault_sum_count] = {};
                one[s] = from;
                run_row(h.x, first[o], one, s);
                from = one[s];
            }
            if (o < kept_rows && lanes::identical(from, kept[o][s])) return end;
        }
        return from;
    };
    // A sum that has no rows in a segment passes through it as it is.
    for (int k = 1; k < segments; ++k)
        for (int s = 0; s < fault_sum_count; ++s)
            seg[k].sum[s] = h.adds[s] ? meet(seg[k - 1].sum[s], k, s, kept[k], seg[k].sum[s]) : seg[k - 1].sum[s];
    sums = seg[segments - 1];
}

void hot_block_stepwise(const fault_block_inputs& in, const fault_factors& f, fault_accumulators& sums) noexcept {
    const row_operands x(in, f);
    const fault_row* row = &fault_rows(in.counts_transient_permanent_pairs)[first_row[2]];
    for (int r = 0; r < rows; ++r) run_row(x, row[r], sums.sum);
}

namespace {

template <void (*pass)(const fault_block_inputs&, const fault_factors&, fault_accumulators&)>
void on_pair(const fault_block_inputs& in, const fault_factors& f, real& tr, real& pr) noexcept {
    fault_accumulators a{};
    a.sum[multi_fault_tr] = tr, a.sum[multi_fault_pr] = pr;
    pass(in, f, a);
    tr = a.sum[multi_fault_tr], pr = a.sum[multi_fault_pr];
}

}  // namespace

void hot_block_stepwise(const fault_block_inputs& in, const fault_factors& f, real& tr, real& pr) noexcept {
    on_pair<hot_block_stepwise>(in, f, tr, pr);
}

void hot_block_segmented(const fault_block_inputs& in, const fault_factors& f, real& tr, real& pr) noexcept {
    on_pair<hot_block_segmented>(in, f, tr, pr);
}

}  // namespace eccfit
