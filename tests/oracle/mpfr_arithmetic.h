#pragma once
// The working real modelled in MPFR: 53-bit significands, the exponent
// range of the extended format and its gradual underflow (emulated with
// mpfr_subnormalize), every operation rounded once to nearest even. The
// real power is MPFR's correctly rounded one, so this oracle holds the
// product's power to account as well. NaNs carry no sign here; the x87
// oracle checks those.

// <cstdint> before <mpfr.h>, which then declares mpfr_get_uj.
#include <cstdint>

#include <mpfr.h>

#include <eccfit/kernel/real.h>

namespace eccfit::oracle {

// The extended format's range for MPFR, for the life of the guard: the
// smallest subnormal 2^-16434 is 0.5 * 2^-16433, the largest value below
// 2^16384.
class mpfr_extended_range {
public:
    mpfr_extended_range() : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
        mpfr_set_emin(-16433);
        mpfr_set_emax(16384);
    }
    ~mpfr_extended_range() {
        mpfr_set_emin(emin_);
        mpfr_set_emax(emax_);
    }
    mpfr_extended_range(const mpfr_extended_range&) = delete;
    mpfr_extended_range& operator=(const mpfr_extended_range&) = delete;

private:
    mpfr_exp_t emin_, emax_;
};

class mp {
public:
    mp() {
        mpfr_init2(v_, 53);
        mpfr_set_zero(v_, 1);
    }
    explicit mp(int x) : mp() { mpfr_set_si(v_, x, MPFR_RNDN); }
    explicit mp(double x) : mp() { mpfr_set_d(v_, x, MPFR_RNDN); }  // exact
    mp(const mp& o) : mp() { mpfr_set(v_, o.v_, MPFR_RNDN); }
    mp& operator=(const mp& o) {
        mpfr_set(v_, o.v_, MPFR_RNDN);
        return *this;
    }
    ~mp() { mpfr_clear(v_); }

    friend mp operator+(const mp& a, const mp& b) { return mp(mpfr_add, a, b); }
    friend mp operator-(const mp& a, const mp& b) { return mp(mpfr_sub, a, b); }
    friend mp operator*(const mp& a, const mp& b) { return mp(mpfr_mul, a, b); }
    friend mp operator/(const mp& a, const mp& b) { return mp(mpfr_div, a, b); }
    static mp power(const mp& a, const mp& b) { return mp(mpfr_pow, a, b); }
    friend bool operator==(const mp& a, const mp& b) { return mpfr_equal_p(a.v_, b.v_); }
    friend bool operator>(const mp& a, const mp& b) { return mpfr_greater_p(a.v_, b.v_); }
    friend bool operator>=(const mp& a, const mp& b) { return mpfr_greaterequal_p(a.v_, b.v_); }

    // A real, exactly; every NaN becomes MPFR's one NaN.
    static mp of(real x) {
        mp r;
        real_parts p = parts(x);
        switch (p.kind) {
            case real_parts::nan: mpfr_set_nan(r.v_); break;
            case real_parts::infinite: mpfr_set_inf(r.v_, p.negative ? -1 : 1); break;
            case real_parts::zero: mpfr_set_zero(r.v_, p.negative ? -1 : 1); break;
            case real_parts::finite:
                mpfr_set_uj_2exp(r.v_, p.sig, p.exp, MPFR_RNDN);
                if (p.negative) mpfr_neg(r.v_, r.v_, MPFR_RNDN);
                break;
        }
        return r;
    }

    bool is_nan() const { return mpfr_nan_p(v_); }
    double to_double() const { return mpfr_get_d(v_, MPFR_RNDN); }

    // 10^e rounded once to 53 bits.
    static mp power_of_ten(int e) {
        mp r, ten(10);
        r.round(mpfr_pow_si(r.v_, ten.v_, e, MPFR_RNDN));
        return r;
    }

    // The same value as a real; a NaN becomes the default NaN.
    real to_real() const {
        if (mpfr_nan_p(v_)) return default_nan();
        bool negative = mpfr_signbit(v_);
        if (mpfr_inf_p(v_)) return infinity(negative);
        if (mpfr_zero_p(v_)) return negative ? -real(0.0) : real(0.0);
        mpfr_exp_t e = mpfr_get_exp(v_);  // |x| = m * 2^e, m in [1/2, 1)
        mpfr_t t;
        mpfr_init2(t, 53);
        mpfr_mul_2si(t, v_, 53 - e, MPFR_RNDN);
        mpfr_abs(t, t, MPFR_RNDN);
        std::uint64_t sig = mpfr_get_uj(t, MPFR_RNDN);
        mpfr_clear(t);
        return make_real(negative, sig, static_cast<int>(e - 53));
    }

private:
    using binary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);
    mp(binary f, const mp& a, const mp& b) : mp() { round(f(v_, a.v_, b.v_, MPFR_RNDN)); }

    // The result of one operation, rounded at 53 bits, onto the extended
    // format's range and into its underflow zone.
    void round(int ternary) {
        ternary = mpfr_check_range(v_, ternary, MPFR_RNDN);
        mpfr_subnormalize(v_, ternary, MPFR_RNDN);
    }

    mpfr_t v_;
};

// The arithmetic of tests/oracle/model_steps.h, in MPFR.
struct mpfr_arithmetic {
    using num = mp;
    static mp constant(double x) { return mp(x); }
    static mp pow(const mp& x, const mp& y) { return mp::power(x, y); }
    static mp to_float(const mp& x) { return mp(static_cast<double>(static_cast<float>(x.to_double()))); }
    static mp power_of_ten(int e) { return mp::power_of_ten(e); }
};

}  // namespace eccfit::oracle
