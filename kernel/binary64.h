#pragma once
// The working real rests on every double operation being one IEEE binary64
// rounding. Settings that break that stop the build here: intermediates
// kept wider (FLT_EVAL_METHOD other than 0, as with the x87 unit's
// registers on 32-bit x86 or under -mfpmath=387), fast-math, which
// reorders and fuses, and finite-math-only, under which NaN and infinity
// tests fold away although the models compute both. Fused multiply-add
// contraction leaves no macro
// behind; the build switches it off and its configure step checks that.

#include <cfloat>

#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error \
    "eccfit: double operations are not rounded once to binary64 here (FLT_EVAL_METHOD is not 0); on x86 compile with -msse2 -mfpmath=sse"
#endif

#if defined(__FAST_MATH__)
#error "eccfit: fast-math reorders and fuses double operations; build without -ffast-math"
#endif

#if defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
#error "eccfit: finite-math-only assumes no NaN or infinity, which the models compute; build without -ffinite-math-only"
#endif
