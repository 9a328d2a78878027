// The grouped pass: configurations side by side in vector lanes, each lane
// doing exactly its own configuration's operations.

#include <eccfit/symbol/fault_blocks.h>

#include <eccfit/kernel/real_lanes_chain.h>

#include <algorithm>
#include <cstdint>

// x86 processors with AVX2 run the lanes four to a register instead of two:
// a copy of the rows for them, unless the whole build already targets them.
// Those with AVX-512 take another, whose masks and three-way logic do the
// lane flags in fewer instructions. The portable copy is the build's own
// target: SSE2 on x86-64, NEON on ARM64, scalar code where there is none.
#if defined(__x86_64__) && !defined(__AVX2__) && (defined(__GNUC__) || defined(__clang__))
#define ECCFIT_AVX2_LANES 1
#else
#define ECCFIT_AVX2_LANES 0
#endif
#if defined(__x86_64__) && !(defined(__AVX512F__) && defined(__AVX512VL__)) && (defined(__GNUC__) || defined(__clang__))
#define ECCFIT_AVX512_LANES 1
#else
#define ECCFIT_AVX512_LANES 0
#endif

// glibc has asked the processor for its features already, at start-up.
// Asking again through __builtin_cpu_supports runs a dozen cpuid
// instructions, each a trap to the hypervisor on a virtual machine: some
// 50 us of a one-shot run.
#if (ECCFIT_AVX2_LANES || ECCFIT_AVX512_LANES) && defined(__GLIBC__) && __has_include(<sys/platform/x86.h>)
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

using lanes::chain;
using lanes::doubles;
using lanes::flags;
using lanes::lane_real;
constexpr int width = lanes::width;
static_assert(width == fault_group_size, "one group fills the lanes");
// Fewer configurations than this run faster one by one (each its longest
// block in segments): a full group costs about four and a half of them.
constexpr int min_group = 5;
// The most slots below the window a lane may run as zeros.
constexpr int max_low_slots = 3;

// What a configuration brings to the blocks, as reals for the lanes that
// are redone, and as doubles for the rest.
struct group {
    const fault_row_table* rows;  // the same for every lane
    flags idle{};
    flags far{};   // some g, w or c of the lane suits no vector path
    flags wide{};  // some g or w of the lane lies outside the window
    flags loose{}; // some product of g before the last may leave the window
    // Lanes whose factors all lie in the window or below it: those below
    // run as zeros (gd, wd), their bounds beside them (gu, wu; the values
    // themselves in the window), and the greatest bound of each position's
    // factors, of all and of those below.
    flags absorb{};
    bool any_absorb = false;
    doubles gu[3][slot_count]{};
    doubles wu[3][slot_count]{};
    doubles a_all[4]{}, a_low[4]{};
    row_operands x[width];
    doubles gd[4][slot_count];
    doubles wd[3][slot_count];
    doubles cd[3];
    // The same with their blocks, for the lanes outside the window.
    lane_real gk[4][slot_count];
    lane_real wk[3][slot_count];
    // The fault factors of the last device as plain doubles against a power
    // of two of each lane and position (gs), where `scaled` marks the lanes
    // whose factors are all exact so.
    doubles gv[4][slot_count];
    flags gs[4]{};
    flags scaled{};
};

