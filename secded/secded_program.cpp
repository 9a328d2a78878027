/*
 * Defines the spec of a calculator whose rates do not depend on its fields. The spec pairs run
 * with secded_class_rates, and run copies the rates behind fixed into every job and reads only the
 * scale factor.
 */
#include <eccfit/secded/secded_program.h>

#include <eccfit/secded/secded_model.h>

namespace {

// The model takes nothing from the fields: its rates come once per run.
void run(eccfit::model_job* jobs, std::size_t count, const eccfit::class_rates* fixed) {
    for (std::size_t i = 0; i < count; ++i) {
        jobs[i].result.scale_factor = jobs[i].numbers.number(jobs[i].fields[0]);
        jobs[i].result.rates = *fixed;
        jobs[i].ok = true;
    }
}

const char* const field_names[] = {"scale factor"};
const char* const field_keys[] = {"scale"};

}  // namespace

// The 1 counts the entries of field_names and field_keys and must change with them.
const eccfit::program_spec eccfit::secded_program = {
    "eccfit_bitwise",
    "SECDED",
    "Print the class rates of a rank of 18 devices under a bit-level SECDED code,\n"
    "rescaled to a total of 40.33 FIT and multiplied by SCALE.",
    "SCALE",
    field_names,
    field_keys,
    1,
    "\nArguments after SCALE are ignored, with a warning.\n",
    run,
    eccfit::secded_class_rates,
};
