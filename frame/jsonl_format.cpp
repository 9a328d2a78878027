// JSON Lines: one object a configuration, on one line: the code, the input
// columns as strings exactly as given, the six values as numbers exactly as
// the programs print them; with --log10, their decimal logarithms.

#include <eccfit/frame/json.h>
#include <eccfit/frame/output_format.h>
#include <eccfit/frame/quote.h>
#include <eccfit/frame/rate_names.h>
#include <eccfit/kernel/format.h>

namespace eccfit {

namespace {

std::string no_header(const output_layout&) { return std::string(); }

void object(std::string& out, const output_layout& layout, const output_record& record) {
    out += '{';
    append_json_string(out, code_name);
    out += ':';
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
    if (layout.log10) {
        const class_rates logs = log10_values(record.printed);
        std::string text;
        for (int c = 0; c < class_count; ++c) {
            out += ',';
            append_json_string(out, log10_name(c));
            out += ':';
            text.clear();
            append_log10_text(text, logs[c]);
            append_json_number(out, text);
        }
    }
    out += "}\n";
}

// An object keeps one value per key: names that give the same key would
// lose a column unseen.
std::string same_key(const std::vector<std::string>& names, const std::vector<std::size_t>& columns) {
    std::size_t first = 0, second = 0;
    if (!find_same_json_key(names, first, second)) return std::string();
    return "the header's names " + quote(names[first]) + " and " + quote(names[second]) + " (columns " +
           std::to_string(columns[first] + 1) + " and " + std::to_string(columns[second] + 1) +
           ") give the same JSON key";
}

}  // namespace

extern const output_format jsonl_format;
const output_format jsonl_format = {"jsonl", "one JSON object a line", true, no_header, object, 6, same_key};

}  // namespace eccfit
