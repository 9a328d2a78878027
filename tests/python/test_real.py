"""eccfit.Real: its text, float, logarithm, exact value and comparisons,
checked against Python's own decimal arithmetic on the exact value."""

import decimal
import math
import pickle
import random
import struct

import pytest

import eccfit

from conftest import random_configuration


def model_reals(rng, count):
    """Rates the models compute, the values below the double range among them."""
    out = []
    for code in ("single_chip", "double_chip"):
        for _ in range(count):
            config = random_configuration(rng, code)
            if rng.random() < 0.5:
                config[2 + rng.randrange(12)] = 0.0
            out.extend(getattr(eccfit, code)(config[0], config[1], config[2:]))
    return out


def test_text_forms_of_the_readme_rate():
    x = eccfit.double_chip(1, "x4", [0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 0, 1.2]).SDC_tr
    assert str(x) == "4.01707e-1250"
    assert format(x, ".17g") == "4.0170654264846742e-1250"
    assert format(x, "g") == format(x, "") == str(x)
    assert float(x) == 0.0
    assert repr(float(x.log10())).startswith("-1249.396")
    assert x.decimal_split() == (4.017065426484674, -1250)
    assert str(x.to_decimal()).startswith("4.0170654264846741537350636470979171485645")
    assert repr(x) == "eccfit.Real('4.0170654264846742e-1250')"


def test_format_precisions_and_layout():
    # Python formats a float from its exact value too, at any precision.
    for f in (0.1, 2 / 3, 1e-300, 123456789.0, 5e-324, 1.7976931348623157e308, 0.5):
        for p in range(1, 41):
            assert format(eccfit.Real(f), f".{p}g") == format(f, f".{p}g"), (f, p)
    x = eccfit.Real(0.1)
    assert format(x, ".0g") == "0.1"
    assert format(eccfit.Real(1e-30), ".3G") == "1E-30"
    assert format(eccfit.Real(2.5), ">8g") == "     2.5"
    assert format(eccfit.Real(2.5), "*<6g") == "2.5***"
    assert format(eccfit.Real(2.5), "+g") == "+2.5"
    assert format(eccfit.Real(-2.5), "^8g") == "  -2.5  "
    # Zero padding after the sign, and the '=' alignment, as for a float.
    for f in (-1.5, 1.5, 0.0, -0.0, math.inf, -math.inf, 1e-30):
        for pattern in ("010g", "+010g", " 08.3g", "=10g", "*=+10g", "<010g", "*<010g", "^010G", "03g"):
            assert format(eccfit.Real(f), pattern) == format(f, pattern), (f, pattern)
    for pattern in (".3f", "e", "%", ".g", "9" * 30 + "g"):
        with pytest.raises(ValueError):
            format(x, pattern)


def test_format_specials():
    nan = eccfit.single_chip(1, "x4", [0] * 12).CE_tr
    assert str(nan) == "-nan" and format(nan, ".17g") == "-nan"
    assert math.isnan(nan) and not math.isinf(nan)
    inf = eccfit.Real(math.inf)
    assert str(inf) == "inf" and str(eccfit.Real(-0.0)) == "-0"
    assert math.isinf(inf)


def test_float_is_the_nearest_double(rng):
    # float(Decimal) is correctly rounded, subnormals and zero included.
    for x in model_reals(rng, 30):
        d = x.to_decimal()
        if d.is_nan():
            assert math.isnan(float(x))
            continue
        assert struct.pack("<d", float(x)) == struct.pack("<d", float(d)), str(d)[:30]


def test_log10_from_the_exact_value(rng):
    context = decimal.Context(prec=60)
    for x in model_reals(rng, 30):
        d = x.to_decimal()
        if d.is_nan() or d < 0:
            assert math.isnan(x.log10())
        elif d == 0:
            assert x.log10() == -math.inf
        else:
            assert x.log10() == float(d.log10(context)), str(d)[:30]


def test_decimal_split_from_the_exact_value(rng):
    for x in model_reals(rng, 20):
        d = x.to_decimal()
        if not d.is_finite() or d == 0:
            continue
        exponent = d.adjusted()
        mantissa = float(d.scaleb(-exponent))
        if abs(mantissa) == 10.0:
            mantissa, exponent = math.copysign(1.0, mantissa), exponent + 1
        assert x.decimal_split() == (mantissa, exponent)


def test_exact_value_of_a_float():
    r = random.Random(5)
    for _ in range(200):
        f = struct.unpack("<d", struct.pack("<Q", r.getrandbits(64)))[0]
        if math.isnan(f):
            continue
        assert eccfit.Real(f).to_decimal() == decimal.Decimal(f)
        assert float(eccfit.Real(f)) == f


