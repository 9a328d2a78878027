#pragma once
// Running sums side by side, one per lane, each step the real's
// acc = (term + acc) / c. A lane's sum carries its block as a lane
// integer, value = d * 2^(512 * k), so that sums that sink far below the
// window stay in the lanes; the lanes where the hardware cannot give the
// real's bits are flagged for the caller to redo with the reals.

#include <algorithm>
#include <cstdint>

#include <eccfit/kernel/bits.h>
#include <eccfit/kernel/real_lanes.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace eccfit::lanes {

// When a row of terms may run in plain doubles. Every factor lies in the
// window around 1 and is not negative, and the divisor lies in [1, 2^21]
// (comb(n, 4) up to 85 devices): then no term is below 2^-768, a sum never
// cancels, and a dozen steps from zero or from the window divide by at
// most 2^252, so never leave the double's normal range (2^-1022 up), where
// the hardware rounds as the real does. A -0 factor passes: its terms add
// as zeros to sums that are not negative, on the hardware as on the real.

inline bool double_row_factor(real x) noexcept { return near_one(x) && near_value(x) >= 0; }

// Such a factor whose products of up to three stay in the window too: a
// zero, or in [2^-85, 2^85].
inline bool triple_row_factor(real x) noexcept {
    const double d = near_value(x);
    return double_row_factor(x) && (d == 0 || (d >= 0x1p-85 && d <= 0x1p85));
}

constexpr double max_row_divisor = 0x1p21;

inline bool double_row_divisor(real x) noexcept {
    return near_one(x) && near_value(x) >= 1 && near_value(x) <= max_row_divisor;
}

// Whether a factor, though outside the window, may still run in the lanes
// with its block carried beside it: finite, not negative, in a block of
// normal values only.
inline bool wide_row_factor(real x) noexcept {
    return normal_block(block(x)) && near_value(x) >= 0 && near_value(x) < 0x1p256;
}

// A factor below the window, positive, in whatever block: its terms are
// far smaller than a sum of the window, which they leave as it is, so the
// lanes may run it as a zero beside a bound of its magnitude (the value
// itself one block down, a normal double; 2^-768 further down).
inline bool below_window_factor(real x) noexcept { return block(x) < 0 && near_value(x) > 0; }
inline double below_window_bound(real x) noexcept { return block(x) == -1 ? near_value(x) * 0x1p-512 : 0x1p-768; }

// Lane v of reals held as value = d * 2^(512 * k), k a lane integer.
inline real lane_value(const doubles& d, const flags& k, int v) noexcept {
    return from_parts(d[v], static_cast<int>(static_cast<long long>(k[v])));
}

// A real in every lane as the real holds it: value = d * 2^(512 * k), d in
// the window or zero, k 0 for zeros.
struct lane_real {
    doubles d{};
    flags k{};

    real at(int v) const noexcept { return lane_value(d, k, v); }
    void set(int v, real x) noexcept {
        d.set(v, near_value(x));
        k.set(v, static_cast<unsigned long long>(static_cast<long long>(block(x))));
    }
};

// d * 2^(512 * k) with d within a block of the window brought into it:
// scaling by 2^512 is exact, and a zero goes to block 0. The hardware's
// comparisons hold for d not negative, as in every lane not redone.
inline void rebase(doubles& d, flags& k) noexcept {
    const flags none = zero(d), lo = less(d, 0x1p-256) & ~none, hi = at_least(d, 0x1p256);
    d = blend(lo, d * 0x1p+512, blend(hi, d * 0x1p-512, d));
    k = (k + lo - hi) & ~none;  // all ones is -1
}

// A product of two lane reals of the window: the hardware's product of
// their doubles lies within a block of it, a normal double rounded as the
// real rounds it.
inline lane_real times(const lane_real& a, const lane_real& b) noexcept {
    lane_real r{a.d * b.d, a.k + b.k};
    rebase(r.d, r.k);
    return r;
}

// One accumulator of every lane: value = d * 2^(512 * k), as the real
// holds it, k as a lane integer. `off` marks the lanes outside block 0,
// `abnormal` those in a block where a quotient needs more than the
// hardware's rounding.
struct chain {
    doubles d{};
    flags k{};
    flags off{}, abnormal{};

