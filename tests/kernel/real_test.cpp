/*
 * Checks the extended-range number type real in two layers. Fixed cases with known answers come
 * first: the least magnitude, single rounding in the underflow zone, NaNs, overflow and signed
 * zeros. Where x87 hardware exists, differential tests then build operands as raw extended
 * encodings, convert each to both real and long double, run the same operation on both sides and
 * compare the resulting bits. Operands come from a shared table of edge values and from a seeded
 * generator, and a tally object per operation limits the output and fails the test when its scope
 * ends. Elsewhere a single skipped test stands in for the second layer.
 */
#include <eccfit/kernel/real.h>
#include <eccfit/kernel/real_access.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <eccfit/tests/support/x87.h>

namespace {

using eccfit::make_real;
using eccfit::parts;
using eccfit::real;
using eccfit::real_parts;
using access = eccfit::detail::real_access;

// A full significand has 53 bits, so bit 52 is its leading one, and a value is sig * 2^(binade -
// 52) throughout.
constexpr std::uint64_t top_bit = std::uint64_t{1} << 52;
constexpr std::uint64_t all_ones = (std::uint64_t{1} << 53) - 1;
// The highest bit below the leading one. It marks a NaN as quiet, so payloads have to stay below
// it.
constexpr std::uint64_t quiet = std::uint64_t{1} << 51;

real pow2(int e) { return make_real(false, 1, e); }

// Facts that hold everywhere, whatever the hardware.

TEST(real, smallest_magnitude_is_two_to_minus_16434) {
    real tiny = pow2(-16434);
    real_parts p = parts(tiny);
    EXPECT_EQ(p.kind, real_parts::finite);
    EXPECT_EQ(p.sig, top_bit);
    // parts gives a full 53-bit significand even here, where the value is a single quantum: 2^52 *
    // 2^(-16434 - 52).
    EXPECT_EQ(p.exp, -16434 - 52);
    EXPECT_TRUE(pow2(-16382) / real(0x1p52) == tiny);
    EXPECT_TRUE(tiny * real(0.75) == tiny);        // above the tie with zero
    EXPECT_TRUE(tiny * real(1.5) == tiny + tiny);  // a tie, to even
    EXPECT_TRUE(tiny * real(2.5) == tiny + tiny);  // a tie, to even
    EXPECT_TRUE(pow2(-16433) - tiny == tiny);
}

TEST(real, two_to_minus_16435_rounds_to_zero) {
    struct {
        real r;
        bool negative;
    } cases[] = {
        {pow2(-16434) * real(0.5), false},
        {pow2(-16434) / real(-2), true},
        {pow2(-16000) * pow2(-435), false},
        {-pow2(-16434) * pow2(-20), true},
    };
    for (const auto& c : cases) {
        real_parts p = parts(c.r);
        // A wrongly signed zero would still compare equal, so kind and sign are read through
        // parts.
        EXPECT_EQ(p.kind, real_parts::zero);
        EXPECT_EQ(p.negative, c.negative);
    }
}

// Below 2^-16382 a result is rounded once, onto the 2^-16434 grid, from its
// exact value, as the x87 unit does: not to 53 bits first, which would make
// these two ties and send them to even.
TEST(real, underflow_rounds_once) {
    struct {
        double a, b;  // whole factors of the product's significand
        int e;        // the product's binary exponent
    } cases[] = {
        {274177, 67280421310721, -16499},   // 2^-16435 (1 + 2^-64): not to 0
        {126023805, 439125228929, -16499},  // 3 2^-16435 (1 - 2^-64): not to 2^-16433
    };
    for (const auto& c : cases) {
        for (bool negative : {false, true}) {
            // The scale is split so that both factors stay far inside the normal range: 2^-8000
            // here and 2^(-16499 + 8000) = 2^-8499 on the next line. Each factor is therefore
            // exact, and the final product is the only step that rounds.
            real a = real(negative ? -c.a : c.a) * pow2(-8000);
            real r = a * (real(c.b) * pow2(c.e + 8000));
            real want = negative ? -pow2(-16434) : pow2(-16434);
            EXPECT_TRUE(r == want) << c.a << " " << c.b << (negative ? " negative" : "");
        }
    }
}

TEST(real, invalid_operations_give_negative_quiet_nan) {
    real zero(0.0), inf = eccfit::infinity();
    real cases[] = {zero / zero, inf - inf, -inf + inf, zero * inf, inf / -inf, eccfit::default_nan()};
    for (real r : cases) {
        real_parts p = parts(r);
        EXPECT_EQ(p.kind, real_parts::nan);
        EXPECT_TRUE(p.negative);
        // The payload is zero: nothing but the quiet bit is set in sig.
        EXPECT_EQ(p.sig, quiet);
        EXPECT_TRUE(r.is_nan());
        EXPECT_FALSE(r == r);
    }
}

TEST(real, overflow_edge) {
    // The largest finite value, (2^53 - 1) * 2^16331. Its last place is worth 2^16331, so 2^16330
    // is half an ulp and 2^16329 a quarter. Its significand is odd, which is why the tie goes up
    // to 2^16384 and out of range.
    real top = make_real(false, all_ones, 16383 - 52);
    real_parts p = parts(top);
    EXPECT_EQ(p.kind, real_parts::finite);
    EXPECT_EQ(p.exp + 52, 16383);
    EXPECT_TRUE(top + pow2(16329) == top);  // below half an ulp
    struct {
        real r;
        bool negative;
    } to_infinity[] = {
        {top + pow2(16330), false},  // half an ulp: a tie, to even, and up
        {-top - pow2(16330), true},
        {top * real(2), false},
        {top * make_real(false, top_bit + 1, -52), false},
        {-top / real(0.5), true},
        {pow2(16383) + pow2(16383), false},
        {make_real(true, 1, 16384), true},
    };
    for (const auto& c : to_infinity) {
        real_parts q = parts(c.r);
        EXPECT_EQ(q.kind, real_parts::infinite);
        EXPECT_EQ(q.negative, c.negative);
    }
}

TEST(real, signed_zeros) {
    real x(3.25), tiny = pow2(-16434);
    struct {
        real r;
        bool negative;
    } cases[] = {
        {x + -x, false},
        {x - x, false},
        {tiny - tiny, false},
        {real(-0.0) + real(-0.0), true},
        {real(-0.0) - real(0.0), true},
        {real(0.0) - real(0.0), false},
        {real(0) * real(-1), true},
        {real(-1) / eccfit::infinity(), true},
        {-real(0.0), true},
    };
    // The sign has to come from parts, because == treats both zeros as equal, as the checks after
    // the loop confirm.
    for (const auto& c : cases) {
        real_parts p = parts(c.r);
        EXPECT_EQ(p.kind, real_parts::zero);
        EXPECT_EQ(p.negative, c.negative);
    }
    EXPECT_TRUE(real(0.0) == real(-0.0));
    EXPECT_FALSE(real(-0.0) < real(0.0));
    EXPECT_FALSE(real(0.0) > real(-0.0));
    EXPECT_TRUE(real(-0.0) >= real(0.0));
}

// The differential tests: every result, bit for bit, against the x87 unit
// with its precision control at 53 bits.

#ifdef ECCFIT_HAVE_X87

using eccfit::testing::ext;
using eccfit::testing::ext_of;
using eccfit::testing::hex;
using eccfit::testing::ld_of;
using eccfit::testing::real_of;
using eccfit::testing::same;

// Finite results sit in the window of their block, zeros and specials in
// their own blocks: equality relies on it.
bool canonical(real x) {
    // A NaN fails the comparison and passes through unchanged, which does no harm: the switch
    // returns for it before t is used.
    double t = access::scaled(x) < 0 ? -access::scaled(x) : access::scaled(x);
    switch (parts(x).kind) {
        case real_parts::zero: return access::block(x) == access::zero_block;
        case real_parts::infinite:
        case real_parts::nan: return access::block(x) == access::special_block;
        case real_parts::finite: break;
    }
    // Blocks are 512 binades apart, so both ends of the range fit: 2^16383 is 2^-1 in block 32,
    // since 32 * 512 = 16384, and 2^-16434 is 2^-50 in block -32.
    return t >= 0x1p-256 && t < 0x1p256 && access::block(x) >= -32 && access::block(x) <= 32;
}

// Operands: weighted towards the patterns that make exact ties, carries
// and cancellation.
class operands {
public:
    // The seed is fixed by the caller, so a failing case comes back on the next run. All draws
    // share one stream: adding or removing a draw changes the cases after it.
    explicit operands(std::uint64_t seed) : rng_(seed) {}