def test_comparisons_and_hash():
    tiny = eccfit.double_chip(1, "x8", [1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1]).SDC_tr
    assert str(tiny) == "1.73571e-917"
    zero, half = eccfit.Real(0.0), eccfit.Real(0.5)
    assert zero < tiny < half and tiny > 0 and tiny != 0.0 and tiny >= tiny and tiny <= 1
    assert half == 0.5 and 0.5 == half and half == eccfit.Real(0.5) and half != 0.25
    assert sorted([half, tiny, zero]) == [zero, tiny, half]
    nan = eccfit.single_chip(1, "x4", [0] * 12).CE_tr
    assert not (nan == nan) and nan != nan and not (nan < half) and not (nan >= half)
    assert hash(half) == hash(0.5) and hash(tiny) == hash(tiny.to_decimal())
    assert len({half, eccfit.Real(0.5), tiny}) == 2
    assert (half == "0.5") is False
    with pytest.raises(TypeError):
        half < "1"
    assert bool(tiny) and not bool(zero)


def test_ints_compare_exactly():
    # An int is not rounded to a double first: equal values only compare
    # equal (and so hash alike), and ints beyond the double range compare.
    big = eccfit.Real(2.0**53)
    assert big == 2**53 and hash(big) == hash(2**53)
    assert big != 2**53 + 1 and big < 2**53 + 1 and not big >= 2**53 + 1
    assert eccfit.Real(-(2.0**60)) > -(2**60) - 1 and eccfit.Real(-(2.0**60)) == -(2**60)
    assert eccfit.Real(1.0) < 10**400 and eccfit.Real(-1.0) > -(10**400) and eccfit.Real(1.0) != 10**400
    assert eccfit.Real(math.inf) > 10**400 and eccfit.Real(-math.inf) < -(10**400)
    assert eccfit.Real(2.5) > 2 and eccfit.Real(2.5) < 3 and eccfit.Real(-0.0) == 0 and eccfit.Real(1.0) == True
    tiny = eccfit.double_chip(1, "x8", [1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1]).SDC_tr
    assert 0 < tiny < 1 and tiny != 0 and -tiny.to_decimal() < 0
    nan = eccfit.single_chip(1, "x4", [0] * 12).CE_tr
    assert not (nan == 10**400) and nan != 1 and not (nan < 1) and not (nan >= 10**400)


def test_pickle_keeps_every_bit():
    nan = eccfit.single_chip(1, "x4", [0] * 12).CE_tr
    tiny = eccfit.double_chip(1, "x8", [1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]).SDC_tr
    assert str(tiny) == "1.4118e-4534"
    for x in (tiny, eccfit.Real(-0.0), eccfit.Real(math.inf), eccfit.Real(-math.inf), eccfit.Real(1.5), nan):
        for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
            y = pickle.loads(pickle.dumps(x, protocol))
            assert format(y, ".40g") == format(x, ".40g")
            assert str(y.to_decimal()) == str(x.to_decimal())


class rate(eccfit.Real):
    pass


def test_a_subclass_pickles_as_itself():
    for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
        y = pickle.loads(pickle.dumps(rate(2.5), protocol))
        assert type(y) is rate and y == 2.5


@pytest.mark.parametrize("state", [
    (1, False, 1, -(2**31)),            # significand not of 53 bits
    (1, False, 2**60, 0),
    (1, False, 2**52, -16487),          # below 2^-16434
    (1, False, 2**52 + 1, -16435),      # a bit below 2^-16434
    (1, False, 2**52, 16332),           # above the range
    (3, False, 0, 0),                   # a NaN without a fraction
    (0, False, 1, 0),
    (7, False, 0, 0),                   # no such kind
    (1, False, 2**52),
    (3, False, 1, 0),                   # a signalling NaN, which no real holds
    (True, False, 2**52, 0),            # parts of the wrong type
    (1, 1, 2**52, 0),
    (1, False, 2.0**52, 0),
    (1, False, -(2**52), 0),            # parts beyond their range
    (1, False, 2**52, 2**70),
    (2**40, False, 0, 0),
])
def test_a_state_no_real_has_is_refused(state):
    x = eccfit.Real.__new__(eccfit.Real)
    with pytest.raises(ValueError, match="not the state of an eccfit.Real"):
        x.__setstate__(state)


def test_the_range_ends_unpickle():
    smallest, largest = eccfit.Real.__new__(eccfit.Real), eccfit.Real.__new__(eccfit.Real)
    smallest.__setstate__((1, False, 2**52, -16486))
    largest.__setstate__((1, True, 2**53 - 1, 16331))
    with decimal.localcontext(decimal.Context(prec=20000)):
        assert smallest.to_decimal() == decimal.Decimal(2) ** -16434
        assert largest.to_decimal() == -(2**53 - 1) * decimal.Decimal(2) ** 16331


def test_docstrings_say_what_float_loses():
    assert "0.0" in eccfit.Real.__float__.__doc__
    assert "below the float range" in " ".join(eccfit.Real.__doc__.split())
