#pragma once
// The SECDED calculator's built-in fault data. Each decimal is the double
// nearest to it, held exactly as a real.

#include <array>

#include <eccfit/kernel/real.h>

namespace eccfit::secded {

constexpr int mode_count = 6;  // fault modes 0 to 5; they carry no names

using mode_table = std::array<double, mode_count>;

constexpr double device_count = 18;
constexpr double silent_share_3bit = 0.5628;  // of three-bit errors, the silent share
constexpr double silent_share_4bit = 0.008;   // of four-bit errors, the silent share

// FIT per device, by fault mode.
constexpr mode_table transient_fit = {14.07517, 0.08066, 1.53254, 2.29881, 1.65353, 0.28231};
constexpr mode_table permanent_fit = {13.22824, 0.0, 1.97617, 2.46013, 2.21815, 0.52429};

// The share of each mode's faults that leaves one to four bits in error.
constexpr mode_table share_1bit = {1.0, 1.0, 0.858, 0.311, 0.555, 0.175};
constexpr mode_table share_2bit = {0.0, 0.0, 0.034, 0.668, 0.229, 0.334};
constexpr mode_table share_3bit = {0.0, 0.0, 0.008, 0.014, 0.038, 0.035};
constexpr mode_table share_4bit = {0.0, 0.0, 0.1, 0.007, 0.178, 0.456};

}  // namespace eccfit::secded
