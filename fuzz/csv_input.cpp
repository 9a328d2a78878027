// CSV batch input up to the fields, without a model: the lines of the
// input, as the batch reader hands them on (a line with a control
// character refused, alone or with the record it lies in), through the CSV
// reader. The first record is the header, and a
// header that reads maps every field to a column of its own; a record of
// another width than the header's fails, and each row maps; every record
// reads as a plain reading of the whole line reads it; and read back from
// CSV quoted afresh it gives the same cells.
//
// The first line of the input names the program (see programs.h); the
// rest is the CSV input.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <eccfit/frame/batch_line.h>
#include <eccfit/frame/csv_input.h>
#include <eccfit/fuzz/programs.h>

namespace {

using namespace eccfit;

[[noreturn]] void fail(const char* what, std::string_view line, unsigned long long number) {
    std::fprintf(stderr, "CSV input check failed: %s\nline %llu: [%.*s]\n", what, number,
                 static_cast<int>(line.size() < 200 ? line.size() : 200), line.data());
    std::abort();
}

// Every cell quoted, quotes doubled: one record, its line ends inside the
// quotes, split into physical lines.
std::vector<std::string> quoted_lines(const std::vector<std::string>& cells) {
    std::string text;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) text += ',';
        text += '"';
        for (char c : cells[i]) {
            if (c == '"') text += '"';
            text += c;
        }
        text += '"';
    }
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t lf; (lf = text.find('\n', at)) != std::string::npos; at = lf + 1)
        lines.push_back(text.substr(at, lf - at));
    lines.push_back(text.substr(at));
    return lines;
}

void check_round_trip(const std::vector<std::string>& cells, std::string_view line, unsigned long long number) {
    csv_records again;
    std::vector<std::string> lines = quoted_lines(cells);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        bool done = again.take(lines[i]);
        if (done != (i + 1 == lines.size())) fail("a quoted record ends elsewhere", line, number);
    }
    if (!again.error.empty() || again.cells != cells) fail("a record quoted afresh reads otherwise", line, number);
}

// The records as RFC 4180 reads them, written out plainly over the whole
// line: a cell in quotes may hold commas, doubled quotes and line ends (LF,
// or CR LF as it was); outside quotes a CR ending the line belongs to the
// line end; text after a closing quote is an error, kept in the cell.
struct reference {
    bool open = false;  // inside quotes at the end of the last line
    bool after_quote = false;
    std::vector<std::string> cells;
    bool malformed = false;

    // Whether the line completes a record.
    bool take(std::string_view line) {
        bool cr = !line.empty() && line.back() == '\r';
        if (cr) line.remove_suffix(1);
        if (!open) {
            cells.assign(1, std::string());
            malformed = false;
            after_quote = false;
        }
        std::size_t i = 0;
        if (open) {
            cells.back() += '\n';
            i = quoted(line, 0);
        }
        while (i < line.size()) {
            if (after_quote) {
                after_quote = false;
                if (line[i] == ',') {
                    cells.emplace_back();
                    at_cell_start = true;
                    ++i;
                    continue;
                }
                malformed = true;  // then on as an unquoted cell
            } else if (cells.back().empty() && line[i] == '"' && at_cell_start) {
                i = quoted(line, i + 1);
                continue;
            }
            at_cell_start = false;
            if (line[i] == ',') {
                cells.emplace_back();
                at_cell_start = true;
            } else {
                cells.back() += line[i];
            }
            ++i;
        }
        if (open && cr) cells.back() += '\r';
        if (!open) at_cell_start = true;
        return !open;
    }

private:
    bool at_cell_start = true;

    // From inside quotes at i: to the closing quote, or the line's end.
    std::size_t quoted(std::string_view line, std::size_t i) {
        open = true;
        at_cell_start = false;
        for (; i < line.size(); ++i) {
            if (line[i] != '"') {
                cells.back() += line[i];
            } else if (i + 1 < line.size() && line[i + 1] == '"') {
                cells.back() += '"';
                ++i;
            } else {
                open = false;
                after_quote = true;
                return i + 1;
            }
        }
        return i;
    }
};

bool comment_or_blank(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t first = line.find_first_not_of(" \t");
    return first == std::string_view::npos || line[first] == '#';
}

