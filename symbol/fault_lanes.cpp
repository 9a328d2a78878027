// The grouped pass: configurations side by side in vector lanes, each lane
// doing exactly its own configuration's operations.

#include "fault_blocks.h"

#include "double_rows.h"
#include "kernel/real_lanes.h"

#include <algorithm>

// x86 processors with AVX2 run the lanes four to a register instead of two:
// a copy of the row for them, unless the whole build already targets them.
#if defined(__x86_64__) && !defined(__AVX2__) && (defined(__GNUC__) || defined(__clang__))
#define ECCFIT_AVX2_LANES 1
#else
#define ECCFIT_AVX2_LANES 0
#endif

// glibc has asked the processor for its features already, at start-up.
// Asking again through __builtin_cpu_supports runs a dozen cpuid
// instructions, each a trap to the hypervisor on a virtual machine: some
// 50 us of a one-shot run.
#if ECCFIT_AVX2_LANES && defined(__GLIBC__) && __has_include(<sys/platform/x86.h>)
// The header is written for C and GNU C++, where _Bool is bool; clang in
// ISO C++ mode has no such alias, so it is lent for the header alone.
#if defined(__clang__) && !defined(_Bool)
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#define ECCFIT_GLIBC_FEATURES 1
#else
#define ECCFIT_GLIBC_FEATURES 0
#endif

namespace eccfit {

// The lane vectors stay inside this file (see kernel/real_lanes.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

using lanes::blend;
using lanes::doubles;
using lanes::flags;
constexpr int width = lanes::width;
static_assert(width == fault_group_size, "one group fills the lanes");
// Fewer configurations than this run faster one by one (each its longest
// block in segments): a full group costs about four and a half of them.
constexpr int min_group = 5;
// From this many lanes that leave the window in a row, the row is run
// again in all lanes on the sinking path rather than lane by lane.
constexpr int sinking_group = 3;

// One accumulator of every lane: value = d * 2^(512 * k), as the real
// holds it, k as a lane integer. `off` marks the lanes outside block 0,
// `abnormal` those in a block where a quotient needs more than the
// hardware's rounding.
struct chain {
    doubles d{};
    flags k{};
    flags off{}, abnormal{};

