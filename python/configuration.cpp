#include <eccfit/python/configuration.h>

#include <eccfit/frame/fields.h>
#include <eccfit/kernel/normaliser.h>
#include <eccfit/symbol/command_line.h>
#include <eccfit/symbol/double_chip_model.h>
#include <eccfit/symbol/fault_blocks.h>
#include <eccfit/symbol/single_chip_model.h>

namespace eccfit::python {

namespace {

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
    field_reader numbers;
    if (c == code::secded) {
        line.scale_factor = numbers.number(texts[0]);
    } else if (!read_symbol_command_line(texts.data(), numbers, line, error)) {
        return false;
    }
    // The command line's warning, without the program's name and "warning:".
    for (const partial_number& p : numbers.partial) warnings.push_back(p.text + " read as " + p.read_as);
    for (int p = 0; p < static_cast<int>(fields.size()); ++p) {
        if (p == 1 || fields[p].is_text) continue;  // the device width, or a text read above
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
        case code::secded: return "SECDED";
        case code::single_chip: return "ChipkillSC";
        case code::double_chip: return "ChipkillDC";
    }
    return "";
}

outcome run(code c, const std::vector<field>& fields, const class_rates& secded, bool unnormalised) {
    outcome out;
    run(c, &fields, &out, 1, secded, unnormalised);
    return out;
}

std::size_t group_size() noexcept { return fault_group_size; }

void run(code c, const std::vector<field>* fields, outcome* out, std::size_t count, const class_rates& secded,
         bool unnormalised) {
    std::vector<symbol_command_line> lines(count);
    std::vector<outcome*> owner;
    for (std::size_t k = 0; k < count; ++k) {
        out[k] = outcome();
        if (read_configuration(c, fields[k], lines[owner.size()], out[k].error, out[k].warnings))
            owner.push_back(&out[k]);
    }
    const std::size_t n = owner.size();
    std::vector<class_rates> rates(n, secded);
    if (c == code::single_chip) {
        std::vector<single_chip_inputs> in;
        for (std::size_t v = 0; v < n; ++v) in.push_back(make_single_chip_inputs(lines[v]));
        single_chip_class_rates(in.data(), rates.data(), n);
    } else if (c == code::double_chip) {
        std::vector<double_chip_inputs> in;
        for (std::size_t v = 0; v < n; ++v) in.push_back(make_double_chip_inputs(lines[v]));
        double_chip_class_rates(in.data(), rates.data(), n);
    }
    for (std::size_t v = 0; v < n; ++v) {
        owner[v]->printed = unnormalised ? unnormalised_rates(rates[v], lines[v].scale_factor)
                                         : result_normaliser(rates[v], lines[v].scale_factor);
        owner[v]->ok = true;
    }
}

}  // namespace eccfit::python
