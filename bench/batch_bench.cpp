// Configurations per second: each program in batch mode (reading, model,
// normaliser, report) against the bare model pass written in long double on
// the x87 unit at 53-bit precision.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "frame/normaliser.h"
#include "kernel/format.h"
#include "tests/oracle/long_double_models.h"
#include "secded/secded_program.h"
#include "symbol/double_chip_program.h"
#include "symbol/single_chip_program.h"
#include "tests/support/x87.h"

namespace {

// Sixteen symbol-code configurations: both widths, rates from all ones to
// rates whose sums sink far below the double range.
std::vector<std::string> symbol_lines() {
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
    for (const char* width : {"x4", "x8"})
        for (const char* r : rates) lines.push_back(std::string("1 ") + width + " " + r);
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

BENCHMARK_CAPTURE(batch, bitwise, eccfit::secded_program, secded_lines(), 0);
BENCHMARK_CAPTURE(batch, bitwise_csv, eccfit::secded_program, secded_lines(), 1);
BENCHMARK_CAPTURE(batch, bitwise_csv_log10, eccfit::secded_program, secded_lines(), 2);
BENCHMARK_CAPTURE(batch, symbol_one, eccfit::single_chip_program, symbol_lines(), 0);
BENCHMARK_CAPTURE(batch, symbol_one_csv, eccfit::single_chip_program, symbol_lines(), 1);
BENCHMARK_CAPTURE(batch, symbol_two, eccfit::double_chip_program, symbol_lines(), 0);
BENCHMARK_CAPTURE(batch, symbol_two_csv, eccfit::double_chip_program, symbol_lines(), 1);
BENCHMARK_CAPTURE(batch, symbol_two_csv_log10, eccfit::double_chip_program, symbol_lines(), 2);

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
BENCHMARK_CAPTURE(grouped, symbol_one, eccfit::single_chip_program, symbol_lines());
BENCHMARK_CAPTURE(grouped, symbol_two, eccfit::double_chip_program, symbol_lines());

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

std::vector<ld_configuration> ld_configurations() {
    std::vector<ld_configuration> all;
    for (const std::string& line : symbol_lines()) {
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
#endif

}  // namespace