void prepare_lane(group& gr, int v, const fault_block_inputs& in) noexcept {
    const row_operands& x = gr.x[v] = row_operands(in, make_fault_factors(in));
    bool near = true, wide = true, absorb = true;
    int low_slots = 0;
    auto factor = [&](real f, doubles& d, lane_real& k) {
        near = near && lanes::double_row_factor(f);
        wide = wide && lanes::wide_row_factor(f);
        absorb = absorb && (lanes::double_row_factor(f) || lanes::below_window_factor(f));
        d.set(v, lanes::near_value(f));
        k.set(v, f);
    };
    for (int b = 0; b < 3; ++b) {
        for (int i = 0; i < slot_count; ++i) factor(x.w[b][i], gr.wd[b][i], gr.wk[b][i]);
        near = near && lanes::double_row_divisor(x.c[b]);
        wide = wide && lanes::double_row_divisor(x.c[b]);
        absorb = absorb && lanes::double_row_divisor(x.c[b]);
        gr.cd[b].set(v, lanes::near_value(x.c[b]));
    }
    for (int t = 0; t < 4; ++t)
        for (int s = 0; s < slot_count; ++s) factor(x.g[t][s], gr.gd[t][s], gr.gk[t][s]);
    for (int s = 0; s < slot_count; ++s) low_slots += !lanes::double_row_factor(x.g[0][s]);
    bool tight = true;
    for (int t = 0; t < 3; ++t)
        for (int s = 0; s < slot_count; ++s) tight = tight && lanes::triple_row_factor(x.g[t][s]);
    gr.loose.set(v, tight ? 0 : ~0ULL);
    // The last device's factors as doubles against a power of two: those of
    // the window are their own.
    bool scaled = true;
    for (int t = 1; t < 4; ++t) {
        int e = 0;
        double d[slot_count];
        if (near)
            for (int s = 0; s < slot_count; ++s) d[s] = gr.gd[t][s][v];
        else
            scaled = lanes::scaled_doubles(x.g[t], slot_count, e, d) && scaled;
        gr.gs[t].set(v, static_cast<unsigned long long>(static_cast<long long>(e)));
        for (int s = 0; s < slot_count; ++s) gr.gv[t][s].set(v, d[s]);
    }
    gr.scaled.set(v, scaled ? ~0ULL : 0);
    gr.far.set(v, wide ? 0 : ~0ULL);
    gr.wide.set(v, wide && !near ? ~0ULL : 0);
    // Where many slots lie below the window, the sums soon sink to their
    // terms, which no longer vanish beside them: such lanes take the wide
    // path at once rather than fail the fast one row after row.
    absorb = absorb && !near && low_slots <= max_low_slots;
    gr.absorb.set(v, absorb ? ~0ULL : 0);
    gr.any_absorb = gr.any_absorb || absorb;
}

// The bounds of a lane of a group that runs factors below the window as
// zeros, and those zeros in the lanes that do.
void prepare_bounds(group& gr, int v) noexcept {
    const row_operands& x = gr.x[v];
    const bool absorb = gr.absorb[v] != 0;
    auto bound = [absorb, v](real f, doubles& d) {
        if (lanes::double_row_factor(f)) return lanes::near_value(f);
        if (absorb) d.set(v, 0);
        return lanes::below_window_factor(f) ? lanes::below_window_bound(f) : 0.0;
    };
    for (int b = 0; b < 3; ++b)
        for (int i = 0; i < slot_count; ++i) gr.wu[b][i].set(v, bound(x.w[b][i], gr.wd[b][i]));
    for (int t = 0; t < 4; ++t) {
        double all = 0, low = 0;
        for (int s = 0; s < slot_count; ++s) {
            const double u = bound(x.g[t][s], gr.gd[t][s]);
            if (t < 3) gr.gu[t][s].set(v, u);
            all = std::max(all, u);
            if (!lanes::double_row_factor(x.g[t][s])) low = std::max(low, u);
        }
        gr.a_all[t].set(v, all);
        gr.a_low[t].set(v, low);
    }
}