    real at(int v) const noexcept { return lane_value(d, k, v); }
    void set(int v, real x) noexcept {
        d.set(v, near_value(x));
        int b = block(x);
        k.set(v, static_cast<unsigned long long>(static_cast<long long>(b)));
        off.set(v, b != 0 ? ~0ULL : 0);
        abnormal.set(v, normal_block(b) ? 0 : ~0ULL);
    }
};

// Two groups' lanes at once, a part of each side by side in a register
// twice as wide: where the processor has such registers (AVX-512), twice
// the divisions are in flight in the time a step's division takes.
typedef double pair_part __attribute__((vector_size(2 * part_width * sizeof(double))));

// Shuffles, not copies through memory: a wide load of two narrow stores
// waits for both.
// (Parts are four doubles on x86-64, two elsewhere.)
inline pair_part join(const part& lo, const part& hi) noexcept {
#if defined(__x86_64__)
    static_assert(part_width == 4, "a part of four doubles");
    return __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
#else
    static_assert(part_width == 2, "a part of two doubles");
    return __builtin_shufflevector(lo, hi, 0, 1, 2, 3);
#endif
}

inline void split(const pair_part& x, part& lo, part& hi) noexcept {
#if defined(__x86_64__)
    lo = __builtin_shufflevector(x, x, 0, 1, 2, 3);
    hi = __builtin_shufflevector(x, x, 4, 5, 6, 7);
#else
    lo = __builtin_shufflevector(x, x, 0, 1);
    hi = __builtin_shufflevector(x, x, 2, 3);
#endif
}

// The lanes of two packs of doubles side by side, part by part.
struct pair_doubles {
    pair_part q[parts];
};

inline pair_doubles join(const doubles& lo, const doubles& hi) noexcept {
    pair_doubles r;
#pragma GCC unroll 8
    for (int k = 0; k < parts; ++k) r.q[k] = join(lo.q[k], hi.q[k]);
    return r;
}

// run_chain's plain steps, for lanes whose sums lie in block 0.
inline void run_plain_chain(const doubles* a, const doubles& b, const doubles& w, const doubles& c, int from, int to,
                            chain& acc, flags& bad) noexcept {
    doubles x = acc.d;
    for (int s = from; s < to; ++s) x = ((a[s] * b) * w + x) / c;
    bad |= outside(x);
    acc.d = x;
}

// Part of a row in every lane: for s in [from, to), acc = (term + acc) / c
// with term = (a[s] * b) * w. `bad` gains the lanes that left the window;
// the lanes in `skip` are redone or idle, whatever they hold.
inline void run_chain(const doubles* a, const doubles& b, const doubles& w, const doubles& c, int from, int to,
                      const flags& skip, chain& acc, flags& bad) noexcept {
    doubles x = acc.d;
    if (any(acc.off & ~skip)) {
        // A sum in another block takes only zero terms here.
        flags out = acc.abnormal;
        for (int s = from; s < to; ++s) {
            doubles term = (a[s] * b) * w;
            x = (term + x) / c;
            out |= outside(x) | (acc.off & nonzero(term));
        }
        bad |= out;
    } else {
        // Every lane not skipped meets the conditions of double rows
        // (above), so only the sum the row ends with has to be back
        // in the window.
        run_plain_chain(a, b, w, c, from, to, acc, bad);
        return;
    }
    acc.d = x;
}

// run_chain's plain steps for two groups at once (0 and 1), where both take
// them, their factors a joined: the same operations in every lane, so the
// same bits.
inline void run_chain_pair(const pair_doubles* a, const doubles* b, const doubles* w, const doubles* c, int from,
                           int to, chain* const* acc, flags* bad) noexcept {
    const pair_doubles bj = join(b[0], b[1]), wj = join(w[0], w[1]), cj = join(c[0], c[1]);
    pair_doubles x = join(acc[0]->d, acc[1]->d);
    for (int s = from; s < to; ++s)
#pragma GCC unroll 8
        for (int k = 0; k < parts; ++k) x.q[k] = ((a[s].q[k] * bj.q[k]) * wj.q[k] + x.q[k]) / cj.q[k];
#pragma GCC unroll 8
    for (int k = 0; k < parts; ++k) split(x.q[k], acc[0]->d.q[k], acc[1]->d.q[k]);
    bad[0] |= outside(acc[0]->d);
    bad[1] |= outside(acc[1]->d);
}

