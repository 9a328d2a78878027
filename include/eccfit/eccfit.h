#pragma once
// eccfit as a C++ library: the three reliability models of the calculators
// and the arithmetic they compute in, giving the same bits as the programs.
//
// Use the CMake package (find_package(eccfit), target eccfit::eccfit): it
// adds the include directory, the libraries and -ffp-contract=off, which
// code that inlines the arithmetic needs so that no multiply-add is fused.
// Without CMake: -I<prefix>/include -ffp-contract=off (on 32-bit x86 also
// -msse2 -mfpmath=sse) and, in this order,
// -leccfit_symbol -leccfit_secded -leccfit_fields -leccfit_kernel.
//
// real (kernel/real.h)
//   The working real: a 53-bit significand with the exponent range of the
//   x87 extended format, every + - * / rounded once to nearest even. Made
//   from a double or an int without change; to_double() rounds it back.
// format(x, digits) (kernel/format.h)
//   x as the programs print it: %g layout, `digits` significant digits
//   (6 by default), rounded once from the exact binary value.
// log10(x) (kernel/log10.h)
//   The decimal logarithm from the exact value, correctly rounded: values
//   below the double range, which to_double() makes 0, keep their size.
// decimal_split(x), decimal_parts (kernel/decimal.h)
//   x as a double mantissa in [1, 10) and a decimal exponent, for values
//   of any size.
// read_number(text) (kernel/number.h)
//   A number read as the command lines read one, as C's atof does.
// class_rates, class_rate, class_labels (kernel/class_rates.h)
//   The six results, indexed CE_tr, CE_pr, DUE_tr, DUE_pr, SDC_tr, SDC_pr,
//   and the labels the programs print before them.
// result_normaliser(rates, scale_factor) (kernel/normaliser.h)
//   What the programs print: the rates rescaled to a total of 40.33, then
//   multiplied by the scale factor. unnormalised_rates(rates, scale_factor)
//   gives what --unnormalised prints: the model's own rates in FIT, times
//   the scale factor, without the rescaling.
// secded_class_rates() (secded/secded_model.h)
//   The SECDED model over its built-in fault data.
// symbol_command_line, read_symbol_command_line (symbol/command_line.h)
//   The symbol-code models' inputs: scale factor, device count (36 for x4,
//   18 for x8) and twelve FIT rates, transient slots 0-5 and permanent
//   slots 6-11 (slots.h); or read from the fourteen command-line fields,
//   with the device widths of standard_widths or of a width_list given.
// single_chip_inputs, make_single_chip_inputs, single_chip_class_rates
//   (symbol/single_chip_model.h) The single-chip-correct model.
// double_chip_inputs, make_double_chip_inputs, double_chip_class_rates
//   (symbol/double_chip_model.h) The double-chip-detect model.
//
// Everything is in namespace eccfit, takes and returns values, and keeps no
// state: calls may run on any number of threads at once.

#include <eccfit/kernel/class_rates.h>
#include <eccfit/kernel/decimal.h>
#include <eccfit/kernel/format.h>
#include <eccfit/kernel/log10.h>
#include <eccfit/kernel/normaliser.h>
#include <eccfit/kernel/number.h>
#include <eccfit/kernel/real.h>
#include <eccfit/secded/secded_model.h>
#include <eccfit/symbol/command_line.h>
#include <eccfit/symbol/double_chip_model.h>
#include <eccfit/symbol/single_chip_model.h>