// An idle lane: the doubles of another, which the lanes only carry along.
void copy_lane(group& gr, int to, int from) noexcept {
    for (int t = 0; t < 4; ++t)
        for (int s = 0; s < slot_count; ++s) {
            gr.gd[t][s].set(to, gr.gd[t][s][from]);
            gr.gk[t][s].set(to, gr.gk[t][s].at(from));
            if (t < 3) gr.gu[t][s].set(to, gr.gu[t][s][from]);
        }
    for (int t = 1; t < 4; ++t) {
        for (int s = 0; s < slot_count; ++s) gr.gv[t][s].set(to, gr.gv[t][s][from]);
        gr.gs[t].set(to, gr.gs[t][from]);
    }
    gr.scaled.set(to, gr.scaled[from]);
    for (int t = 0; t < 4; ++t) {
        gr.a_all[t].set(to, gr.a_all[t][from]);
        gr.a_low[t].set(to, gr.a_low[t][from]);
    }
    for (int b = 0; b < 3; ++b) {
        for (int i = 0; i < slot_count; ++i) {
            gr.wd[b][i].set(to, gr.wd[b][i][from]);
            gr.wk[b][i].set(to, gr.wk[b][i].at(from));
            gr.wu[b][i].set(to, gr.wu[b][i][from]);
        }
        gr.cd[b].set(to, gr.cd[b][from]);
    }
    gr.far.set(to, 0);
    gr.wide.set(to, 0);
    gr.loose.set(to, 0);
    gr.absorb.set(to, 0);
}

// The row for one lane in the reals, from the sums it started with.
__attribute__((noinline)) void redo_lane(const group& gr, int v, const fault_row& r, chain& first,
                                         chain& rest) noexcept {
    real sum[fault_sum_count] = {};
    sum[r.into[0]] = first.at(v);
    sum[r.into[1]] = rest.at(v);
    run_row(gr.x[v], r, sum);
    first.set(v, sum[r.into[0]]);
    rest.set(v, sum[r.into[1]]);
}

// How a row starts in one group: the doubles of the sums it starts from,
// the lanes off the fast path, and whether it takes the fast path at all.
// Lanes off the fast path from the start, or whose sums sit in another
// block (where the fast path takes only zero terms): with any of them, the
// row goes straight to the sinking or the wide path, since even one lane
// redone with the reals costs more than all of them there.
struct row_start {
    doubles first_d, rest_d;
    flags bad;
    bool fast;
};

template <bool absorbing>
inline row_start begin_row(const group& gr, const fault_row& r, const flags& b_far, const chain& first,
                           const chain& rest) noexcept {
    const flags bad = ((gr.far | gr.wide) & (absorbing ? ~gr.absorb : ~flags{})) | b_far;
    flags off{};
    if (r.split > 0) off |= first.off;
    if (r.end > r.split) off |= rest.off;
    return {first.d, rest.d, bad, !lanes::any((bad | off) & ~gr.far & ~gr.idle)};
}

// The fast path's steps, the lanes that leave it gathered into st.bad.
template <bool absorbing>
inline void fast_row(const group& gr, const fault_row& r, const doubles& b, const doubles& bound, row_start& st,
                     chain& first, chain& rest) noexcept {
    const int block = r.depth - 1, split = r.split, end = r.end;
    const doubles* a = gr.gd[r.depth];
    const doubles w = gr.wd[block][r.slot[0]], c = gr.cd[block];
    const flags skip = st.bad | gr.idle;
    if (absorbing) {
        if (split > 0) lanes::run_absorbing_chain(a, b, w, c, 0, split, skip, bound, first, st.bad);
        if (end > split) lanes::run_absorbing_chain(a, b, w, c, split, end, skip, bound, rest, st.bad);
    } else {
        if (split > 0) lanes::run_chain(a, b, w, c, 0, split, skip, first, st.bad);
        if (end > split) lanes::run_chain(a, b, w, c, split, end, skip, rest, st.bad);
    }
}

