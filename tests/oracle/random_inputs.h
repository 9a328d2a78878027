#pragma once
// Random inputs for the oracle tests, from the whole input space.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include <eccfit/kernel/format.h>
#include <eccfit/kernel/real.h>

namespace eccfit::oracle {

// A double as a command line can give one: ordinary rates, magnitudes from
// 1e-300 to 1e300, subnormals, zeros of either sign, negatives, infinities
// and NaNs with any sign and payload.
inline double any_double(std::mt19937_64& rng) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    switch (rng() % 10) {
        case 0:
        case 1:
        case 2: return 20 * unit(rng);
        case 3: return unit(rng);
        case 4: return std::pow(10.0, -300 + 600 * unit(rng));
        case 5: return (rng() & 1) ? -0.0 : 0.0;
        case 6: return -((rng() & 1) ? 20 * unit(rng) : std::pow(10.0, -300 + 600 * unit(rng)));
        case 7: return (rng() & 1) ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        case 8: {
            std::uint64_t payload = rng() & ((std::uint64_t{1} << 52) - 1);
            if (payload == 0) payload = std::uint64_t{1} << 51;
            std::uint64_t b = (rng() & (std::uint64_t{1} << 63)) | (std::uint64_t{0x7ff} << 52) | payload;
            double d;
            std::memcpy(&d, &b, sizeof d);
            return d;
        }
        default: {
            std::uint64_t b = (rng() & (std::uint64_t{1} << 63)) | (rng() & ((std::uint64_t{1} << 52) - 1));
            double d;
            std::memcpy(&d, &b, sizeof d);
            return d;  // subnormal
        }
    }
}

// Twelve rates: each from the whole space, all ordinary, all spread over
// the double range, ordinary with many zeros, all zero, or one slot alone.
inline void draw_rates(std::mt19937_64& rng, double (&rates)[12]) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int style = static_cast<int>(rng() % 6);
    int alone = static_cast<int>(rng() % 12);
    for (int s = 0; s < 12; ++s) {
        double& r = rates[s];
        switch (style) {
            case 0: r = any_double(rng); break;
            case 1: r = 20 * unit(rng); break;
            case 2: r = std::pow(10.0, -300 + 600 * unit(rng)); break;
            case 3: r = (rng() & 1) ? 0.0 : 5 * unit(rng); break;
            case 4: r = (rng() & 1) ? -0.0 : 0.0; break;
            default: r = s == alone ? any_double(rng) : 0.0; break;
        }
    }
}

// A real anywhere in the working real's range, the underflow zone and
// specials included.
inline real any_real(std::mt19937_64& rng) {
    if (rng() % 4 == 0) return real(any_double(rng));
    std::uint64_t sig = (rng() >> 11) | (std::uint64_t{1} << 52);
    int exp = static_cast<int>(rng() % (16383 + 16434 + 1)) - 16434 - 52;
    if (exp < -16434) {
        sig >>= -16434 - exp;
        exp = -16434;
    }
    return make_real(rng() & 1, sig, exp);
}

inline std::string describe(const double (&rates)[12], double scale) {
    std::string s = "scale " + format(real(scale), 17) + ", rates";
    for (double r : rates) s += " " + format(real(r), 17);
    return s;
}

}  // namespace eccfit::oracle
