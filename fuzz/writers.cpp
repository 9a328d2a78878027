// The text writers, each against a reader written here from its standard
// alone: a JSON string (RFC 8259) decodes to the text, valid UTF-8 as its
// characters and any other byte as the Latin-1 character of its value,
// and holds no control character raw; a CSV cell (RFC 4180) reads back as
// the text, with a leading "'" exactly where a spreadsheet would run it as
// a formula; a quoted message text reads back, its escapes undone, as the
// text or the start of it, and shows no byte that could drive a terminal.
//
// The input is the text.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <eccfit/frame/csv.h>
#include <eccfit/frame/json.h>
#include <eccfit/frame/quote.h>

namespace {

[[noreturn]] void fail(const char* what, std::string_view text, std::string_view written) {
    std::fprintf(stderr, "writer check failed: %s\ntext (%zu bytes): [%.*s]\nwritten: [%.*s]\n", what, text.size(),
                 static_cast<int>(text.size() < 200 ? text.size() : 200), text.data(),
                 static_cast<int>(written.size() < 400 ? written.size() : 400), written.data());
    std::abort();
}

// UTF-8 as RFC 3629 defines it: the code point of the sequence at s[i] and
// its length, or a length of 0 where the bytes there form none.
std::size_t decode_utf8(std::string_view s, std::size_t i, std::uint32_t& cp) {
    const auto b = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(s[k])); };
    std::uint32_t c = b(i);
    std::size_t n = c < 0x80 ? 1 : (c & 0xe0) == 0xc0 ? 2 : (c & 0xf0) == 0xe0 ? 3 : (c & 0xf8) == 0xf0 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    cp = n == 1 ? c : n == 2 ? c & 0x1f : n == 3 ? c & 0x0f : c & 0x07;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xc0) != 0x80) return 0;
        cp = cp << 6 | (b(i + k) & 0x3f);
    }
    static const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
    return n;
}

// What the text means as characters: its UTF-8, other bytes as Latin-1.
std::vector<std::uint32_t> characters(std::string_view text) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp = 0;
        std::size_t n = decode_utf8(text, i, cp);
        out.push_back(n ? cp : static_cast<unsigned char>(text[i]));
        i += n ? n : 1;
    }
    return out;
}

int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A whole JSON string, strictly: its characters, or false.
bool read_json_string(std::string_view s, std::vector<std::uint32_t>& out) {
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
    for (std::size_t i = 1; i + 1 < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '"' || c < 0x20) return false;
        if (c != '\\') {
            std::uint32_t cp = 0;
            std::size_t n = decode_utf8(s.substr(0, s.size() - 1), i, cp);
            if (n == 0) return false;
            out.push_back(cp);
            i += n;
            continue;
        }
        if (i + 2 >= s.size()) return false;
        char e = s[i + 1];
        const char* simple = "\"\\/bfnrt";
        const char* meant = "\"\\/\b\f\n\r\t";
        bool found = false;
        for (int k = 0; simple[k]; ++k)
            if (e == simple[k]) out.push_back(static_cast<unsigned char>(meant[k])), found = true;
        if (found) {
            i += 2;
            continue;
        }
        if (e != 'u' || i + 6 >= s.size()) return false;
        std::uint32_t v = 0;
        for (std::size_t k = 2; k < 6; ++k) {
            int d = hex(s[i + k]);
            if (d < 0) return false;
            v = v << 4 | static_cast<std::uint32_t>(d);
        }
        if (v >= 0xd800 && v <= 0xdfff) return false;  // the writer needs no surrogate pairs
        out.push_back(v);
        i += 6;
    }
    return true;
}

void check_json(std::string_view text) {
    std::string written = "x";
    eccfit::append_json_string(written, text);
    std::string_view s = std::string_view(written).substr(1);
    std::vector<std::uint32_t> read;
    if (!read_json_string(s, read)) fail("not a JSON string", text, s);
    if (read != characters(text)) fail("a JSON string reads otherwise", text, s);
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == 0x7f || (c == 0xc2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) <= 0x9f))
            fail("a control character raw in JSON", text, s);
    }
}

