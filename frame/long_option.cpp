#include "frame/long_option.h"

namespace eccfit {

option_match match_long_option(const std::vector<std::string_view>& names, std::string_view given) {
    option_match match;
    if (given.empty()) return match;
    std::vector<int> begun;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == given) {
            match.index = static_cast<int>(i);
            return match;
        }
        if (names[i].substr(0, given.size()) == given) begun.push_back(static_cast<int>(i));
    }
    if (begun.size() == 1) {
        match.index = begun.front();
    } else {
        for (int i : begun) match.candidates.push_back(names[static_cast<std::size_t>(i)]);
    }
    return match;
}

}  // namespace eccfit