    std::uint64_t bits() { return rng_(); }
    // Both ends are included. lo must not exceed hi; with hi = lo - 1 the modulus would be zero.
    int range(int lo, int hi) { return lo + static_cast<int>(rng_() % static_cast<std::uint64_t>(hi - lo + 1)); }
    bool percent(int p) { return range(0, 99) < p; }
    // Runs from six binades below the least magnitude to seven above the largest, so finite also
    // yields zeros and infinities from it.
    int whole() { return range(-16440, 16390); }
    // Exponent gaps for sums: cancellation, and the few gaps where the
    // smaller operand decides the last bit.
    int gap() {
        int pick = range(0, 9);
        // Half the draws cover gaps up to 70 either way, a fifth stay within 2 for cancellation,
        // and the rest lie around 53. At a gap of 53 the smaller operand's leading bit is worth
        // exactly half an ulp of the larger.
        if (pick < 5) return range(-70, 70);
        if (pick < 7) return range(-2, 2);
        return percent(50) ? range(50, 56) : -range(50, 56);
    }

    // Each branch returns a value with bit 52 set and nothing above it, which finite relies on
    // when it places the exponent.
    std::uint64_t significand() {
        int pick = range(0, 99);
        if (pick < 5) return top_bit;
        if (pick < 10) return all_ones;
        if (pick < 40) return top_bit | (bits() & (top_bit - 1));
        if (pick < 55) {
            std::uint64_t s = top_bit;
            // Sets up to three more bits; positions may repeat, so fewer can appear.
            for (int n = range(0, 3); n > 0; --n) s |= std::uint64_t{1} << range(0, 51);
            return s;
        }
        if (pick < 70) {  // ones from the top, then perhaps one more bit
            // Keeps n = 1 to 53 ones from the top. For n = 1 the mask clears the low 52 bits and
            // leaves top_bit; for n = 53 it clears nothing.
            std::uint64_t s = all_ones & ~((std::uint64_t{1} << (53 - range(1, 53))) - 1);
            if (percent(50)) s |= std::uint64_t{1} << range(0, 51);
            return s;
        }
        if (pick < 80) return top_bit | ((std::uint64_t{1} << range(1, 52)) - 1);  // ones at the bottom
        // Few significant bits: products and sums of these land on ties.
        return top_bit | (bits() & all_ones & ~((std::uint64_t{1} << (53 - range(1, 53))) - 1));
    }

