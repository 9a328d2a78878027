#include <eccfit/frame/output_format.h>

#include <eccfit/kernel/format.h>
#include <eccfit/kernel/log10.h>

namespace eccfit {

// The registry, which the build makes from its list of formats.
extern const output_format* const registered_formats[];
extern const std::size_t registered_format_count;

const output_format& default_output_format() { return *registered_formats[0]; }

std::vector<std::string_view> output_format_names() {
    std::vector<std::string_view> names;
    for (std::size_t i = 0; i < registered_format_count; ++i) names.push_back(registered_formats[i]->name);
    return names;
}

const output_format* find_output_format(std::string_view name) {
    for (std::size_t i = 0; i < registered_format_count; ++i)
        if (name == registered_formats[i]->name) return registered_formats[i];
    return nullptr;
}

class_rates log10_values(const class_rates& printed) {
    class_rates logs;
    log10(printed.data(), logs.data(), class_count);
    return logs;
}

void append_log10_text(std::string& out, real log10_value) {
    // log10 gives -inf for either zero and +inf for +inf, which print so;
    // its NaN has the sign bit set, which the text leaves out.
    if (log10_value.is_nan())
        out += "nan";
    else
        format_to(out, log10_value, 17);
}

std::string log10_text(real value) {
    std::string out;
    append_log10_text(out, log10(value));
    return out;
}

}  // namespace eccfit
