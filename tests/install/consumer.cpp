// Prints, through the installed library alone, what the three programs
// print for their reference command lines.

#include <eccfit/eccfit.h>

#include <iostream>

namespace {

// The banner is printed here, so a caller whose command line was refused can leave the whole block
// out.
void print_block(const char* banner, const eccfit::class_rates& printed) {
    std::cout << banner << '\n';
    for (int c = 0; c < eccfit::class_count; ++c)
        std::cout << eccfit::class_labels[c] << eccfit::format(printed[c]) << '\n';
}

// The fields arrive as a bare pointer with no count, so the array must hold every field the reader
// takes; both callers pass fourteen strings.
void symbol_block(const char* banner, eccfit::class_rates (*model)(const eccfit::symbol_command_line&),
                  const char* const* fields) {
    eccfit::symbol_command_line line;
    std::string error;
    // A refused command line prints its message in place of banner and rates, and main goes on to
    // the next block.
    if (!eccfit::read_symbol_command_line(fields, line, error)) {
        std::cout << error << '\n';
        return;
    }
    print_block(banner, eccfit::result_normaliser(model(line), line.scale_factor));
}

// Gives the model the signature symbol_block calls through, building its inputs from the parsed
// line.
eccfit::class_rates single_chip(const eccfit::symbol_command_line& line) {
    return eccfit::single_chip_class_rates(eccfit::make_single_chip_inputs(line));
}

eccfit::class_rates double_chip(const eccfit::symbol_command_line& line) {
    return eccfit::double_chip_class_rates(eccfit::make_double_chip_inputs(line));
}

}  // namespace

int main() {
    // This block has no command line, so its scale factor is read from the text "1".
    print_block("SECDED", eccfit::result_normaliser(eccfit::secded_class_rates(), eccfit::read_number("1")));
    const char* const ones[] = {"1", "x4", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1"};
    symbol_block("ChipkillSC", single_chip, ones);
    const char* const tenths[] = {"1",   "x4",  "0.1", "0.2", "0.3", "0.4", "0.5",
                                  "0.6", "0.7", "0.8", "0.9", "1.0", "1.1", "1.2"};
    symbol_block("ChipkillDC", double_chip, tenths);
}
