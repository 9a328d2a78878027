#pragma once
// Finding a long option by its name or by a prefix of it, as getopt_long
// does: an exact name wins, otherwise a prefix must begin exactly one name.

#include <string_view>
#include <vector>

namespace eccfit {

struct option_match {
    int index = -1;                       // into the names; -1 when none or several match
    std::vector<std::string_view> candidates;  // the names `given` begins, when several do
};

// `given` is the option's name without its dashes and without "=value".
option_match match_long_option(const std::vector<std::string_view>& names, std::string_view given);

}  // namespace eccfit