// Where a spreadsheet would run the cell: it begins as a formula does and
// is no decimal number (digits, a point, an exponent, signs, that strtod
// reads whole), nor -inf or -nan as the programs print them.
bool runs_as_formula(std::string_view text) {
    if (text.empty() || std::string_view("=+-@\t\r").find(text[0]) == std::string_view::npos) return false;
    if (text == "-inf" || text == "-nan") return false;
    if (text.find_first_not_of("0123456789.eE+-") != std::string_view::npos) return true;
    std::string copy(text);
    char* end = nullptr;
    std::strtod(copy.c_str(), &end);
    return end != copy.c_str() + copy.size();
}

void check_csv(std::string_view text) {
    std::string row = "a,";
    eccfit::append_csv_field(row, text);
    row += ",z";
    // RFC 4180: fields split by commas; a field in quotes holds anything,
    // its quotes doubled; outside quotes no quote, CR or LF.
    std::vector<std::string> fields(1);
    bool quoted = false, was_quoted = false;
    for (std::size_t i = 0; i < row.size(); ++i) {
        char c = row[i];
        if (quoted) {
            if (c != '"') {
                fields.back() += c;
            } else if (i + 1 < row.size() && row[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else {
                quoted = false;
                if (i + 1 < row.size() && row[i + 1] != ',') fail("text after a closing quote", text, row);
            }
        } else if (c == ',') {
            fields.emplace_back();
        } else if (c == '"' && (i == 0 || row[i - 1] == ',')) {
            quoted = was_quoted = true;
        } else if (c == '"' || c == '\r' || c == '\n') {
            fail("a quote or line end outside quotes", text, row);
        } else {
            fields.back() += c;
        }
    }
    if (quoted) fail("an open quote", text, row);
    std::string expected = (runs_as_formula(text) ? "'" : "") + std::string(text);
    if (fields.size() != 3 || fields[0] != "a" || fields[2] != "z" || fields[1] != expected)
        fail("a CSV cell reads otherwise", text, row);
    if (was_quoted != (text.find_first_of(",\"\r\n") != std::string_view::npos))
        fail("quotes where none are needed", text, row);
}

// Characters a terminal would obey, or that show nothing.
bool shown_raw_is_unsafe(std::uint32_t cp) {
    return cp < 0x20 || (cp >= 0x7f && cp <= 0x9f) || (cp >= 0x200b && cp <= 0x200f) ||
           (cp >= 0x2028 && cp <= 0x202e) || (cp >= 0x2060 && cp <= 0x206f) || cp == 0xfeff;
}

void check_quote(std::string_view text) {
    std::string q = eccfit::quote(text);
    std::string_view s = q;
    const std::string mark = "... (" + std::to_string(text.size()) + " bytes)";
    const bool cut = s.size() >= mark.size() && s.substr(s.size() - mark.size()) == mark;
    if (cut) s.remove_suffix(mark.size());
    if (s.size() < 2 || s.front() != '\'' || s.back() != '\'') fail("not in quotes", text, q);
    s = s.substr(1, s.size() - 2);
    std::string read;
    std::size_t shown = 0;
    for (std::size_t i = 0; i < s.size(); ++shown) {
        if (s[i] == '\'') fail("a quote unescaped", text, q);
        if (s[i] != '\\') {
            std::uint32_t cp = 0;
            std::size_t n = decode_utf8(s, i, cp);
            if (n == 0 || shown_raw_is_unsafe(cp)) fail("an unsafe character shown raw", text, q);
            read.append(s.substr(i, n));
            i += n;
            continue;
        }
        if (i + 1 >= s.size()) fail("an escape cut short", text, q);
        const char e = s[i + 1];
        const std::string_view simple = "abtnvfr\\'";
        const std::string_view meant = "\a\b\t\n\v\f\r\\'";
        if (simple.find(e) != std::string_view::npos) {
            read += meant[simple.find(e)];
            i += 2;
        } else if (i + 3 < s.size() && e >= '0' && e <= '3' && s[i + 2] >= '0' && s[i + 2] <= '7' && s[i + 3] >= '0' &&
                   s[i + 3] <= '7') {
            read += static_cast<char>((e - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 4;
        } else {
            fail("no such escape", text, q);
        }
    }
    if (cut ? read.size() >= text.size() || shown != eccfit::quote_limit : read.size() != text.size())
        fail("a quoted text cut where it should not be", text, q);
    if (text.substr(0, read.size()) != read) fail("a quoted text reads otherwise", text, q);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    check_json(text);
    check_csv(text);
    check_quote(text);
    return 0;
}
