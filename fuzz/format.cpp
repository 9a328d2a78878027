// The decimal formatter over the whole range of the working real and any
// precision. On x86-64 with glibc each result is checked against the C
// library printing the same value as an extended-format long double (other
// C libraries print NaNs and the last digits their own way).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <eccfit/fuzz/byte_reader.h>
#include <eccfit/kernel/format.h>
#include <eccfit/kernel/real.h>

#if defined(__x86_64__) && defined(__GLIBC__)
#include <cmath>
#include <limits>
#include <vector>
#endif

namespace {

using eccfit::real;

using reader = eccfit::fuzz::byte_reader;

constexpr int min_binade = -16382;  // the smallest normal binade
constexpr int max_binade = 16383;
constexpr std::uint64_t top_bit = std::uint64_t{1} << 52;

real normal(bool negative, std::uint64_t bits, int binade) {
    return eccfit::make_real(negative, (bits & (top_bit - 1)) | top_bit, binade - 52);
}

// Byte 0 picks the kind of value (bits 0-1), a small or a huge precision
// (bit 6) and the sign (bit 7); then the precision, the significand bits
// and the exponent.
struct fuzz_case {
    real value;
    int precision;
};

fuzz_case read_case(const std::uint8_t* data, std::size_t size) {
    reader in{data, size};
    auto flags = static_cast<unsigned>(in.take(1));
    bool negative = (flags & 0x80) != 0;
    auto p = static_cast<std::uint16_t>(in.take(2));
    int precision = (flags & 0x40) ? static_cast<std::int16_t>(p) % 13000 : p % 48 - 2;
    std::uint64_t bits = in.take(8);
    auto e = static_cast<unsigned>(in.take(2));
    real value;
    switch (flags & 3) {
        case 0:  // any normal value
            value = normal(negative, bits, min_binade + static_cast<int>(e % (max_binade - min_binade + 1)));
            break;
        case 1: {  // into the underflow zone by one rounded product
            real x = normal(negative, bits, min_binade + static_cast<int>(e % 64));
            real down = eccfit::make_real(false, top_bit, -52 - 1 - static_cast<int>((e >> 6) % 64));
            value = x * down;
            break;
        }
        case 2: {  // any double, NaN payloads and subnormals included
            double d;
            std::memcpy(&d, &bits, sizeof d);
            value = real(d);
            break;
        }
        default:
            switch (bits % 3) {
                case 0: value = negative ? -real(0.0) : real(0.0); break;
                case 1: value = eccfit::infinity(negative); break;
                default: value = negative ? eccfit::default_nan() : -eccfit::default_nan(); break;
            }
    }
    return {value, precision};
}

#if defined(__x86_64__) && defined(__GLIBC__)
// The value as the extended format holds it: exact, every real fits.
long double extended(real x) {
    eccfit::real_parts p = eccfit::parts(x);
    long double v = 0;
    switch (p.kind) {
        case eccfit::real_parts::zero: v = 0; break;
        case eccfit::real_parts::finite: v = std::ldexp(static_cast<long double>(p.sig), p.exp); break;
        case eccfit::real_parts::infinite: v = std::numeric_limits<long double>::infinity(); break;
        case eccfit::real_parts::nan: v = std::numeric_limits<long double>::quiet_NaN(); break;
    }
    return p.negative ? -v : v;
}

std::string printed(long double v, int precision) {
    int n = std::snprintf(nullptr, 0, "%.*Lg", precision, v);
    std::vector<char> text(static_cast<std::size_t>(n) + 1);
    std::snprintf(text.data(), text.size(), "%.*Lg", precision, v);
    return text.data();
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_case c = read_case(data, size);
    std::string got = eccfit::format(c.value, c.precision);
#if defined(__x86_64__) && defined(__GLIBC__)
    std::string want = printed(extended(c.value), c.precision);
    if (got != want) {
        eccfit::real_parts p = eccfit::parts(c.value);
        std::fprintf(stderr, "format mismatch: kind %d sign %d sig 0x%llx exp %d precision %d\n  got  %s\n  want %s\n",
                     static_cast<int>(p.kind), p.negative ? 1 : 0, static_cast<unsigned long long>(p.sig), p.exp,
                     c.precision, got.c_str(), want.c_str());
        std::abort();
    }
#else
    if (got.empty()) std::abort();
#endif
    return 0;
}
