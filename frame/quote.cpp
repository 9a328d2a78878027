#include <eccfit/frame/quote.h>

#include <eccfit/frame/utf8.h>

namespace eccfit {

namespace {

// Whether the three-byte character at text[i] shows nothing or turns the
// text around it: zero-width characters and joiners (U+200B to U+200F),
// line and paragraph separators and direction overrides (U+2028 to
// U+202E), invisible operators and direction isolates (U+2060 to U+206F),
// and the byte order mark U+FEFF, which would make '2.5' of a text that
// is no number.
bool is_invisible(std::string_view text, std::size_t i) {
    unsigned a = static_cast<unsigned char>(text[i]), b = static_cast<unsigned char>(text[i + 1]),
             c = static_cast<unsigned char>(text[i + 2]);
    if (a == 0xef) return b == 0xbb && c == 0xbf;
    if (a != 0xe2) return false;
    if (b == 0x80) return (c >= 0x8b && c <= 0x8f) || (c >= 0xa8 && c <= 0xae);
    return b == 0x81 && c >= 0xa0 && c <= 0xaf;
}

// The length of the printable UTF-8 character that starts text[i], or 0:
// a byte that is no UTF-8, a C1 control (U+0080 to U+009F, C2 80 to
// C2 9F), which terminals obey as well, or an invisible character.
std::size_t printable_length(std::string_view text, std::size_t i) {
    std::size_t n = utf8_length(text, i);
    if (n == 2 && static_cast<unsigned char>(text[i]) == 0xc2 && static_cast<unsigned char>(text[i + 1]) <= 0x9f)
        return 0;
    if (n == 3 && is_invisible(text, i)) return 0;
    return n;
}

void append_escape(std::string& out, unsigned char c) {
    switch (c) {
        case '\a': out += "\\a"; return;
        case '\b': out += "\\b"; return;
        case '\t': out += "\\t"; return;
        case '\n': out += "\\n"; return;
        case '\v': out += "\\v"; return;
        case '\f': out += "\\f"; return;
        case '\r': out += "\\r"; return;
        default: break;
    }
    out += '\\';
    out += static_cast<char>('0' + ((c >> 6) & 7));
    out += static_cast<char>('0' + ((c >> 3) & 7));
    out += static_cast<char>('0' + (c & 7));
}

}  // namespace

std::string quote(std::string_view text) {
    std::string out = "'";
    std::size_t shown = 0, i = 0;
    while (i < text.size() && shown < quote_limit) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f) {
            if (c == '\\' || c == '\'') out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (std::size_t n = c >= 0x80 ? printable_length(text, i) : 0) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            append_escape(out, c);
            ++i;
        }
        ++shown;
    }
    out += '\'';
    if (i < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

}  // namespace eccfit
