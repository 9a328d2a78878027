#pragma once
// Where a byte string holds valid UTF-8.

#include <cstddef>
#include <string>
#include <string_view>

namespace eccfit {

// The length of the UTF-8 sequence that starts at text[i], 1 to 4, or 0
// when the bytes there are not one: a stray continuation byte, a sequence
// cut short, an overlong form, a surrogate or a value past U+10FFFF.
std::size_t utf8_length(std::string_view text, std::size_t i);

// Appends the UTF-8 bytes of code point u, at most U+10FFFF.
void append_utf8(std::string& out, unsigned u);

}  // namespace eccfit
