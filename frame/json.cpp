/*
 * Writes JSON strings and numbers, and works out what the strings read back as. append_json_string
 * and json_decoded must treat invalid bytes alike, because find_same_json_key relies on the
 * decoded form to tell which names collide once written.
 */
#include <eccfit/frame/json.h>

#include <unordered_map>

#include <eccfit/frame/utf8.h>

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

std::string json_decoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = utf8_length(text, i);
        if (n > 0) {
            out.append(text.substr(i, n));
            i += n;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(text[i++]);  // 0x80 and up: no valid UTF-8 is a lone byte below
        // The two-byte UTF-8 form of the value: FC gives C3 BC.
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
    return out;
}

bool find_same_json_key(const std::vector<std::string>& names, std::size_t& first, std::size_t& second) {
    std::unordered_map<std::string, std::size_t> seen;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // emplace keeps an existing entry, so on a repeat at.first still holds the earlier index.
        auto at = seen.emplace(json_decoded(names[i]), i);
        if (!at.second) {
            first = at.first->second, second = i;
            return true;
        }
    }
    return false;
}

void append_json_number(std::string& out, const std::string& printed) {
    // A single digit is enough to tell a finite number from the words for NaN and infinity.
    if (printed.find_first_of("0123456789") == std::string::npos)  // nan, -nan, inf, -inf
        append_json_string(out, printed);
    else
        out += printed;
}

}  // namespace eccfit
