// The two-word 128-bit integer: against the compiler's unsigned __int128
// over random operands where there is one, and everywhere by the identities
// division must keep (q * d + r = a, r < d), with divisors of every size and
// the corners of the trial digit's correction.

#include <eccfit/kernel/u128.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

using eccfit::detail::u128_words;
using std::uint64_t;

// Operands whose words are often all ones, zero, or a single bit, where
// carries and corrections go wrong.
uint64_t word(std::mt19937_64& rng) {
    switch (rng() % 6) {
        case 0: return ~uint64_t{0};
        case 1: return 0;
        case 2: return uint64_t{1} << (rng() % 64);
        case 3: return rng() >> (rng() % 64);
        default: return rng();
    }
}

u128_words operand(std::mt19937_64& rng) { return {word(rng), word(rng)}; }

TEST(u128_words, division_identity) {
    std::mt19937_64 rng(20261226);
    for (int i = 0; i < 200000; ++i) {
        u128_words a = operand(rng);
        uint64_t d = word(rng);
        if (d == 0) d = 1 + (rng() >> 1);
        uint64_t r = 0;
        u128_words q = u128_words::divide(a, d, r);
        ASSERT_LT(r, d);
        ASSERT_TRUE(q * d + r == a) << a.high() << ":" << a.low() << " / " << d;
        ASSERT_TRUE(a % d == r);
    }
}

TEST(u128_words, division_corners) {
    const uint64_t top = ~uint64_t{0};
    struct row {
        u128_words a;
        uint64_t d, q_high, q_low, r;
    } rows[] = {
        {{top, top}, top, 1, 1, 0},
        {{top, top}, 1, top, top, 0},
        {{0, top}, uint64_t{1} << 32, 0, 0xffffffff, 0xffffffff},
        {{uint64_t{1} << 63, 0}, (uint64_t{1} << 63) + 1, 0, top - 1, 2},
        {{top - 1, top}, top, 0, top, top - 1},
        {{0x7fffffff, 0}, 0x80000001, 0, 0xfffffffc00000007, 0x7ffffff9},
    };
    for (const row& t : rows) {
        uint64_t r = 0;
        u128_words q = u128_words::divide(t.a, t.d, r);
        EXPECT_EQ(q.high(), t.q_high);
        EXPECT_EQ(q.low(), t.q_low);
        EXPECT_EQ(r, t.r);
    }
}

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 native;

native native_of(u128_words a) { return (static_cast<native>(a.high()) << 64) | a.low(); }

void expect_same(u128_words got, native want) {
    ASSERT_EQ(got.high(), static_cast<uint64_t>(want >> 64));
    ASSERT_EQ(got.low(), static_cast<uint64_t>(want));
}

TEST(u128_words, against_int128) {
    std::mt19937_64 rng(1226);
    for (int i = 0; i < 200000; ++i) {
        u128_words a = operand(rng), b = operand(rng);
        native na = native_of(a), nb = native_of(b);
        int n = static_cast<int>(rng() % 128);
        uint64_t d = word(rng) | 1;
        expect_same(a + b, na + nb);
        expect_same(a - b, na - nb);
        expect_same(a * b, na * nb);
        expect_same(u128_words::product(a.low(), b.low()), static_cast<native>(a.low()) * b.low());
        expect_same(a << n, na << n);
        expect_same(a >> n, na >> n);
        expect_same(a | b, na | nb);
        expect_same(a & b, na & nb);
        expect_same(a / d, na / d);
        expect_same(a % d, na % d);
        ASSERT_EQ(a < b, na < nb);
        ASSERT_EQ(a == b, na == nb);
        ASSERT_EQ(static_cast<bool>(a), na != 0);
    }
}
#endif

}  // namespace
