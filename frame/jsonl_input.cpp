/*
 * Turns lines of JSON into rows, giving the same steps as CSV input. A line that is neither blank
 * nor a comment is parsed whole into members_, and the first object that parses also fixes the key
 * list, the column mapping and the position of each key. row_of then lays the members out by those
 * positions, so the order of keys in a later object does not matter, but the set of keys does. A
 * syntax error tells the byte where reading stopped, while an error about a member names its key.
 */
#include <eccfit/frame/jsonl_input.h>

#include <eccfit/frame/input_line.h>
#include <eccfit/frame/program_spec.h>
#include <eccfit/frame/quote.h>
#include <eccfit/frame/utf8.h>

namespace eccfit {

namespace {

// A recursive-descent reader of one JSON text, RFC 8259, over a line.
class json_reader {
public:
    explicit json_reader(std::string_view text) : text_(text) {}

    // On failure members keeps what was read before the error, so it is usable only when this
    // returns true. Repeated keys are pushed as they come; row_of refuses them.
    bool object(std::vector<json_member>& members) {
        members.clear();
        blanks();
        if (!take('{')) return fail("expected '{'");
        blanks();
        if (take('}')) return end();
        for (;;) {
            blanks();
            json_member m;
            if (peek() != '"') return fail("expected a key in double quotes");
            if (!string(m.key)) return false;
            blanks();
            if (!take(':')) return fail("expected ':'");
            blanks();
            if (!value(m)) return false;
            members.push_back(std::move(m));
            blanks();
            if (take('}')) return end();
            if (!take(',')) return fail("expected ',' or '}'");
        }
    }