    // sig * 2^(binade - 52), cut down to a multiple of 2^-16434 below the
    // normal range (zero when nothing is left), infinite above it.
    static ext finite(bool negative, std::uint64_t sig, int binade) {
        std::uint16_t s = negative ? 0x8000 : 0;
        // Infinity in the extended format: explicit integer bit set, fraction zero, exponent field
        // all ones. sig plays no part.
        if (binade > 16383) return {std::uint64_t{1} << 63, static_cast<std::uint16_t>(s | 0x7fff)};
        // The extended significand is 64 bits with an explicit leading one, so a shift by 11 moves
        // bit 52 to bit 63. The low 11 bits stay clear, which keeps the value within 53 bits.
        if (binade >= -16382) return {sig << 11, static_cast<std::uint16_t>(s | (binade + 16383))};
        // With exponent field 0 the unit is 2^-16445, so m = sig * 2^(binade - 52 + 16445). For
        // binade -16434 the shift is -41 and 2^52 becomes 2^11, the lowest bit kept by the mask
        // below.
        int shift = binade + 16393;
        // Shifting a 64-bit word by 64 or more is undefined, so such small values are set to zero
        // directly.
        std::uint64_t m = shift >= 0 ? sig << shift : (shift > -64 ? sig >> -shift : 0);
        // Drops the bits below 2^11 * 2^-16445 = 2^-16434. This cuts and does not round, so
        // operands are exact on both sides before any operation.
        return {m & ~std::uint64_t{0x7ff}, s};
    }

