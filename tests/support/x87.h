#pragma once
// The x87 unit with its precision control at 53 bits: the oracle the
// working real is held to. x86-64 only; elsewhere ECCFIT_HAVE_X87 stays
// undefined and the tests that need it skip themselves.

#if defined(__x86_64__) && __has_include(<fpu_control.h>)
#define ECCFIT_HAVE_X87 1

#include <fpu_control.h>

#include <cstdint>
#include <cstring>

#include "kernel/real.h"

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

// A real as the 80-bit register holds it, bit for bit; a NaN keeps its
// sign and payload, its quiet bit at the top of the fraction.
inline long double to_x87(real x) {
    real_parts p = parts(x);
    std::uint64_t mant = 0;
    int biased = 0;
    if (p.kind == real_parts::infinite || p.kind == real_parts::nan) {
        mant = (std::uint64_t{1} << 63) | (p.sig << 11);
        biased = 0x7fff;
    } else if (p.kind == real_parts::finite) {
        int binade = p.exp + 52;
        if (binade >= -16382) {
            mant = p.sig << 11;
            biased = binade + 16383;
        } else {
            int shift = p.exp + 16445;  // the low bits are clear in the underflow zone
            mant = shift >= 0 ? p.sig << shift : p.sig >> -shift;
        }
    }
    unsigned char raw[sizeof(long double)] = {};
    std::memcpy(raw, &mant, 8);
    std::uint16_t top = static_cast<std::uint16_t>(biased | (p.negative ? 0x8000 : 0));
    std::memcpy(raw + 8, &top, 2);
    long double r;
    std::memcpy(&r, raw, sizeof r);
    return r;
}

}  // namespace eccfit::testing
#endif
