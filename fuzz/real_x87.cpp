// The working real against the x87 unit with its precision control at 53
// bits, bit for bit, NaN signs and payloads included: + - * /, the
// comparisons, negation, the conversions from double and int and to float
// and double, make_real and parts, powi against the compiler's run time,
// and pow: whole exponents against an exact power, the rest against powl.
// Operands come from the input bytes, weighted towards the binades where
// results turn interesting: the underflow zone, the overflow edge, the
// block edges of the representation, the double and float edges; and
// towards significands that make ties, carries and cancellation. On
// machines without the x87 unit every input passes untried.

#include <cstddef>
#include <cstdint>

#include <eccfit/fuzz/byte_reader.h>
#include <eccfit/tests/support/x87.h>

#ifdef ECCFIT_HAVE_X87

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <eccfit/kernel/power.h>
#include <eccfit/kernel/real_access.h>
#include <eccfit/tests/support/exact_power.h>

namespace {

using eccfit::make_real;
using eccfit::parts;
using eccfit::real;
using eccfit::real_parts;
using eccfit::testing::exact_power;
using eccfit::testing::to_x87;

constexpr std::uint64_t top_bit = std::uint64_t{1} << 52;
constexpr std::uint64_t all_ones = (std::uint64_t{1} << 53) - 1;
constexpr int min_quantum = -16434;
constexpr int min_binade = -16382;
constexpr int max_binade = 16383;

using reader = eccfit::fuzz::byte_reader;

// The 80-bit register's ten bytes.
struct ext {
    std::uint64_t sig;
    std::uint16_t se;
};

ext bits_of(long double x) {
    ext r;
    std::memcpy(&r.sig, &x, 8);
    std::memcpy(&r.se, reinterpret_cast<const char*>(&x) + 8, 2);
    return r;
}

bool same(ext a, ext b) { return a.sig == b.sig && a.se == b.se; }

[[noreturn]] void fail(const char* what, const real* operands, int count, ext want, ext got) {
    std::fprintf(stderr, "real vs x87: %s\n", what);
    for (int i = 0; i < count; ++i) {
        ext a = bits_of(to_x87(operands[i]));
        std::fprintf(stderr, "  operand %d: %04x:%016llx\n", i, a.se, static_cast<unsigned long long>(a.sig));
    }
    std::fprintf(stderr, "  x87  %04x:%016llx\n  real %04x:%016llx\n", want.se,
                 static_cast<unsigned long long>(want.sig), got.se, static_cast<unsigned long long>(got.sig));
    std::abort();
}

// Finite values sit in the window of their block, zeros and specials in
// their own blocks: equality relies on it.
bool canonical(real x) {
    using access = eccfit::detail::real_access;
    double t = std::fabs(access::scaled(x));
    switch (parts(x).kind) {
        case real_parts::zero: return access::block(x) == access::zero_block;
        case real_parts::infinite:
        case real_parts::nan: return access::block(x) == access::special_block;
        case real_parts::finite: break;
    }
    return t >= 0x1p-256 && t < 0x1p256 && access::block(x) >= -32 && access::block(x) <= 32;
}

// On the grid: below the normal range a multiple of 2^-16434.
bool representable(real x) {
    real_parts p = parts(x);
    return p.kind != real_parts::finite || p.exp >= min_quantum || min_quantum - p.exp >= 64 ||
           (p.sig & ((std::uint64_t{1} << (min_quantum - p.exp)) - 1)) == 0;
}

void check(const char* what, real result, long double want, const real* operands, int count) {
    for (int i = 0; i < count; ++i)
        if (!representable(operands[i]))
            fail("an operand off the grid (the fuzzer's own fault)", operands, count, {}, {});
    ext w = bits_of(want), g = bits_of(to_x87(result));
    if (!same(w, g)) fail(what, operands, count, w, g);
    if (!canonical(result)) fail("result not canonical", operands, count, w, g);
}

// sig * 2^(binade - 52), cut down to the quantum 2^-16434 below the normal
// range; infinite above the overflow edge.
real finite(bool negative, std::uint64_t sig, int binade) {
    int exp = binade - 52;
    if (exp < min_quantum) {
        int cut = min_quantum - exp;
        sig = cut >= 53 ? 0 : sig & ~((std::uint64_t{1} << cut) - 1);
    }
    return make_real(negative, sig, exp);
}

std::uint64_t significand(reader& in, unsigned pattern) {
    std::uint64_t raw = in.take(7);
    switch (pattern) {
        case 0:
        case 1:
        case 2: return top_bit | (raw & (top_bit - 1));
        case 3: return top_bit;
        case 4: return all_ones;
        case 5: return top_bit | (raw & (top_bit - 1) & ~((std::uint64_t{1} << (raw >> 50)) - 1));  // few bits: ties
        case 6: return top_bit | ((std::uint64_t{1} << (raw % 53)) - 1);  // ones at the bottom
        default: return raw & 1 ? top_bit + (raw >> 1) % 4 : all_ones - (raw >> 1) % 4;
    }
}

// A binade by kind: the whole range, the underflow zone, the overflow
// edge, a block edge 2^(512k - 256), near one, a double or float edge.
int binade(reader& in, unsigned kind) {
    static const int edges[] = {-1074, -1075, -1022, -1023, 1023, 1024, -149, -150, -126, 127, 128, -16382, -16434};
    switch (kind) {
        case 0: return in.range(-16445, 16390);
        case 1: return in.range(-16445, -16370);
        case 2: return in.range(16370, 16384);
        case 3: return 512 * in.range(-31, 32) - 256 + in.range(-3, 2, 1);
        case 4: return in.range(-64, 64);
        default: return edges[in.take(1) % 13] + in.range(-1, 1, 1);
    }
}

// A NaN as the working real holds one: quiet, any sign and payload.
real nan(bool negative, std::uint64_t payload) {
    std::uint64_t b =
        (negative ? std::uint64_t{1} << 63 : 0) | (std::uint64_t{0xfff} << 51) | (payload & (top_bit / 2 - 1));
    double d;
    std::memcpy(&d, &b, sizeof d);
    return real(d);
}

// One byte for the kind and sign, then what the kind needs.
real operand(reader& in) {
    auto k = static_cast<unsigned>(in.take(1));
    bool negative = (k & 0x80) != 0;
    unsigned kind = k & 15, pattern = (k >> 4) & 7;
    switch (kind) {
        case 10: return negative ? -real(0.0) : real(0.0);
        case 11: return eccfit::infinity(negative);
        case 12: return nan(negative, in.take(7));
        case 13: {  // any double: subnormals and signalling NaNs included
            std::uint64_t b = in.take(8);
            double d;
            std::memcpy(&d, &b, sizeof d);
            return real(d);
        }
        default: {
            int e = binade(in, kind % 6);
            return finite(negative, significand(in, pattern), e);
        }
    }
}

int binade_of(real x) { return parts(x).kind == real_parts::finite ? parts(x).exp + 52 : 0; }

int clamp(int e) { return e < -16445 ? -16445 : e > 16390 ? 16390 : e; }

// The second operand: on its own, near the first one's binade (sums that
// cancel or round on the last bit), or placed so that the product or
// quotient lands where results turn interesting; or an exact scaling there.
real second(reader& in, real a, int op) {
    auto how = static_cast<unsigned>(in.take(1));
    if (how % 4 == 0 || parts(a).kind != real_parts::finite) return operand(in);
    bool negative = (how & 0x80) != 0;
    unsigned pattern = (how >> 4) & 7;
    int ea = binade_of(a), eb;
    if (how % 4 == 1 || op < 2) {
        eb = clamp(ea + in.range(-66, 66, 1));
    } else {
        int t = binade(in, 1 + in.take(1) % 5);
        eb = clamp((op == 2 ? t - ea : ea - t) + in.range(-1, 1, 1));
    }
    if (how % 4 == 3) return finite(negative, (how & 8) ? top_bit : top_bit | top_bit >> 1, eb);
    return finite(negative, significand(in, pattern), eb);
}

using pc53 = eccfit::testing::x87_precision_53;

void arithmetic(reader& in, int op) {
    real x[2];
    x[0] = operand(in);
    x[1] = second(in, x[0], op);
    volatile long double a = to_x87(x[0]), b = to_x87(x[1]);
    pc53 guard;
    switch (op) {
        case 0: {
            volatile long double r = a + b;
            check("+", x[0] + x[1], r, x, 2);
            break;
        }
        case 1: {
            volatile long double r = a - b;
            check("-", x[0] - x[1], r, x, 2);
            break;
        }
        case 2: {
            volatile long double r = a * b;
            check("*", x[0] * x[1], r, x, 2);
            break;
        }
        default: {
            volatile long double r = a / b;
            check("/", x[0] / x[1], r, x, 2);
            break;
        }
    }
}

void comparisons(reader& in) {
    real x[2];
    x[0] = operand(in);
    auto how = static_cast<unsigned>(in.take(1));
    real_parts p = parts(x[0]);
    switch (how % 5) {
        case 0: x[1] = x[0]; break;
        case 1: x[1] = -x[0]; break;
        case 2:  // a neighbour: one quantum away
            if (p.kind == real_parts::finite) {
                std::uint64_t step = p.exp < min_quantum ? std::uint64_t{1} << (min_quantum - p.exp) : 1;
                x[1] = make_real(p.negative, p.sig == all_ones ? p.sig - step : p.sig + step, p.exp);
            } else {
                x[1] = operand(in);
            }
            break;
        case 3:  // the same significand a block away
            x[1] = p.kind == real_parts::finite
                       ? finite(how & 8, p.sig, clamp(binade_of(x[0]) + (how & 16 ? 512 : -512)))
                       : operand(in);
            break;
        default: x[1] = second(in, x[0], 1); break;
    }
    if (!representable(x[0]) || !representable(x[1]))
        fail("an operand off the grid (the fuzzer's own fault)", x, 2, {}, {});
    volatile long double a = to_x87(x[0]), b = to_x87(x[1]);
    bool want[] = {a == b, a != b, a<b, a <= b, a> b, a >= b};
    bool got[] = {x[0] == x[1], x[0] != x[1], x[0]<x[1], x[0] <= x[1], x[0]> x[1], x[0] >= x[1]};
    static const char* const names[] = {"==", "!=", "<", "<=", ">", ">="};
    for (int i = 0; i < 6; ++i)
        if (want[i] != got[i]) fail(names[i], x, 2, {want[i], 0}, {got[i], 0});
}

// A real made from a double or an int against the x87 unit's widening of
// the same value.
template <class number>
void check_from(const char* what, number n) {
    pc53 guard;
    volatile number v = n;
    volatile long double want = v;
    real r(n);
    check(what, r, want, &r, 1);
}

void conversions(reader& in, int op) {
    switch (op) {
        case 0: {  // from double, every bit pattern
            std::uint64_t b = in.take(8);
            if (in.take(1) & 1)
                b = (b & ~(std::uint64_t{0x7ff} << 52)) | (std::uint64_t{in.take(1) & 1 ? 0x7ffu : 0u} << 52);
            double d;
            std::memcpy(&d, &b, sizeof d);
            check_from("from double", d);
            break;
        }
        case 1: {  // from int
            auto u = static_cast<std::uint32_t>(in.take(4));
            u >>= in.take(1) % 32;
            std::int32_t i;
            std::memcpy(&i, &u, sizeof i);
            if (in.take(1) & 1) i = i == INT32_MIN ? i : -i;
            check_from("from int", i);
            break;
        }
        case 2: {  // to float and to double
            real x = operand(in);
            volatile long double a = to_x87(x);
            pc53 guard;
            volatile float wf = a;
            volatile double wd = a;
            float f = eccfit::to_float(x), vf = wf;
            double d = eccfit::to_double(x), vd = wd;
            if (std::memcmp(&f, &vf, sizeof f) != 0) fail("to_float", &x, 1, bits_of(vf), bits_of(f));
            if (std::memcmp(&d, &vd, sizeof d) != 0) fail("to_double", &x, 1, bits_of(vd), bits_of(d));
            break;
        }
        case 3: {  // negation
            real x = operand(in);
            volatile long double a = to_x87(x);
            pc53 guard;
            volatile long double want = -a;
            check("negation", -x, want, &x, 1);
            break;
        }
        default: {  // make_real of a value given with up to 64 bits, and parts back
            bool negative = in.take(1) & 1;
            int shift = static_cast<int>(in.take(1) % 12);
            std::uint64_t sig = significand(in, static_cast<unsigned>(in.take(1) % 8));
            int e = binade(in, static_cast<unsigned>(in.take(1) % 6));
            real x = finite(negative, sig, e);  // exact by construction below
            real_parts p = parts(x);
            if (p.kind != real_parts::finite) break;
            real y = make_real(p.negative, p.sig << shift, p.exp - shift);
            long double magnitude = std::ldexp(static_cast<long double>(p.sig << shift), p.exp - shift);  // exact
            long double want = p.negative ? -magnitude : magnitude;
            check("make_real", y, want, &x, 1);
            real_parts q = parts(y);
            if (q.kind != p.kind || q.negative != p.negative || q.sig != p.sig || q.exp != p.exp)
                fail("parts of make_real", &x, 1, bits_of(want), bits_of(to_x87(y)));
            break;
        }
    }
}

// powi against the run time's long double power, which squares and
// multiplies on the x87 unit.
void integer_power(reader& in) {
    real x = operand(in);
    int j = in.take(1) & 1 ? static_cast<int>(static_cast<std::int32_t>(in.take(4))) : in.range(-80, 80, 1);
    if (parts(x).kind == real_parts::finite && (in.take(1) & 1) && j != 0) {
        // Aim the power at an interesting binade.
        int t = binade(in, 1 + in.take(1) % 5);
        if (j >= -16445 && j <= 16445)
            x = finite(parts(x).negative, parts(x).sig, clamp((j < 0 ? -t : t) / (j < 0 ? -j : j)));
    }
    volatile long double a = to_x87(x);
    volatile int vj = j;
    pc53 guard;
    long double want = __builtin_powil(a, vj);
    check("powi", eccfit::powi(x, j), want, &x, 1);
}

bool whole(real y) {
    real_parts p = parts(y);
    if (p.kind == real_parts::zero) return true;
    if (p.kind != real_parts::finite) return false;
    return p.exp >= 0 || (p.exp > -64 && (p.sig & ((std::uint64_t{1} << -p.exp) - 1)) == 0);
}

// pow(x, y) by the rules of C99 where they need no arithmetic: y = 0,
// x = 1, and a NaN that passes through. false for two NaNs: which of them
// passes is the NaN rules' business.
bool special_power(real x, real y, real& r) {
    real_parts px = parts(x), py = parts(y);
    real one(1.0);
    if (py.kind == real_parts::zero) return r = one, true;
    if (x == one) return r = one, true;
    if (px.kind == real_parts::nan && py.kind != real_parts::nan) return r = x, true;
    if (py.kind == real_parts::nan && px.kind != real_parts::nan) return r = y, true;
    return false;
}

void check_same(const char* what, real got, real want, const real* x) {
    if (!representable(x[0]) || !representable(x[1]))
        fail("an operand off the grid (the fuzzer's own fault)", x, 2, {}, {});
    ext g = bits_of(to_x87(got)), w = bits_of(to_x87(want));
    if (!same(g, w)) fail(what, x, 2, w, g);
    if (!canonical(got)) fail("pow not canonical", x, 2, w, g);
}

// pow with a whole exponent, exactly rounded: against the exact power, for
// exponents to a few hundred, any exponent for powers of two.
void whole_power(reader& in) {
    real x[2];
    x[0] = operand(in);
    auto how = static_cast<unsigned>(in.take(1));
    std::int64_t n = how & 1 ? in.range(-300, 300) : in.range(-40, 40, 1);
    real_parts px = parts(x[0]);
    bool two = px.kind == real_parts::finite && (px.sig & (px.sig - 1)) == 0;
    if (px.kind == real_parts::finite && (how & 2) && n != 0) {
        // Aim the power at an interesting binade, or make the base a power
        // of two with an exponent of any size.
        if (how & 4) {
            n = static_cast<std::int64_t>(in.take(8) >> (1 + in.take(1) % 63));
            if (n >> 53) n &= ~((std::int64_t{1} << (64 - __builtin_clzll(static_cast<std::uint64_t>(n)) - 53)) - 1);
            if (how & 8) n = -n;
            // A power of two; or, rarely, any base, whose power is then
            // beyond the exact power's reach: only its sign is checked.
            two = (how & 0x70) != 0x70;
            x[0] = finite(px.negative, two ? top_bit : px.sig, binade(in, in.take(1) % 6));
        } else {
            int t = binade(in, 1 + in.take(1) % 5);
            std::int64_t an = n < 0 ? -n : n;
            x[0] = finite(px.negative, px.sig, clamp(static_cast<int>((n < 0 ? -t : t) / an)));
        }
        px = parts(x[0]);
    }
    x[1] = real(static_cast<double>(n));
    real got = eccfit::pow(x[0], x[1]), want;
    if (!special_power(x[0], x[1], want)) {
        if (px.kind == real_parts::finite) {
            if (!two && (n > 300 || n < -300)) {
                real_parts pg = parts(got);
                if (pg.kind == real_parts::nan || pg.negative != (px.negative && (n & 1)))
                    fail("pow, sign of a large power", x, 2, {}, bits_of(to_x87(got)));
                return;
            }
            want = exact_power(x[0], n);
        } else {
            // Zeros and infinities by the sign and oddness of n.
            bool odd = n & 1, negative = px.negative && odd;
            bool big = (px.kind == real_parts::infinite) == (n > 0);
            want = big ? eccfit::infinity(negative) : negative ? -real(0.0) : real(0.0);
        }
    }
    check_same("pow, whole exponent", got, want, x);
    check_same("pow with a double exponent", eccfit::pow(x[0], static_cast<double>(n)), got, x);
}

// pow with any exponent: the special cases exactly, finite results within
// one unit of the last place of powl's at full precision.
void any_power(reader& in) {
    real x[2];
    x[0] = operand(in);
    x[1] = operand(in);
    if (in.take(1) & 1 && parts(x[0]).kind == real_parts::finite) {
        // Keep the result within reach: y about t / log2|x|.
        int e = binade_of(x[0]);
        if (e != 0)
            x[1] = real(static_cast<double>(binade(in, in.take(1) % 6)) / e) *
                   real(1.0 + 0x1p-20 * static_cast<double>(in.take(1)));
    }
    real got = eccfit::pow(x[0], x[1]), want;
    if (special_power(x[0], x[1], want)) return check_same("pow, special case", got, want, x);
    real_parts px = parts(x[0]), py = parts(x[1]), pg = parts(got);
    if (px.kind == real_parts::nan) {
        if (pg.kind != real_parts::nan) fail("pow of two NaNs", x, 2, {}, bits_of(to_x87(got)));
        return;
    }
    if (whole(x[1])) return;  // the exact checks above
    if (px.kind == real_parts::finite && px.negative && py.kind == real_parts::finite)
        return check_same("pow, negative base", got, eccfit::default_nan(), x);
    long double ref = powl(to_x87(x[0]), to_x87(x[1]));  // full precision: no guard
    ext w = bits_of(ref), g = bits_of(to_x87(got));
    if (!canonical(got)) fail("pow not canonical", x, 2, w, g);
    if (px.kind != real_parts::finite || py.kind != real_parts::finite) {
        // Zeros and infinities: no rounding, the very value.
        if (!same(w, g)) fail("pow, special case", x, 2, w, g);
        return;
    }
    if (std::isnan(ref) || pg.kind == real_parts::nan) fail("pow, NaN", x, 2, w, g);
    if (std::signbit(ref) != pg.negative) fail("pow, sign", x, 2, w, g);
    long double a = std::fabs(ref);
    if (std::isinf(a)) {
        // Beyond the edge at full precision: at most at the edge here.
        if (pg.kind != real_parts::infinite && binade_of(got) < max_binade) fail("pow, overflow", x, 2, w, g);
        return;
    }
    int e = 0;
    if (a != 0) std::frexp(a, &e);  // a in [2^(e-1), 2^e)
    if (a == 0 || e - 1 < min_binade) {
        // In the underflow zone powl's own rounding is coarser than ours.
        if (pg.kind == real_parts::finite && binade_of(got) > min_binade) fail("pow, underflow", x, 2, w, g);
        return;
    }
    if (e - 1 >= max_binade) return;  // at the overflow edge either side may be right
    long double diff = std::fabs(std::fabs(to_x87(got)) - a);
    if (!(diff <= std::ldexp(1.0L, e - 53))) fail("pow, fractional exponent", x, 2, w, g);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    reader in{data, size};
    auto op = static_cast<unsigned>(in.take(1)) % 16;
    if (op < 4) {
        arithmetic(in, static_cast<int>(op));
    } else if (op < 8) {
        arithmetic(in, static_cast<int>(op - 4));  // twice the weight of the rest
    } else if (op == 8) {
        comparisons(in);
    } else if (op < 13) {
        conversions(in, static_cast<int>(op - 9) + (op == 12 ? static_cast<int>(in.take(1) % 2) : 0));
    } else if (op == 13) {
        integer_power(in);
    } else if (op == 14) {
        whole_power(in);
    } else {
        any_power(in);
    }
    return 0;
}

#else

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }

#endif
