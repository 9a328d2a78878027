#include "frame/json.h"

#include "frame/utf8.h"

namespace eccfit {

namespace {

void append_u00(std::string& out, unsigned value) {
    const char* hex = "0123456789abcdef";
    out += "\\u00";
    out += hex[(value >> 4) & 0xf];
    out += hex[value & 0xf];
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20 || c == 0x7f) {
            append_u00(out, c);
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else if (std::size_t n = utf8_length(text, i)) {
            unsigned second = static_cast<unsigned char>(text[i + 1]);
            if (c == 0xc2 && second <= 0x9f)
                append_u00(out, second);  // a C1 control
            else
                out.append(text.substr(i, n));
            i += n;
        } else {
            append_u00(out, c);
            ++i;
        }
    }
    out += '"';
}

void append_json_number(std::string& out, const std::string& printed) {
    if (printed.find_first_of("0123456789") == std::string::npos)  // nan, -nan, inf, -inf
        append_json_string(out, printed);
    else
        out += printed;
}

}  // namespace eccfit
