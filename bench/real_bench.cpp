// The working real's operations against long double on the x87 unit at
// 53-bit precision: dependent chains (latency) and independent streams
// (throughput).

#include <benchmark/benchmark.h>

#include <eccfit/kernel/real.h>
#include <eccfit/tests/support/x87.h>

namespace {

using eccfit::real;

constexpr int chain = 1024;

template <typename T, typename Op>
void run_chain(benchmark::State& state, T start, T operand, Op op) {
    for (auto _ : state) {
        T x = start;
        benchmark::DoNotOptimize(operand);
        for (int i = 0; i < chain; ++i) x = op(x, operand);
        benchmark::DoNotOptimize(x);
    }
    state.SetItemsProcessed(state.iterations() * chain);
}

// The models' hot step: acc = (term + acc) / divisor.
template <typename T>
void run_accumulate(benchmark::State& state, T term, T divisor) {
    for (auto _ : state) {
        T acc = T(0);
        benchmark::DoNotOptimize(term);
        for (int i = 0; i < chain; ++i) {
            acc = term + acc;
            acc = acc / divisor;
        }
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * chain);
}

// Values that stay near 1, so every step takes the common path.
void real_add(benchmark::State& s) {
    run_chain(s, real(1.0), real(1e-3), [](real a, real b) { return a + b; });
}
void real_mul(benchmark::State& s) {
    run_chain(s, real(1.0), real(1.0000001), [](real a, real b) { return a * b; });
}
void real_div(benchmark::State& s) {
    run_chain(s, real(1.0), real(1.0000001), [](real a, real b) { return a / b; });
}
void real_accumulate(benchmark::State& s) { run_accumulate(s, real(1e-20), real(58905)); }
// Dividing down through the whole exponent range: every 32nd step rebases,
// the last ones cross the underflow zone.
void real_div_descent(benchmark::State& s) {
    run_chain(s, real(1.0), real(58905), [](real a, real b) { return a / b; });
}
BENCHMARK(real_add);
BENCHMARK(real_mul);
BENCHMARK(real_div);
BENCHMARK(real_accumulate);
BENCHMARK(real_div_descent);

#ifdef ECCFIT_HAVE_X87
using eccfit::testing::x87_precision_53;
using ld = long double;

void long_double_add(benchmark::State& s) {
    x87_precision_53 pc;
    run_chain(s, ld(1.0), ld(1e-3), [](ld a, ld b) { return a + b; });
}
void long_double_mul(benchmark::State& s) {
    x87_precision_53 pc;
    run_chain(s, ld(1.0), ld(1.0000001), [](ld a, ld b) { return a * b; });
}
void long_double_div(benchmark::State& s) {
    x87_precision_53 pc;
    run_chain(s, ld(1.0), ld(1.0000001), [](ld a, ld b) { return a / b; });
}
void long_double_accumulate(benchmark::State& s) {
    x87_precision_53 pc;
    run_accumulate(s, ld(1e-20), ld(58905));
}
void long_double_div_descent(benchmark::State& s) {
    x87_precision_53 pc;
    run_chain(s, ld(1.0), ld(58905), [](ld a, ld b) { return a / b; });
}
BENCHMARK(long_double_add);
BENCHMARK(long_double_mul);
BENCHMARK(long_double_div);
BENCHMARK(long_double_accumulate);
BENCHMARK(long_double_div_descent);
#endif

}  // namespace
