#include <eccfit/kernel/interval.h>

#include <utility>

#include <eccfit/kernel/bigint.h>

namespace eccfit::detail {

namespace {

// m * 2^e with m of exactly `bits` bits.
struct bound {
    bigint m;
    std::int64_t e;
};

// One more unit in the last place; a carry out leaves a power of two.
void increment(bound& a, int bits) {
    a.m += bigint(1);
    if (a.m.bit_length() > bits) {
        a.m >>= 1;
        ++a.e;
    }
}

// a * b cut to `bits` bits, toward zero or (up) away from it.
bound times(const bound& a, const bound& b, int bits, bool up) {
    bound r{a.m * b.m, a.e + b.e};
    int cut = r.m.bit_length() - bits;
    bool sticky = r.m.low_bits(cut);
    r.m >>= cut;
    r.e += cut;
    if (up && sticky) increment(r, bits);
    return r;
}

// An interval [lo, hi] around a positive value.
struct bounds {
    bound lo, hi;
};

bounds times(const bounds& a, const bounds& b, int bits) {
    return {times(a.lo, b.lo, bits, false), times(a.hi, b.hi, bits, true)};
}

std::int64_t binade(const bound& a, int bits) { return a.e + bits - 1; }

// x = sig * 2^ex exactly, or its reciprocal between two neighbours.
bounds base_bounds(std::uint64_t sig, int ex, bool inverse, int bits) {
    if (!inverse) {
        bigint m(sig);
        m <<= bits - 53;
        bound b{m, static_cast<std::int64_t>(ex) - (bits - 53)};
        return {b, b};
    }
    // 2^52 < sig < 2^53, so 2^(bits + 52) / sig has exactly `bits` bits.
    bigint num(1);
    num <<= bits + 52;
    quotient qr = divmod(num, bigint(sig));
    bound lo{std::move(qr.q), -static_cast<std::int64_t>(bits) - 52 - ex};
    bound hi = lo;
    increment(hi, bits);
    return {lo, hi};
}

}  // namespace

power_bounds interval_power(bool negative, std::uint64_t sig, int ex, std::uint64_t nsig, int nshift, bool inverse,
                            int bits) {
    bounds b = base_bounds(sig, ex, inverse, bits);
    bounds y;
    bool have = false;
    // Bit i of |n| = nsig * 2^nshift, from the lowest up.
    int top = nshift + bit_length(nsig) - 1;
    for (int i = 0; i <= top; ++i) {
        if (i > 0) {
            b = times(b, b, bits);
            if (binade(b.lo, bits) > far_binade || binade(b.hi, bits) < -far_binade)
                return {true, binade(b.lo, bits) > 0, {}, {}};
        }
        if (i >= nshift && ((nsig >> (i - nshift)) & 1)) {
            y = have ? times(y, b, bits) : b;
            have = true;
        }
    }
    return {false, false, unrounded_of(negative, y.lo.m, y.lo.e), unrounded_of(negative, y.hi.m, y.hi.e)};
}

}  // namespace eccfit::detail
