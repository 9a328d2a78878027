/*
 * Builds the table of codes by including codes.def three times, with the two row macros redefined
 * each time: for the symbol codes' constants, for the table's rows, then for the named references
 * into it. The header's enum expands the same rows in the same order, so a key's enumerator is the
 * index of its row.
 */
#include <eccfit/codes/registry.h>

#include <eccfit/registry/models.h>

namespace eccfit {

namespace {

// A fixed code takes nothing from its fields but the scale: its rates come
// once per run.
void fixed_entry(model_job* jobs, std::size_t count, const class_rates* fixed) {
    for (std::size_t i = 0; i < count; ++i) {
        jobs[i].result.scale_factor = jobs[i].numbers.number(jobs[i].fields[0]);
        // The pointer is read for each job without a check, so it must not be null when count is
        // above zero.
        jobs[i].result.rates = *fixed;
        // The batch reads this flag first: a job without it is reported with its error text and
        // prints no row.
        jobs[i].ok = true;
    }
}

const char* const fixed_field_names[] = {"scale factor"};
const char* const fixed_field_keys[] = {"scale"};
constexpr const char* fixed_details = "\nArguments after SCALE are ignored, with a warning.\n";

// Each symbol code's widths and its model, which its entry takes as
// template arguments.
#define ECCFIT_FIXED_CODE(key, ...)
// These stand at namespace scope because template arguments need constants with static storage.
// The list's length is counted from the row: two widths give 2.
#define ECCFIT_SYMBOL_CODE(key, program, banner, help, model, lead, ...)                                  \
    constexpr device_width key##_widths[] = {__VA_ARGS__};                                                \
    constexpr width_list key##_width_list = {key##_widths, sizeof key##_widths / sizeof key##_widths[0]}; \
    constexpr symbol_model key##_model = grouped_model<model##_inputs, make_##model##_inputs, model##_class_rates>;
#include <eccfit/registry/codes.def>
#undef ECCFIT_FIXED_CODE
#undef ECCFIT_SYMBOL_CODE

}  // namespace

// Braces fill the members by position, so they must follow the order in the struct. A symbol
// code's null fixed_rates makes the batch use smaller worker tasks.
const code codes[code_count] = {
#define ECCFIT_FIXED_CODE(key, program, banner, help, model)                                              \
    {#key,                                                                                                \
     {program, banner, help, "SCALE", fixed_field_names, fixed_field_keys, 1, fixed_details, fixed_entry, \
      model##_class_rates},                                                                               \
     {nullptr, 0},                                                                                        \
     nullptr},
#define ECCFIT_SYMBOL_CODE(key, program, banner, help, model, lead, ...)                                 \
    {#key,                                                                                               \
     {program, banner, help, symbol_operands, symbol_field_names, symbol_field_keys, symbol_field_count, \
      ECCFIT_SYMBOL_DETAILS(lead), symbol_entry<key##_width_list, key##_model>, nullptr},                \
     key##_width_list,                                                                                   \
     key##_model},
#include <eccfit/registry/codes.def>
#undef ECCFIT_FIXED_CODE
#undef ECCFIT_SYMBOL_CODE
};

const code* code_named(std::string_view key) noexcept {
    // Compares whole keys, case included, in table order.
    for (const code& c : codes)
        if (key == c.key) return &c;
    return nullptr;
}

// Each reference binds to the table's own entry, not to a copy.
#define ECCFIT_FIXED_CODE(key, ...) const program_spec& key##_program = codes[key##_code].program;
#define ECCFIT_SYMBOL_CODE(key, ...) const program_spec& key##_program = codes[key##_code].program;
#include <eccfit/registry/codes.def>
#undef ECCFIT_FIXED_CODE
#undef ECCFIT_SYMBOL_CODE

}  // namespace eccfit