// The same where some terms of the row run as zeros (factors below the
// window, above): `bound` is at least each of them in its lane, zero where
// the row has none. A term under 2^-54 of a sum of the window lies below
// half its last place and leaves it as it is, on the real as on the
// hardware; each is checked against the least sum of the row, with room
// for the rounding of the bound's own products. A sum outside block 0 that
// meets such terms is bad.
inline void run_absorbing_chain(const doubles* a, const doubles& b, const doubles& w, const doubles& c, int from,
                                int to, const flags& skip, const doubles& bound, chain& acc, flags& bad) noexcept {
    doubles x = acc.d, least = x;
    flags out{};
    if (any(acc.off & ~skip)) {
        // A sum in another block takes only zero terms, as in run_chain.
        out = acc.off & (acc.abnormal | nonzero(bound));
        for (int s = from; s < to; ++s) {
            const doubles term = (a[s] * b) * w;
            x = (term + x) / c;
            least = lesser(least, x);
            out |= acc.off & (outside(x) | nonzero(term));
        }
    } else {
        for (int s = from; s < to; ++s) {
            x = ((a[s] * b) * w + x) / c;
            least = lesser(least, x);
        }
    }
    bad |= out | outside(x) | less(least * 0x1p-60, bound);
    acc.d = x;
}

// The sinking path's common rows, where no sum two blocks down or more
// meets a term and none lies in the underflow zone: a sum one block down
// runs as its value, a normal double (2^-768 down, and a dozen divisions),
// and the steps are the window's own; a sum further down only divides, a
// normal double of its block. Each is a normal double at the end, so a
// block's move is a step of its exponent. False, with nothing done, for
// any other row.
constexpr unsigned long long block_exponent_step = 512ULL << 52;  // times 2^512

inline bool run_plain_sinking_chain(const doubles* a, const doubles& b, const doubles& w, const doubles& c, int from,
                                    int to, chain& acc, flags& bad) noexcept {
    const flags k = acc.k, one_down = equal(k, ~0ULL), near = is_zero(k) | one_down;
    if (any((~near & nonzero(b) & nonzero(w)) | below_normal(k))) return false;
    // A sum one block down is not zero, its double in the window.
    doubles x = from_bits(bits(acc.d) - (one_down & block_exponent_step));
    for (int s = from; s < to; ++s) x = ((a[s] * b) * w + x) / c;
    // The sums from the window, or terms, as values: at most two blocks
    // down; the others a block down at most.
    const flags live = nonzero(x), down = less(x, 0x1p-256) & live, two = less(x, 0x1p-768) & live;
    x = from_bits(bits(x) + (down & block_exponent_step) + (two & block_exponent_step));
    const flags moved = (k & ~near) + down + two;  // all ones is -1; a zero sum is in block 0
    bad |= ((0 - k) >> 63) | outside(x) | below_normal(moved + 1);
    acc.d = x;
    acc.k = moved;
    acc.off = ~is_zero(moved);
    acc.abnormal = abnormal_block(moved);
    return true;
}

