#pragma once
// JSON text for JSON Lines output.

#include <string>
#include <string_view>
#include <vector>

namespace eccfit {

// Appends `text` as a JSON string, in double quotes. '"' and '\' are
// escaped; control characters (U+0000 to U+001F, U+007F and the C1 controls
// U+0080 to U+009F) become \u00XX. Valid UTF-8 passes unchanged. JSON text
// is UTF-8 and cannot hold other bytes, so a byte that is not part of a
// valid UTF-8 sequence is taken as the Latin-1 character of the same value
// and written \u00XX: nothing is lost, and text in Latin-1 reads back as
// the characters it meant.
void append_json_string(std::string& out, std::string_view text);

// The text a JSON reader gets back from append_json_string(text), as
// UTF-8: the text itself where it is valid UTF-8, each other byte as the
// Latin-1 character of its value. Two texts that differ as bytes may give
// the same string ("M\xfcller" and "M\xc3\xbcller").
std::string json_decoded(std::string_view text);

// Where two of the names give the same JSON string, and so one key of an
// object: true, and their indices, the first one first.
bool find_same_json_key(const std::vector<std::string>& names, std::size_t& first, std::size_t& second);

// Appends a number as the programs print it ("17.1528", "4.01707e-1250";
// JSON puts no bound on the exponent). JSON has no NaN or infinity: "nan",
// "-nan", "inf" and "-inf" are written as strings.
void append_json_number(std::string& out, const std::string& printed);

}  // namespace eccfit