    // Three in ten are zeros, three in ten infinities and the rest NaNs.
    ext special() {
        std::uint16_t s = percent(50) ? 0x8000 : 0;
        int pick = range(0, 9);
        if (pick < 3) return {0, s};
        if (pick < 6) return {std::uint64_t{1} << 63, static_cast<std::uint16_t>(s | 0x7fff)};
        return nan(s != 0, payload());
    }

    // Stays below quiet in each case, so after the shift by 11 in nan it reaches bit 61 at most
    // and cannot touch the two top bits.
    std::uint64_t payload() {
        switch (range(0, 5)) {
            case 0: return 0;
            case 1: return 1;
            case 2: return quiet - 1;
            case 3: return std::uint64_t{1} << range(0, 50);
            default: return bits() & (quiet - 1);
        }
    }

    static ext nan(bool negative, std::uint64_t payload) {
        // The two top bits are the integer bit and the quiet bit, so these NaNs are always quiet.
        // Signalling ones enter only through the bit patterns of the from-double test.
        return {(std::uint64_t{3} << 62) | (payload << 11),
                static_cast<std::uint16_t>((negative ? 0x8000 : 0) | 0x7fff)};
    }

    ext at(int binade) {
        // A special ignores the requested binade, so callers that aim at a zone still meet zeros,
        // infinities and NaNs there.
        if (percent(4)) return special();
        return finite(percent(50), significand(), binade);
    }

private:
    std::mt19937_64 rng_;
};

enum class op { add, sub, mul, div };

// Binades where results turn interesting: the underflow zone and its
// edges, the overflow edge, the block edges 2^(512k - 256), and around one.
int target(operands& g) {
    int pick = g.range(0, 99);
    if (pick < 35) return g.range(-16440, -16376);
    if (pick < 55) return g.range(16376, 16390);
    // The offset of -3 to 2 straddles an edge: for k = 0 the binades run from -259 to -254, on
    // both sides of -256.
    if (pick < 80) return 512 * g.range(-31, 32) - 256 + g.range(-3, 2);
    return g.range(-64, 64);
}

// Keeps a binade in the span that whole draws from.
int clamp(int x) { return x < -16440 ? -16440 : x > 16390 ? 16390 : x; }

// A quarter of the pairs are independent, a fifth have close exponents, and the rest are chosen
// backwards from the binade wanted for the result.
void random_pair(operands& g, op o, ext& a, ext& b) {
    int pick = g.range(0, 99);
    if (pick < 25) {
        a = g.at(g.whole());
        b = g.at(g.whole());
        return;
    }
    if (pick < 45) {  // close exponents: cancellation, ties and carries
        int ea = g.whole();
        a = g.at(ea);
        b = g.at(clamp(ea + g.gap()));
        return;
    }
    int t = target(g), ea, eb;
    if (o == op::add || o == op::sub) {
        // For sums the larger operand mostly sets the result's binade, so ea is put at the target
        // and eb follows by a gap. Either may leave the span, hence the clamps below.
        ea = t + g.range(-1, 1);
        eb = ea + g.gap();
    } else {
        // mul: binade(a * b) is ea + eb or one more; div: ea - eb or one less.
        int lo = o == op::mul ? t - 16390 : t - 16440, hi = o == op::mul ? t + 16440 : t + 16390;
        // lo and hi are the ea for which the matching eb still fits the span; here they are cut to
        // the span of ea itself. For a product aimed at -16400, ea runs from -16440 to 40 and eb
        // from 40 down to -16440.
        ea = g.range(lo < -16440 ? -16440 : lo, hi > 16390 ? 16390 : hi);
        // The offset of one covers the binade that the product or quotient may gain or lose; it
        // can push eb one past the span, so eb is clamped.
        eb = clamp(o == op::mul ? t - ea + g.range(-1, 1) : ea - t + g.range(-1, 1));
    }
    a = g.at(clamp(ea));
    b = g.at(clamp(eb));
    if ((o == op::mul || o == op::div) && g.percent(30)) {
        // Exact scalings by a power of two or 1.5: ties in the underflow zone.
        b = operands::finite(g.percent(50), g.percent(50) ? top_bit : top_bit | top_bit >> 1, clamp(eb));
    }
}

// Edge values of every kind, of both signs.
std::vector<ext> boundary_values() {
    // Holds 486 values: 44 finite entries and 192 block-edge entries, each in both signs, and 14
    // specials. The tests of binary operations and comparisons take all ordered pairs, about
    // 236,000, so the cost grows with the square of this table.
    std::vector<ext> v;
    auto add = [&v](std::uint64_t sig, int binade) {
        v.push_back(operands::finite(false, sig, binade));
        v.push_back(operands::finite(true, sig, binade));
    };
    const std::uint64_t one_and_half = top_bit | top_bit >> 1;
    add(top_bit, -16434);  // the smallest
    add(top_bit, -16433);
    add(one_and_half, -16433);  // 3 * 2^-16434
    add(one_and_half, -16432);
    // Cut by finite to 52 ones, as the lowest bit falls below the 2^-16434 grid; the result is
    // 2^-16382 - 2^-16434.
    add(all_ones, -16383);  // the largest denormal
    add(top_bit, -16383);
    add(one_and_half, -16383);
    add(top_bit, -16382);  // the smallest normal
    add(top_bit + 1, -16382);
    add(all_ones, -16382);
    add(top_bit, -16381);
    add(top_bit + 1, -16381);
    add(top_bit, -16330);
    add(top_bit, 0);
    add(one_and_half, 0);
    add(top_bit + 1, 0);
    add(all_ones, 0);
    add(all_ones, -1);
    // One ulp and half an ulp of 1. Paired with the entries above, 1 + 2^-53 is a tie that stays
    // at 1, while (1 + 2^-52) + 2^-53 is a tie that goes up to 1 + 2^-51.
    add(top_bit, -52);
    add(top_bit, -53);
    add(top_bit, 52);
    add(top_bit, 53);
    add(top_bit, 16329);  // a quarter and half an ulp of the largest
    add(top_bit, 16330);
    add(top_bit, 16331);
    add(top_bit, 16382);
    add(all_ones, 16382);
    add(top_bit, 16383);
    add(one_and_half, 16383);
    add(all_ones, 16383);  // the largest
    add(top_bit, -1074);   // double and float edges
    // Half the least double, a tie that goes to zero; the next entry is three quarters of it and
    // goes up. The pair at -150 does the same for float.
    add(top_bit, -1075);
    add(one_and_half, -1075);
    add(top_bit, -1022);
    // Lies 2^-1075 below the least normal double, halfway between two doubles, so to_double has to
    // carry into the normal range.
    add(all_ones, -1023);
    add(all_ones, 1023);
    add(top_bit, 1024);
    add(top_bit, -149);
    add(top_bit, -150);
    add(one_and_half, -150);
    add(top_bit, -126);
    // 24 ones: exactly the largest float.
    add(all_ones & ~((std::uint64_t{1} << 29) - 1), 127);
    // 25 ones: halfway between the largest float and 2^128, a tie that goes to infinity.
    add(all_ones & ~((std::uint64_t{1} << 28) - 1), 127);
    add(top_bit, 128);
    for (int k = -31; k <= 32; ++k) {  // block edges
        // The first value of block k, then its successor, then the last value of block k - 1.
        add(top_bit, 512 * k - 256);
        add(top_bit + 1, 512 * k - 256);
        add(all_ones, 512 * k - 257);
    }
    for (bool negative : {false, true}) {
        std::uint16_t s = negative ? 0x8000 : 0;
        v.push_back({0, s});
        v.push_back({std::uint64_t{1} << 63, static_cast<std::uint16_t>(s | 0x7fff)});
        for (std::uint64_t payload :
             {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{1} << 50, quiet - 1, std::uint64_t{0x123456789abc}}) {
            v.push_back(operands::nan(negative, payload));
        }
    }
    return v;
}

using pc53 = eccfit::testing::x87_precision_53;

// Reports the first few mismatches in full, and how many there were.
class mismatches {
public:
    // Only the pointer is kept, so the text must outlive the object; the tests pass literals or
    // names from the static table.
    explicit mismatches(const char* what) : what_(what) {}
    // The verdict comes at the end of the scope, after the last check. It counts the mismatches
    // that were not printed too.
    ~mismatches() { EXPECT_EQ(count_, 0) << what_ << ": mismatches in " << cases_ << " cases"; }
    // A copy would report the same count a second time from its own destructor.
    mismatches(const mismatches&) = delete;
    mismatches& operator=(const mismatches&) = delete;

