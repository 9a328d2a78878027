#include <eccfit/kernel/real.h>
#include <eccfit/kernel/real_access.h>

#include <eccfit/kernel/bits.h>
#include <eccfit/kernel/nan_rules.h>

#include <limits>
#include <utility>

// The slow paths. Each finite operation is done by one hardware double
// operation on operands scaled by a power of two, chosen so that the
// hardware's single rounding is the one the extended format needs:
//  - results at or above 2^-16382 are scaled into [1, 4), where the double
//    rounds to 53 bits;
//  - results that may lie below 2^-16382 are scaled by 2^15360, which maps
//    the extended format's underflow zone (quantum 2^-16434) onto the
//    double's own subnormal range (quantum 2^-1074).

namespace eccfit {

using detail::bits_of;
using detail::double_of;
using detail::pow2;
using detail::real_access;
using detail::signed_zero;

namespace {

constexpr int min_normal_binade = -16382;
constexpr int max_binade = 16383;
constexpr int underflow_shift = 15360;  // 2^-16434 * 2^15360 = 2^-1074

int floor_div(int a, int b) noexcept {
    int q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// |x| * 2^shift as a double; exact because callers pick the shift so the
// value is a multiple of 2^-1074 inside the double range.
double to_scaled(const real_parts& p, int shift) noexcept {
    double m = double_of((std::uint64_t{1023} << 52) | (p.sig & detail::fraction_mask));  // [1, 2)
    int n = p.exp + 52 + shift;
    if (n >= -1022) return m * pow2(n);
    return (m * pow2(n + 600)) * pow2(-600);
}

// The real x * 2^shift, exactly; x is any finite double.
real from_scaled(double x, int shift) noexcept {
    std::uint64_t b = bits_of(x);
    bool negative = (b & detail::sign_mask) != 0;
    int be = static_cast<int>((b >> 52) & 0x7ff);
    std::uint64_t f = b & detail::fraction_mask;
    if (be == 0 && f == 0) return signed_zero(negative);
    if (be == 0) return make_real(negative, f, -1074 + shift);
    return make_real(negative, f | detail::hidden_bit, be - 1075 + shift);
}

double signed_scaled(const real_parts& p, int shift) noexcept {
    double m = to_scaled(p, shift);
    return p.negative ? -m : m;
}

}  // namespace

real_parts parts(real x) noexcept { return detail::unpack(x); }

real make_real(bool negative, std::uint64_t sig, int exp) noexcept {
    if (sig == 0) return signed_zero(negative);
    while (sig >= (std::uint64_t{1} << 53)) {
        sig >>= 1;
        ++exp;
    }
    while (sig < detail::hidden_bit) {
        sig <<= 1;
        --exp;
    }
    int binade = exp + 52;
    if (binade > max_binade) return infinity(negative);
    int k = floor_div(binade + 256, real_access::block_bits);
    int e = binade - real_access::block_bits * k;  // [-256, 255]
    std::uint64_t b = (negative ? detail::sign_mask : 0) | (static_cast<std::uint64_t>(e + 1023) << 52) |
                      (sig & detail::fraction_mask);
    return real_access::from_raw(double_of(b), k);
}

real infinity(bool negative) noexcept {
    return real_access::from_raw(
        negative ? -double_of(std::uint64_t{0x7ff} << 52) : double_of(std::uint64_t{0x7ff} << 52),
        real_access::special_block);
}

namespace detail {

real from_double_slow(double x) noexcept {
    if (x != x) return real_access::from_raw(quieten(x), real_access::special_block);
    std::uint64_t b = bits_of(x);
    if (((b >> 52) & 0x7ff) == 0x7ff) return infinity((b & sign_mask) != 0);
    return from_scaled(x, 0);
}

real add_slow(double ad, int ak, double bd, int bk) noexcept {
    real a = real_access::from_raw(ad, ak), b = real_access::from_raw(bd, bk);
    real_parts pa = parts(a), pb = parts(b);
    if (pa.kind == real_parts::nan || pb.kind == real_parts::nan) return propagate_nan(a, b);
    if (pa.kind == real_parts::infinite) {
        if (pb.kind == real_parts::infinite && pa.negative != pb.negative) return default_nan();
        return a;
    }
    if (pb.kind == real_parts::infinite) return b;
    if (pa.kind == real_parts::zero) return pb.kind == real_parts::zero ? signed_zero(pa.negative && pb.negative) : b;
    if (pb.kind == real_parts::zero) return a;
    if (pa.exp < pb.exp) {
        std::swap(pa, pb);
        std::swap(a, b);
    }
    // The smaller one lies below a quarter unit of the larger one's last place.
    if (pa.exp - pb.exp > 60) return a;
    int top = pa.exp + 52;
    if (top >= min_normal_binade + 64) {
        // Cancellation down into the underflow zone is exact (both are
        // multiples of 2^-16434), so 53-bit rounding is right throughout.
        double s = signed_scaled(pa, -top) + signed_scaled(pb, -top);
        return from_scaled(s, top);
    }
    double s = signed_scaled(pa, underflow_shift) + signed_scaled(pb, underflow_shift);
    return from_scaled(s, -underflow_shift);
}

real sub_slow(double ad, int ak, double bd, int bk) noexcept {
    real a = real_access::from_raw(ad, ak), b = real_access::from_raw(bd, bk);
    if (a.is_nan() || b.is_nan()) return propagate_nan(a, b);
    return add_slow(ad, ak, -bd, bk);
}

real mul_slow(double ad, int ak, double bd, int bk) noexcept {
    real a = real_access::from_raw(ad, ak), b = real_access::from_raw(bd, bk);
    real_parts pa = parts(a), pb = parts(b);
    if (pa.kind == real_parts::nan || pb.kind == real_parts::nan) return propagate_nan(a, b);
    bool negative = pa.negative != pb.negative;
    if (pa.kind == real_parts::infinite || pb.kind == real_parts::infinite) {
        if (pa.kind == real_parts::zero || pb.kind == real_parts::zero) return default_nan();
        return infinity(negative);
    }
    if (pa.kind == real_parts::zero || pb.kind == real_parts::zero) return signed_zero(negative);
    int e = pa.exp + pb.exp + 104;  // value = ma * mb * 2^e with ma, mb in [1, 2)
    if (e > max_binade) return infinity(negative);
    if (e + 2 <= -16435) return signed_zero(negative);
    double ma = to_scaled(pa, -pa.exp - 52), mb = to_scaled(pb, -pb.exp - 52);
    double m;
    if (e >= min_normal_binade) {
        m = ma * mb;
        if (negative) m = -m;
        return from_scaled(m, e);
    }
    int t = e + underflow_shift;
    m = (ma * pow2(-600)) * (mb * pow2(t + 600));
    if (negative) m = -m;
    return from_scaled(m, -underflow_shift);
}

real div_slow(double ad, int ak, double bd, int bk) noexcept {
    real a = real_access::from_raw(ad, ak), b = real_access::from_raw(bd, bk);
    real_parts pa = parts(a), pb = parts(b);
    if (pa.kind == real_parts::nan || pb.kind == real_parts::nan) return propagate_nan(a, b);
    bool negative = pa.negative != pb.negative;
    if (pa.kind == real_parts::infinite) return pb.kind == real_parts::infinite ? default_nan() : infinity(negative);
    if (pb.kind == real_parts::infinite) return signed_zero(negative);
    if (pb.kind == real_parts::zero) return pa.kind == real_parts::zero ? default_nan() : infinity(negative);
    if (pa.kind == real_parts::zero) return signed_zero(negative);
    int e = pa.exp - pb.exp;  // value = (ma / mb) * 2^e, ma / mb in (1/2, 2)
    if (e - 1 > max_binade) return infinity(negative);
    if (e + 1 <= -16435) return signed_zero(negative);
    double ma = to_scaled(pa, -pa.exp - 52), mb = to_scaled(pb, -pb.exp - 52);
    double m;
    if (e - 1 >= min_normal_binade) {
        m = ma / mb;
        if (negative) m = -m;
        return from_scaled(m, e);
    }
    int t = e + underflow_shift;
    m = (ma * pow2(-540)) / (mb * pow2(-540 - t));
    if (negative) m = -m;
    return from_scaled(m, -underflow_shift);
}

}  // namespace detail

float to_float(real x) noexcept {
    real_parts p = parts(x);
    switch (p.kind) {
        case real_parts::nan: return detail::narrow_nan(x);
        case real_parts::infinite:
            return p.negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
        case real_parts::zero: return p.negative ? -0.0f : 0.0f;
        case real_parts::finite: break;
    }
    int binade = p.exp + 52;
    if (binade > 200)
        return p.negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    if (binade < -200) return p.negative ? -0.0f : 0.0f;
    // Exact as a double here, so the one rounding is the conversion's own.
    return static_cast<float>(signed_scaled(p, 0));
}

double to_double(real x) noexcept {
    real_parts p = parts(x);
    switch (p.kind) {
        case real_parts::nan:
        case real_parts::infinite:
        case real_parts::zero: return real_access::scaled(x);
        case real_parts::finite: break;
    }
    int binade = p.exp + 52;
    if (binade > 1023)
        return p.negative ? -double_of(std::uint64_t{0x7ff} << 52) : double_of(std::uint64_t{0x7ff} << 52);
    if (binade < -1080) return p.negative ? -0.0 : 0.0;
    double m = double_of((std::uint64_t{1023} << 52) | (p.sig & detail::fraction_mask));
    double v = binade >= -1022 ? m * pow2(binade) : (m * pow2(binade + 600)) * pow2(-600);
    return p.negative ? -v : v;
}

}  // namespace eccfit
