#include <eccfit/frame/output_format.h>

#include <eccfit/kernel/format.h>
#include <eccfit/kernel/log10.h>

namespace eccfit {

namespace {

// The registry: one line a format.
const output_format* const formats[] = {
    &text_format,
    &csv_format,
    &jsonl_format,
};

}  // namespace

const output_format& output_format_for(output_kind kind) {
    for (const output_format* f : formats)
        if (f->kind == kind) return *f;
    return text_format;
}

std::vector<std::string_view> output_format_names() {
    std::vector<std::string_view> names;
    for (const output_format* f : formats) names.push_back(f->name);
    return names;
}

const output_format* find_output_format(std::string_view name) {
    for (const output_format* f : formats)
        if (name == f->name) return f;
    return nullptr;
}

void append_log10_text(std::string& out, real value) {
    if (value.is_nan() || value < real(0))
        out += "nan";
    else if (value == real(0))
        out += "-inf";
    else
        format_to(out, log10(value), 17);  // +inf gives "inf"
}

std::string log10_text(real value) {
    std::string out;
    append_log10_text(out, value);
    return out;
}

}  // namespace eccfit
