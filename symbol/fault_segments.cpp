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

#include "fault_segments.h"

#include <cstring>

#include "double_rows.h"
#include "kernel/real_lanes.h"

namespace eccfit {

namespace {

constexpr int rows = slot_count * slot_count * slot_count;  // (i, j, l)
constexpr int segments = 4;
constexpr int segment_rows = rows / segments;
static_assert(segment_rows * segments == rows, "segments of whole rows");
// The rows after which a segment's sums are kept, for meeting the chain
// that comes from the segment before.
constexpr int kept_rows = 16;

// Whether two sums are the same real, bits and all: then every step after
// gives the same on both.
bool same_state(real a, real b) noexcept {
    double x = lanes::near_value(a), y = lanes::near_value(b);
    return lanes::block(a) == lanes::block(b) && std::memcmp(&x, &y, sizeof x) == 0;
}

struct hot_rows {
    const fault_factors& f;
    real w[slot_count];                 // overlap_factors[i] * Q(4)
    real g21[slot_count * slot_count];  // g_1(j) * g_0(i)
    // The same as doubles, for configurations that meet the conditions of
    // double rows.
    bool near = true;
    double g3[slot_count], wd[slot_count], c;

    hot_rows(const fault_block_inputs& in, const fault_factors& f) noexcept : f(f) {
        for (int i = 0; i < slot_count; ++i) {
            w[i] = in.overlap_factors[i] * f.q[2];
            for (int j = 0; j < slot_count; ++j) g21[i * slot_count + j] = f.g[1][j] * f.g[0][i];
        }
        for (int t = 0; t < 4; ++t)
            for (int s = 0; s < slot_count; ++s) near = near && double_row_factor(f.g[t][s]);
        for (int i = 0; i < slot_count; ++i) near = near && double_row_factor(w[i]);
        near = near && double_row_divisor(f.c[2]);
        for (int s = 0; s < slot_count; ++s) g3[s] = lanes::near_value(f.g[3][s]), wd[s] = lanes::near_value(w[s]);
        c = lanes::near_value(f.c[2]);
    }

    static bool transient_row(int r) noexcept {
        int i = r / (slot_count * slot_count), j = r / slot_count % slot_count, l = r % slot_count;
        return is_transient(i) && is_transient(j) && is_transient(l);
    }
    // g_2(l) * g_1(j) * g_0(i) of row r, as the block forms it.
    real factor(int r) const noexcept { return f.g[2][r % slot_count] * g21[r / slot_count]; }
    real weight(int r) const noexcept { return w[r / (slot_count * slot_count)]; }

