#pragma once
// Reals computed side by side: several independent chains of the same
// operations, one per lane, in the hardware's vector registers.
//
// Around 1, in block 0 of the representation, a real is its double: zero,
// or a magnitude in [2^-256, 2^256). A product or quotient of two such
// doubles, and a sum of a few, stays far inside the double's normal range,
// so the hardware rounds it exactly as the real operation does; the result
// is the real itself whenever it lands in the window again. A lane whose
// result leaves the window, or whose operands do not start in it, must be
// redone with the real's own operations. Which lanes need that is a set of
// flags the vector code gathers as it goes.

#include <cstddef>
#include <cstring>

#include <eccfit/kernel/real_access.h>

// Lane vectors wider than the target's registers pass between functions
// differently by target; these never leave the code that includes this
// header, so the warning about that does not apply.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace eccfit::lanes {

// Sixteen lanes: enough independent division chains to keep a vector
// divider busy, as parts that each fill a vector register. On x86-64 a part
// is four doubles, one register where the processor has AVX2 and two where
// it has only SSE2, which gcc and clang handle well; elsewhere (ARM64's
// NEON and the like) it is two, the registers' own width: gcc keeps wider
// vectors there in memory between operations.
constexpr int width = 16;
#if defined(__x86_64__)
constexpr int part_width = 4;
#else
constexpr int part_width = 2;
#endif
constexpr int parts = width / part_width;

typedef double part __attribute__((vector_size(part_width * sizeof(double))));
typedef unsigned long long part_bits __attribute__((vector_size(part_width * sizeof(double))));

// Lane-wise values: plain IEEE double operations (`doubles`), and integer
// work on the bits (`flags`), non-zero in the lanes where a test holds.
template <class vector, class scalar>
struct pack {
    using element = scalar;
    using vector_type = vector;
    vector q[parts];

    scalar operator[](int v) const noexcept { return q[v / part_width][v % part_width]; }
    void set(int v, scalar x) noexcept { q[v / part_width][v % part_width] = x; }
};
using doubles = pack<part, double>;
using flags = pack<part_bits, unsigned long long>;

template <class p, class op>
inline p zip(const p& a, const p& b, op f) noexcept {
    p r;
#pragma GCC unroll 8
    for (int k = 0; k < parts; ++k) r.q[k] = f(a.q[k], b.q[k]);
    return r;
}

template <class p>
inline p splat(typename p::element x) noexcept {
    p r;
#pragma GCC unroll 8
    for (int k = 0; k < parts; ++k) r.q[k] = typename p::vector_type{} + x;
    return r;
}

// Every operator of either pack, lane by lane, with a scalar on either side
// standing for that scalar in every lane.
#define ECCFIT_LANE_OPERATOR(op)                                                                  \
    template <class v, class s>                                                                   \
    inline pack<v, s> operator op(const pack<v, s>& a, const pack<v, s>& b) noexcept {            \
        return zip(a, b, [](const v& x, const v& y) { return x op y; });                          \
    }                                                                                             \
    template <class v, class s>                                                                   \
    inline pack<v, s> operator op(const pack<v, s>& a, typename pack<v, s>::element b) noexcept { \
        return a op splat<pack<v, s>>(b);                                                         \
    }                                                                                             \
    template <class v, class s>                                                                   \
    inline pack<v, s> operator op(typename pack<v, s>::element a, const pack<v, s>& b) noexcept { \
        return splat<pack<v, s>>(a) op b;                                                         \
    }                                                                                             \
    template <class v, class s>                                                                   \
    inline pack<v, s>& operator op##=(pack<v, s>& a, const pack<v, s>& b) noexcept {              \
        return a = a op b;                                                                        \
    }
ECCFIT_LANE_OPERATOR(+)
ECCFIT_LANE_OPERATOR(-)
ECCFIT_LANE_OPERATOR(*)
ECCFIT_LANE_OPERATOR(/)
ECCFIT_LANE_OPERATOR(&)
ECCFIT_LANE_OPERATOR(|)
ECCFIT_LANE_OPERATOR(^)
#undef ECCFIT_LANE_OPERATOR

