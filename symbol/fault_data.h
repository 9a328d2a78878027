#pragma once
// The symbol codes' built-in numbers, in one place for the models and for
// the tests that hold them to an independent oracle. Each decimal is the
// double nearest to it, held exactly as a real.

#include <eccfit/symbol/slots.h>

namespace eccfit {

// The shares of the total rate that both symbol codes correct. They add up
// to 0.99999933, not 1; the published figures rest on that.
constexpr double ce_share_transient = 0.494044;
constexpr double ce_share_permanent = 0.50595533;

// The share of faulty pairs the single-chip-correct code detects.
constexpr double detection_coverage = 0.9999999963;

// A FIT rate times 10^-6 is a slot probability.
constexpr int probability_unit_exponent = -6;

// A per-slot weight, set at start as numerator over divisor: every one is
// an exact power of two.
struct overlap_table {
    double numerators[slot_count];
    double divisors[slot_count];
};

// Modes 0 and 1 weigh their transient slot four times their permanent one.
constexpr overlap_table single_chip_overlap = {
    {4, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {268435456, 33554432, 2048, 16384, 8, 1, 268435456, 33554432, 2048, 16384, 8, 1}};

// Both slots of a mode weigh the same; mode 0 divides by 2^27.
constexpr overlap_table double_chip_overlap = {
    {4, 4, 1, 1, 1, 1, 4, 4, 1, 1, 1, 1},
    {134217728, 33554432, 2048, 16384, 8, 1, 134217728, 33554432, 2048, 16384, 8, 1}};

}  // namespace eccfit
