// Configurations run side by side give, bit for bit, what each gives alone:
// zeros, tiny, huge, infinite and NaN rates, both widths mixed in a group,
// groups of every size around the lane count.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <eccfit/codes/registry.h>
#include <eccfit/kernel/format.h>
#include <eccfit/symbol/double_chip_model.h>
#include <eccfit/symbol/fault_blocks.h>
#include <eccfit/symbol/fault_segments.h>
#include <eccfit/symbol/single_chip_model.h>

namespace {

using eccfit::real;

bool same_bits(real a, real b) {
    eccfit::real_parts x = eccfit::parts(a), y = eccfit::parts(b);
    return x.kind == y.kind && x.negative == y.negative && x.sig == y.sig && x.exp == y.exp;
}

std::string shown(real x) { return eccfit::format(x, 21); }

// A rate of some kind: mostly ordinary, often zero, now and then one that
// drives the sums out of the double range or into NaN.
double random_rate(std::mt19937_64& rng) {
    std::uniform_real_distribution<double> u(0, 2);
    const double inf = std::numeric_limits<double>::infinity();
    switch (std::uniform_int_distribution<int>(0, 19)(rng)) {
        case 0:
        case 1:
        case 2: return 0;
        case 3: return -0.0;
        case 4: return 1e-300 * u(rng);
        case 5: return 5e-324;
        case 6: return 1e-30 * u(rng);
        case 7: return 1e6 + 1e7 * u(rng);  // slot probability above 1
        case 8: return 1e300;
        case 9: return inf;
        case 10: return -inf;
        case 11: return std::nan("");
        case 12: return -u(rng);
        case 13: return 1e4 * u(rng);
        default: return u(rng);
    }
}

// Lines of many kinds, both widths interleaved at random.
std::vector<eccfit::symbol_command_line> random_lines(std::size_t count, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::vector<eccfit::symbol_command_line> lines(count);
    for (auto& line : lines) {
        line.scale_factor = real(1);
        line.device_count = real(rng() % 2 ? 36 : 18);
        int kind = static_cast<int>(rng() % 4);
        for (int s = 0; s < eccfit::slot_count; ++s) {
            double r = kind == 0 ? random_rate(rng) : std::uniform_real_distribution<double>(0, 2)(rng);
            // Some lines are ordinary but for one slot, or zero but for one.
            if (kind == 1 && s == static_cast<int>(rng() % 12)) r = random_rate(rng);
            if (kind == 2) r = s == static_cast<int>(seed % 12) ? 1 : 0;
            line.fit_rates[s] = real(r);
        }
    }
    return lines;
}

// Groups of random sizes, 1 up to past two lane loads.
template <typename Inputs, typename Single, typename Grouped>
void check_grouped(const std::vector<Inputs>& in, Single single, Grouped grouped, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::vector<eccfit::class_rates> out(in.size());
    for (std::size_t first = 0; first < in.size();) {
        std::size_t n = std::min<std::size_t>(1 + rng() % (2 * eccfit::fault_group_size + 3), in.size() - first);
        grouped(in.data() + first, out.data() + first, n);
        first += n;
    }
    for (std::size_t k = 0; k < in.size(); ++k) {
        eccfit::class_rates alone = single(in[k]);
        for (int c = 0; c < eccfit::class_count; ++c)
            ASSERT_TRUE(same_bits(out[k][c], alone[c]))
                << "configuration " << k << " " << eccfit::class_labels[c] << " grouped " << shown(out[k][c])
                << " alone " << shown(alone[c]);
    }
}

TEST(grouped, single_chip_configurations_keep_their_bits) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        std::vector<eccfit::single_chip_inputs> in;
        for (const auto& line : random_lines(120, seed)) in.push_back(eccfit::make_single_chip_inputs(line));
        check_grouped(
            in, [](const eccfit::single_chip_inputs& x) { return eccfit::single_chip_class_rates(x); },
            [](const eccfit::single_chip_inputs* x, eccfit::class_rates* out, std::size_t n) {
                eccfit::single_chip_class_rates(x, out, n);
            },
            seed);
    }
}

TEST(grouped, double_chip_configurations_keep_their_bits) {
    for (unsigned seed : {6u, 7u, 8u, 9u, 10u}) {
        std::vector<eccfit::double_chip_inputs> in;
        for (const auto& line : random_lines(120, seed)) in.push_back(eccfit::make_double_chip_inputs(line));
        check_grouped(
            in, [](const eccfit::double_chip_inputs& x) { return eccfit::double_chip_class_rates(x); },
            [](const eccfit::double_chip_inputs* x, eccfit::class_rates* out, std::size_t n) {
                eccfit::double_chip_class_rates(x, out, n);
            },
            seed);
    }
}

