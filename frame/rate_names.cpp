/*
 * Every name here is cut from or built on class_labels, so a label changed there changes the table
 * columns too.
 */
#include <eccfit/frame/rate_names.h>

#include <cstddef>

#include <eccfit/kernel/class_rates.h>

namespace eccfit {

std::string_view rate_label(int c) { return class_labels[static_cast<std::size_t>(c)]; }

std::string_view rate_name(int c) {
    std::string_view label = rate_label(c);
    // Drops the last character whatever it is, so each label must end in its colon.
    return label.substr(0, label.size() - 1);
}

std::string log10_name(int c) { return "log10_" + std::string(rate_name(c)); }

std::vector<std::string> value_names(bool log10) {
    std::vector<std::string> names;
    for (int c = 0; c < class_count; ++c) names.emplace_back(rate_name(c));
    for (int c = 0; log10 && c < class_count; ++c) names.push_back(log10_name(c));
    return names;
}

}  // namespace eccfit
