// The real power and the decimal logarithm: the fast evaluation with its
// rounding check against the exact path it falls back to, on the operands
// the models and the --log10 columns meet.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <eccfit/kernel/format.h>
#include <eccfit/kernel/log10.h>
#include <eccfit/kernel/power.h>

namespace {

using eccfit::real;

// Positive reals log-uniform over the double range: the model outputs'.
std::vector<real> log10_operands() {
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> e(-300, 10);
    std::vector<real> v;
    for (int i = 0; i < 1024; ++i) v.push_back(eccfit::pow(real(10.0), real(e(rng))));
    return v;
}

template <real (*f)(real)>
void run_log10(benchmark::State& state) {
    const std::vector<real> v = log10_operands();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(v[i++ & 1023]));
    }
    state.SetItemsProcessed(state.iterations());
}

real fast_log10(real x) { return eccfit::log10(x); }
real exact_log10(real x) { return eccfit::detail::log10_exact(x); }
BENCHMARK(run_log10<fast_log10>)->Name("log10");
BENCHMARK(run_log10<exact_log10>)->Name("log10_exact");

// Values as a batch of the fixed-rate program prints them: its six rates
// from below 0.01 to some hundreds, times scale factors of a few tenths to
// ten; their logarithms lie within a few units of zero.
std::vector<real> printed_operands() {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> e(-2.5, 2.5);
    std::vector<real> v;
    for (int i = 0; i < 1024; ++i) v.push_back(real(std::pow(10.0, e(rng))));
    return v;
}

void log10_printed(benchmark::State& state) {
    const std::vector<real> v = printed_operands();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(eccfit::log10(v[i++ & 1023]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(log10_printed);

// The --log10 columns' text: a logarithm at 17 digits.
void format_log10(benchmark::State& state) {
    std::vector<real> v = log10_operands();
    for (real& x : v) x = eccfit::log10(x);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(eccfit::format(v[i++ & 1023], 17));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(format_log10);

// Text appended to a row, as the CSV and JSON Lines records take it: the
// fixed-rate program's logarithms at 17 digits, and the printed values
// themselves at six, as every format shows them, which the --log10
// columns' text is set against.
void append_text(benchmark::State& state, bool logarithms, int digits) {
    std::vector<real> v = printed_operands();
    if (logarithms)
        for (real& x : v) x = eccfit::log10(x);
    std::string row;
    std::size_t i = 0;
    for (auto _ : state) {
        if ((i & 15) == 0) row.clear();
        eccfit::format_to(row, v[i++ & 1023], digits);
        benchmark::DoNotOptimize(row.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(append_text, log10_printed, true, 17)->Name("append_log10_printed");
BENCHMARK_CAPTURE(append_text, printed, false, 6)->Name("append_printed");

// (1 - p)^n as the binomial terms raise it: p a probability, n a device count.
struct power_case {
    real base, exponent;
};
std::vector<power_case> power_operands() {
    std::mt19937_64 rng(6);
    std::uniform_real_distribution<double> e(-12, -2);
    std::uniform_int_distribution<int> n(2, 40);
    std::vector<power_case> v;
    for (int i = 0; i < 1024; ++i) {
        real p = eccfit::pow(real(10.0), real(e(rng)));
        v.push_back({real(1) - p, real(n(rng))});
    }
    return v;
}

template <real (*f)(real, real)>
void run_pow(benchmark::State& state) {
    const std::vector<power_case> v = power_operands();
    std::size_t i = 0;
    for (auto _ : state) {
        const power_case& c = v[i++ & 1023];
        benchmark::DoNotOptimize(f(c.base, c.exponent));
    }
    state.SetItemsProcessed(state.iterations());
}

real fast_pow(real x, real y) { return eccfit::pow(x, y); }
real exact_pow(real x, real y) { return eccfit::detail::pow_exact(x, y); }
BENCHMARK(run_pow<fast_pow>)->Name("pow_whole");
BENCHMARK(run_pow<exact_pow>)->Name("pow_whole_exact");

}  // namespace