// The rest of a row, once the fast path has run or been passed by.
template <bool absorbing>
inline void finish_row(const group& gr, const fault_row& r, const doubles& b, const flags& b_out,
                       const row_start& st, chain& first, chain& rest) noexcept {
    const int block = r.depth - 1, split = r.split, end = r.end;
    const flags far = gr.far;
    const bool uses_first = split > 0, uses_rest = end > split;
    const doubles first_d = st.first_d, rest_d = st.rest_d;
    flags bad = st.bad;
    bool wide = !st.fast;
    if (st.fast) {
        bad &= ~gr.idle;
        if (detail::likely(!lanes::any(bad))) return;
        // Far lanes are redone one by one whatever the wide path does.
        wide = lanes::any(bad & ~far);
    }
    // The sums the row started with: the fast path changed only their
    // doubles, and kept those of the lanes it got right. The sinking and
    // wide paths start every lane from them; lanes redone take them back.
    const flags first_k = first.k, rest_k = rest.k;
    if (wide) {
        first.d = first_d;
        rest.d = rest_d;
    }
    const flags outside_window = (gr.wide | b_out) & ~far & ~gr.idle;
    if (wide && !lanes::any(outside_window)) {
        // Every factor in the window: only the sums sink, which the
        // sinking path follows at less cost.
        const doubles* a = gr.gd[r.depth];
        const doubles w = gr.wd[block][r.slot[0]], c = gr.cd[block];
        bad = far;
        if (uses_first) lanes::run_sinking_chain(a, b, w, c, 0, split, first, bad);
        if (uses_rest) lanes::run_sinking_chain(a, b, w, c, split, end, rest, bad);
        bad &= ~gr.idle;
        if (!lanes::any(bad)) return;
    } else if (wide) {
        // b as the real forms it, each product in a block of normal values.
        bad = far;
        lane_real bk = gr.gk[0][r.slot[0]];
        if (r.depth > 1) bk = lanes::times(gr.gk[1][r.slot[1]], bk), bad |= lanes::abnormal_block(bk.k);
        if (r.depth > 2) bk = lanes::times(gr.gk[2][r.slot[2]], bk), bad |= lanes::abnormal_block(bk.k);
        const lane_real& w = gr.wk[block][r.slot[0]];
        const doubles c = gr.cd[block];
        // As plain doubles against a scale of each lane's own where it can,
        // else with the blocks carried step by step.
        const chain first_0 = first, rest_0 = rest;
        const doubles* av = gr.gv[r.depth];
        const flags as = gr.gs[r.depth];
        flags retry{};
        if (uses_first) lanes::run_scaled_chain(av, as, gr.scaled, bk, w, c, 0, split, first, retry);
        if (uses_rest) lanes::run_scaled_chain(av, as, gr.scaled, bk, w, c, split, end, rest, retry);
        retry &= ~bad & ~gr.idle;
        if (lanes::any(retry)) {
            const lane_real* a = gr.gk[r.depth];
            chain f = first_0, q = rest_0;
            flags wide_bad{};
            if (uses_first) lanes::run_wide_chain(a, bk, w, c, 0, split, f, wide_bad);
            if (uses_rest) lanes::run_wide_chain(a, bk, w, c, split, end, q, wide_bad);
            lanes::take(first, f, retry);
            lanes::take(rest, q, retry);
            bad |= retry & wide_bad;
        }
        bad &= ~gr.idle;
        if (!lanes::any(bad)) return;
    }
    for (int v = 0; v < width; ++v) {
        if (!bad[v]) continue;
        first.set(v, lanes::lane_value(first_d, first_k, v));
        rest.set(v, lanes::lane_value(rest_d, rest_k, v));
        redo_lane(gr, v, r, first, rest);
    }
}

// A row in every lane: b is the product of the fault factors before the
// last, `b_far` the lanes where it left the window. Lanes whose factors
// all lie in the window take the fast path; the rest, and those whose sums
// end the row outside the window, or leave it on the way where that can
// happen, run the row again from its start on a wider path: the sinking
// one where only sums leave the window, else as plain doubles against a
// scale of each lane's own, or with the blocks carried step by step where
// a lane's factors lie too far apart for one scale. Lanes none of these
// can take are redone with the reals. Where some lanes run factors below
// the window as zeros (`absorbing`), `bound` is at least each of those
// terms of the row, and `b_out` adds the lanes whose b runs as a zero.
template <bool absorbing>
inline void row(const group& gr, const fault_row& r, const doubles& b, const flags& b_far, const flags& b_out,
                const doubles& bound, chain& first, chain& rest) noexcept {
    row_start st = begin_row<absorbing>(gr, r, b_far, first, rest);
    if (st.fast) fast_row<absorbing>(gr, r, b, bound, st, first, rest);
    finish_row<absorbing>(gr, r, b, b_out, st, first, rest);
}

