// Configurations per second: each program in batch mode (reading, model,
// normaliser, report) against the bare model pass written in long double on
// the x87 unit at 53-bit precision.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <eccfit/codes/registry.h>
#include <eccfit/frame/program.h>
#include <eccfit/kernel/format.h>
#include <eccfit/kernel/normaliser.h>
#include <eccfit/tests/oracle/long_double_models.h>
#include <eccfit/tests/support/x87.h>

namespace {

// Sixteen symbol-code configurations: each of the code's widths (the
// standard ones by default), rates from all ones to rates whose sums sink
// far below the double range.
std::vector<std::string> symbol_lines(eccfit::width_list widths = eccfit::standard_width_list) {
    const char* rates[] = {
        "1 1 1 1 1 1 1 1 1 1 1 1",
        "0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.0 1.1 1.2",
        "0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.0 0 1.2",
        "14.07517 13.22824 0.08066 0 1.53254 1.97617 2.29881 2.46013 1.65353 2.21815 0.28231 0.52429",
        "1 0 0 0 0 0 0 0 0 0 0 0",
        "20 20 5 5 2 2 1 1 0.5 0.5 0.1 0.1",
        "0.001 0.002 0.003 0.004 0.005 0.006 0.007 0.008 0.009 0.01 0.011 0.012",
        "100 50 10 5 1 0.5 0.1 0.05 0.01 0.005 0.001 0.0005",
    };
    std::vector<std::string> lines;
    for (int w = 0; w < widths.count; ++w)
        for (const char* r : rates) lines.push_back(std::string("1 ") + widths.widths[w].name + " " + r);
    return lines;
}

// Double-chip lines of one kind of rates, drawn from a fixed seed, both
// widths: realistic (log-uniform 0.01 to 20 FIT), the same with a quarter
// of the rates zero, the same with one rate per line far below the double
// range (log-uniform 1e-320 to 1e-100), and every rate log-uniform from
// 1e-300 to 1e3.
enum rate_kind { realistic, quarter_zero, one_far, wide };

std::vector<std::string> rate_lines(rate_kind kind) {
    std::mt19937_64 rng(17 + static_cast<unsigned>(kind));
    auto log_uniform = [&rng](double lo, double hi) {
        return std::pow(10.0, std::uniform_real_distribution<double>(std::log10(lo), std::log10(hi))(rng));
    };
    std::vector<std::string> lines;
    for (int k = 0; k < 256; ++k) {
        double r[12];
        for (double& x : r) x = kind == wide ? log_uniform(1e-300, 1e3) : log_uniform(0.01, 20);
        if (kind == quarter_zero)
            for (double& x : r) x = rng() % 4 == 0 ? 0 : x;
        if (kind == one_far) r[rng() % 12] = log_uniform(1e-320, 1e-100);
        std::string line = k % 2 ? "1 x8" : "1 x4";
        char field[40];
        for (double x : r) {
            std::snprintf(field, sizeof field, " %.6g", x);
            line += field;
        }
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> secded_lines() {
    std::vector<std::string> lines;
    for (int i = 1; i <= 16; ++i) lines.push_back(std::to_string(i * 0.25));
    return lines;
}

// Output that goes nowhere, so that the timing is the program's own.
class discard : public std::streambuf {
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// A batch of the lines eight times over, so that a run costs what a batch
// of a hundred lines and more costs per line, not its start.
constexpr int batch_rounds = 8;

// `output`: 0 the text report, 1 CSV, 2 CSV with the --log10 columns.
void batch(benchmark::State& state, const eccfit::program_spec& program, const std::vector<std::string>& lines,
           int output) {
    std::string input;
    for (int r = 0; r < batch_rounds; ++r)
        for (const std::string& l : lines) input += l + "\n";
    discard sink;
    std::ostream out(&sink);
    std::ostringstream err;
    // One thread, beside the single-threaded long double passes.
    const char* argv[] = {program.name, "--batch", "--jobs", "1", "--csv", "--log10"};
    for (auto _ : state) {
        std::istringstream in(input);
        if (eccfit::program_main(program, 4 + output, argv, in, out, err) != 0) state.SkipWithError("failed");
    }
    state.SetItemsProcessed(state.iterations() * batch_rounds * static_cast<std::int64_t>(lines.size()));
}

void grouped(benchmark::State& state, const eccfit::program_spec& program, const std::vector<std::string>& lines);

// Every code's program by the registry, named by the program without its
// "eccfit_": batch/bitwise, batch/symbol_one_csv, grouped/symbol_two and so
// on.
const bool registered = [] {
    for (const eccfit::code& c : eccfit::codes) {
        std::string name = std::string(c.program.name).substr(std::string("eccfit_").size());
        std::vector<std::string> lines = c.model ? symbol_lines(c.widths) : secded_lines();
        const char* const outputs[] = {"", "_csv", "_csv_log10"};
        for (int output = 0; output < 3; ++output)
            benchmark::RegisterBenchmark(("batch/" + name + outputs[output]).c_str(), batch, std::cref(c.program),
                                         lines, output);
        if (c.model) benchmark::RegisterBenchmark(("grouped/" + name).c_str(), grouped, std::cref(c.program), lines);
    }
    return true;
}();

// The double-chip-detect code on rates of each kind.
BENCHMARK_CAPTURE(batch, realistic, eccfit::double_chip_program, rate_lines(realistic), 0);
BENCHMARK_CAPTURE(batch, quarter_zero, eccfit::double_chip_program, rate_lines(quarter_zero), 0);
BENCHMARK_CAPTURE(batch, one_far, eccfit::double_chip_program, rate_lines(one_far), 0);
BENCHMARK_CAPTURE(batch, wide, eccfit::double_chip_program, rate_lines(wide), 0);

// The bound of a double-chip configuration's arithmetic on this machine:
// its 22572 chained divisions, each step acc = (t + acc) / c as the blocks
// do it, in independent chains that fill the widest vector divider the
// processor has, eight registers in flight. Per configuration: the time of
// one lane's chain.
constexpr int chained_divisions = 22572;
constexpr int chains_in_flight = 8;

// Inlined into each caller, so that the caller's vector instructions build
// it: a template instance of its own would take the build's baseline, and
// split a zmm division into four SSE2 ones.
template <class vector>
__attribute__((always_inline)) inline void divide_chains(benchmark::State& state, int lanes) {
    vector acc[chains_in_flight], t, c;
    for (int k = 0; k < lanes; ++k) t[k] = 0x1p-30, c[k] = 58905;
    for (auto& a : acc)
        for (int k = 0; k < lanes; ++k) a[k] = 1;
    for (auto _ : state) {
        for (int s = 0; s < chained_divisions; ++s)
#pragma GCC unroll 8
            for (auto& a : acc) a = (t + a) / c;
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * chains_in_flight * lanes);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
typedef double zmm __attribute__((vector_size(64)));
typedef double ymm __attribute__((vector_size(32)));
__attribute__((target("avx512f"))) void divide_zmm(benchmark::State& state) { divide_chains<zmm>(state, 8); }
__attribute__((target("avx2"))) void divide_ymm(benchmark::State& state) { divide_chains<ymm>(state, 4); }
#pragma GCC diagnostic pop
#endif
typedef double xmm __attribute__((vector_size(16)));

void ideal_divide(benchmark::State& state) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f")) return divide_zmm(state);
    if (__builtin_cpu_supports("avx2")) return divide_ymm(state);
#endif
    divide_chains<xmm>(state, 2);
}
BENCHMARK(ideal_divide)->Name("ideal/divide");

// What a batch does per configuration once the frame hands the model entry
// a group of lines at a time: read the fields, run the models side by side,
// normalise and format the six values.
void grouped(benchmark::State& state, const eccfit::program_spec& program, const std::vector<std::string>& lines) {
    std::vector<std::vector<std::string>> words;
    for (const std::string& l : lines) {
        std::istringstream in(l);
        words.emplace_back();
        for (std::string w; in >> w;) words.back().push_back(w);
    }
    std::vector<std::vector<const char*>> fields;
    for (auto& w : words) {
        fields.emplace_back();
        for (auto& f : w) fields.back().push_back(f.c_str());
    }
    std::vector<eccfit::model_job> jobs(lines.size());
    std::string text;
    for (auto _ : state) {
        for (std::size_t k = 0; k < jobs.size(); ++k) {
            jobs[k].fields = fields[k].data();
            jobs[k].numbers.partial.clear();
        }
        program.run(jobs.data(), jobs.size(), nullptr);
        for (const eccfit::model_job& job : jobs) {
            eccfit::class_rates printed = eccfit::result_normaliser(job.result.rates, job.result.scale_factor);
            text.clear();
            for (const eccfit::real& x : printed) text += eccfit::format(x);
            benchmark::DoNotOptimize(text.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}

#ifdef ECCFIT_HAVE_X87
using eccfit::testing::x87_precision_53;

void long_double_bitwise(benchmark::State& state) {
    x87_precision_53 pc;
    const std::size_t count = secded_lines().size();
    for (auto _ : state)
        for (std::size_t i = 0; i < count; ++i) benchmark::DoNotOptimize(eccfit::oracle::secded_pass());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}
BENCHMARK(long_double_bitwise)->Name("long_double/bitwise");

// The same configurations as the batch runs, read as the programs read them.
struct ld_configuration {
    long double device_count;
    long double rates[12];  // transient slots first
};

std::vector<ld_configuration> ld_configurations(const std::vector<std::string>& lines = symbol_lines()) {
    std::vector<ld_configuration> all;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::string scale, width, field;
        in >> scale >> width;
        ld_configuration c;
        c.device_count = width == "x4" ? 36 : 18;
        for (int f = 0; f < 12 && in >> field; ++f) c.rates[(f % 2) * 6 + f / 2] = std::strtod(field.c_str(), nullptr);
        all.push_back(c);
    }
    return all;
}

template <eccfit::oracle::ld_rates (*pass)(long double, const long double (&)[12])>
void long_double_symbol(benchmark::State& state) {
    x87_precision_53 pc;
    std::vector<ld_configuration> all = ld_configurations();
    for (auto _ : state)
        for (ld_configuration& c : all) {
            benchmark::DoNotOptimize(c);
            benchmark::DoNotOptimize(pass(c.device_count, c.rates));
        }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(all.size()));
}
BENCHMARK_TEMPLATE(long_double_symbol, eccfit::oracle::single_chip_pass)->Name("long_double/symbol_one");
BENCHMARK_TEMPLATE(long_double_symbol, eccfit::oracle::double_chip_pass)->Name("long_double/symbol_two");

void long_double_rates(benchmark::State& state, rate_kind kind) {
    x87_precision_53 pc;
    std::vector<ld_configuration> all = ld_configurations(rate_lines(kind));
    for (auto _ : state)
        for (ld_configuration& c : all) {
            benchmark::DoNotOptimize(c);
            benchmark::DoNotOptimize(eccfit::oracle::double_chip_pass(c.device_count, c.rates));
        }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(all.size()));
}
BENCHMARK_CAPTURE(long_double_rates, realistic, realistic)->Name("long_double/realistic");
BENCHMARK_CAPTURE(long_double_rates, quarter_zero, quarter_zero)->Name("long_double/quarter_zero");
BENCHMARK_CAPTURE(long_double_rates, one_far, one_far)->Name("long_double/one_far");
BENCHMARK_CAPTURE(long_double_rates, wide, wide)->Name("long_double/wide");
#endif

}  // namespace
