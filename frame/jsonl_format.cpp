// JSON Lines: one object a configuration, on one line: the code, the input
// columns as strings exactly as given, the six values as numbers exactly as
// the programs print them; with --log10, their decimal logarithms.

#include <eccfit/frame/json.h>
#include <eccfit/frame/output_format.h>
#include <eccfit/frame/rate_names.h>
#include <eccfit/kernel/format.h>

namespace eccfit {

namespace {

std::string no_header(const output_layout&) { return std::string(); }

void object(std::string& out, const output_layout& layout, const output_record& record) {
    out += "{\"code\":";
    append_json_string(out, layout.code);
    for (std::size_t i = 0; i < layout.columns.size(); ++i) {
        out += ',';
        append_json_string(out, layout.columns[i]);
        out += ':';
        append_json_string(out, record.cells[i]);
    }
    for (int c = 0; c < class_count; ++c) {
        out += ',';
        append_json_string(out, rate_name(c));
        out += ':';
        append_json_number(out, format(record.printed[c], layout.digits));
    }
    for (int c = 0; layout.log10 && c < class_count; ++c) {
        out += ',';
        append_json_string(out, log10_name(c));
        out += ':';
        append_json_number(out, log10_text(record.printed[c]));
    }
    out += "}\n";
}

}  // namespace

const output_format jsonl_format = {output_kind::jsonl, "jsonl", no_header, object, 6};

}  // namespace eccfit
