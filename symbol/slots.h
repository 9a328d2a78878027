#pragma once
// Rate slots of the symbol-code calculators: slot m holds the transient and
// slot 6 + m the permanent rate of fault mode m.

#include <array>

#include <eccfit/kernel/real.h>

namespace eccfit {

constexpr int slot_count = 12;
constexpr int transient_slots = 6;  // slots 0 to 5; 6 to 11 are permanent

using slot_table = std::array<real, slot_count>;

constexpr bool is_transient(int slot) noexcept { return slot < transient_slots; }

// A per-slot table set at start as numerator over divisor, slot by slot.
inline slot_table quotients(const double (&numerators)[slot_count], const double (&divisors)[slot_count]) noexcept {
    slot_table t;
    for (int s = 0; s < slot_count; ++s) t[s] = real(numerators[s]) / real(divisors[s]);
    return t;
}

}  // namespace eccfit