    // Row r of one chain in the reals: the transient chain takes the first
    // transient_slots terms of a transient row, the permanent chain the
    // rest.
    void run_transient(int r, real& tr) const noexcept {
        if (!transient_row(r)) return;
        const real b = factor(r), w = weight(r), c = f.c[2];
        for (int m = 0; m < transient_slots; ++m) add_then_divide(tr, (f.g[3][m] * b) * w, c);
    }
    void run_permanent(int r, real& pr) const noexcept {
        const real b = factor(r), w = weight(r), c = f.c[2];
        for (int m = transient_row(r) ? transient_slots : 0; m < slot_count; ++m)
            add_then_divide(pr, (f.g[3][m] * b) * w, c);
    }
};

}  // namespace

void hot_block_segmented(const fault_block_inputs& in, const fault_factors& f, real& tr_sum,
                         real& pr_sum) noexcept {
    const hot_rows h(in, f);
    // Terms that are not negative never make a sum that is not negative
    // cancel.
    if (!h.near || tr_sum.sign_bit() || pr_sum.sign_bit()) {
        hot_block_stepwise(in, f, tr_sum, pr_sum);
        return;
    }
    real tr[segments], pr[segments];
    for (int k = 0; k < segments; ++k) tr[k] = pr[k] = real(0);
    tr[0] = tr_sum, pr[0] = pr_sum;
    real kept_tr[segments][kept_rows], kept_pr[segments][kept_rows];
    for (int o = 0; o < segment_rows; ++o) {
        // A chain whose sum and row factor are near 1 runs its row in
        // doubles; the rest run it in the reals.
        bool fast_tr[segments], fast_pr[segments], transient[segments];
        real b[segments];
        double bd[segments], wd[segments], t[segments], p[segments];
        for (int k = 0; k < segments; ++k) {
            int r = k * segment_rows + o;
            b[k] = h.factor(r);
            transient[k] = hot_rows::transient_row(r);
            fast_tr[k] = lanes::near_one(b[k]) && lanes::near_one(tr[k]);
            fast_pr[k] = lanes::near_one(b[k]) && lanes::near_one(pr[k]);
            bd[k] = lanes::near_value(b[k]), wd[k] = h.wd[r / (slot_count * slot_count)];
            t[k] = lanes::near_value(tr[k]), p[k] = lanes::near_value(pr[k]);
        }
        // The conditions of double rows hold (double_rows.h). Step by step
        // across the segments, so that their divisions overlap.
        for (int m = 0; m < transient_slots; ++m)
#pragma GCC unroll 4
            for (int k = 0; k < segments; ++k) {
                double term = (h.g3[m] * bd[k]) * wd[k];
                if (transient[k])
                    t[k] = (term + t[k]) / h.c;
                else
                    p[k] = (term + p[k]) / h.c;
            }
        for (int m = transient_slots; m < slot_count; ++m)
#pragma GCC unroll 4
            for (int k = 0; k < segments; ++k) p[k] = ((h.g3[m] * bd[k]) * wd[k] + p[k]) / h.c;
        // A chain that started its row near 1 ends it a normal double, or
        // zero, which is exactly the real's sum; one below the window just
        // does its next row in the reals.
        for (int k = 0; k < segments; ++k) {
            const int r = k * segment_rows + o;
            if (transient[k]) {
                if (fast_tr[k])
                    tr[k] = real(t[k]);
                else
                    h.run_transient(r, tr[k]);
            }
            if (fast_pr[k])
                pr[k] = real(p[k]);
            else
                h.run_permanent(r, pr[k]);
        }
        if (o < kept_rows)
            for (int k = 0; k < segments; ++k) kept_tr[k][o] = tr[k], kept_pr[k][o] = pr[k];
    }
    // Each segment's sums from the true ones the segment before ends with.
    auto meet = [&h](real from, int k, const real* kept, real end, void (hot_rows::*run)(int, real&) const) {
        const int first = k * segment_rows;
        for (int o = 0; o < segment_rows; ++o) {
            (h.*run)(first + o, from);
            if (o < kept_rows && same_state(from, kept[o])) return end;
        }
        return from;
    };
    // The transient chain has rows in the first two segments only; through
    // the others its sum passes as it is.
    for (int k = 1; k < segments; ++k) {
        tr[k] = meet(tr[k - 1], k, kept_tr[k], tr[k], &hot_rows::run_transient);
        pr[k] = meet(pr[k - 1], k, kept_pr[k], pr[k], &hot_rows::run_permanent);
    }
    tr_sum = tr[segments - 1];
    pr_sum = pr[segments - 1];
}

// The products are formed off the chain; the transient case is split out
// so that each chain stays in registers.
void hot_block_stepwise(const fault_block_inputs& in, const fault_factors& f, real& tr_sum, real& pr_sum) noexcept {
    const auto& g = f.g;
    real tr = tr_sum, pr = pr_sum;
    const real q4 = f.q[2], c4 = f.c[2];
    for (int i = 0; i < slot_count; ++i) {
        const real w = in.overlap_factors[i] * q4;
        for (int j = 0; j < slot_count; ++j) {
            const real g21 = g[1][j] * g[0][i];
            for (int l = 0; l < slot_count; ++l) {
                const real g321 = g[2][l] * g21;
                int m = 0;
                if (is_transient(i) && is_transient(j) && is_transient(l))
                    for (; m < transient_slots; ++m) add_then_divide(tr, (g[3][m] * g321) * w, c4);
                for (; m < slot_count; ++m) add_then_divide(pr, (g[3][m] * g321) * w, c4);
            }
        }
    }
    tr_sum = tr;
    pr_sum = pr;
}

}  // namespace eccfit
