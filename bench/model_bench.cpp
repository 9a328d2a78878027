// Each model's pass in the working real against the same pass in long
// double on the x87 unit at 53-bit precision.

#include <benchmark/benchmark.h>

#include "tests/oracle/long_double_models.h"
#include "secded/secded_model.h"
#include "symbol/double_chip_model.h"
#include "symbol/single_chip_model.h"
#include "tests/support/x87.h"

namespace {

using eccfit::real;

// Rates for the symbol passes: 0.1 ... 1.2, and the same with slot 5 at 0,
// whose transient sums sink far below the double range.
constexpr double tenths[12] = {0.1, 0.3, 0.5, 0.7, 0.9, 1.1, 0.2, 0.4, 0.6, 0.8, 1.0, 1.2};
constexpr double late_zero[12] = {0.1, 0.3, 0.5, 0.7, 0.9, 0, 0.2, 0.4, 0.6, 0.8, 1.0, 1.2};

eccfit::symbol_command_line line(const double (&rates)[12]) {
    eccfit::symbol_command_line l;
    l.scale_factor = real(1);
    l.device_count = real(36);
    for (int s = 0; s < 12; ++s) l.fit_rates[s] = real(rates[s]);
    return l;
}

void secded_real(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(eccfit::secded_class_rates());
}
BENCHMARK(secded_real);

template <const double (&rates)[12]>
void single_chip_real(benchmark::State& state) {
    auto in = eccfit::make_single_chip_inputs(line(rates));
    for (auto _ : state) {
        benchmark::DoNotOptimize(in);
        benchmark::DoNotOptimize(eccfit::single_chip_class_rates(in));
    }
}
BENCHMARK_TEMPLATE(single_chip_real, tenths);
BENCHMARK_TEMPLATE(single_chip_real, late_zero);

template <const double (&rates)[12]>
void double_chip_real(benchmark::State& state) {
    auto in = eccfit::make_double_chip_inputs(line(rates));
    for (auto _ : state) {
        benchmark::DoNotOptimize(in);
        benchmark::DoNotOptimize(eccfit::double_chip_class_rates(in));
    }
}
BENCHMARK_TEMPLATE(double_chip_real, tenths);
BENCHMARK_TEMPLATE(double_chip_real, late_zero);

// Eight configurations side by side, per configuration.
template <const double (&rates)[12]>
void single_chip_grouped(benchmark::State& state) {
    eccfit::single_chip_inputs in[8];
    for (auto& x : in) x = eccfit::make_single_chip_inputs(line(rates));
    eccfit::class_rates out[8];
    for (auto _ : state) {
        benchmark::DoNotOptimize(in);
        eccfit::single_chip_class_rates(in, out, 8);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK_TEMPLATE(single_chip_grouped, tenths);
BENCHMARK_TEMPLATE(single_chip_grouped, late_zero);

#ifdef ECCFIT_HAVE_X87
using eccfit::testing::x87_precision_53;

void secded_long_double(benchmark::State& state) {
    x87_precision_53 pc;
    for (auto _ : state) benchmark::DoNotOptimize(eccfit::oracle::secded_pass());
}
BENCHMARK(secded_long_double);

template <const double (&rates)[12]>
void single_chip_long_double(benchmark::State& state) {
    x87_precision_53 pc;
    long double r[12];
    for (int s = 0; s < 12; ++s) r[s] = rates[s];
    for (auto _ : state) {
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(eccfit::oracle::single_chip_pass(36, r));
    }
}
BENCHMARK_TEMPLATE(single_chip_long_double, tenths);
BENCHMARK_TEMPLATE(single_chip_long_double, late_zero);

template <const double (&rates)[12]>
void double_chip_long_double(benchmark::State& state) {
    x87_precision_53 pc;
    long double r[12];
    for (int s = 0; s < 12; ++s) r[s] = rates[s];
    for (auto _ : state) {
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(eccfit::oracle::double_chip_pass(36, r));
    }
}
BENCHMARK_TEMPLATE(double_chip_long_double, tenths);
BENCHMARK_TEMPLATE(double_chip_long_double, late_zero);
#endif

}  // namespace
