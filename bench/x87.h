#pragma once
// The x87 unit with its precision control at 53 bits: the arithmetic the
// working real reproduces, used here only as the yardstick.

#if defined(__x86_64__) || defined(__i386__)
#include <fpu_control.h>
#define ECCFIT_HAVE_X87 1

namespace eccfit::bench {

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

}  // namespace eccfit::bench
#endif
