/*
 * Computes the toy code's class rates straight from the slot table, one configuration at a time,
 * with no fault-count blocks.
 */
#include <eccfit/tests/codes/toy_model.h>

namespace eccfit {

toy_inputs make_toy_inputs(const symbol_command_line& line) noexcept { return {line.device_count, line.fit_rates}; }

void toy_class_rates(const toy_inputs* in, class_rates* out, std::size_t count) noexcept {
    for (std::size_t k = 0; k < count; ++k) {
        const toy_inputs& x = in[k];
        real transient(0), permanent(0);
        for (int m = 0; m < transient_slots; ++m) {
            transient = transient + x.fit_rates[m];
            permanent = permanent + x.fit_rates[transient_slots + m];
        }
        // Values go in class order, CE, DUE, SDC, transient before permanent. With 72 devices and
        // every rate 1, CE is 6 * 72 = 432 and SDC is 1 / 72.
        out[k] = {transient * x.device_count,
                  permanent * x.device_count,
                  x.fit_rates[0],
                  x.fit_rates[transient_slots],
                  x.fit_rates[5] / x.device_count,
                  x.fit_rates[slot_count - 1] / x.device_count};
    }
}

}  // namespace eccfit
