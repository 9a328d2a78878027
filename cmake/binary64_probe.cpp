// Configure-time probe: does this compiler, with the project's options,
// round every double operation once to binary64? Exit status 0 if so.
#include <eccfit/kernel/binary64.h>

// Kept out of line and fed through volatiles, so that nothing is folded at
// compile time.
double multiply_add(double a, double b, double c);
double multiply_add(double a, double b, double c) { return a * b + c; }

int main() {
    // a * b = 1 - 2^-60 exactly, which rounds to 1: the sum is then 0. Fused,
    // or with the product kept in a wider register, it is -2^-60.
    volatile double a = 1 + 0x1p-30, b = 1 - 0x1p-30, c = -1;
    return multiply_add(a, b, c) == 0 ? 0 : 1;
}
