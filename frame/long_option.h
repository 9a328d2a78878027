#pragma once
// Finding a long option by its name or by a prefix of it, as getopt_long
// does: an exact name wins, otherwise a prefix must begin exactly one name.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace eccfit {

struct option_match {
    int index = -1;                            // into the names; -1 when none or several match
    std::vector<std::string_view> candidates;  // the names `given` begins, when several do
};

// `given` is the option's name without its dashes and without "=value";
// `names` are `count` names.
option_match match_long_option(const std::string_view* names, std::size_t count, std::string_view given);

// What was wrong with `arg`, whose name matched no option: "unknown option
// '--x'", or, when several begin with it, "option '--o' is ambiguous;
// possibilities: '--one' '--other'".
std::string unmatched_option_error(std::string_view arg, const option_match& match);

}  // namespace eccfit