// Rates that sink the running sums far below the window: a zero late in
// the transient slots, or one rate alone.
const double ordinary[12] = {0.1, 0.3, 0.5, 0.7, 0.9, 1.1, 0.2, 0.4, 0.6, 0.8, 1.0, 1.2};
const double late_zero[12] = {0.1, 0.3, 0.5, 0.7, 0.9, 0, 0.2, 0.4, 0.6, 0.8, 1.0, 1.2};
const double lone[12] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Groups of sinking sums: in every lane at once, in one lane among
// ordinary ones, and in a few.
std::vector<std::vector<const double*>> sinking_mixes() {
    const std::size_t lanes = eccfit::fault_group_size;
    std::vector<std::vector<const double*>> mixes(4);
    for (std::size_t v = 0; v < lanes; ++v) {
        mixes[0].push_back(late_zero);
        mixes[1].push_back(v == 3 ? late_zero : ordinary);
        mixes[2].push_back(v % 3 == 0 ? lone : v % 3 == 1 ? ordinary : late_zero);
        mixes[3].push_back(lone);
    }
    return mixes;
}

eccfit::symbol_command_line line_of(const double* rates, double width) {
    eccfit::symbol_command_line line;
    line.scale_factor = real(1);
    line.device_count = real(width);
    for (int s = 0; s < eccfit::slot_count; ++s) line.fit_rates[s] = real(rates[s]);
    return line;
}

// A line's block inputs as the single-chip model forms them.
eccfit::fault_block_inputs block_inputs_of(const eccfit::symbol_command_line& line, bool pairs = true) {
    eccfit::single_chip_inputs in = eccfit::make_single_chip_inputs(line);
    return {in.device_count, in.fit_rates, in.overlap_factors, eccfit::probability_unit() * in.total_fit, pairs};
}

// Whether the four accumulators have the same bits; if not, the first that
// differs.
::testing::AssertionResult same_accumulators(const eccfit::fault_accumulators& x, const eccfit::fault_accumulators& y) {
    const real* got = x.sum;
    const real* want = y.sum;
    for (int a = 0; a < 4; ++a)
        if (!same_bits(got[a], want[a]))
            return ::testing::AssertionFailure()
                   << "accumulator " << a << " " << shown(got[a]) << " against " << shown(want[a]);
    return ::testing::AssertionSuccess();
}

TEST(grouped, sinking_sums_keep_their_bits) {
    for (const auto& mix : sinking_mixes())
        for (double width : {36.0, 18.0}) {
            std::vector<eccfit::single_chip_inputs> one;
            std::vector<eccfit::double_chip_inputs> two;
            for (const double* rates : mix) {
                one.push_back(eccfit::make_single_chip_inputs(line_of(rates, width)));
                two.push_back(eccfit::make_double_chip_inputs(line_of(rates, width)));
            }
            std::vector<eccfit::class_rates> a(mix.size()), b(mix.size());
            eccfit::single_chip_class_rates(one.data(), a.data(), mix.size());
            eccfit::double_chip_class_rates(two.data(), b.data(), mix.size());
            for (std::size_t k = 0; k < mix.size(); ++k) {
                eccfit::class_rates x = eccfit::single_chip_class_rates(one[k]);
                eccfit::class_rates y = eccfit::double_chip_class_rates(two[k]);
                for (int c = 0; c < eccfit::class_count; ++c) {
                    EXPECT_TRUE(same_bits(a[k][c], x[c])) << width << " lane " << k << " " << shown(a[k][c]);
                    EXPECT_TRUE(same_bits(b[k][c], y[c])) << width << " lane " << k << " " << shown(b[k][c]);
                }
            }
        }
}

// The blocks of a set of configurations, grouped on the given vector
// instructions in runs of the given sizes, against each alone.
void check_blocks(const std::vector<eccfit::fault_block_inputs>& in, eccfit::lane_set set,
                  const std::vector<std::size_t>& runs) {
    std::vector<eccfit::fault_accumulators> out(in.size());
    for (std::size_t first = 0, r = 0; first < in.size(); ++r) {
        std::size_t n = std::min(runs[r % runs.size()], in.size() - first);
        eccfit::fault_count_blocks(in.data() + first, out.data() + first, n, set);
        first += n;
    }
    for (std::size_t k = 0; k < in.size(); ++k) {
        ASSERT_TRUE(same_accumulators(out[k], eccfit::fault_count_blocks(in[k])))
            << "lane set " << static_cast<int>(set) << " configuration " << k << ", grouped against alone";
    }
}