// The same for sums that sink through the blocks below the window, as the
// running sums do after a stretch of zero terms. Within a row the sum stays
// a plain double in the block it started in: zero terms only divide it,
// and a dozen divisions from the window leave it a normal double (above),
// rounded as the real rounds. The first term that is not zero brings it to
// block 0: a sum one block down scaled back (times 2^-512, exact for a
// normal double still) joins the term exactly rounded; a sum further down
// lies below 2^-768, under a quarter of the last place of any term from
// 2^-700 up, so the sum rounds to that term, there as on the real, and a
// smaller term makes the lane bad. So the step is acc = (term + acc * s) / c
// with s 1, 2^-512 or 0 by the block, and s 1 from the first term on. The
// row's end brings each sum back into the window, a block down or two.
// A sum in the underflow zone (block -32) runs as the double of its value
// times 2^15360, as the real itself computes there: the double's own
// subnormal range is the zone, quantum and all. Sums above block 0 are bad.
inline void run_sinking_chain(const doubles* a, const doubles& b, const doubles& w, const doubles& c, int from, int to,
                              chain& acc, flags& bad) noexcept {
    if (run_plain_sinking_chain(a, b, w, c, from, to, acc, bad)) return;
    const doubles one = splat<doubles>(1.0);
    doubles x = acc.d;
    flags k = acc.k;
    const flags deep = below_normal(k), near = is_zero(k) | is_zero(k + 1);
    x = blend(deep, x * 0x1p-1024, x);
    flags small{}, joined;
    if (!any(~near & nonzero(b) & nonzero(w))) {
        // No sum two blocks down or more meets a term: a sum one block down
        // runs as its value, a normal double (2^-768 down, and a dozen
        // divisions), and the steps are the window's own.
        x = blend(is_zero(k + 1), x * 0x1p-512, x);
        for (int s = from; s < to; ++s) x = ((a[s] * b) * w + x) / c;
        joined = near;
    } else {
        doubles scale = blend(is_zero(k), one, blend(is_zero(k + 1), splat<doubles>(0x1p-512), doubles{}));
        for (int s = from; s < to; ++s) {
            const doubles term = (a[s] * b) * w;
            const flags none = zero(term);
            x = (term + x * blend(none, one, scale)) / c;  // the scale off the chain of x
            scale = blend(none, scale, one);
            small |= less(term, 0x1p-700) & ~none;
        }
        joined = equal(scale, 1.0);
    }
    const flags zone = deep & ~joined;
    flags out = ((0 - k) >> 63) | (small & ~is_zero(k) & ~is_zero(k + 1));
    k &= ~joined;
    // A sum from the window, or a term, at most 2^252 below it; one of the
    // zone stays there, or ends at zero.
    const flags two = less(x, 0x1p-768) & nonzero(x) & ~zone, down = below(x) & ~zone;
    x = blend(down, x * 0x1p+512, x);
    x = blend(two, x * 0x1p+512, x);
    x = blend(zone, (x * 0x1p+512) * 0x1p+512, x);
    k = (k + down + two) & nonzero(x);  // all ones is -1
    out |= outside(x) | below_normal(k + 1);
    acc.d = x;
    acc.k = k;
    acc.off = ~is_zero(k);
    acc.abnormal = abnormal_block(k);
    bad |= out;
}

