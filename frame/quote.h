#pragma once
// User text inside a message, as GNU tools quote it: in single quotes, with
// control bytes and bytes that are not UTF-8 written as C escapes, and a
// long text cut short, so that a message can neither drive the terminal
// nor flood it.

#include <string>
#include <string_view>

namespace eccfit {

// Texts longer than this many characters are cut, and the cut is marked.
constexpr std::size_t quote_limit = 60;

std::string quote(std::string_view text);

}  // namespace eccfit
