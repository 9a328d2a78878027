#include <eccfit/kernel/rounding.h>

#include <eccfit/kernel/real_access.h>

namespace eccfit::detail {

real round_to_grid(const unrounded& v, grid g) noexcept {
    if (v.sig == 0) return signed_zero(v.negative);
    int length = wide_bit_length(v.sig);
    std::int64_t binade = v.exp + length - 1;
    if (binade > g.max_binade) return infinity(v.negative);
    std::int64_t q = binade - 52 > g.min_quantum ? binade - 52 : g.min_quantum;
    std::int64_t shift = q - v.exp;
    std::uint64_t r;
    bool up;
    if (shift <= 0) {  // exact: at most 53 bits, and nothing below
        r = static_cast<std::uint64_t>(v.sig) << -shift;
        up = false;
    } else if (shift > length) {  // below half the quantum
        return signed_zero(v.negative);
    } else if (shift == length) {  // from half the quantum up to it
        r = 0;
        up = v.sig != (static_cast<u128>(1) << (length - 1)) || v.sticky;
    } else {
        r = static_cast<std::uint64_t>(v.sig >> shift);
        u128 half = static_cast<u128>(1) << (shift - 1);
        u128 rest = v.sig & ((half << 1) - 1);
        up = rest > half || (rest == half && (v.sticky || (r & 1)));
    }
    r += up ? 1 : 0;
    if (r == 0) return signed_zero(v.negative);
    if (q + bit_length(r) - 1 > g.max_binade) return infinity(v.negative);
    return make_real(v.negative, r, static_cast<int>(q));
}

bool round_within(const unrounded& v, u128 err, grid g, real& out) noexcept {
    // No room, or no width to tell a tie by: leave it to the exact path.
    if (err == 0 || v.sig < err || v.sig + err < v.sig) return false;
    unrounded lo{v.negative, v.sig - err, true, v.exp}, hi{v.negative, v.sig + err, true, v.exp};
    int length = wide_bit_length(v.sig);
    std::int64_t shift = length - 53;
    std::int64_t binade = v.exp + length - 1;
    // The common case: both ends in v's binade, a normal one, with bits to
    // drop. Then no boundary between them when the ends fall in one cell.
    if (shift >= 1 && binade - 52 > g.min_quantum && binade <= g.max_binade && wide_bit_length(lo.sig) == length &&
        wide_bit_length(hi.sig) == length) {
        u128 half = static_cast<u128>(1) << (shift - 1);
        u128 r = (v.sig + half) >> shift;
        if (r != ((lo.sig + half) >> shift) || r != ((hi.sig + half) >> shift)) return false;
        // v is then no tie (one lies at least err away from it), so adding
        // half rounds it to nearest. A carry into the next binade (which
        // may pass the grid's top, or wrap a full 128-bit sum to zero) is
        // left to round_to_grid.
        if ((r >> 52) == 1)
            out = make_real(v.negative, static_cast<std::uint64_t>(r), static_cast<int>(v.exp + shift));
        else
            out = round_to_grid({v.negative, v.sig, false, v.exp}, g);
        return true;
    }
    // Otherwise both ends must round alike (rounding is monotonic).
    out = round_to_grid(hi, g);
    return round_to_grid(lo, g) == out;
}

unrounded unrounded_of(bool negative, bigint v, std::int64_t exp) {
    int length = v.bit_length();
    int cut = length > 128 ? length - 128 : 0;
    bool sticky = v.low_bits(cut);
    v >>= cut;
    return {negative, (static_cast<u128>(v.word(1)) << 64) | v.word(0), sticky, exp + cut};
}

}  // namespace eccfit::detail