// The b of a row from the window doubles, and where `watched`, the lanes
// where it left the window.
template <bool watched = true>
inline doubles row_factor(const group& gr, const fault_row& r, flags& b_far) noexcept {
    doubles b = gr.gd[0][r.slot[0]];
    b_far = flags{};
    if (r.depth > 1) {
        b = gr.gd[1][r.slot[1]] * b;
        if (watched) b_far = lanes::outside(b);
    }
    if (r.depth > 2) {
        b = gr.gd[2][r.slot[2]] * b;
        if (watched) b_far |= lanes::outside(b);
    }
    return b;
}

// Row r of the table in every lane.
template <bool absorbing>
inline void table_row(const group& gr, const fault_row& r, chain* sums) noexcept {
    flags b_far;
    doubles b = row_factor(gr, r, b_far);
    if (!absorbing) {
        row<false>(gr, r, b, b_far, b_far, doubles{}, sums[r.into[0]], sums[r.into[1]]);
        return;
    }
    // The product of window doubles is the real's b, a normal double,
    // wherever it ends: one above the window leaves the fast path, one
    // below it runs as a zero with its terms.
    doubles bu = gr.gu[0][r.slot[0]];
    if (r.depth > 1) bu = gr.gu[1][r.slot[1]] * bu;
    if (r.depth > 2) bu = gr.gu[2][r.slot[2]] * bu;
    b_far = lanes::above(b);
    const flags low = lanes::below(b);
    b = lanes::blend(low, doubles{}, b);
    const int t = r.depth, block = r.depth - 1;
    const doubles wd = gr.wd[block][r.slot[0]], wu = gr.wu[block][r.slot[0]];
    const flags all_low = (lanes::zero(b) & lanes::nonzero(bu)) | (lanes::zero(wd) & lanes::nonzero(wu));
    const flags some_low = all_low | lanes::nonzero(gr.a_low[t]);
    doubles bound = (lanes::blend(all_low, gr.a_all[t], gr.a_low[t]) * bu) * wu;
    // A bound that underflows still bounds its terms by 2^-1021.
    bound = lanes::blend(some_low & lanes::less(bound, 0x1p-1021), lanes::splat<doubles>(0x1p-1021), bound);
    row<true>(gr, r, b, b_far, b_far | low, lanes::blend(some_low, bound, doubles{}), sums[r.into[0]],
              sums[r.into[1]]);
}

// The rows [from, to) of the table in every lane, one after another.
template <bool absorbing>
inline void rows_of(const group& gr, chain* sums, int from, int to) noexcept {
    for (int i = from; i < to; ++i) table_row<absorbing>(gr, (*gr.rows)[static_cast<std::size_t>(i)], sums);
}

// Most groups never leave the fast path: every lane's factors lie in the
// window, and so do its sums, in block 0, at the end of every row. Such
// groups run their rows a chunk at a time with only the rows' plain steps,
// the lanes that would have left the fast path gathered over the chunk. A
// group with any such lane goes back to the chunk's start, and runs the
// rest of its rows one by one when the chunks are done. Up to the first
// lane that leaves, row by row does the very same steps, so the bits are
// the same; its checks between rows are most of its cost.
constexpr int chunk_rows = 48;

// The fault factors of the last device of two groups, joined.
struct pair_factors {
    lanes::pair_doubles g[4][slot_count];
};

