#pragma once
// Batch input as JSON Lines: one JSON object a line. Its keys name the
// columns as a CSV header does: the program's fields by name, in any case,
// their values strings or numbers (a number's text as it stands); keys named
// like outputs are dropped, and the others pass through. So the programs'
// own JSON Lines output reads back in and gives the same output.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <eccfit/frame/csv_input.h>

namespace eccfit {

struct program_spec;

// One JSON object from one line: its keys and their values, in order. A
// string value is decoded; any other value keeps its text as it stands.
struct json_member {
    std::string key, value;
    bool text = false;  // a string or a number, as a field's value must be
};
// False, and what was wrong with the byte where it went wrong, for a line
// that is not one JSON object.
bool read_json_object(std::string_view line, std::vector<json_member>& members, std::string& error);

// The first object sets the columns, as a header does; every later one must
// have the same keys, in any order, so that its row goes out under them.
class jsonl_input {
public:
    explicit jsonl_input(const program_spec& program) : program_(program) {}

    // Takes the next line, numbered from 1. The first object gives header
    // and, at once, its row: `has_header` turns true as it comes.
    csv_input::step take(std::string_view line, unsigned long long number);
    // A line refused as a line (`why` says why) fails alone: an object
    // never spans lines.
    csv_input::step refuse(std::string_view, unsigned long long number, bool, const std::string& why) {
        record_line = number;
        error = why;
        return csv_input::failed;
    }
    csv_input::step finish() { return csv_input::skipped; }

    bool has_header = false;
    csv_columns columns;
    std::vector<std::string> record;
    unsigned long long record_line = 0;
    std::string error;

private:
    csv_input::step row_of(unsigned long long number);

    const program_spec& program_;
    std::vector<std::string> keys_;  // the first object's, in its order
    std::unordered_map<std::string, std::size_t> position_;
    std::vector<json_member> members_;
    std::vector<bool> seen_;
};

}  // namespace eccfit