    real at(int v) const noexcept { return lanes::from_parts(d[v], static_cast<int>(static_cast<long long>(k[v]))); }
    void set(int v, real x) noexcept {
        d.set(v, lanes::near_value(x));
        int b = lanes::block(x);
        k.set(v, static_cast<unsigned long long>(static_cast<long long>(b)));
        off.set(v, b != 0 ? ~0ULL : 0);
        abnormal.set(v, lanes::normal_block(b) ? 0 : ~0ULL);
    }
};

// What a configuration brings to the blocks, as reals for the lanes that
// are redone, and as doubles for the rest.
struct group {
    bool pairs;  // counts_transient_permanent_pairs, the same for every lane
    flags idle{};
    flags far{};  // some g, w or c of the lane does not suit the fast path
    fault_factors f[width];
    real w[width][3][slot_count];  // overlap_factors[i] * Q(k), k = 2, 3, 4
    doubles gd[4][slot_count];
    doubles wd[3][slot_count];
    doubles cd[3];
};

void prepare_lane(group& gr, int v, const fault_block_inputs& in) noexcept {
    const fault_factors& f = gr.f[v] = make_fault_factors(in);
    bool near = true;
    for (int b = 0; b < 3; ++b) {
        for (int i = 0; i < slot_count; ++i) {
            gr.w[v][b][i] = in.overlap_factors[i] * f.q[b];
            near = near && double_row_factor(gr.w[v][b][i]);
            gr.wd[b][i].set(v, lanes::near_value(gr.w[v][b][i]));
        }
        near = near && double_row_divisor(f.c[b]);
        gr.cd[b].set(v, lanes::near_value(f.c[b]));
    }
    for (int t = 0; t < 4; ++t)
        for (int s = 0; s < slot_count; ++s) {
            near = near && double_row_factor(f.g[t][s]);
            gr.gd[t][s].set(v, lanes::near_value(f.g[t][s]));
        }
    gr.far.set(v, near ? 0 : ~0ULL);
}

// An idle lane: the doubles of another, which the lanes only carry along.
void copy_lane(group& gr, int to, int from) noexcept {
    for (int t = 0; t < 4; ++t)
        for (int s = 0; s < slot_count; ++s) gr.gd[t][s].set(to, gr.gd[t][s][from]);
    for (int b = 0; b < 3; ++b) {
        for (int i = 0; i < slot_count; ++i) gr.wd[b][i].set(to, gr.wd[b][i][from]);
        gr.cd[b].set(to, gr.cd[b][from]);
    }
    gr.far.set(to, 0);
}

// The row for one lane in the reals, from the sums it started with.
__attribute__((noinline)) void redo_lane(const group& gr, int v, int t, int block, int i, real b, int split, int end,
                                         chain& tr, chain& pr) noexcept {
    real x = tr.at(v), y = pr.at(v);
    const real w = gr.w[v][block][i], c = gr.f[v].c[block];
    for (int s = 0; s < end; ++s) add_then_divide(s < split ? x : y, (gr.f[v].g[t][s] * b) * w, c);
    tr.set(v, x);
    pr.set(v, y);
}

// Part of a row in every lane: for s in [from, to), acc = (term + acc) / c
// with term = (a[s] * b) * w. `bad` gains the lanes that left the window;
// the lanes in `skip` are redone or idle, whatever they hold.
inline void run_chain(const doubles* a, const doubles& b, const doubles& w, const doubles& c, int from, int to,
                      const flags& skip, chain& acc, flags& bad) noexcept {
    doubles x = acc.d;
    if (lanes::any(acc.off & ~skip)) {
        // A sum in another block takes only zero terms here.
        flags out = acc.abnormal;
        for (int s = from; s < to; ++s) {
            doubles term = (a[s] * b) * w;
            x = (term + x) / c;
            out |= lanes::outside(x) | (acc.off & lanes::nonzero(term));
        }
        bad |= out;
    } else {
        // Every lane not skipped meets the conditions of double rows
        // (double_rows.h), so only the sum the row ends with has to be back
        // in the window.
        for (int s = from; s < to; ++s) x = ((a[s] * b) * w + x) / c;
        bad |= lanes::outside(x);
    }
    acc.d = x;
}

// The same for sums that sink through the blocks below the window, as the
// running sums do after a stretch of zero terms. A sum one block down is
// still a normal double when scaled back (times 2^-512), so a term joins it
// exactly. A sum further down lies below 2^-768, under a quarter of the
// last place of any term from 2^-700 up, so the sum rounds to that term,
// there as on the real; a smaller term, and any term to a sum in a block
// above, makes the lane bad. Only zero terms leave such a sum where it is,
// and a quotient that falls below the window moves one block down, scaled
// by 2^512, exactly. Lanes that reach the underflow zone are bad too.
inline void run_sinking_chain(const doubles* a, const doubles& b, const doubles& w, const doubles& c, int from, int to,
                              chain& acc, flags& bad) noexcept {
    const doubles one = lanes::splat<doubles>(1.0), down = lanes::splat<doubles>(0x1p-512),
                  up = lanes::splat<doubles>(0x1p+512);
    doubles x = acc.d;
    flags k = acc.k;
    flags out = acc.abnormal | ((0 - k) >> 63);  // and any k above 0
    for (int s = from; s < to; ++s) {
        doubles term = (a[s] * b) * w;
        flags nonzero = lanes::nonzero(term);
        flags here = lanes::is_zero(k), next = lanes::is_zero(k + 1);
        flags join = here | (next & nonzero);
        flags absorbs = nonzero & ~here & ~next & lanes::at_least_2_to_minus_700(term);
        doubles sum = blend(join, term + x * blend(here, one, down), blend(absorbs, term, x));
        out |= nonzero & ~join & ~absorbs;
        flags sum_k = k & ~(join | absorbs);
        doubles q = sum / c;
        flags sink = lanes::below(q);
        x = blend(sink, q * up, q);
        k = sum_k + sink;  // all ones is -1
        out |= lanes::outside(x) | lanes::below_normal(k);
    }
    acc.d = x;
    acc.k = k;
    acc.off = ~lanes::is_zero(k);
    acc.abnormal = flags{};
    bad |= out;
}

// The b of a row as a real: g_1(i) for pairs, then times g_2(j), then g_3(l).
real row_factor(const group& gr, int v, int depth, int i, int j, int l) noexcept {
    const auto& g = gr.f[v].g;
    if (depth == 0) return g[0][i];
    if (depth == 1) return g[1][j] * g[0][i];
    return g[2][l] * (g[1][j] * g[0][i]);
}

// One row of block t + 1 in every lane: for s in [0, end), the term
// (g_t(s) * b) * w goes into tr while s < split and into pr after, each sum
// then divided by c; b is the product of the fault factors of the indices
// i, j, l before the last. A lane whose sums end the row outside the
// window, or that leaves it on the way where that can happen, is redone
// from the row's start: in all lanes on the sinking path when several
// lanes need it, else lane by lane with the reals.
inline void row(const group& gr, int t, int i, int j, int l, const doubles& b, const flags& b_far, int split, int end,
                chain& tr, chain& pr) noexcept {
    const int block = t - 1;
    const doubles* a = gr.gd[t];
    const doubles w = gr.wd[block][i], c = gr.cd[block];
    const doubles tr_d = tr.d, pr_d = pr.d;
    const flags far = gr.far | b_far;
    const bool uses_tr = split > 0, uses_pr = end > split;
    flags bad = far;
    const flags skip = far | gr.idle;
    if (uses_tr) run_chain(a, b, w, c, 0, split, skip, tr, bad);
    if (uses_pr) run_chain(a, b, w, c, split, end, skip, pr, bad);
    bad &= ~gr.idle;
    if (detail::likely(!lanes::any(bad))) return;
    // The sums the row started with: the fast path changed no block.
    chain tr_start = tr, pr_start = pr;
    tr_start.d = tr_d;
    pr_start.d = pr_d;
    // A few lanes are cheaper to redo one by one than all of them again;
    // far lanes go that way whatever the sinking path does.
    if (lanes::count(bad & ~far) >= sinking_group) {
        tr = tr_start;
        pr = pr_start;
        bad = far;
        if (uses_tr) run_sinking_chain(a, b, w, c, 0, split, tr, bad);
        if (uses_pr) run_sinking_chain(a, b, w, c, split, end, pr, bad);
        bad &= ~gr.idle;
        if (!lanes::any(bad)) return;
    }
    for (int v = 0; v < width; ++v) {
        if (!bad[v]) continue;
        tr.set(v, tr_start.at(v));
        pr.set(v, pr_start.at(v));
        redo_lane(gr, v, t, block, i, row_factor(gr, v, t - 1, i, j, l), split, end, tr, pr);
    }
}

// The row, compiled once for each set of vector instructions, everything
// it calls but the lane-by-lane redo inlined: out of line, one copy of the
// loops stays in the instruction cache.
using row_function = void (*)(const group&, int, int, int, int, const doubles&, const flags&, int, int, chain&,
                              chain&) noexcept;

__attribute__((flatten)) void portable_row(const group& gr, int t, int i, int j, int l, const doubles& b,
                                           const flags& b_far, int split, int end, chain& tr, chain& pr) noexcept {
    row(gr, t, i, j, l, b, b_far, split, end, tr, pr);
}

#if ECCFIT_AVX2_LANES
__attribute__((target("avx2"), flatten)) void avx2_row(const group& gr, int t, int i, int j, int l,
                                                       const doubles& b, const flags& b_far, int split, int end,
                                                       chain& tr, chain& pr) noexcept {
    row(gr, t, i, j, l, b, b_far, split, end, tr, pr);
}
#endif

row_function row_for(lane_set set) noexcept {
#if ECCFIT_AVX2_LANES
    if (set == lane_set::avx2) return avx2_row;
#endif
    (void)set;
    return portable_row;
}

void run_group(group& gr, fault_accumulators* out, int count, row_function row) noexcept {
    chain two_tr, two_pr, multi_tr, multi_pr;
    const flags none{};
    for (int i = 0; i < slot_count; ++i) {
        bool ti = is_transient(i);
        int end = ti && !gr.pairs ? transient_slots : slot_count;
        row(gr, 1, i, 0, 0, gr.gd[0][i], none, ti ? transient_slots : 0, end, two_tr, two_pr);
    }
    for (int i = 0; i < slot_count; ++i)
        for (int j = 0; j < slot_count; ++j) {
            const doubles g21 = gr.gd[1][j] * gr.gd[0][i];
            bool tr = is_transient(i) && is_transient(j);
            row(gr, 2, i, j, 0, g21, lanes::outside(g21), tr ? transient_slots : 0, slot_count, multi_tr, multi_pr);
        }
    for (int i = 0; i < slot_count; ++i)
        for (int j = 0; j < slot_count; ++j) {
            const doubles g21 = gr.gd[1][j] * gr.gd[0][i];
            const flags g21_far = lanes::outside(g21);
            for (int l = 0; l < slot_count; ++l) {
                const doubles g321 = gr.gd[2][l] * g21;
                bool tr = is_transient(i) && is_transient(j) && is_transient(l);
                row(gr, 3, i, j, l, g321, g21_far | lanes::outside(g321), tr ? transient_slots : 0, slot_count,
                    multi_tr, multi_pr);
            }
        }
    for (int v = 0; v < count; ++v) out[v] = {two_tr.at(v), two_pr.at(v), multi_tr.at(v), multi_pr.at(v)};
}

}  // namespace