// The plain steps of rows [from, to) in G groups, one or a pair joined,
// twice the chains in flight; bad[j] gains the lanes of group j that leave
// the window.
template <int G>
inline void plain_rows(const group* const* g, const pair_factors* pf, int from, int to, chain* const* sums,
                       flags* bad) noexcept {
    for (int i = from; i < to; ++i) {
        const fault_row& r = (*g[0]->rows)[static_cast<std::size_t>(i)];
        const int block = r.depth - 1;
        doubles b[G], w[G], c[G];
        chain *first[G], *rest[G];
        for (int j = 0; j < G; ++j) {
            flags unwatched;
            b[j] = row_factor<false>(*g[j], r, unwatched);  // in the window: the groups are tight
            w[j] = g[j]->wd[block][r.slot[0]];
            c[j] = g[j]->cd[block];
            first[j] = &sums[j][r.into[0]];
            rest[j] = &sums[j][r.into[1]];
        }
        if constexpr (G == 1) {
            const doubles* a = g[0]->gd[r.depth];
            if (r.split > 0) lanes::run_plain_chain(a, b[0], w[0], c[0], 0, r.split, *first[0], bad[0]);
            if (r.end > r.split) lanes::run_plain_chain(a, b[0], w[0], c[0], r.split, r.end, *rest[0], bad[0]);
        } else {
            static_assert(G == 2, "one group or a pair");
            const lanes::pair_doubles* a = pf->g[r.depth];
            if (r.split > 0) lanes::run_chain_pair(a, b, w, c, 0, r.split, first, bad);
            if (r.end > r.split) lanes::run_chain_pair(a, b, w, c, r.split, r.end, rest, bad);
        }
    }
}

// The plain steps of rows [from, to) in those of G groups still on them:
// together where all are, else each alone.
template <int G>
inline void live_plain_rows(const group* const* g, const pair_factors* pf, const bool* live, int from, int to,
                            chain* const* sums, flags* bad) noexcept {
    bool all = true;
    for (int j = 0; j < G; ++j) all = all && live[j];
    if (all) return plain_rows<G>(g, pf, from, to, sums, bad);
    if constexpr (G > 1)
        for (int j = 0; j < G; ++j)
            if (live[j]) plain_rows<1>(g + j, pf, from, to, sums + j, bad + j);
}

// Whether a group may run its rows in plain steps: every b of its lanes
// stays in the window, so only the sums need watching.
inline bool plain_group(const group& gr, const chain* sums) noexcept {
    flags f = gr.far | gr.wide | gr.loose;
    for (int a = 0; a < fault_sum_count; ++a) f |= sums[a].off;
    return !lanes::any(f & ~gr.idle);
}

// Every row in one group or a pair side by side, none of which runs
// factors as zeros.
template <int G>
inline void chunked_rows(const group* const* g, chain* const* sums) noexcept {
    pair_factors pf;
    if (G == 2)
        for (int t = 1; t < 4; ++t)
            for (int s = 0; s < slot_count; ++s) pf.g[t][s] = lanes::join(g[0]->gd[t][s], g[1]->gd[t][s]);
    // Where each group leaves the plain steps, if it does.
    int by_row[G];
    bool live[G], any_live = false;
    for (int j = 0; j < G; ++j) {
        live[j] = plain_group(*g[j], sums[j]);
        by_row[j] = live[j] ? fault_row_count : 0;
        any_live = any_live || live[j];
    }
    for (int from = 0; any_live && from < fault_row_count; from += chunk_rows) {
        const int to = std::min(from + chunk_rows, fault_row_count);
        chain start[G][fault_sum_count];
        flags bad[G] = {};
        for (int j = 0; j < G; ++j)
            if (live[j]) std::copy(sums[j], sums[j] + fault_sum_count, start[j]);
        live_plain_rows<G>(g, &pf, live, from, to, sums, bad);
        any_live = false;
        for (int j = 0; j < G; ++j) {
            if (live[j] && lanes::any(bad[j] & ~g[j]->idle)) {
                std::copy(start[j], start[j] + fault_sum_count, sums[j]);
                live[j] = false;
                by_row[j] = from;
            }
            any_live = any_live || live[j];
        }
    }
    // Each such group on its own, for the rows' data to stay at hand.
    for (int j = 0; j < G; ++j) rows_of<false>(*g[j], sums[j], by_row[j], fault_row_count);
}

// One group: in chunks where it runs no factors as zeros.
template <bool absorbing>
inline void group_rows(const group& gr, chain* sums) noexcept {
    if (absorbing) return rows_of<true>(gr, sums, 0, fault_row_count);
    const group* g = &gr;
    chunked_rows<1>(&g, &sums);
}