inline flags operator~(const flags& a) noexcept { return a ^ ~0ULL; }
inline flags operator>>(const flags& a, int n) noexcept {
    flags r;
#pragma GCC unroll 8
    for (int k = 0; k < parts; ++k) r.q[k] = a.q[k] >> n;
    return r;
}
inline flags operator<<(const flags& a, int n) noexcept {
    flags r;
#pragma GCC unroll 8
    for (int k = 0; k < parts; ++k) r.q[k] = a.q[k] << n;
    return r;
}

// A double's bits, and the double of some bits.
inline flags bits(const doubles& x) noexcept {
    flags r;
#pragma GCC unroll 8
    for (int k = 0; k < parts; ++k) r.q[k] = (part_bits)x.q[k];
    return r;
}
inline doubles from_bits(const flags& x) noexcept {
    doubles r;
#pragma GCC unroll 8
    for (int k = 0; k < parts; ++k) r.q[k] = (part)x.q[k];
    return r;
}

// Whether x is a double of the window around 1, and that double.
inline bool near_one(real x) noexcept { return detail::real_access::block(x) == 0; }
inline double near_value(real x) noexcept { return detail::real_access::scaled(x); }

// A real's raw parts, for carrying a lane that sits in another block:
// value = scaled * 2^(512 * block).
inline int block(real x) noexcept { return detail::real_access::block(x); }
inline real from_parts(double scaled, int block) noexcept { return detail::real_access::from_raw(scaled, block); }

// Whether two reals are the same, bits and all: then every operation on
// either gives the same.
inline bool identical(real a, real b) noexcept {
    double x = near_value(a), y = near_value(b);
    return block(a) == block(b) && std::memcmp(&x, &y, sizeof x) == 0;
}

// Blocks whose values are all normal: a quotient there that stays in the
// window needs nothing but the hardware's rounding.
constexpr bool normal_block(int k) noexcept { return k >= -31 && k <= 31; }

// All ones in the lanes where x is zero (of either sign), where x < y,
// where x == y and where x >= y: the hardware's comparisons.
inline flags zero(const doubles& x) noexcept {
    flags r;
#pragma GCC unroll 8
    for (int k = 0; k < parts; ++k) r.q[k] = (part_bits)(x.q[k] == 0.0);
    return r;
}
inline flags less(const doubles& x, double y) noexcept {
    flags r;
#pragma GCC unroll 8
    for (int k = 0; k < parts; ++k) r.q[k] = (part_bits)(x.q[k] < y);
    return r;
}
inline flags equal(const doubles& x, double y) noexcept {
    flags r;
#pragma GCC unroll 8
    for (int k = 0; k < parts; ++k) r.q[k] = (part_bits)(x.q[k] == y);
    return r;
}
inline flags at_least(const doubles& x, double y) noexcept {
    flags r;
#pragma GCC unroll 8
    for (int k = 0; k < parts; ++k) r.q[k] = (part_bits)(x.q[k] >= y);
    return r;
}

// All ones where x < y, lane by lane.
inline flags less(const doubles& x, const doubles& y) noexcept {
    flags r;
#pragma GCC unroll 8
    for (int k = 0; k < parts; ++k) r.q[k] = (part_bits)(x.q[k] < y.q[k]);
    return r;
}

// The biased exponent of x, 0 for zeros and subnormals.
inline flags exponent_field(const doubles& x) noexcept { return (bits(x) >> 52) & 0x7ff; }

// The bits of |x|.
inline flags magnitude(const doubles& x) noexcept { return bits(x) & 0x7fffffffffffffffULL; }

// All ones in the lanes where x is not zero, a NaN among them.
inline flags nonzero(const doubles& x) noexcept {
    flags r;
#pragma GCC unroll 8
    for (int k = 0; k < parts; ++k) r.q[k] = (part_bits)(x.q[k] != 0.0);
    return r;
}

