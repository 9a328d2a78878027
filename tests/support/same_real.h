#pragma once
// Bit-for-bit equality of reals for the tests: kind, sign, significand and
// exponent, a NaN's payload included, with both sides shown on failure.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <eccfit/kernel/real.h>

namespace eccfit::testing {

inline std::string show(real x) {
    real_parts p = parts(x);
    char buf[96];
    const char* kind[] = {"zero", "finite", "inf", "nan"};
    std::snprintf(buf, sizeof buf, "%s%s sig=0x%llx exp=%d", p.negative ? "-" : "+", kind[p.kind],
                  static_cast<unsigned long long>(p.sig), p.exp);
    return buf;
}

inline ::testing::AssertionResult same(real a, real b) {
    real_parts p = parts(a), q = parts(b);
    bool eq = p.kind == q.kind && p.negative == q.negative;
    if (eq && (p.kind == real_parts::finite || p.kind == real_parts::nan)) eq = p.sig == q.sig && p.exp == q.exp;
    if (eq) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << show(a) << " vs " << show(b);
}

}  // namespace eccfit::testing