    // detail() is only called for a mismatch.
    template <class Detail>
    void check(bool ok, Detail detail) {
        ++cases_;
        if (ok) return;
        // The count goes on after the eighth mismatch; only the printing stops, so a broken
        // operation does not flood the log.
        if (++count_ <= 8) ADD_FAILURE() << what_ << ": " << detail();
    }

private:
    const char* what_;
    long cases_ = 0;
    long count_ = 0;
};

struct binary {
    const char* name;
    // Steers random_pair towards operands that suit the operation, and also varies the seed.
    op kind;
    real (*mine)(real, real);
    long double (*x87)(long double, long double);
};

const binary binaries[] = {
    {"+", op::add, [](real a, real b) { return a + b; },
     [](long double a, long double b) -> long double {
         // The volatile operands force the operation to happen at run time, under the precision
         // control then in force. A constant folded by the compiler would not follow that setting.
         volatile long double x = a, y = b;
         volatile long double r = x + y;
         return r;
     }},
    {"-", op::sub, [](real a, real b) { return a - b; },
     [](long double a, long double b) -> long double {
         volatile long double x = a, y = b;
         volatile long double r = x - y;
         return r;
     }},
    {"*", op::mul, [](real a, real b) { return a * b; },
     [](long double a, long double b) -> long double {
         volatile long double x = a, y = b;
         volatile long double r = x * y;
         return r;
     }},
    {"/", op::div, [](real a, real b) { return a / b; },
     [](long double a, long double b) -> long double {
         volatile long double x = a, y = b;
         volatile long double r = x / y;
         return r;
     }},
};

void check_pair(mismatches& m, const binary& f, ext a, ext b) {
    real ra = real_of(a), rb = real_of(b);
    ext want = ext_of(f.x87(ld_of(a), ld_of(b)));
    real r = f.mine(ra, rb);
    ext got = ext_of(r);
    // Converting the operands back shows whether they reached real unchanged. Without this, a
    // conversion error would look like an arithmetic one.
    bool exact_in = same(ext_of(ra), a) && same(ext_of(rb), b);
    m.check(exact_in && same(got, want) && canonical(r), [&] {
        return hex(a) + " " + f.name + " " + hex(b) + ": x87 " + hex(want) + ", real " + hex(got) +
               (exact_in ? "" : " (operands not exact)") + (canonical(r) ? "" : " (not canonical)");
    });
}

constexpr int random_cases = 400000;

TEST(real_x87, arithmetic) {
    // Declared before any x87 operation and kept to the end of the test, since the expected values
    // are meant for 53-bit precision.
    pc53 guard;
    std::vector<ext> edges = boundary_values();
    for (const binary& f : binaries) {
        // A fresh tally per operator, so each has its own limit of printed mismatches and its own
        // total.
        mismatches m(f.name);
        for (ext a : edges)
            for (ext b : edges) check_pair(m, f, a, b);
        operands g(0x5eed0000u + static_cast<unsigned>(f.kind));
        ext a, b;
        for (int i = 0; i < random_cases; ++i) {
            random_pair(g, f.kind, a, b);
            check_pair(m, f, a, b);
            // Adds 50,000 pairs per operator that set an edge value against a random second
            // operand, which the table alone cannot do.
            if (i % 8 == 0)
                check_pair(m, f, edges[static_cast<std::size_t>(g.range(0, static_cast<int>(edges.size()) - 1))], a);
        }
    }
}

TEST(real_x87, comparisons) {
    pc53 guard;
    mismatches m("comparisons");
    auto check = [&m](ext a, ext b) {
        volatile long double x = ld_of(a), y = ld_of(b);
        real ra = real_of(a), rb = real_of(b);
        // With a NaN on either side only != holds, so want and got are compared for all six
        // operators rather than deriving some from others.
        bool want[] = {x == y, x != y, x<y, x <= y, x> y, x >= y};
        bool got[] = {ra == rb, ra != rb, ra<rb, ra <= rb, ra> rb, ra >= rb};
        static const char* const names[] = {"==", "!=", "<", "<=", ">", ">="};
        for (int i = 0; i < 6; ++i)
            m.check(want[i] == got[i],
                    [&] { return hex(a) + " " + names[i] + " " + hex(b) + ": x87 " + (want[i] ? "true" : "false"); });
    };
    std::vector<ext> edges = boundary_values();
    for (ext a : edges)
        for (ext b : edges) check(a, b);
    operands g(0xc0ffee);
    for (int i = 0; i < random_cases; ++i) {
        // Sign, significand and binade are drawn even when a turns out special; cases 2 to 4 then
        // compare that special with an ordinary value.
        bool negative = g.percent(50);
        std::uint64_t sig = g.significand();
        int binade = g.percent(20) ? g.range(-16440, -16370) : g.whole();
        ext a = g.percent(4) ? g.special() : operands::finite(negative, sig, binade), b;
        switch (g.range(0, 6)) {
            case 0: b = a; break;
            case 1:
                b = a;
                // Flips only the sign bit, which also gives pairs of opposite zeros and
                // infinities.
                b.se ^= 0x8000;
                break;
            // A neighbour one step away in the significand. At all_ones the step goes down, since
            // adding one would need a 54th bit; the next case mirrors this at top_bit.
            case 2: b = operands::finite(negative, sig == all_ones ? sig - 1 : sig + 1, binade); break;
            case 3: b = operands::finite(negative, sig == top_bit ? sig + 1 : sig - 1, binade); break;
            // A shift of 512 binades is one whole block, so normal operands can share the scaled
            // part and differ only in block, or in sign when the offset is zero.
            case 4: b = operands::finite(g.percent(50), sig, clamp(binade + g.range(-1, 1) * 512)); break;
            // Two of the seven outcomes land here, and random_pair replaces a as well as b.
            default: random_pair(g, op::sub, a, b); break;
        }
        check(a, b);
        // The swapped order is checked too, because an ordering error may show on one side only.
        check(b, a);
    }
}

TEST(real_x87, negation) {
    pc53 guard;
    mismatches m("negation");
    auto check = [&m](ext a) {
        volatile long double x = ld_of(a);
        // The hardware negates zeros, infinities and NaNs too, so their signs are compared along
        // with those of finite values.
        volatile long double want = -x;
        real r = -real_of(a);
        m.check(same(ext_of(r), ext_of(want)) && canonical(r),
                [&] { return "-" + hex(a) + ": x87 " + hex(ext_of(want)) + ", real " + hex(ext_of(r)); });
    };
    for (ext a : boundary_values()) check(a);
    operands g(0xfeed);
    for (int i = 0; i < random_cases; ++i) check(g.at(g.whole()));
}

std::string hex64(std::uint64_t b) {
    // 16 digits and the terminator fit with room to spare.
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(b));
    return buf;
}

