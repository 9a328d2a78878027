#include "secded_program.h"

#include "kernel/number.h"
#include "secded_model.h"

namespace {

bool run(const char* const* fields, eccfit::model_result& result, std::string&) {
    result.scale_factor = eccfit::read_number(fields[0]);
    result.rates = eccfit::secded_class_rates();
    return true;
}

const char* const field_names[] = {"scale factor"};

}  // namespace

const eccfit::program_spec eccfit::secded_program = {
    "eccfit_bitwise",
    "SECDED",
    "Print the class rates of a rank of 18 devices under a bit-level SECDED code,\n"
    "rescaled to a total of 40.33 FIT and multiplied by SCALE.",
    "SCALE",
    field_names,
    1,
    "\nSCALE is read as C's atof reads it; arguments after it are ignored.\n",
    run,
};
