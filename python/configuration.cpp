#include <eccfit/python/configuration.h>

#include <algorithm>

#include <eccfit/frame/fields.h>
#include <eccfit/kernel/normaliser.h>
#include <eccfit/symbol/command_line.h>
#include <eccfit/symbol/fault_blocks.h>

namespace eccfit::python {

namespace {

// The slot of the rate at field position p (2 to 13): the rates come in
// one transient/permanent pair per mode.
int slot_of(int p) noexcept { return (p - 2) / 2 + ((p - 2) % 2 ? transient_slots : 0); }

// The one place that reads a configuration's fields as the command line
// does: the library's reading function, given the texts; floats are put in
// exactly afterwards rather than through a text.
bool read_configuration(const code& c, const std::vector<field>& fields, symbol_command_line& line, std::string& error,
                        std::vector<std::string>& warnings) {
    std::vector<const char*> texts;
    for (const field& f : fields) texts.push_back(f.is_text ? f.text.c_str() : "0");
    field_reader numbers;
    if (!c.model) {
        line.scale_factor = numbers.number(texts[0]);
    } else if (!read_symbol_command_line(texts.data(), numbers, c.widths, line, error)) {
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

class_rates fixed_rates(const code& c) { return c.program.fixed_rates ? c.program.fixed_rates() : class_rates{}; }

outcome run(const code& c, const std::vector<field>& fields, const class_rates& fixed, bool unnormalised) {
    outcome out;
    run(c, &fields, &out, 1, fixed, unnormalised);
    return out;
}

std::size_t group_size(bool threaded) noexcept { return threaded ? fault_pass_lines : fault_order_window; }

void run(const code& c, const std::vector<field>* fields, outcome* out, std::size_t count, const class_rates& fixed,
         bool unnormalised) {
    std::vector<symbol_command_line> lines(count);
    std::vector<outcome*> owner;
    for (std::size_t k = 0; k < count; ++k) {
        out[k] = outcome();
        if (read_configuration(c, fields[k], lines[owner.size()], out[k].error, out[k].warnings))
            owner.push_back(&out[k]);
    }
    const std::size_t n = owner.size();
    std::vector<class_rates> rates(n, fixed);
    // The model takes at most a group at a time, as a program hands it one.
    if (c.model)
        for (std::size_t v = 0; v < n; v += fault_order_window)
            c.model(&lines[v], &rates[v], std::min(fault_order_window, n - v));
    for (std::size_t v = 0; v < n; ++v) {
        owner[v]->printed = unnormalised ? unnormalised_rates(rates[v], lines[v].scale_factor)
                                         : result_normaliser(rates[v], lines[v].scale_factor);
        owner[v]->ok = true;
    }
}

}  // namespace eccfit::python