// The lanes where x is neither zero nor in the window: its biased exponent
// is outside [1023 - 256, 1023 + 256).
inline flags outside(const doubles& x) noexcept { return (((magnitude(x) >> 52) - 767) >> 9) & nonzero(x); }

// The lanes where |x| is at or above the window, 2^256 and up.
inline flags above(const doubles& x) noexcept { return 0 - (((magnitude(x) >> 52) + 769) >> 11); }

// The lanes where x is not zero but lies below the window.
inline flags below(const doubles& x) noexcept { return (0 - (((magnitude(x) >> 52) - 767) >> 63)) & nonzero(x); }

// x where m is set, y elsewhere: m all ones or zero in each lane. `outside`
// gives other non-zero values, fit only for marking lanes bad.
inline doubles blend(const flags& m, const doubles& x, const doubles& y) noexcept {
    return from_bits((bits(x) & m) | (bits(y) & ~m));
}

// The lesser and the greater of x and y, neither a NaN.
inline doubles lesser(const doubles& x, const doubles& y) noexcept { return blend(less(x, y), x, y); }
inline doubles larger(const doubles& x, const doubles& y) noexcept { return blend(less(x, y), y, x); }

inline flags blend_flags(const flags& m, const flags& x, const flags& y) noexcept { return (x & m) | (y & ~m); }

// The greater of x and y as unsigned lane integers.
inline flags greater(const flags& x, const flags& y) noexcept {
    flags r;
#pragma GCC unroll 8
    for (int k = 0; k < parts; ++k) r.q[k] = y.q[k] ^ ((x.q[k] ^ y.q[k]) & (part_bits)(x.q[k] > y.q[k]));
    return r;
}

// All ones where x is n, and where x, taken as signed, is at least n.
typedef long long part_ints __attribute__((vector_size(part_width * sizeof(double))));
inline flags equal(const flags& x, unsigned long long n) noexcept {
    flags r;
#pragma GCC unroll 8
    for (int k = 0; k < parts; ++k) r.q[k] = (part_bits)(x.q[k] == n);
    return r;
}
inline flags at_least(const flags& x, long long n) noexcept {
    flags r;
#pragma GCC unroll 8
    for (int k = 0; k < parts; ++k) r.q[k] = (part_bits)((part_ints)x.q[k] >= n);
    return r;
}

// All ones where x >= y, and the greater of the two, as signed lane integers.
inline flags at_least(const flags& x, const flags& y) noexcept {
    flags r;
#pragma GCC unroll 8
    for (int k = 0; k < parts; ++k) r.q[k] = (part_bits)((part_ints)x.q[k] >= (part_ints)y.q[k]);
    return r;
}
inline flags larger(const flags& x, const flags& y) noexcept { return blend_flags(at_least(x, y), x, y); }

// Blocks as lane integers (two's complement): all ones where k is 0, and
// where k is below -31, by the processor's own comparisons.
inline flags is_zero(const flags& k) noexcept { return equal(k, 0ULL); }
inline flags below_normal(const flags& k) noexcept { return ~at_least(k, -31); }
// All ones where k is outside -31..31, the blocks of normal values only.
inline flags abnormal_block(const flags& k) noexcept { return below_normal(k) | at_least(k, 32); }

// All ones where x is above n as an unsigned lane integer.
inline flags above_n(const flags& x, unsigned long long n) noexcept {
    flags r;
#pragma GCC unroll 8
    for (int k = 0; k < parts; ++k) r.q[k] = (part_bits)(x.q[k] > n);
    return r;
}

inline bool any(const flags& f) noexcept {
    part_bits r = f.q[0];
#pragma GCC unroll 8
    for (int k = 1; k < parts; ++k) r |= f.q[k];
    unsigned long long m = 0;
    for (int v = 0; v < part_width; ++v) m |= r[v];
    return m != 0;
}

}  // namespace eccfit::lanes

#pragma GCC diagnostic pop
