/*
 * Turns fields and class rates into output text, as CSV or as a banner with labelled lines. The
 * header goes straight to the output buffer, while a record is built in a string the caller passes
 * in and can use again. Both take the fields first and then the classes in index order, which
 * keeps each CSV value under its column name.
 */
#include "frame/render.h"

#include "frame/csv.h"
#include "kernel/format.h"

namespace eccfit {

void render_header(output_buffer& out, const program_spec& program, const command_line& options) {
    if (options.output != output_kind::csv) return;
    // The fields' column names, then the class labels without their colons.
    std::string row;
    for (int f = 0; f < program.field_count; ++f) {
        if (f > 0) row += ',';
        row += program.field_keys[f];
    }
    for (const char* label : class_labels) {
        row += ',';
        row.append(label, std::char_traits<char>::length(label) - 1);
    }
    out.append(row += '\n');
}

void render_record(std::string& text, const program_spec& program, const command_line& options,
                   const char* const* fields, const class_rates& printed) {
    text.clear();
    if (options.output == output_kind::csv) {
        for (int f = 0; f < program.field_count; ++f) {
            append_csv_field(text, fields[f]);
            // The comma follows every field, the last one too, because the class values come next.
            text += ',';
        }
        for (int c = 0; c < class_count; ++c) {
            text += format(printed[c], options.digits);
            text += c + 1 < class_count ? ',' : '\n';
        }
        return;
    }
    text += program.banner;
    text += '\n';
    for (int c = 0; c < class_count; ++c) {
        text += class_labels[c];
        text += format(printed[c], options.digits);
        text += '\n';
    }
}

}  // namespace eccfit