// The same where the factors too may lie outside the window, each with its
// block: term = (a[s] * b) * w as lane reals, then acc = (term + acc) / c.
// For values that are not negative in blocks of normal values only, every
// hardware operation below is on normal doubles and rounds as the real
// does: a term and a sum in the same block add as they are; one block
// apart, the lower is scaled into the upper's (a normal double still) and
// they add exactly rounded; further apart, the lower lies below 2^-512 of
// the upper, far under half its last place, and the sum is the upper. A
// zero leaves the other as it is. The lanes whose blocks leave -31..31
// (the underflow zone, the overflow edge) are bad: the blocks of the
// steps, shifted to start at 0, are kept as their greatest as unsigned
// integers, where one below the range is greater still.
inline void run_wide_chain(const lane_real* a, const lane_real& b, const lane_real& w, const doubles& c, int from,
                           int to, chain& acc, flags& bad) noexcept {
    doubles x = acc.d;
    flags k = acc.k;
    flags out = acc.abnormal;
    flags first_blocks{}, blocks{};  // of a * b, shifted by 30; of terms and sums, by 31
    // (a * b) * w rounds twice as the real does: the doubles' first product
    // lies within a block of the window and the second within two, both
    // normal, so one rebase places the term. The real's first product must
    // lie in a block of normal values too.
    for (int s = from; s < to; ++s) {
        const flags ab_k = a[s].k + b.k;
        lane_real t{(a[s].d * b.d) * w.d, ab_k + w.k};
        rebase(t.d, t.k);
        first_blocks = greater(first_blocks, ab_k + 30);
        // The comparisons hold for values not negative, as in every lane
        // not redone.
        const flags zero_t = zero(t.d), zero_x = zero(x);
        const flags diff = t.k - k;
        const flags same = equal(diff, 0), up = equal(diff, 1);                 // else one block down, or taken whole
        const flags higher = at_least(diff, 2), lower = at_least(0 - diff, 2);  // 2 or more apart
        const flags take_t = ~same & (zero_x | (higher & ~zero_t));
        const flags take_x = ~same & ~take_t & (zero_t | lower);
        doubles sum = blend(same, t.d + x, blend(up, t.d + x * 0x1p-512, t.d * 0x1p-512 + x));
        sum = blend(take_t, t.d, blend(take_x, x, sum));
        flags sum_k = blend_flags(take_t | (up & ~take_x), t.k, k);
        // Sums of values not negative only grow, and quotients by c >= 1
        // only shrink: each needs one direction of the rebase.
        const flags hi = at_least(sum, 0x1p256);
        sum = blend(hi, sum * 0x1p-512, sum);
        sum_k -= hi;
        x = sum / c;
        const flags none = zero(x), lo = less(x, 0x1p-256) & ~none;
        x = blend(lo, x * 0x1p+512, x);
        k = (sum_k + lo) & ~none;
        blocks = greater(blocks, greater(k + 31, t.k + 31));
    }
    out |= above_n(first_blocks, 60) | above_n(blocks, 62);
    acc.d = x;
    acc.k = k;
    acc.off = ~is_zero(k);
    acc.abnormal = abnormal_block(k);
    bad |= out;
}

// The exponent of a real that is neither zero nor in the underflow zone,
// 2^e <= |x| < 2^(e+1); and a real as a double against a power of two,
// x * 2^-e, where that is exact (zero, or a normal double), false
// elsewhere.
inline int exponent(real x) noexcept {
    return static_cast<int>((detail::bits_of(near_value(x)) >> 52) & 0x7ff) - 1023 + 512 * block(x);
}

inline bool scaled_double(real x, int e, double& out) noexcept {
    const double d = near_value(x);
    std::uint64_t u = detail::bits_of(d);
    const int field = static_cast<int>((u >> 52) & 0x7ff);
    if (d == 0 || field == 0 || field == 0x7ff) {
        out = d;
        return d == 0;
    }
    const long long f = static_cast<long long>(field) + 512LL * block(x) - e;
    if (f < 1 || f > 2046) return false;
    out = detail::double_of((u & ~(0x7ffULL << 52)) | static_cast<std::uint64_t>(f) << 52);
    return true;
}

// Factors of one lane as doubles against one power of two, 2^e, that puts
// the greatest near the top of the double's range (2^1000): each is exact
// down to 2^2022 below the greatest, and zeros are. False where some factor
// is not, or is no finite value of a normal block.
inline bool scaled_doubles(const real* x, int n, int& e, double* out) noexcept {
    int top = 0;
    bool any = false, fit = true;
    for (int i = 0; i < n; ++i) {
        fit = fit && normal_block(block(x[i]));
        if (near_value(x[i]) == 0 || !normal_block(block(x[i]))) continue;
        top = any ? std::max(top, exponent(x[i])) : exponent(x[i]);
        any = true;
    }
    e = top - 1000;
    for (int i = 0; i < n; ++i) fit = scaled_double(x[i], e, out[i]) && fit;
    return fit;
}

// The exponent of d * 2^(512 * k), d a normal double, as the lanes run
// it; and d's significand with a biased exponent of `field`.
inline flags exponent(const doubles& d, const flags& k) noexcept { return exponent_field(d) - 1023 + (k << 9); }
inline doubles with_exponent(const doubles& d, const flags& field) noexcept {
    return from_bits((bits(d) & ((1ULL << 52) - 1)) | (field << 52));
}

