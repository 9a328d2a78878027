// CSV: a header row, then one row a configuration. The first column is the
// code, so that the tables of the three programs concatenate.

#include <eccfit/frame/csv.h>
#include <eccfit/frame/output_format.h>
#include <eccfit/frame/rate_names.h>
#include <eccfit/kernel/format.h>

namespace eccfit {

namespace {

// The names follow the order in which row writes its cells: code, input columns, then values. A
// change to one function needs the same change in the other, or cells land under the wrong names.
std::string header(const output_layout& layout) {
    std::string row;
    append_csv_field(row, code_name);
    for (const std::string& name : layout.columns) {
        row += csv_separator;
        append_csv_field(row, name);
    }
    for (const std::string& name : value_names(layout.log10)) {
        row += csv_separator;
        append_csv_field(row, name);
    }
    return row += '\n';
}

// record.cells needs at least as many entries as layout.columns, since the loop indexes it without
// a check.
void row(std::string& out, const output_layout& layout, const output_record& record) {
    append_csv_field(out, layout.code);
    for (std::size_t i = 0; i < layout.columns.size(); ++i) {
        out += csv_separator;
        append_csv_field(out, record.cells[i]);
    }
    for (int c = 0; c < class_count; ++c) {
        out += csv_separator;
        format_to(out, record.printed[c], layout.digits);
    }
    if (layout.log10) {
        // The logarithms derive from record.printed, the same values as the cells before them.
        const class_rates logs = log10_values(record.printed);
        for (int c = 0; c < class_count; ++c) {
            out += csv_separator;
            append_log10_text(out, logs[c]);
        }
    }
    out += '\n';
}

}  // namespace

// A const at namespace scope has internal linkage by default; this declaration lets other files
// link to csv_format.
extern const output_format csv_format;
const output_format csv_format = {"csv", "a header row, then one row a configuration", true, header, row, 2, nullptr};

}  // namespace eccfit
