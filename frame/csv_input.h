#pragma once
// Batch input as CSV with a header: the header names the columns, which
// map to the program's fields by name, in any order; the other columns pass
// through to the output.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace eccfit {

struct program_spec;

// Splits CSV records into cells as RFC 4180 quotes them, fed one physical
// line at a time, without its LF. A quoted cell may hold commas, doubled
// quotes and line ends: a line that leaves one open waits for the next,
// and the line end joins the cell as it was (LF, or CR LF). Outside quotes
// a CR ending the line belongs to the line end.
class csv_records {
public:
    // Takes the next line; true when it completes a record, whose cells
    // are then in `cells`.
    bool take(std::string_view line);
    // Whether a quoted cell is still open.
    bool open() const { return state_ == quoted; }

    std::vector<std::string> cells;  // the first `keep` of them
    std::size_t count = 0;           // all of them
    std::size_t keep = static_cast<std::size_t>(-1);
    std::string error;  // for a complete record that is malformed: what was wrong

private:
    std::string& current() { return count > keep ? spare_ : cells.back(); }

    enum { cell_start, plain, quoted, after_quote } state_ = cell_start;
    std::string spare_;  // the cell being read past `keep`
};

// What the header says: where each field is, and what goes to the output.
struct csv_columns {
    std::size_t width = 0;                  // the cells a row must have
    std::vector<std::size_t> field_column;  // for each of the program's fields, its column
    std::vector<std::size_t> kept;          // the columns the output shows, in input order
    std::vector<std::string> names;         // their names there: a field's key, or the name as given
};

// Maps a header to the program's fields: names compare without case and
// without blanks around them. Columns named like outputs (code, the class
// rates and their log10 columns) are dropped; the others pass through.
// False, and a message naming the column, when the header lacks a field or
// repeats a name; the message calls the header `whole` and a column `part`,
// as JSON Lines has its first object and keys.
bool read_csv_header(const program_spec& program, const std::vector<std::string>& header, csv_columns& columns,
                     std::string& error, const char* whole = "the header", const char* part = "column");

// A row's fields for the model and its cells for the output. False, and a
// message, when it has not as many cells as the header.
bool map_csv_row(const csv_columns& columns, const std::vector<std::string>& row, std::vector<const char*>& fields,
                 std::vector<std::string_view>& cells, std::string& error);

// The batch input of a run: comments and blank lines skipped, as in
// positional batch input, then the header, then the rows.
class csv_input {
public:
    // A record that spans more than this fails, and the lines after it
    // start afresh: memory stays bounded whatever the input.
    static constexpr std::size_t max_record_bytes = std::size_t(1) << 20;

    enum step {
        pending,  // inside a record that goes on on the next line
        skipped,  // a comment or a blank line
        header,   // the header, now in `columns`; or, when `error` is set, a usage error
        row,      // a row, in `record`
        failed,   // a record that cannot be read; `error` says why
    };

    explicit csv_input(const program_spec& program) : program_(program) {}

    // Takes the next physical line of the input, numbered from 1, without
    // the byte order mark the line reader passes over.
    step take(std::string_view line, unsigned long long number);
    // Takes a line that is refused as a line (`why` says why; `too_long`:
    // its text is gone). Outside a record it fails alone. Inside a quoted
    // cell it fails the record: a line with a control character is still
    // read to find where the record ends, so that the lines after it are
    // neither swallowed nor read from the middle of a record; a line past
    // the bound makes the record too long, and the next line starts afresh.
    step refuse(std::string_view line, unsigned long long number, bool too_long, const std::string& why);
    // At the end of the input: failed when it ends inside a quoted cell.
    step finish();

    bool has_header = false;
    csv_columns columns;
    std::vector<std::string> record;     // the last row's cells
    unsigned long long record_line = 0;  // the line its record began on
    std::string error;

private:
    step too_long();

    const program_spec& program_;
    csv_records records_;
    std::size_t record_bytes_ = 0;  // of the record being read, line ends included
    // Why the record being read fails once it ends, and the line that said so.
    std::string refusal_;
    unsigned long long refusal_line_ = 0;
};

}  // namespace eccfit
