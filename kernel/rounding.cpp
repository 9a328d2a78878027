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
    int length = wide_bit_length(v.sig);
    std::int64_t shift = length - 53;
    std::int64_t binade = v.exp + length - 1;
    // The common case: v in a normal binade, with bits to drop, and err
    // under a quarter of its cell. Then every value within err of v rounds
    // as v does when v moved up by half a cell lies err or more inside one
    // cell: values across the binade's lower edge, on the finer grid there,
    // round up to that edge as those just above it do, and those across the
    // upper edge down to it. One test of the moved value's place in its
    // cell says so, in place of rounding both ends.
    if (shift >= 3 && binade - 52 > g.min_quantum && binade <= g.max_binade &&
        (err >> static_cast<int>(shift - 2)) == 0) {
        const u128 cell = static_cast<u128>(1) << static_cast<int>(shift);
        // A carry into the next binade (which may pass the grid's top, or
        // wrap a full 128-bit sum to zero) leaves the place in the cell as
        // it is, and the rounding to round_to_grid.
        const u128 moved = v.sig + (cell >> 1);
        const u128 in_cell = moved & (cell - 1);
        if (in_cell < err || cell - in_cell <= err) return false;
        const u128 r = moved >> static_cast<int>(shift);
        if ((r >> 52) == 1)
            out = make_real(v.negative, static_cast<std::uint64_t>(r), static_cast<int>(v.exp + shift));
        else
            out = round_to_grid({v.negative, v.sig, false, v.exp}, g);
        return true;
    }
    // Otherwise both ends must round alike (rounding is monotonic).
    out = round_to_grid({v.negative, v.sig + err, true, v.exp}, g);
    return round_to_grid({v.negative, v.sig - err, true, v.exp}, g) == out;
}

unrounded unrounded_of(bool negative, bigint v, std::int64_t exp) {
    int length = v.bit_length();
    int cut = length > 128 ? length - 128 : 0;
    bool sticky = v.low_bits(cut);
    v >>= cut;
    return {negative, (static_cast<u128>(v.word(1)) << 64) | v.word(0), sticky, exp + cut};
}

}  // namespace eccfit::detail
