// A small sweep through the library: the silent-error rates of both symbol
// codes as the transient FIT rate of fault mode 5 grows, for both device
// widths, printed as CSV. The values are what the programs print for the
// same configurations (scale factor 1).

#include <eccfit/eccfit.h>

#include <iostream>

int main() {
    // FIT per device: the transient rates of modes 0 to 5, then the
    // permanent ones, in the order of the rate slots.
    const double rates[eccfit::slot_count] = {14.07517, 0.08066, 1.53254, 2.29881, 1.65353, 0.28231,
                                              13.22824, 0.0,     1.97617, 2.46013, 2.21815, 0.52429};
    std::cout << "width,tr5,one_SDC_tr,one_SDC_pr,two_SDC_tr,two_SDC_pr\n";
    for (int devices : {36, 18}) {
        for (double tr5 : {0.0, 0.1, 1.0, 10.0}) {
            eccfit::symbol_command_line line;
            line.scale_factor = eccfit::real(1);
            line.device_count = eccfit::real(devices);
            for (int s = 0; s < eccfit::slot_count; ++s) line.fit_rates[s] = eccfit::real(rates[s]);
            line.fit_rates[5] = eccfit::real(tr5);

            eccfit::class_rates one = eccfit::result_normaliser(
                eccfit::single_chip_class_rates(eccfit::make_single_chip_inputs(line)), line.scale_factor);
            eccfit::class_rates two = eccfit::result_normaliser(
                eccfit::double_chip_class_rates(eccfit::make_double_chip_inputs(line)), line.scale_factor);
            std::cout << (devices == 36 ? "x4" : "x8") << ',' << eccfit::format(eccfit::real(tr5)) << ','
                      << eccfit::format(one[eccfit::SDC_tr]) << ',' << eccfit::format(one[eccfit::SDC_pr]) << ','
                      << eccfit::format(two[eccfit::SDC_tr]) << ',' << eccfit::format(two[eccfit::SDC_pr]) << '\n';
        }
    }
}
