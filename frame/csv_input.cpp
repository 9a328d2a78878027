#include <eccfit/frame/csv_input.h>

#include <string_view>
#include <unordered_map>

#include <eccfit/frame/csv.h>
#include <eccfit/frame/input_line.h>
#include <eccfit/frame/program_spec.h>
#include <eccfit/frame/quote.h>
#include <eccfit/frame/rate_names.h>

namespace eccfit {

bool csv_records::take(std::string_view line) {
    if (open()) {
        current() += '\n';  // the line end inside the quotes, whose LF the line reader took
    } else {
        cells.assign(1, std::string());
        count = 1;
        spare_.clear();
        error.clear();
        state_ = cell_start;
    }
    std::string* cell = &current();
    // Cells past the first `keep` are counted, and read into one spare
    // string, so that a record of a million commas costs no million strings.
    auto next_cell = [&] {
        if (++count <= keep) {
            cells.emplace_back();
        } else {
            spare_.clear();
        }
        cell = &current();
        state_ = cell_start;
    };
    const bool cr = ends_in_cr(line);
    line = line_body(line);
    for (char c : line) {
        switch (state_) {
            case cell_start:
                if (c == csv_quote) {
                    state_ = quoted;
                    break;
                }
                state_ = plain;
                [[fallthrough]];
            case plain:
                if (c == csv_separator)
                    next_cell();
                else
                    *cell += c;  // a quote inside an unquoted cell is kept, as readers do
                break;
            case quoted:
                if (c == csv_quote)
                    state_ = after_quote;
                else
                    *cell += c;
                break;
            case after_quote:
                if (c == csv_quote) {
                    *cell += csv_quote;
                    state_ = quoted;
                } else if (c == csv_separator) {
                    next_cell();
                } else {
                    if (error.empty()) error = "text after the closing quote of cell " + std::to_string(count);
                    *cell += c;
                    state_ = plain;
                }
                break;
        }
    }
    if (open()) {
        if (cr) *cell += '\r';
        return false;
    }
    return true;
}

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// Whether two names are the same without case and the blanks around them.
bool same_name(std::string_view a, std::string_view b) {
    a = trimmed(a), b = trimmed(b);
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// A column the programs write: the code, a class rate or its logarithm.
bool is_output_name(std::string_view name, const std::vector<std::string>& value_columns) {
    if (same_name(name, code_name)) return true;
    for (const std::string& value : value_columns)
        if (same_name(name, value)) return true;
    return false;
}

constexpr std::size_t none = static_cast<std::size_t>(-1);

}  // namespace

bool read_csv_header(const program_spec& program, const std::vector<std::string>& header, csv_columns& columns,
                     std::string& error, const char* whole, const char* part) {
    columns = csv_columns();
    columns.width = header.size();
    columns.field_column.assign(static_cast<std::size_t>(program.field_count), none);
    // Pass-through columns by name, to find repeats in one look each: a
    // header may have a hundred thousand columns.
    std::unordered_map<std::string_view, std::size_t> passed;
    const std::vector<std::string> value_columns = value_names(true);
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string& name = header[i];
        auto repeated = [&](std::size_t first) {
            error = std::string(whole) + " repeats " + part + " " + quote(name) + " (" + part + "s " +
                    std::to_string(first + 1) + " and " + std::to_string(i + 1) + ")";
            return false;
        };
        int field = 0;
        while (field < program.field_count && !same_name(name, program.field_keys[field])) ++field;
        if (field < program.field_count) {
            std::size_t& column = columns.field_column[static_cast<std::size_t>(field)];
            if (column != none) return repeated(column);
            column = i;
            columns.kept.push_back(i);
            columns.names.push_back(program.field_keys[field]);
            continue;
        }
        if (is_output_name(name, value_columns)) continue;
        auto seen = passed.emplace(name, i);
        if (!seen.second) return repeated(seen.first->second);
        columns.kept.push_back(i);
        columns.names.push_back(name);
    }
    for (int field = 0; field < program.field_count; ++field) {
        if (columns.field_column[static_cast<std::size_t>(field)] != none) continue;
        error = std::string(whole) + " has no " + part + " " + quote(program.field_keys[field]) + " (" +
                program.field_names[field] + ")";
        return false;
    }
    return true;
}

namespace {

std::string wrong_width(std::size_t cells, std::size_t width) {
    return std::to_string(cells) + (cells == 1 ? " cell" : " cells") + " where the header has " + std::to_string(width);
}

}  // namespace

bool map_csv_row(const csv_columns& columns, const std::vector<std::string>& row, std::vector<const char*>& fields,
                 std::vector<std::string_view>& cells, std::string& error) {
    if (row.size() != columns.width) {
        error = wrong_width(row.size(), columns.width);
        return false;
    }
    fields.clear();
    for (std::size_t column : columns.field_column) fields.push_back(row[column].c_str());
    cells.clear();
    for (std::size_t column : columns.kept) cells.push_back(row[column]);
    return true;
}

csv_input::step csv_input::take(std::string_view line, unsigned long long number) {
    if (!records_.open()) {
        if (is_comment_or_blank(line)) return skipped;
        record_line = number;
        record_bytes_ = 0;
    }
    record_bytes_ += line.size() + 1;
    const bool complete = records_.take(line);
    // A record of several lines past the bound fails, whether or not its
    // last line closes it; one line is bound by the line reader alone.
    if (number != record_line && record_bytes_ > max_record_bytes) return too_long();
    if (!complete) return pending;
    if (!refusal_.empty()) {
        error.swap(refusal_);
        refusal_.clear();
        record_line = refusal_line_;
        return failed;
    }
    if (!has_header) {
        has_header = true;
        error.clear();
        if (!records_.error.empty())
            error = "the header has " + records_.error;
        else
            read_csv_header(program_, records_.cells, columns, error);
        // A row needs no more cells than the header has: any past them only
        // count towards the message.
        records_.keep = columns.width;
        return header;
    }
    if (!records_.error.empty()) {
        error = records_.error;
        return failed;
    }
    if (records_.count != columns.width) {
        error = wrong_width(records_.count, columns.width);
        return failed;
    }
    record.swap(records_.cells);
    return row;
}

csv_input::step csv_input::too_long() {
    // A quote left open would swallow the rest of the input.
    const std::size_t keep = records_.keep;
    records_ = csv_records();
    records_.keep = keep;
    refusal_.clear();
    error = "a record longer than " + std::to_string(max_record_bytes) + " bytes (a quote left open?)";
    return failed;
}

csv_input::step csv_input::refuse(std::string_view line, unsigned long long number, bool too_long_line,
                                  const std::string& why) {
    if (!records_.open()) {
        error = why;
        record_line = number;
        return failed;
    }
    if (too_long_line) return too_long();
    if (refusal_.empty()) refusal_ = why, refusal_line_ = number;
    return take(line, number);
}

csv_input::step csv_input::finish() {
    if (!records_.open()) return skipped;
    refusal_.clear();
    error = "the input ends inside a quoted cell";
    return failed;
}

}  // namespace eccfit
