#pragma once
// The x87 unit with its precision control at 53 bits: the oracle the
// working real is held to. x86-64 only; elsewhere ECCFIT_HAVE_X87 stays
// undefined and the tests that need it skip themselves.

#if defined(__x86_64__) && __has_include(<fpu_control.h>)
#define ECCFIT_HAVE_X87 1

#include <fpu_control.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <eccfit/kernel/real.h>

namespace eccfit::testing {

// Precision control at 53 bits for the life of the guard.
class x87_precision_53 {
public:
    x87_precision_53() {
        _FPU_GETCW(saved_);
        fpu_control_t cw = (saved_ & ~_FPU_EXTENDED) | _FPU_DOUBLE;
        _FPU_SETCW(cw);
    }
    ~x87_precision_53() { _FPU_SETCW(saved_); }
    x87_precision_53(const x87_precision_53&) = delete;
    x87_precision_53& operator=(const x87_precision_53&) = delete;

private:
    fpu_control_t saved_;
};

// The extended format's memory layout: a 64-bit significand with an
// explicit integer bit, then the sign and a 15-bit biased exponent.
struct ext {
    std::uint64_t sig;
    std::uint16_t se;
};

inline bool same(ext a, ext b) { return a.sig == b.sig && a.se == b.se; }

inline std::string hex(ext x) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04x:%016llx", x.se, static_cast<unsigned long long>(x.sig));
    return buf;
}

// A real as the 80-bit register holds it, bit for bit; a NaN keeps its
// sign and payload, its quiet bit at the top of the fraction.
inline ext ext_of(real x) {
    real_parts p = parts(x);
    std::uint16_t s = p.negative ? 0x8000 : 0;
    switch (p.kind) {
        case real_parts::zero: return {0, s};
        case real_parts::infinite: return {std::uint64_t{1} << 63, static_cast<std::uint16_t>(s | 0x7fff)};
        case real_parts::nan: return {(std::uint64_t{1} << 63) | (p.sig << 11), static_cast<std::uint16_t>(s | 0x7fff)};
        case real_parts::finite: break;
    }
    int binade = p.exp + 52;
    if (binade >= -16382) return {p.sig << 11, static_cast<std::uint16_t>(s | (binade + 16383))};
    int shift = p.exp + 16445;  // denormal: sig * 2^-16445; the low bits are clear in the underflow zone
    return {shift >= 0 ? p.sig << shift : p.sig >> -shift, s};
}

inline ext ext_of(long double x) {
    unsigned char b[sizeof x];
    std::memcpy(b, &x, sizeof x);
    ext r;
    std::memcpy(&r.sig, b, 8);
    std::memcpy(&r.se, b + 8, 2);
    return r;
}

inline long double ld_of(ext x) {
    unsigned char b[sizeof(long double)] = {};
    std::memcpy(b, &x.sig, 8);
    std::memcpy(b + 8, &x.se, 2);
    long double r;
    std::memcpy(&r, b, sizeof r);
    return r;
}

// Whether the value needs no more than the 53 bits a real holds: what
// every result at precision control 53 satisfies.
inline bool fits_53_bits(ext x) { return (x.se & 0x7fff) == 0x7fff || (x.sig & 0x7ff) == 0; }

// The real of an extended value with at most 53 significant bits (and a
// NaN's top 52 fraction bits, quietened).
inline real real_of(ext x) {
    bool negative = (x.se & 0x8000) != 0;
    int be = x.se & 0x7fff;
    if (be == 0x7fff) {
        if ((x.sig << 1) == 0) return infinity(negative);
        std::uint64_t b = (negative ? std::uint64_t{1} << 63 : 0) | (std::uint64_t{0x7ff} << 52) |
                          ((x.sig >> 11) & ((std::uint64_t{1} << 52) - 1));
        double d;
        std::memcpy(&d, &b, sizeof d);
        return real(d);
    }
    if (be == 0) return make_real(negative, x.sig, -16445);
    return make_real(negative, x.sig, be - 16383 - 63);
}

inline long double to_x87(real x) { return ld_of(ext_of(x)); }
inline real from_x87(long double x) { return real_of(ext_of(x)); }

}  // namespace eccfit::testing
#endif
