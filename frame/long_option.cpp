/*
 * Looks a name up in a table, first as a whole and then as a prefix, and words the error when that
 * settles nothing. An index of -1 with no candidates means unknown, and with candidates it means
 * ambiguous.
 */
#include <eccfit/frame/long_option.h>

#include <eccfit/frame/quote.h>

namespace eccfit {

option_match match_long_option(const std::string_view* names, std::size_t count, std::string_view given) {
    option_match match;
    // An empty text begins every name, so it would otherwise match a lone name or list them all.
    if (given.empty()) return match;
    std::vector<int> begun;
    for (std::size_t i = 0; i < count; ++i) {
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

std::string unmatched_option_error(std::string_view arg, const option_match& match) {
    if (match.candidates.empty()) return "unknown option " + quote(arg);
    std::string error = "option " + quote(arg) + " is ambiguous; possibilities:";
    for (std::string_view name : match.candidates) error += " " + quote("--" + std::string(name));
    return error;
}

}  // namespace eccfit