// The rows, compiled once for each set of vector instructions and each
// kind of group, everything they call but the lane-by-lane redo inlined:
// out of line, one copy of the loops stays in the instruction cache.
// Where the processor has registers twice a part's width, two groups run
// together (`pair`, else none).
using rows_function = void (*)(const group&, chain*) noexcept;
using pair_function = void (*)(const group* const*, chain* const*) noexcept;
struct rows_functions {
    rows_function plain, absorbing;
    pair_function pair;
};

template <bool absorbing>
__attribute__((flatten)) void portable_rows(const group& gr, chain* sums) noexcept {
    group_rows<absorbing>(gr, sums);
}

#if defined(__AVX512F__) && defined(__AVX512VL__)
__attribute__((flatten)) void portable_pair_rows(const group* const* g, chain* const* sums) noexcept {
    chunked_rows<2>(g, sums);
}
constexpr pair_function portable_pair = portable_pair_rows;
#else
constexpr pair_function portable_pair = nullptr;
#endif

#if ECCFIT_AVX2_LANES
template <bool absorbing>
__attribute__((target("avx2"), flatten)) void avx2_rows(const group& gr, chain* sums) noexcept {
    group_rows<absorbing>(gr, sums);
}
#endif

#if ECCFIT_AVX512_LANES
template <bool absorbing>
__attribute__((target("avx2,avx512f,avx512vl,avx512dq"), flatten)) void avx512_rows(const group& gr,
                                                                                    chain* sums) noexcept {
    group_rows<absorbing>(gr, sums);
}

__attribute__((target("avx2,avx512f,avx512vl,avx512dq"), flatten)) void avx512_pair_rows(const group* const* g,
                                                                                         chain* const* sums) noexcept {
    chunked_rows<2>(g, sums);
}
#endif

rows_functions rows_for(lane_set set) noexcept {
#if ECCFIT_AVX2_LANES
    if (set == lane_set::avx2) return {avx2_rows<false>, avx2_rows<true>, nullptr};
#endif
#if ECCFIT_AVX512_LANES
    if (set == lane_set::avx512) return {avx512_rows<false>, avx512_rows<true>, avx512_pair_rows};
#endif
    (void)set;
    return {portable_rows<false>, portable_rows<true>, portable_pair};
}

// A group's sums back to the configurations' accumulators.
void put_sums(const chain* sums, fault_accumulators* out, const std::uint16_t* lane, int count) noexcept {
    for (int v = 0; v < count; ++v)
        for (int a = 0; a < fault_sum_count; ++a) out[lane[v]].sum[a] = sums[a].at(v);
}

void run_group(const group& gr, fault_accumulators* out, const std::uint16_t* lane, int count,
               const rows_functions& rows) noexcept {
    chain sums[fault_sum_count];
    (gr.any_absorb ? rows.absorbing : rows.plain)(gr, sums);
    put_sums(sums, out, lane, count);
}

void run_pair(const group* const* g, fault_accumulators* out, const std::uint16_t* const* lane,
              const rows_functions& rows) noexcept {
    chain sums[2][fault_sum_count];
    chain* s[2] = {sums[0], sums[1]};
    rows.pair(g, s);
    for (int i = 0; i < 2; ++i) put_sums(sums[i], out, lane[i], width);
}

}  // namespace

bool lane_set_available(lane_set set) noexcept {
    if (set == lane_set::portable) return true;
    if (set == lane_set::avx2) {
#if ECCFIT_GLIBC_FEATURES
        return CPU_FEATURE_ACTIVE(AVX2);
#elif ECCFIT_AVX2_LANES
        return __builtin_cpu_supports("avx2");
#elif defined(__AVX2__)
        return true;  // the portable rows are already the AVX2 ones
#else
        return false;
#endif
    }
#if ECCFIT_GLIBC_FEATURES && ECCFIT_AVX512_LANES
    return CPU_FEATURE_ACTIVE(AVX2) && CPU_FEATURE_ACTIVE(AVX512F) && CPU_FEATURE_ACTIVE(AVX512VL) &&
           CPU_FEATURE_ACTIVE(AVX512DQ);
#elif ECCFIT_AVX512_LANES
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
           __builtin_cpu_supports("avx512dq");
#elif defined(__AVX512F__) && defined(__AVX512VL__)
    return true;
#else
    return false;
#endif
}

