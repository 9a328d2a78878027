#pragma once
// A fuzz input read as little-endian fields; bytes past its end read as zero.

#include <cstddef>
#include <cstdint>

namespace eccfit::fuzz {

struct byte_reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    std::uint64_t take(int bytes) {
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i, ++at) v |= std::uint64_t{at < size ? data[at] : 0u} << (8 * i);
        return v;
    }
    // A whole number from lo to hi.
    int range(int lo, int hi, int bytes = 2) {
        return lo + static_cast<int>(take(bytes) % static_cast<std::uint64_t>(hi - lo + 1));
    }
};

}  // namespace eccfit::fuzz