TEST(real_x87, from_double_and_int) {
    pc53 guard;
    mismatches m("from double");
    // Takes raw bits because a double literal cannot spell a chosen NaN payload or a signalling
    // NaN.
    auto check = [&m](std::uint64_t bits) {
        double d;
        std::memcpy(&d, &bits, sizeof d);
        volatile double x = d;
        volatile long double want = x;
        real r(d);
        m.check(same(ext_of(r), ext_of(want)) && canonical(r),
                [&] { return hex64(bits) + ": x87 " + hex(ext_of(want)) + ", real " + hex(ext_of(r)); });
    };
    // The last four entries are 2^-256, the double just below it, 2^256 and the double just below
    // that: the ends of the scaled window, where the conversion has to change blocks.
    const std::uint64_t edges[] = {
        0,
        1,
        0x000fffffffffffff,
        0x0010000000000000,
        0x7fefffffffffffff,
        0x7ff0000000000000,
        0x7ff0000000000001,
        0x7ff4000000000000,
        0x7ff7ffffffffffff,
        0x7ff8000000000000,
        0x7fffffffffffffff,
        0x3ff0000000000000,
        0x2ff0000000000000,
        0x2fefffffffffffff,
        0x4ff0000000000000,
        0x4fefffffffffffff,
    };
    for (std::uint64_t b : edges) {
        check(b);
        check(b | std::uint64_t{1} << 63);
    }
    operands g(0xd0b1e);
    for (int i = 0; i < random_cases; ++i) {
        std::uint64_t b = g.bits();
        if (g.percent(50)) {  // weight the exponent field's ends
            // Uniform bits seldom hit the ends of the 11-bit exponent field, so half the draws are
            // forced there: zeros and denormals at 0, infinities and NaNs at 0x7ff.
            std::uint64_t e = static_cast<std::uint64_t>(g.percent(50) ? g.range(0, 3) : g.range(0x7fc, 0x7ff));
            b = (b & ~(std::uint64_t{0x7ff} << 52)) | e << 52;
        }
        check(b);
    }

    mismatches mi("from int");
    auto check_int = [&mi](int i) {
        volatile int x = i;
        volatile long double want = x;
        real r(i);
        mi.check(same(ext_of(r), ext_of(want)) && canonical(r),
                 [&] { return std::to_string(i) + ": x87 " + hex(ext_of(want)) + ", real " + hex(ext_of(r)); });
    };
    for (int i : {0, 1, -1, INT_MAX, INT_MIN, INT_MIN + 1, 1 << 30, -(1 << 30)}) check_int(i);
    for (int i = 0; i < random_cases; ++i) {
        // Shifting by 32 to 63 leaves between 32 bits and 1, so small integers turn up as often as
        // large ones.
        auto u = static_cast<std::uint32_t>(g.bits() >> g.range(32, 63));  // of every magnitude
        std::int32_t v;
        std::memcpy(&v, &u, sizeof v);
        // INT_MIN is left as it is, because its negation overflows int.
        check_int(v != INT_MIN && g.percent(50) ? -v : v);
    }
}

