// Each model's pass in the working real against the same pass in long
// double on the x87 unit at 53-bit precision.

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <utility>

#include <eccfit/codes/registry.h>
#include <eccfit/symbol/fault_blocks.h>
#include <eccfit/symbol/single_chip_model.h>
#include <eccfit/tests/oracle/long_double_models.h>
#include <eccfit/tests/support/x87.h>

namespace {

using eccfit::real;

// Rates for the symbol passes: 0.1 ... 1.2, and the same with slot 5 at 0,
// whose transient sums sink far below the double range.
constexpr double tenths[12] = {0.1, 0.3, 0.5, 0.7, 0.9, 1.1, 0.2, 0.4, 0.6, 0.8, 1.0, 1.2};
constexpr double late_zero[12] = {0.1, 0.3, 0.5, 0.7, 0.9, 0, 0.2, 0.4, 0.6, 0.8, 1.0, 1.2};

eccfit::symbol_command_line line(const double* rates) {
    eccfit::symbol_command_line l;
    l.scale_factor = real(1);
    l.device_count = real(36);
    for (int s = 0; s < 12; ++s) l.fit_rates[s] = real(rates[s]);
    return l;
}

// Each code's model through the registry: a fixed code's rates, or a
// symbol code's pass on one configuration and on a full group side by
// side (per configuration), at 36 devices.
void fixed_real(benchmark::State& state, const eccfit::code& c) {
    for (auto _ : state) benchmark::DoNotOptimize(c.program.fixed_rates());
}

void symbol_real(benchmark::State& state, const eccfit::code& c, const double* rates, std::size_t count) {
    eccfit::symbol_command_line lines[eccfit::fault_group_size];
    for (std::size_t k = 0; k < count; ++k) lines[k] = line(rates);
    eccfit::class_rates out[eccfit::fault_group_size];
    for (auto _ : state) {
        benchmark::DoNotOptimize(lines);
        c.model(lines, out, count);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

const bool registered = [] {
    for (const eccfit::code& c : eccfit::codes) {
        std::string key = c.key;
        if (!c.model) {
            benchmark::RegisterBenchmark((key + "_real").c_str(), fixed_real, std::cref(c));
            continue;
        }
        for (auto [name, rates] : {std::pair{"tenths", tenths}, std::pair{"late_zero", late_zero}}) {
            benchmark::RegisterBenchmark((key + "_real<" + name + ">").c_str(), symbol_real, std::cref(c), rates,
                                         std::size_t{1});
            benchmark::RegisterBenchmark((key + "_grouped<" + name + ">").c_str(), symbol_real, std::cref(c), rates,
                                         eccfit::fault_group_size);
        }
    }
    return true;
}();

// The fault-count blocks of a full group on each set of vector
// instructions the processor has, per configuration.
template <eccfit::lane_set set, const double (&rates)[12]>
void blocks_grouped(benchmark::State& state) {
    if (!eccfit::lane_set_available(set)) {
        state.SkipWithError("not on this processor");
        return;
    }
    constexpr std::size_t n = eccfit::fault_group_size;
    eccfit::fault_block_inputs in[n];
    for (auto& b : in) {
        eccfit::single_chip_inputs x = eccfit::make_single_chip_inputs(line(rates));
        b = {x.device_count, x.fit_rates, x.overlap_factors, eccfit::probability_unit() * x.total_fit, true};
    }
    eccfit::fault_accumulators out[n];
    for (auto _ : state) {
        benchmark::DoNotOptimize(in);
        eccfit::fault_count_blocks(in, out, n, set);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK_TEMPLATE(blocks_grouped, eccfit::lane_set::portable, tenths)->Name("blocks_grouped<portable,tenths>");
BENCHMARK_TEMPLATE(blocks_grouped, eccfit::lane_set::portable, late_zero)->Name("blocks_grouped<portable,late_zero>");
BENCHMARK_TEMPLATE(blocks_grouped, eccfit::lane_set::avx2, tenths)->Name("blocks_grouped<avx2,tenths>");
BENCHMARK_TEMPLATE(blocks_grouped, eccfit::lane_set::avx2, late_zero)->Name("blocks_grouped<avx2,late_zero>");
BENCHMARK_TEMPLATE(blocks_grouped, eccfit::lane_set::avx512, tenths)->Name("blocks_grouped<avx512,tenths>");
BENCHMARK_TEMPLATE(blocks_grouped, eccfit::lane_set::avx512, late_zero)->Name("blocks_grouped<avx512,late_zero>");

#ifdef ECCFIT_HAVE_X87
using eccfit::testing::x87_precision_53;

void secded_long_double(benchmark::State& state) {
    x87_precision_53 pc;
    for (auto _ : state) benchmark::DoNotOptimize(eccfit::oracle::secded_pass());
}
BENCHMARK(secded_long_double);

// A symbol code's x87 reference pass over 36 devices.
template <eccfit::oracle::ld_rates (*pass)(long double, const long double (&)[12]), const double (&rates)[12]>
void symbol_long_double(benchmark::State& state) {
    x87_precision_53 pc;
    long double r[12];
    for (int s = 0; s < 12; ++s) r[s] = rates[s];
    for (auto _ : state) {
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(pass(36, r));
    }
}
BENCHMARK_TEMPLATE(symbol_long_double, eccfit::oracle::single_chip_pass, tenths);
BENCHMARK_TEMPLATE(symbol_long_double, eccfit::oracle::single_chip_pass, late_zero);
BENCHMARK_TEMPLATE(symbol_long_double, eccfit::oracle::double_chip_pass, tenths);
BENCHMARK_TEMPLATE(symbol_long_double, eccfit::oracle::double_chip_pass, late_zero);
#endif

}  // namespace
