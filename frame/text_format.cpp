// The text block the programs print: the banner, then six labelled values.

#include <eccfit/frame/output_format.h>
#include <eccfit/frame/rate_names.h>
#include <eccfit/kernel/format.h>

namespace eccfit {

namespace {

std::string no_header(const output_layout&) { return std::string(); }

void block(std::string& out, const output_layout& layout, const output_record& record) {
    out += layout.code;
    out += '\n';
    for (int c = 0; c < class_count; ++c) {
        out += rate_label(c);
        out += format(record.printed[c], layout.digits);
        out += '\n';
    }
}

}  // namespace

extern const output_format text_format;
const output_format text_format = {"text", "the banner and six labelled lines", false, no_header, block, 0, nullptr};

}  // namespace eccfit