TEST(real_x87, to_float_and_double) {
    pc53 guard;
    mismatches mf("to_float"), md("to_double");
    auto check = [&mf, &md](ext a) {
        volatile long double x = ld_of(a);
        // Float and double are each converted straight from the extended value. A to_float that
        // went through double could round twice, and would then differ here.
        volatile float wf = x;
        volatile double wd = x;
        real r = real_of(a);
        float f = eccfit::to_float(r), vf = wf;
        double d = eccfit::to_double(r), vd = wd;
        std::uint32_t fb, wfb;
        std::uint64_t db, wdb;
        // Bits are compared and not values: == would accept a zero of the wrong sign and reject a
        // matching NaN.
        std::memcpy(&fb, &f, 4);
        std::memcpy(&wfb, &vf, 4);
        std::memcpy(&db, &d, 8);
        std::memcpy(&wdb, &vd, 8);
        mf.check(fb == wfb, [&] { return hex(a) + ": x87 " + hex64(wfb) + ", real " + hex64(fb); });
        md.check(db == wdb, [&] { return hex(a) + ": x87 " + hex64(wdb) + ", real " + hex64(db); });
    };
    for (ext a : boundary_values()) check(a);
    operands g(0xf10a7);
    for (int i = 0; i < random_cases; ++i) {
        int pick = g.range(0, 9);
        // Two fifths of the draws surround the float range, from below 2^-149 to above 2^127, two
        // fifths surround the double range, and the rest span everything.
        int binade = pick < 4 ? g.range(-160, 130) : pick < 8 ? g.range(-1085, 1025) : g.whole();
        check(g.at(binade));
    }
}

#else

// Keeps the suite visible as skipped on other platforms, where it would otherwise disappear from
// the results without notice.
TEST(real_x87, needs_x86_64) { GTEST_SKIP() << "the x87 oracle exists on x86-64 only"; }

#endif

}  // namespace
