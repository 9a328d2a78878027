"""secded, single_chip and double_chip: the printed values, their inputs as
floats or texts, and the command line's messages."""

import math
import pickle
import warnings

import pytest

import eccfit

from conftest import run_program, source

e2e = source / "tests" / "e2e"
ones = [1] * 12
tenths = [0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.1, 1.2]


@pytest.mark.parametrize("result, expected", [
    (lambda: eccfit.secded(1), "bitwise_1.txt"),
    (lambda: eccfit.single_chip(1, "x4", ones), "symbol_one_x4_ones.txt"),
    (lambda: eccfit.double_chip(1, "x4", tenths), "symbol_two_x4_tenths.txt"),
])
def test_printed_as_the_programs_print(result, expected):
    assert str(result()) == (e2e / expected).read_text()


def test_result_object():
    r = eccfit.double_chip("1", "x4", [str(t) for t in tenths])
    assert r.code == "ChipkillDC"
    assert eccfit.secded(1).code == "SECDED" and eccfit.single_chip(1, "x8", ones).code == "ChipkillSC"
    assert len(r) == 6 and list(r) == [r.CE_tr, r.CE_pr, r.DUE_tr, r.DUE_pr, r.SDC_tr, r.SDC_pr]
    assert r[0] == r.CE_tr and r["SDC_pr"] == r.SDC_pr and r[-1] == r.SDC_pr
    assert all(isinstance(x, eccfit.Real) for x in r)
    assert pickle.loads(pickle.dumps(r)) == r
    assert r == eccfit.double_chip(1, "x4", tenths)
    assert r.text(17).splitlines()[1] == "CE_tr:" + format(r.CE_tr, ".17g")
    assert r.text(40) == run_program("double_chip", [1, "x4"] + tenths, 40)[1]
    for digits in (0, 41, -1, 2.0, True, "6"):
        with pytest.raises(ValueError, match="digits must be a whole number from 1 to 40"):
            r.text(digits)
    with pytest.raises(KeyError):
        r["total"]


def test_texts_read_as_the_command_line_reads_them():
    # 2.5e1 is 25, 0x10 is 16, inf an infinity, "3FIT" 3 and "" and "abc" 0.
    as_text = eccfit.single_chip("2.5e1", "x8", ["0x10", "1", "3FIT", "", "abc", "inf"] + ["1"] * 6)
    as_float = eccfit.single_chip(25.0, "x8", [16.0, 1.0, 3.0, 0.0, 0.0, math.inf] + [1.0] * 6)
    assert [format(x, ".40g") for x in as_text] == [format(x, ".40g") for x in as_float]


def test_floats_are_taken_exactly():
    # 0.1 and "0.1" are the same double; a float is never rounded through a text.
    assert eccfit.secded(0.1) == eccfit.secded("0.1")
    x = 0.1 + 2 ** -56
    assert format(eccfit.secded(x).CE_tr, ".40g") == run_program("secded", [repr(x)], 40)[1].splitlines()[1][6:]


def test_ints_are_read_as_their_digits_on_the_command_line():
    # Past 53 bits an int is rounded once, as its digits are; past the float
    # range it is infinite, as "1e400" is; 10**4400 has more digits than
    # str() writes and still works.
    for n in (2**53 + 1, -(2**64 + 2**11 + 1), 10**400, 10**4400, 7, 0):
        digits = "1e4400" if n == 10**4400 else str(n)
        expected = run_program("secded", [digits], 40)[1].splitlines()[1][6:]
        assert format(eccfit.secded(n).CE_tr, ".40g") == expected, n
    assert eccfit.single_chip(3, "x8", ones) == eccfit.single_chip(3.0, "x8", [1.0] * 12)
    assert eccfit.secded(True) == eccfit.secded(1.0)


def message_of(code, args):
    status, out, err = run_program(code, args)
    assert status == 2 and out == ""
    return err.splitlines()[0].split(": ", 1)[1]


@pytest.mark.parametrize("width", ["x2", "X4", "x16", "", "x4 ", "\x1b]0;x\x07"])
def test_bad_width_gives_the_command_lines_message(width):
    for code in ("single_chip", "double_chip"):
        with pytest.raises(ValueError) as e:
            getattr(eccfit, code)(1, width, ones)
        assert str(e.value) == message_of(code, [1, width] + ones)


def test_texts_not_read_in_full_warn():
    for text, read_as in [("1,5", "1"), ("3abc", "3"), ("", "0"), ("0.1x", "0.1")]:
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            r = eccfit.secded(text)
        assert [str(w.message) for w in caught] == [f"'{text}' read as {read_as}"]
        assert caught[0].filename == __file__
        assert r == eccfit.secded(float(read_as))
        # Where the command line warns too, it says the same.
        status, out, err = run_program("secded", [text])
        if "warning" in err:
            assert err.splitlines()[0].split("warning: ", 1)[1] == f"'{text}' read as {read_as}"
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        eccfit.secded("1.5")
        eccfit.secded(" 1.5")


def test_argument_errors():
    with pytest.raises(ValueError, match="expected 12 rates"):
        eccfit.single_chip(1, "x4", ones[:11])
    with pytest.raises(ValueError, match="expected 12 rates"):
        eccfit.double_chip(1, "x4", ones + [1])
    with pytest.raises(TypeError, match="device width must be a str"):
        eccfit.single_chip(1, 4, ones)
    with pytest.raises(TypeError):
        eccfit.secded([1])
    with pytest.raises(TypeError):
        eccfit.secded(None)
    # Taken apart, these would have made twelve fields.
    for rates in ("1" * 12, b"1" * 12, {name: 1 for name in eccfit.rate_names}):
        with pytest.raises(TypeError, match="rates must be a sequence"):
            eccfit.single_chip(1, "x4", rates)
    # Fields are read as C strings: a NUL would end one unseen.
    for fields in (("1", "x4\0junk", ones), ("1\0 2", "x4", ones), (1, "x8", ["1\x00"] + ones[1:])):
        with pytest.raises(ValueError, match="holds a NUL"):
            eccfit.double_chip(*fields)
    with pytest.raises(ValueError, match="holds a NUL"):
        eccfit.secded("2\0")
    # A lone surrogate has no UTF-8 form to read.
    for call in (lambda: eccfit.secded("1\ud800"), lambda: eccfit.single_chip(1, "x\udc00", ones),
                 lambda: eccfit.double_chip(1, "x4", ["\ud800"] + ones[1:])):
        with pytest.raises(ValueError, match="not valid text"):
            call()


def test_reals_are_taken_exactly():
    tiny = eccfit.double_chip(1, "x4", tenths[:10] + [0, 1.2]).SDC_tr
    scaled = eccfit.secded(tiny)
    assert float(tiny) == 0 and float(scaled.CE_tr) == 0
    assert abs(scaled.CE_tr.log10() - (eccfit.secded(1).CE_tr.log10() + tiny.log10())) < 1e-9
    r = eccfit.single_chip(1, "x4", [eccfit.Real(1.0)] * 12)
    assert str(r) == (e2e / "symbol_one_x4_ones.txt").read_text()