    std::string error;

private:
    // The NUL given at the end matches nothing a caller looks for, but a line can hold a real NUL
    // too, so where the end matters more() must be asked.
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    bool more() const { return at_ < text_.size(); }
    bool take(char c) {
        if (!more() || text_[at_] != c) return false;
        ++at_;
        return true;
    }
    void blanks() {
        while (more() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\n')) ++at_;
    }
    // at_ counts from 0 and the message from 1: a fault at the first character reads "at byte 1".
    // Returning false lets callers fail and return in one statement.
    bool fail(const char* what) {
        error = std::string(what) + " at byte " + std::to_string(at_ + 1);
        return false;
    }
    bool end() {
        blanks();
        return more() ? fail("text after the object") : true;
    }

    // Everything but a string is kept as the slice from start to at_, so 1.50e3 stays "1.50e3" and
    // no digit is lost to a conversion. m.text stays false for true, false, null, arrays and
    // objects.
    bool value(json_member& m) {
        std::size_t start = at_;
        char c = peek();
        if (c == '"') {
            m.text = true;
            return string(m.value);
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            m.text = true;
            if (!number()) return false;
        } else if (c == '{' || c == '[') {
            if (!nested()) return false;
        } else if (!word("true") && !word("false") && !word("null")) {
            return fail("expected a value");
        }
        m.value.assign(text_.substr(start, at_ - start));
        return true;
    }

    // Compares a prefix alone: in "trueish" it takes "true", and the caller then fails on the "i",
    // which is neither a comma nor a closing brace.
    bool word(std::string_view w) {
        if (text_.substr(at_, w.size()) != w) return false;
        at_ += w.size();
        return true;
    }

    bool digits() {
        std::size_t start = at_;
        while (more() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
        return at_ > start;
    }

    bool number() {
        take('-');
        // A leading zero must stand alone before the point or exponent: 0.5 and -0 pass, 01 fails
        // at the 1.
        if (take('0')) {
            if (more() && text_[at_] >= '0' && text_[at_] <= '9') return fail("a number with a leading zero");
        } else if (!digits()) {
            return fail("expected a digit");
        }
        if (take('.') && !digits()) return fail("expected a digit");
        if (take('e') || take('E')) {
            if (!take('+')) take('-');
            if (!digits()) return fail("expected a digit");
        }
        return true;
    }

    // An array or object inside a value, kept as its text: checked for
    // balance and its strings read, but not taken apart.
    bool nested() {
        // Holds the closing brackets still awaited, innermost last: after [{ it is ] then }.
        // value() calls this on an opening bracket, so the first pass pushes one and open.back()
        // has an element whenever a closing bracket is met. Depth 512 passes and the next level is
        // refused.
        std::vector<char> open;
        do {
            char c = peek();
            if (c == '"') {
                std::string skip;
                if (!string(skip)) return false;
                continue;
            }
            if (!more()) return fail("an array or object left open");
            if (c == '{' || c == '[') {
                if (open.size() >= 512) return fail("arrays or objects nested too deep");
                open.push_back(c == '{' ? '}' : ']');
            } else if (c == '}' || c == ']') {
                if (c != open.back()) return fail("a bracket that does not match");
                open.pop_back();
            }
            ++at_;
        } while (!open.empty());
        return true;
    }

    static int hex_digit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    bool hex4(unsigned& u) {
        u = 0;
        for (int i = 0; i < 4; ++i) {
            int d = more() ? hex_digit(text_[at_]) : -1;
            if (d < 0) return fail("expected four hexadecimal digits");
            u = u * 16 + static_cast<unsigned>(d);
            ++at_;
        }
        return true;
    }

    // Expects at_ on the opening quote and leaves it just past the closing one. Text is appended
    // to out without clearing it, so callers pass an empty string.
    bool string(std::string& out) {
        ++at_;  // the opening quote
        for (;;) {
            if (!more()) return fail("a string left open");
            char c = text_[at_++];
            if (c == '"') return true;
            // Where char is signed, the bytes of UTF-8 text from 0x80 up would compare as negative
            // and be refused without the cast.
            if (static_cast<unsigned char>(c) < 0x20) {
                --at_;
                return fail("a control character in a string");
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            char e = peek();
            ++at_;
            switch (e) {
                case '"':
                case '\\':
                case '/': out += e; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    unsigned u;
                    if (!hex4(u)) return false;
                    // A high surrogate followed by a low one is one
                    // character; a lone one has no UTF-8 form.
                    if (u >= 0xd800 && u < 0xdc00 && text_.substr(at_, 2) == "\\u") {
                        at_ += 2;
                        unsigned low;
                        if (!hex4(low)) return false;
                        if (low < 0xdc00 || low >= 0xe000) return fail("a lone surrogate");
                        u = 0x10000 + ((u - 0xd800) << 10) + (low - 0xdc00);
                    } else if (u >= 0xd800 && u < 0xe000) {
                        return fail("a lone surrogate");
                    }
                    append_utf8(out, u);
                    break;
                }
                // Steps back over the letter and the backslash, so that the error points at the
                // backslash. A backslash that ends the line comes here too, as peek() gives NUL,
                // and the step brings at_ back inside the text.
                default: at_ -= 2; return fail("an unknown escape");
            }
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

bool read_json_object(std::string_view line, std::vector<json_member>& members, std::string& error) {
    json_reader reader(line_body(line));  // its CR is no part of the object
    if (reader.object(members)) return true;
    error = "not a JSON object: " + reader.error;
    return false;
}

csv_input::step jsonl_input::take(std::string_view line, unsigned long long number) {
    if (is_comment_or_blank(line)) return csv_input::skipped;
    record_line = number;
    error.clear();
    if (!read_json_object(line, members_, error)) {
        // Until the first object has come, nothing says what a row is.
        return has_header ? csv_input::failed : csv_input::header;
    }
    if (!has_header) {
        // Set before the columns are checked, so it is true even when they are refused; position_
        // is then still empty.
        has_header = true;
        for (const json_member& m : members_) keys_.push_back(m.key);
        if (!read_csv_header(program_, keys_, columns, error, "the first object", "key")) return csv_input::header;
        // emplace keeps the first position of a repeated key, so the second one meets a position
        // already seen in row_of.
        for (std::size_t i = 0; i < keys_.size(); ++i) position_.emplace(keys_[i], i);
    }
    // members_ still holds the first object here, so it gives a row as well as the columns.
    return row_of(number);
}

csv_input::step jsonl_input::row_of(unsigned long long) {
    record.assign(keys_.size(), std::string());
    seen_.assign(keys_.size(), false);
    for (json_member& m : members_) {
        auto found = position_.find(m.key);
        if (found == position_.end()) {
            error = "key " + quote(m.key) + ", which the first object does not have";
            return csv_input::failed;
        }
        std::size_t i = found->second;
        if (seen_[i]) {
            error = "the object repeats key " + quote(m.key);
            return csv_input::failed;
        }
        seen_[i] = true;
        record[i] = std::move(m.value);
        // Only values that feed a field are checked. Under any other key a null or an array passes
        // through as its text.
        for (std::size_t column : columns.field_column) {
            if (column != i) continue;
            if (!m.text) {
                error = "key " + quote(m.key) + " holds neither a string nor a number";
                return csv_input::failed;
            }
            // A field is read as a C string: a NUL would cut it short unseen.
            if (record[i].find('\0') != std::string::npos) {
                error = "key " + quote(m.key) + " holds a NUL character";
                return csv_input::failed;
            }
        }
    }
    // Unknown and repeated keys have been refused above, so what is left is a missing one: after
    // {"a":1,"b":2}, the object {"b":3} leaves a unseen.
    for (std::size_t i = 0; i < keys_.size(); ++i)
        if (!seen_[i]) {
            error = "no key " + quote(keys_[i]) + ", which the first object has";
            return csv_input::failed;
        }
    return csv_input::row;
}

}  // namespace eccfit
