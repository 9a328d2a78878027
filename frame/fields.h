#pragma once
// Reading the numbers of one configuration: as atof reads them, noting each
// text that is not read in full ("1,5" read as 1), since a decimal comma
// would otherwise turn into a plainly wrong study unseen; and each that lies
// beyond the double range ("1e-4000" read as 0, "1e4000" as inf).

#include <string>
#include <vector>

#include <eccfit/kernel/real.h>

namespace eccfit {

struct partial_number {
    std::string text;           // quoted for a message
    std::string read_as;        // the value it gave, in the fewest digits that read back
    bool out_of_range = false;  // read in full, but to 0 or an infinity it does not say
};

struct field_reader {
    std::vector<partial_number> partial;

    real number(const char* text);
};

// "'1,5' read as 1", "'1e4000' out of range, read as inf": what the
// warning says when the run goes on.
std::string partial_message(const partial_number& p);
// "invalid number '1,5' (read as 1)", "invalid number '1e4000' (out of
// range, read as inf)": with --strict the configuration fails.
std::string strict_message(const partial_number& p);

}  // namespace eccfit