// The AVX2 and AVX-512 lanes run wherever the processor and the system offer them: the
// features glibc read at start-up say so as the processor itself does.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
TEST(grouped, avx2_lanes_where_the_processor_has_them) {
    __builtin_cpu_init();
    EXPECT_EQ(eccfit::lane_set_available(eccfit::lane_set::avx2), static_cast<bool>(__builtin_cpu_supports("avx2")));
    EXPECT_EQ(eccfit::lane_set_available(eccfit::lane_set::avx512),
              __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
                  __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq"));
}
#endif

std::vector<eccfit::lane_set> lane_sets() {
    std::vector<eccfit::lane_set> sets;
    for (eccfit::lane_set set : {eccfit::lane_set::portable, eccfit::lane_set::avx2, eccfit::lane_set::avx512})
        if (eccfit::lane_set_available(set)) sets.push_back(set);
    return sets;
}

// Block inputs of many kinds: the lines of the tests above; the blocks
// alone for device counts the command line never gives, with a total
// probability that is not the rates' own; and divisors far above the fault
// counts' own (ten trillion devices) with rates that keep the sums in the
// window and the last slot at zero, where a row of zero terms divides a sum
// out of the double's range altogether.
struct block_fixtures {
    std::vector<eccfit::fault_block_inputs> lines, any, huge;
};

block_fixtures make_block_fixtures() {
    const std::size_t lanes = eccfit::fault_group_size;
    block_fixtures x;
    for (const auto& mix : sinking_mixes())
        for (const double* rates : mix) x.lines.push_back(block_inputs_of(line_of(rates, 36)));
    for (const auto& line : random_lines(3 * lanes, 13)) x.lines.push_back(block_inputs_of(line, true));
    for (const auto& line : random_lines(3 * lanes, 14)) x.lines.push_back(block_inputs_of(line, false));

    std::mt19937_64 rng(11);
    const double counts[] = {36, 18, 4, 5, 100, 2.5, 1e6};
    for (const auto& line : random_lines(90, 11)) {
        eccfit::fault_block_inputs b{real(counts[rng() % 7]), line.fit_rates, {}, real(random_rate(rng) * 1e-6), true};
        for (int s = 0; s < eccfit::slot_count; ++s)
            b.overlap_factors[s] = real(std::ldexp(1.0, -static_cast<int>(rng() % 40)));
        x.any.push_back(b);
    }
    // A full group, so that they run in the lanes.
    for (std::size_t k = 0; k < lanes; ++k) {
        eccfit::fault_block_inputs b{real(1e13), {}, {}, real(0), true};
        for (int s = 0; s < eccfit::slot_count; ++s) {
            b.fit_rates[s] = real(s == eccfit::slot_count - 1 ? 0 : 1e-13 * static_cast<double>(k + 1));
            b.overlap_factors[s] = real(1);
        }
        x.huge.push_back(b);
    }
    return x;
}

// Every set of vector instructions the processor has gives the same bits.
TEST(grouped, fault_blocks_keep_their_bits_on_every_lane_set) {
    const std::size_t lanes = eccfit::fault_group_size;
    block_fixtures x = make_block_fixtures();
    ASSERT_FALSE(lane_sets().empty());
    for (eccfit::lane_set set : lane_sets()) {
        // Sixteen lines of a mix share one group.
        check_blocks(x.lines, set, {lanes});
        // Two groups run side by side where the processor has the registers
        // for it: a sum of one lane sinks out of the window beside lanes
        // that stay, in the first group or the second, while the other goes
        // on; and a group left over, waiting for a second.
        std::vector<eccfit::fault_block_inputs> joined(lanes, block_inputs_of(line_of(ordinary, 36)));
        joined.insert(joined.end(), x.lines.begin() + lanes, x.lines.begin() + 2 * lanes);  // one lane sinks
        joined.insert(joined.end(), 3 * lanes, block_inputs_of(line_of(ordinary, 36)));
        for (const std::vector<std::size_t>& runs : std::vector<std::vector<std::size_t>>{
                 {2 * lanes}, {lanes, 2 * lanes}, {4 * lanes}, {lanes, 4 * lanes}, {3 * lanes}})
            check_blocks(joined, set, runs);
        check_blocks(x.lines, set, {lanes - 1, 3, 2 * lanes + 1, 1, 5});
        for (bool pairs : {true, false}) {
            for (auto& b : x.any) b.counts_transient_permanent_pairs = pairs;
            check_blocks(x.any, set, {lanes, 7, 3});
        }
        // A group of their own, lest other lanes send the rows the slow way.
        check_blocks(x.huge, set, {lanes});
    }
}

// Full groups of one kind of rates each, as sweeps give them: realistic,
// a quarter zero, one far below the double range, and every rate anywhere
// from 1e-300 to 1e3, so that the lanes run with their blocks carried.
// Then terms below the window that no sum of the window absorbs: rates
// from 1e-60 to 1e-25, whose terms and sums lie about the window's lower
// edge, and transient rates all zero but one far below, which alone feeds
// the transient sums.
TEST(grouped, far_rates_keep_their_bits_on_every_lane_set) {
    const std::size_t lanes = eccfit::fault_group_size;
    std::mt19937_64 rng(23);
    auto log_uniform = [&rng](double lo, double hi) {
        return std::pow(10.0, std::uniform_real_distribution<double>(std::log10(lo), std::log10(hi))(rng));
    };
    std::vector<eccfit::fault_block_inputs> in;
    for (int kind = 0; kind < 6; ++kind)
        for (std::size_t k = 0; k < 2 * lanes; ++k) {
            double r[12];
            for (double& x : r) x = kind == 3 ? log_uniform(1e-300, 1e3) : log_uniform(0.01, 20);
            if (kind == 1)
                for (double& x : r) x = rng() % 4 == 0 ? 0 : x;
            if (kind == 2) r[rng() % 12] = log_uniform(1e-320, 1e-100);
            if (kind == 4)
                for (double& x : r) x = log_uniform(1e-60, 1e-25);
            if (kind == 5) {
                const unsigned far = static_cast<unsigned>(rng() % 6);
                for (unsigned s = 0; s < 6; ++s) r[s] = s == far ? log_uniform(1e-200, 1e-100) : 0;
            }
            // A group counts pairs alike: the first of each kind does, the second not.
            in.push_back(block_inputs_of(line_of(r, k % 2 ? 18 : 36), k < lanes));
        }
    for (eccfit::lane_set set : lane_sets()) check_blocks(in, set, {lanes});
}

// Full groups of realistic rates for device counts past the widths', on
// either side of 85, the last whose divisors comb(n, 4) let the rows run in
// plain doubles.
TEST(grouped, device_counts_around_the_double_rows_keep_their_bits) {
    const std::size_t lanes = eccfit::fault_group_size;
    std::mt19937_64 rng(29);
    std::uniform_real_distribution<double> u(0.01, 20);
    std::vector<eccfit::fault_block_inputs> in;
    for (double n : {37.0, 85.0, 86.0})
        for (std::size_t k = 0; k < lanes; ++k) {
            double r[12];
            for (double& x : r) x = u(rng);
            in.push_back(block_inputs_of(line_of(r, n)));
        }
    for (eccfit::lane_set set : lane_sets()) check_blocks(in, set, {lanes});
    for (const eccfit::fault_block_inputs& b : in)
        ASSERT_TRUE(same_accumulators(eccfit::fault_count_blocks(b, eccfit::chain_order::segmented),
                                      eccfit::fault_count_blocks(b, eccfit::chain_order::stepwise)));
}

// One configuration's longest block in segments side by side gives the
// bits of the block run step after step. Besides the inputs above: a slot
// at zero where a segment starts (slots 3, 6 and 9 begin the second, third
// and fourth), so that the sums from zero and from the segment before do
// not meet until the zero rows are past, or never.
TEST(segments, fault_blocks_keep_their_bits_in_segments) {
    block_fixtures x = make_block_fixtures();
    std::vector<eccfit::fault_block_inputs> in = x.lines;
    for (bool pairs : {true, false})
        for (auto b : x.any) {
            b.counts_transient_permanent_pairs = pairs;
            in.push_back(b);
        }
    in.insert(in.end(), x.huge.begin(), x.huge.end());
    for (const std::vector<int>& zeros : std::vector<std::vector<int>>{{3}, {6}, {9}, {3, 6, 9}, {0, 3}, {5, 9}})
        for (double width : {36.0, 18.0}) {
            double rates[12];
            for (int s = 0; s < 12; ++s) rates[s] = ordinary[s];
            for (int z : zeros) rates[z] = 0;
            in.push_back(block_inputs_of(line_of(rates, width)));
        }
    // Factors in the window whose row products fall below it: in every row,
    // and, among sums that large overlap factors keep in the window, in the
    // rows of the slot that ends the transient chain or the permanent one.
    // (A sum forgets a wrong step a few rows on; the last rows keep it.)
    for (int tiny : {-1, 5, 11}) {
        double rates[12];
        for (int s = 0; s < 12; ++s) rates[s] = tiny < 0 || s == tiny ? 1e-30 : ordinary[s];
        eccfit::fault_block_inputs b = block_inputs_of(line_of(rates, 36));
        in.push_back(b);
        for (real& w : b.overlap_factors) w = real(0x1p100);
        in.push_back(b);
    }
    for (std::size_t k = 0; k < in.size(); ++k) {
        ASSERT_TRUE(same_accumulators(eccfit::fault_count_blocks(in[k], eccfit::chain_order::segmented),
                                      eccfit::fault_count_blocks(in[k], eccfit::chain_order::stepwise)))
            << "configuration " << k << ", segmented against stepwise";
    }
}

// Where the divisor is 1 or barely above, a sum forgets nothing, so a
// segment taken from the wrong row of its meeting shows at the end: a
// second segment that starts at its own first row's sum (four devices,
// comb(4, 4) = 1), and a true chain whose sum after a segment's second row
// is the segment's own after its first.
TEST(segments, meeting_is_at_the_same_row) {
    eccfit::fault_block_inputs a{real(4), {}, {}, real(0), true};
    for (int s = 0; s < eccfit::slot_count; ++s) {
        a.fit_rates[s] = real(ordinary[s]);
        a.overlap_factors[s] = real(s < 3 ? 0 : 1);
    }
    a.overlap_factors[3] = real(0x1.f8d7bf6b71847p+23);
    EXPECT_TRUE(same_accumulators(eccfit::fault_count_blocks(a, eccfit::chain_order::segmented),
                                  eccfit::fault_count_blocks(a, eccfit::chain_order::stepwise)));

    eccfit::fault_block_inputs b{real(36), {}, {}, real(0), true};
    eccfit::fault_factors f;
    for (int t = 0; t < 4; ++t)
        for (int s = 0; s < eccfit::slot_count; ++s)
            f.g[t][s] =
                real(0.25 + s / 16.0 + t / 64.0) * real(t == 1 || t == 2 ? s < 1 : 1) * real(t == 0 && s < 3 ? 0 : 1);
    for (real& w : b.overlap_factors) w = real(1);
    for (int k = 0; k < 3; ++k) f.q[k] = real(1), f.c[k] = real(1 + 0x1p-30);
    real tr1 = real(0x1.10faca73eb0a2p-31), pr1 = real(0), tr2 = tr1, pr2 = pr1;
    eccfit::hot_block_segmented(b, f, tr1, pr1);
    eccfit::hot_block_stepwise(b, f, tr2, pr2);
    EXPECT_TRUE(same_bits(tr1, tr2)) << shown(tr1) << " " << shown(tr2);
    EXPECT_TRUE(same_bits(pr1, pr2)) << shown(pr1) << " " << shown(pr2);
}

// The program entry groups the jobs that can run, across those that cannot.
TEST(grouped, program_entry_groups_around_failed_jobs) {
    std::vector<std::vector<std::string>> texts;
    std::mt19937_64 rng(12);
    for (int k = 0; k < 40; ++k) {
        std::vector<std::string> f = {"2", k % 7 == 3 ? "x5" : (rng() % 2 ? "x4" : "x8")};
        for (int s = 0; s < 12; ++s) f.push_back(std::to_string(rng() % 5 == 0 ? 0.0 : 0.001 * (rng() % 3000)));
        texts.push_back(f);
    }
    for (const eccfit::program_spec* program : {&eccfit::single_chip_program, &eccfit::double_chip_program}) {
        std::vector<std::vector<const char*>> fields;
        for (auto& t : texts) {
            fields.emplace_back();
            for (auto& s : t) fields.back().push_back(s.c_str());
        }
        std::vector<eccfit::model_job> all(texts.size()), alone(texts.size());
        for (std::size_t k = 0; k < texts.size(); ++k) all[k].fields = alone[k].fields = fields[k].data();
        program->run(all.data(), all.size(), nullptr);
        for (std::size_t k = 0; k < texts.size(); ++k) {
            program->run(&alone[k], 1, nullptr);
            ASSERT_EQ(all[k].ok, alone[k].ok) << k;
            EXPECT_EQ(all[k].error, alone[k].error) << k;
            if (!all[k].ok) continue;
            EXPECT_TRUE(same_bits(all[k].result.scale_factor, alone[k].result.scale_factor));
            for (int c = 0; c < eccfit::class_count; ++c)
                EXPECT_TRUE(same_bits(all[k].result.rates[c], alone[k].result.rates[c])) << program->name << " " << k;
        }
    }
}

}  // namespace