lane_set fastest_lane_set() noexcept {
    if (lane_set_available(lane_set::avx512)) return lane_set::avx512;
    return lane_set_available(lane_set::avx2) ? lane_set::avx2 : lane_set::portable;
}

// Configurations with the same slots far below the window take the slower
// paths in the same rows (those whose devices before the last take such a
// slot): a bit a slot, the first slot highest, as the rows run.
std::uint32_t fault_order_key(const fault_block_inputs& in) noexcept {
    std::uint32_t key = 0;
    for (int s = 0; s < slot_count; ++s) {
        const real r = in.fit_rates[s];
        key = key << 1 | (real(0) < r && r < real(1e-70));
    }
    return key;
}

void fault_order(const std::uint32_t* keys, std::size_t count, std::uint16_t* order) noexcept {
    // The keys above the index: ties keep their order.
    std::uint64_t k[fault_order_window];
    for (std::size_t i = 0; i < count; ++i) k[i] = std::uint64_t{keys[i]} << 16 | i;
    std::sort(k, k + count);
    for (std::size_t i = 0; i < count; ++i) order[i] = static_cast<std::uint16_t>(k[i] & 0xffff);
}

void fault_count_blocks(const fault_block_inputs* in, fault_accumulators* out, std::size_t count,
                        lane_set set) noexcept {
    const rows_functions rows = rows_for(set);
    // A full group that waits for another to run beside it.
    group groups[2];
    const group* waiting[2] = {&groups[0], &groups[1]};
    const std::uint16_t* waiting_lanes[2];
    int waits = 0;
    std::uint32_t keys[fault_order_window];
    std::uint16_t lane[fault_order_window];
    for (std::size_t start = 0; start < count; start += fault_order_window) {
        const std::size_t m = std::min(fault_order_window, count - start);
        const fault_block_inputs* from = in + start;
        fault_accumulators* to = out + start;
        for (std::size_t i = 0; i < m; ++i) keys[i] = fault_order_key(from[i]);
        fault_order(keys, m, lane);
        for (std::size_t first = 0; first < m; first += width) {
            int n = static_cast<int>(std::min<std::size_t>(width, m - first));
            const std::uint16_t* l = lane + first;
            // The lanes cost the same however few are busy.
            if (n < min_group) {
                for (int v = 0; v < n; ++v) to[l[v]] = fault_count_blocks(from[l[v]]);
                continue;
            }
            group& gr = groups[waits];
            gr.rows = &fault_rows(from[l[0]].counts_transient_permanent_pairs);
            gr.any_absorb = false;
            for (int v = 0; v < n; ++v) prepare_lane(gr, v, from[l[v]]);
            if (gr.any_absorb)
                for (int v = 0; v < n; ++v) prepare_bounds(gr, v);
            // Idle lanes repeat the first configuration and are never redone.
            for (int v = 0; v < width; ++v) gr.idle.set(v, v < n ? 0 : ~0ULL);
            for (int v = n; v < width; ++v) copy_lane(gr, v, 0);
            if (rows.pair && n == width && !gr.any_absorb) {
                waiting_lanes[waits] = l;
                if (++waits == 2) {
                    run_pair(waiting, to, waiting_lanes, rows);
                    waits = 0;
                }
                continue;
            }
            run_group(gr, to, l, n, rows);
        }
        if (waits) run_group(groups[0], to, waiting_lanes[0], width, rows);
        waits = 0;
    }
}

void fault_count_blocks(const fault_block_inputs* in, fault_accumulators* out, std::size_t count) noexcept {
    fault_count_blocks(in, out, count, fastest_lane_set());
}

}  // namespace eccfit
