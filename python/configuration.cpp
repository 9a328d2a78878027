#include "configuration.h"

#include <cstdlib>

#include "frame/normaliser.h"
#include "kernel/format.h"
#include "kernel/number.h"
#include "symbol/command_line.h"
#include "symbol/double_chip_model.h"
#include "symbol/single_chip_model.h"

namespace eccfit::python {

namespace {

// The fewest significant digits that read back as the same double.
std::string shortest(real value) {
    for (int digits = 1; digits < 17; ++digits) {
        std::string text = format(value, digits);
        if (real(std::strtod(text.c_str(), nullptr)) == value) return text;
    }
    return format(value, 17);
}

// User text in a message: in single quotes, control bytes as C escapes.
std::string quote(const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    std::string out = "'";
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "'";
}

// The number fields whose text strtod does not read in full, as the
// command line warns of them: "'1,5' read as 1".
void note_partial(const field& f, std::vector<std::string>& warnings) {
    if (!f.is_text) return;
    const char* text = f.text.c_str();
    char* end = nullptr;
    double v = std::strtod(text, &end);
    if (end != text && *end == '\0') return;
    warnings.push_back(quote(f.text) + " read as " + shortest(real(v)));
}

// The slot of the rate at field position p (2 to 13): the rates come in
// one transient/permanent pair per mode.
int slot_of(int p) noexcept { return (p - 2) / 2 + ((p - 2) % 2 ? transient_slots : 0); }

// The one place that reads a configuration's fields as the command line
// does: the library's reading function, given the texts; floats are put in
// exactly afterwards rather than through a text.
bool read_configuration(code c, const std::vector<field>& fields, symbol_command_line& line, std::string& error,
                        std::vector<std::string>& warnings) {
    std::vector<const char*> texts;
    for (const field& f : fields) texts.push_back(f.is_text ? f.text.c_str() : "0");
    if (c == code::secded) {
        line.scale_factor = read_number(texts[0]);
    } else if (!read_symbol_command_line(texts.data(), line, error)) {
        return false;
    }
    for (int p = 0; p < static_cast<int>(fields.size()); ++p) {
        if (p == 1) continue;  // the device width
        note_partial(fields[p], warnings);
        if (fields[p].is_text) continue;
        real v = fields[p].value;
        if (p == 0)
            line.scale_factor = v;
        else
            line.fit_rates[slot_of(p)] = v;
    }
    return true;
}

}  // namespace

int field_count(code c) noexcept { return c == code::secded ? 1 : symbol_field_count; }

const char* banner(code c) noexcept {
    switch (c) {
    case code::secded:
        return "SECDED";
    case code::single_chip:
        return "ChipkillSC";
    case code::double_chip:
        return "ChipkillDC";
    }
    return "";
}

outcome run(code c, const std::vector<field>& fields, const class_rates& secded) {
    outcome out;
    symbol_command_line line;
    if (!read_configuration(c, fields, line, out.error, out.warnings)) return out;
    class_rates rates = secded;
    if (c == code::single_chip) rates = single_chip_class_rates(make_single_chip_inputs(line));
    if (c == code::double_chip) rates = double_chip_class_rates(make_double_chip_inputs(line));
    out.printed = result_normaliser(rates, line.scale_factor);
    out.ok = true;
    return out;
}

}  // namespace eccfit::python