// Where every lane's factors stay apart by less than the double's range,
// a row may run as plain doubles against a scale 2^r of each lane's own,
// the terms as (a[s] * b') * w' with a[s] = a * 2^-a_scale: b' is b's
// significand over a greatest factor's power of two, so that each a[s] * b'
// lies under 4, and w' and the starting sum x' are scaled so that the
// greatest of x' and the terms lies in [2^400, 2^403]. Every hardware
// result from 2^-1022 up is then the real's own, scaled: the hardware
// rounds normal doubles as the real rounds its values. One below that (a
// product or a sum that underflows, a sum or w' too small to scale) is off,
// but lies under 2^-621 when it arises, and is off again after a step only
// where the term or sum it meets is under 2^54 times it; so after a dozen
// steps it is still under 2^39, far under half the last place of the
// greatest (2^400 up), which takes it whole as the real does; from there on
// the sum stays above 2^148 (a dozen divisions by at most 2^21), which
// takes every later term under 2^-621 as the real does too. So the sum the
// row ends with is the real's. The lanes where the real's values would
// leave the blocks of normal values (-31..31) are flagged, and those whose
// factors `scaled` does not mark as exact. Factors and sums not negative,
// divisors in [1, 2^21], as in every lane not flagged; a row of a step at
// least.
inline void run_scaled_chain(const doubles* a, const flags& a_scale, const flags& scaled, const lane_real& b,
                             const lane_real& w, const doubles& c, int from, int to, chain& acc,
                             flags& bad) noexcept {
    doubles top = a[from];
    for (int s = from + 1; s < to; ++s) top = larger(top, a[s]);
    const flags ea = exponent_field(top) - 1023;
    const flags eb = exponent(b.d, b.k), ew = exponent(w.d, w.k), ex = exponent(acc.d, acc.k);
    const flags no_terms = zero(top) | zero(b.d) | zero(w.d), no_sum = zero(acc.d);
    const flags first_e = ea + a_scale + eb, et = first_e + ew;
    // The greatest value's exponent less 400; any where all are zeros.
    const flags e = blend_flags(no_terms, ex, blend_flags(no_sum, et, larger(et, ex))) & ~(no_terms & no_sum);
    const flags r = e - 400;
    const doubles b_rel = blend(zero(b.d), b.d, with_exponent(b.d, 1023 - ea));
    const flags we = 1423 + et - e, xe = 1423 + ex - e;
    doubles w_rel = blend(at_least(we, 1), with_exponent(w.d, we), doubles{});
    w_rel = blend(zero(w.d), w.d, blend(no_terms, splat<doubles>(1.0), w_rel));
    doubles x = blend(at_least(xe, 1), with_exponent(acc.d, xe), doubles{});
    x = blend(no_sum, acc.d, x);
    for (int s = from; s < to; ++s) x = ((a[s] * b_rel) * w_rel + x) / c;
    // Back to a block: x * 2^r = d * 2^(512 * k), d in the window.
    const flags none = zero(x), ee = exponent_field(x) - 1023 + r;
    const flags k = ((((ee + 256 + (64 << 9)) >> 9) - 64) & ~none);
    const doubles d = blend(none, x, from_bits(bits(x) + ((r - (k << 9)) << 52)));
    // The values the row computes exactly, 2^-1022 to 2^408 times 2^r, and
    // the first products, 2^-1022 to 4 times 2^first_e, must lie in the
    // normal blocks, 2^-16128 to 2^16128.
    flags out = ~scaled | acc.abnormal | abnormal_block(k);
    out |= ~at_least(r, -15106) | at_least(r, 15721);
    // The first products too, though w be zero: the real's may overflow.
    out |= nonzero(top) & nonzero(b.d) & (~at_least(first_e, -15106) | at_least(first_e, 16127));
    acc.d = d;
    acc.k = k;
    acc.off = ~is_zero(k);
    acc.abnormal = abnormal_block(k);
    bad |= out;
}

// Lanes m of one chain taken from another.
inline void take(chain& into, const chain& from, const flags& m) noexcept {
    into.d = blend(m, from.d, into.d);
    into.k = blend_flags(m, from.k, into.k);
    into.off = blend_flags(m, from.off, into.off);
    into.abnormal = blend_flags(m, from.abnormal, into.abnormal);
}

}  // namespace eccfit::lanes

#pragma GCC diagnostic pop