bool lane_set_available(lane_set set) noexcept {
    if (set == lane_set::portable) return true;
#if ECCFIT_GLIBC_FEATURES
    return CPU_FEATURE_ACTIVE(AVX2);
#elif ECCFIT_AVX2_LANES
    return __builtin_cpu_supports("avx2");
#elif defined(__AVX2__)
    return true;  // the portable row is already the AVX2 one
#else
    return false;
#endif
}

lane_set fastest_lane_set() noexcept {
    return lane_set_available(lane_set::avx2) ? lane_set::avx2 : lane_set::portable;
}

void fault_count_blocks(const fault_block_inputs* in, fault_accumulators* out, std::size_t count,
                        lane_set set) noexcept {
    const row_function row = row_for(set);
    group gr;
    for (std::size_t first = 0; first < count; first += width) {
        int n = static_cast<int>(std::min<std::size_t>(width, count - first));
        // The lanes cost the same however few are busy.
        if (n < min_group) {
            for (int v = 0; v < n; ++v) out[first + v] = fault_count_blocks(in[first + v]);
            continue;
        }
        gr.pairs = in[first].counts_transient_permanent_pairs;
        for (int v = 0; v < n; ++v) prepare_lane(gr, v, in[first + v]);
        // Idle lanes repeat the first configuration and are never redone.
        for (int v = 0; v < width; ++v) gr.idle.set(v, v < n ? 0 : ~0ULL);
        for (int v = n; v < width; ++v) copy_lane(gr, v, 0);
        run_group(gr, out + first, n, row);
    }
}

void fault_count_blocks(const fault_block_inputs* in, fault_accumulators* out, std::size_t count) noexcept {
    fault_count_blocks(in, out, count, fastest_lane_set());
}

}  // namespace eccfit