void check_header(const program_spec& program, const csv_input& csv, std::string_view line, unsigned long long number) {
    const csv_columns& c = csv.columns;
    if (c.field_column.size() != static_cast<std::size_t>(program.field_count)) fail("field columns", line, number);
    for (std::size_t f = 0; f < c.field_column.size(); ++f) {
        if (c.field_column[f] >= c.width) fail("a field's column beyond the header", line, number);
        for (std::size_t g = 0; g < f; ++g)
            if (c.field_column[g] == c.field_column[f]) fail("two fields in one column", line, number);
        bool kept = false;
        for (std::size_t k : c.kept) kept = kept || k == c.field_column[f];
        if (!kept) fail("a field's column not in the output", line, number);
    }
    if (c.names.size() != c.kept.size()) fail("names and kept columns", line, number);
    for (std::size_t i = 0; i < c.kept.size(); ++i)
        if (c.kept[i] >= c.width || (i > 0 && c.kept[i] <= c.kept[i - 1]))
            fail("kept columns out of order", line, number);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::picked pick = fuzz::pick_program(data, size);
    const program_spec& program = pick.program;
    std::string_view input(reinterpret_cast<const char*>(data) + pick.rest, size - pick.rest);
    if (input.substr(0, 3) == "\xef\xbb\xbf") input.remove_prefix(3);  // the line reader's

    csv_input csv(program);
    std::vector<const char*> fields;
    std::vector<std::string_view> cells;
    unsigned long long number = 0, last_record = 0;
    bool header_ok = false;
    reference ref;
    std::size_t at = 0;
    while (at < input.size()) {
        std::size_t lf = input.find('\n', at);
        std::size_t end = lf == std::string_view::npos ? input.size() : lf;
        std::string_view line = input.substr(at, end - at);
        at = end + 1;
        ++number;
        // A line the batch reader refuses: where the header is due the run
        // stops; alone it fails; inside quotes it fails its record.
        const bool refused = control_character(line) != std::string::npos;
        if (refused && !csv.has_header) return 0;
        if (refused && !ref.open) {
            if (csv.refuse(line, number, false, "refused") != csv_input::failed || csv.record_line != number)
                fail("a refused line", line, number);
            continue;
        }
        if (refused) ref.malformed = true;
        bool had_header = csv.has_header;
        csv_input::step s = refused ? csv.refuse(line, number, false, "refused") : csv.take(line, number);
        // What the plain reading expects of the line.
        std::string_view text = line;
        if (!ref.open && comment_or_blank(text)) {
            if (s != csv_input::skipped) fail("a comment or blank line not skipped", line, number);
            continue;
        }
        if (!ref.take(text)) {
            if (s != csv_input::pending) fail("a record ended inside quotes", line, number);
            continue;
        }
        if (s == csv_input::pending || s == csv_input::skipped) fail("a record not ended", line, number);
        if (s == csv_input::row && (ref.malformed || csv.record != ref.cells)) fail("a row's cells", line, number);
        const bool wrong_width = had_header && header_ok && ref.cells.size() != csv.columns.width;
        if (s == csv_input::row && wrong_width) fail("a row of the wrong width", line, number);
        if (s == csv_input::failed && !ref.malformed && !wrong_width) fail("a well-formed record failed", line, number);
        if (s == csv_input::header) {
            csv_columns columns;
            std::string error;
            if (!ref.malformed) read_csv_header(program, ref.cells, columns, error);
            if (ref.malformed
                    ? csv.error.empty()
                    : error != csv.error || columns.kept != csv.columns.kept ||
                          columns.field_column != csv.columns.field_column || columns.names != csv.columns.names)
                fail("the header's columns", line, number);
        }
        if (s == csv_input::header || s == csv_input::row || s == csv_input::failed) {
            if (csv.record_line < last_record || csv.record_line > number) fail("a record's first line", line, number);
            last_record = csv.record_line;
        }
        switch (s) {
            case csv_input::header:
                if (had_header || !csv.has_header) fail("a second header", line, number);
                header_ok = csv.error.empty();
                if (!header_ok) return 0;  // a usage error: the run stops
                check_header(program, csv, line, number);
                break;
            case csv_input::row: {
                if (!had_header) fail("a row before the header", line, number);
                check_round_trip(csv.record, line, number);
                std::string error;
                bool mapped = map_csv_row(csv.columns, csv.record, fields, cells, error);
                if (mapped != (csv.record.size() == csv.columns.width) || mapped == !error.empty())
                    fail("a row maps unlike its width", line, number);
                if (mapped) {
                    if (fields.size() != static_cast<std::size_t>(program.field_count) ||
                        cells.size() != csv.columns.kept.size())
                        fail("mapped row", line, number);
                    for (std::size_t f = 0; f < fields.size(); ++f)
                        if (fields[f] != csv.record[csv.columns.field_column[f]].c_str())
                            fail("a field from another cell", line, number);
                }
                break;
            }
            case csv_input::failed:
                if (csv.error.empty()) fail("a failed record without a message", line, number);
                break;
            case csv_input::pending:
            case csv_input::skipped:
                if (csv.has_header != had_header) fail("a header unannounced", line, number);
                break;
            default: fail("no such step", line, number);
        }
    }
    csv_input::step s = csv.finish();
    if (s != (ref.open ? csv_input::failed : csv_input::skipped)) fail("the end", input.substr(0, 0), number);
    if (s == csv_input::failed && csv.error.empty()) fail("an open record at the end without a message", {}, number);
    return 0;
}
