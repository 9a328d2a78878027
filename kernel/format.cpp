#include <eccfit/kernel/format.h>

#include <cstdint>
#include <cstring>

#include <eccfit/kernel/bigint.h>
#include <eccfit/kernel/bits.h>
#include <eccfit/kernel/pow5.h>
#include <eccfit/kernel/real_access.h>

namespace eccfit {

namespace {

using detail::bit_length;
using detail::pow5;
using detail::u128;

// Beyond this many digits every finite real prints the same (its exact
// expansion has fewer significant digits and its decimal exponent stays
// below the count), so larger precisions are clamped to it.
constexpr int max_precision = 12000;

// The most digits the one-word path handles: floor(v * 10^s) then has at
// most max_fast + 2 digits, below 2^64.
constexpr int max_fast = 17;
constexpr int max_fast_scale = 27;  // 5^27 < 2^64

// floor(m * log10(2)), exact for |m| <= 16600 (checked against a
// high-precision log over that whole range): the constant is
// floor(2^32 log10 2), which moves m log10 2 by under 4e-6, and no multiple
// of log10 2 there but 0 lies within 2.7e-5 of a whole number. One formula
// for both signs, the arithmetic shift rounding toward minus infinity (as
// every compiler here shifts a negative value), so that no turn
// depends on whether the value is below 1.
int floor_log10_pow2(int m) { return static_cast<int>((std::int64_t{m} * 1292913986) >> 32); }

// The digits of floor(v * 10^s) for v = sig * 2^e, and whether the floor
// dropped a non-zero fraction.
struct scaled {
    char* digits;  // most significant first
    int size;
    bool sticky;
};

// "00" to "99", so that digits go out two at a time.
struct digit_pairs {
    char text[200];
    constexpr digit_pairs() noexcept : text() {
        for (int i = 0; i < 100; ++i) {
            text[2 * i] = static_cast<char>('0' + i / 10);
            text[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr digit_pairs pairs{};

// Writes the eight digits of q < 10^8 before p, leading zeros included,
// in one store: the two halves in 32-bit lanes of a word, then their pairs
// in 16-bit lanes, then the digits in bytes, each lane split by a product
// and a shift that is exact over the lane's range (x / 100 as
// x * 10486 >> 20 below 10^4, x / 10 as x * 103 >> 10 below 100). The
// first digit lands in the lowest byte, the first in memory on a
// little-endian machine; a big-endian one swaps the bytes.
char* write_eight(std::uint32_t q, char* p) {
    const std::uint64_t halves = (q / 10000) | (static_cast<std::uint64_t>(q % 10000) << 32);
    const std::uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007f0000007f;
    const std::uint64_t twos = hundreds | ((halves - hundreds * 100) << 16);
    const std::uint64_t tens = ((twos * 103) >> 10) & 0x000f000f000f000f;
    std::uint64_t w = tens | ((twos - tens * 10) << 8) | 0x3030303030303030;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    w = __builtin_bswap64(w);
#endif
    std::memcpy(p - 8, &w, sizeof w);
    return p - 8;
}

// The digits of q, ending at end; their count.
int write_u64(std::uint64_t q, char* end) {
    char* p = end;
    while (q >= 100000000) {
        p = write_eight(static_cast<std::uint32_t>(q % 100000000), p);
        q /= 100000000;
    }
    auto top = static_cast<std::uint32_t>(q);
    while (top >= 100) {
        p -= 2;
        std::memcpy(p, pairs.text + 2 * (top % 100), 2);
        top /= 100;
    }
    if (top >= 10) {
        p -= 2;
        std::memcpy(p, pairs.text + 2 * top, 2);
    } else {
        *--p = static_cast<char>('0' + top);
    }
    return static_cast<int>(end - p);
}

// One- and two-word arithmetic for moderate scales: the common case.
bool scale_fast(std::uint64_t sig, int e, int s, std::uint64_t& q, bool& sticky) {
    int m = e + s;  // v * 10^s = sig * 5^s * 2^m
    if (s >= 0) {
        u128 p = static_cast<u128>(sig) * pow5(s);
        if (m >= 0) {
            q = static_cast<std::uint64_t>(p << m);
            sticky = false;
        } else {
            int sh = -m;
            if (sh >= 128) return false;
            q = static_cast<std::uint64_t>(p >> sh);
            sticky = (p & ((static_cast<u128>(1) << sh) - 1)) != 0;
        }
        return true;
    }
    std::uint64_t d = pow5(-s);
    if (m >= 0) {
        if (m >= 64) return false;
        u128 num = static_cast<u128>(sig) << m;
        q = static_cast<std::uint64_t>(num / d);
        sticky = num % d != 0;
    } else {
        int sh = -m;
        if (sh >= 64) return false;
        std::uint64_t a = sig / d;
        q = a >> sh;
        sticky = sig % d != 0 || (a & ((std::uint64_t{1} << sh) - 1)) != 0;
    }
    return true;
}

std::string scale_big(std::uint64_t sig, int e, int s, bool& sticky) {
    int m = e + s;
    bigint q;
    if (s >= 0) {
        q = power(5, static_cast<unsigned>(s));
        q *= sig;
        if (m >= 0) {
            q <<= m;
            sticky = false;
        } else {
            sticky = q.low_bits(-m);
            q >>= -m;
        }
    } else {
        bigint num(sig), den = power(5, static_cast<unsigned>(-s));
        if (m >= 0)
            num <<= m;
        else
            den <<= -m;
        quotient qr = divmod(num, den);
        q = std::move(qr.q);
        sticky = !qr.r.is_zero();
    }
    return q.to_decimal();
}

char* put_exponent(char* p, int x) {
    *p++ = 'e';
    *p++ = x < 0 ? '-' : '+';
    unsigned u = static_cast<unsigned>(x < 0 ? -x : x);
    char buf[12];
    char* end = buf + sizeof buf;
    int len = write_u64(u, end);
    if (len < 2) *p++ = '0';
    std::memcpy(p, end - len, static_cast<std::size_t>(len));
    return p + len;
}

// Copies count bytes; with room, a fixed block that holds any count the
// one-word path has (at most max_fast), which the compiler copies in a few
// moves rather than a call: both ends then have that block's room.
constexpr int fixed_block = 24;
static_assert(max_fast <= fixed_block, "a block holds the one-word path's digits");

template <bool room>
char* put(char* p, const char* from, int count) {
    if (room)
        std::memcpy(p, from, fixed_block);
    else
        std::memcpy(p, from, static_cast<std::size_t>(count));
    return p + count;
}

// n significant digits of v and the decimal exponent of the first.
struct decimal {
    const char* digits;
    int size;  // the digits up to the last non-zero one, at least one
    int exponent;
};

// The decimal tie rule: whether the dropped part rounds the kept digits
// up, given its first digit, whether anything non-zero follows that, and
// whether the last kept digit is odd. Half goes to even.
bool rounds_up(int first, bool beyond, bool odd) { return first > 5 || (first == 5 && (beyond || odd)); }

// The digits of floor(v * 10^s) rounded once to n digits: the sticky bit
// and the digits beyond the n-th say which side of half the dropped part
// lies. A carry out of the first digit gives 1 and one more in the
// exponent.
decimal round_digits(scaled d, int n, int s) {
    int x = d.size - 1 - s;
    int first = d.digits[n] - '0';
    bool beyond = d.sticky;
    for (int i = n + 1; first == 5 && i < d.size && !beyond; ++i) beyond = d.digits[i] != '0';
    if (rounds_up(first, beyond, (d.digits[n - 1] - '0') % 2 != 0)) {
        int i = n - 1;
        while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
        if (i < 0) {
            d.digits[0] = '1';
            ++x;
        } else {
            ++d.digits[i];
        }
    }
    int len = n;
    while (len > 1 && d.digits[len - 1] == '0') --len;
    return {d.digits, len, x};
}

// 10^0 .. 10^19.
constexpr detail::power_table<10, 20> pow10s{};

// The n digits of q, leading zeros included, ending at end: the count
// alone steers the loops, so that a column of one precision takes the same
// turns every time.
void write_digits(std::uint64_t q, int n, char* end) {
    char* p = end;
    // n <= max_fast: at most two blocks of eight, written as two steps so
    // that compilers see the bound on what is written before end.
    static_assert(max_fast < 24, "two blocks of eight and the pairs below them");
    for (int block = 0; block < 2 && n >= 8; ++block, n -= 8) {
        p = write_eight(static_cast<std::uint32_t>(q % 100000000), p);
        q /= 100000000;
    }
    auto rest = static_cast<std::uint32_t>(q);
    for (; n >= 2; n -= 2) {
        p -= 2;
        std::memcpy(p, pairs.text + 2 * (rest % 100), 2);
        rest /= 100;
    }
    if (n > 0) *--p = static_cast<char>('0' + rest);
}

// The same for q = floor(v * 10^s) in one word, rounded before its digits
// are written (into buf, which ends at end): n + 1 or n + 2 digits, so one
// or two to drop. The choices are selections rather than branches: which
// way a value's last digits fall is as good as random.
decimal round_word(std::uint64_t q, bool sticky, int n, int s, char* end) {
    const bool wide = q >= pow10s.v[n + 1];        // n + 2 digits
    const std::uint64_t lead = wide ? q / 10 : q;  // n + 1 digits
    std::uint64_t kept = lead / 10;
    const int first = static_cast<int>(lead % 10);
    const bool beyond = sticky | (wide & (q % 10 != 0));
    int x = n + static_cast<int>(wide) - s;
    kept += static_cast<std::uint64_t>((first > 5) | ((first == 5) & (beyond | ((kept & 1) != 0))));
    if (kept == pow10s.v[n]) {
        kept = pow10s.v[n - 1];
        ++x;
    }
    write_digits(kept, n, end);  // kept has n digits
    char* digits = end - n;
    int len = n;
    while (len > 1 && digits[len - 1] == '0') --len;
    return {digits, len, x};
}

// The most characters layout writes beyond n digits: a point and either an
// exponent (e-16496) or the zeros after "0." (at most four).
constexpr int max_layout_extra = 8;

// Lays the digits out in the general notation for precision n, from p on;
// returns the end. With room, fixed blocks are copied (see put).
template <bool room>
char* layout(char* p, decimal d, int n) {
    const char* digits = d.digits;
    int len = d.size, x = d.exponent;
    if (x < -4 || x >= n) {
        *p++ = digits[0];
        if (len > 1) {
            *p++ = '.';
            p = put<room>(p, digits + 1, len - 1);
        }
        return put_exponent(p, x);
    }
    if (x >= 0) {
        int whole = x + 1;
        if (len <= whole) {
            p = put<room>(p, digits, len);
            for (int i = len; i < whole; ++i) *p++ = '0';
            return p;
        }
        p = put<room>(p, digits, whole);
        *p++ = '.';
        return put<room>(p, digits + whole, len - whole);
    }
    *p++ = '0';
    *p++ = '.';
    for (int i = 0; i < -x - 1; ++i) *p++ = '0';
    return put<room>(p, digits, len);
}

}  // namespace

void format_to(std::string& out, real x, int precision) {
    real_parts v = detail::unpack(x);
    if (v.kind != real_parts::finite) {
        if (v.negative) out += '-';
        out += v.kind == real_parts::zero ? "0" : v.kind == real_parts::infinite ? "inf" : "nan";
        return;
    }
    int n = precision < 0 ? 6 : precision == 0 ? 1 : precision > max_precision ? max_precision : precision;
    int top = bit_length(v.sig) + v.exp;  // v in [2^(top-1), 2^top)
    // With k = floor(log10 v) or one less, floor(v * 10^s) has n + 1 or
    // n + 2 digits: at least one beyond the last kept, for the rounding.
    int s = n - floor_log10_pow2(top - 1);
    std::uint64_t q;
    bool sticky;
    if (n <= max_fast && s >= -max_fast_scale && s <= max_fast_scale && scale_fast(v.sig, v.exp, s, q, sticky)) {
        // Both with a fixed block's room past what they hold.
        char digits[20 + fixed_block] = {};
        decimal d = round_word(q, sticky, n, s, digits + 20);
        // The sign is written always and kept or covered by the text.
        char text[1 + max_fast + max_layout_extra + fixed_block];
        text[0] = '-';
        char* end = layout<true>(text + static_cast<int>(v.negative), d, n);
        // By count: appending a pointer range goes through the general replace.
        out.append(text, static_cast<std::size_t>(end - text));
        return;
    }
    if (v.negative) out += '-';
    std::string digits = scale_big(v.sig, v.exp, s, sticky);
    decimal d = round_digits({&digits[0], static_cast<int>(digits.size()), sticky}, n, s);
    std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(n + max_layout_extra));
    out.resize(static_cast<std::size_t>(layout<false>(&out[start], d, n) - out.data()));
}

std::string format(real x, int precision) {
    std::string out;
    format_to(out, x, precision);
    return out;
}

}  // namespace eccfit
