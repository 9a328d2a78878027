// The Python module's core, eccfit._core: the working real as eccfit.Real,
// one configuration at a time, and whole tables on the frame's worker
// threads (sweep.cpp), which do not hold the interpreter's lock. The package eccfit (eccfit/__init__.py)
// builds the public functions and the pandas sweep on it.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <eccfit/frame/rate_names.h>
#include <eccfit/kernel/decimal.h>
#include <eccfit/kernel/format.h>
#include <eccfit/kernel/log10.h>
#include <eccfit/kernel/real.h>
#include <eccfit/python/c_locale.h>
#include <eccfit/python/cells.h>
#include <eccfit/python/configuration.h>
#include <eccfit/python/sweep.h>

namespace py = pybind11;

namespace eccfit::python {

namespace {

// Beyond this many digits every finite real prints in full.
constexpr int exact_digits = 12000;

// An int as Python has it, not a bool, which is one too.
bool plain_int(py::handle v) { return py::isinstance<py::int_>(v) && !py::isinstance<py::bool_>(v); }

std::vector<field> fields_of(py::handle row, const code& c) {
    const int count = c.program.field_count;
    std::vector<field> fields;
    for (py::handle v : row) {
        field f;
        cell_error error;
        if (!read_cell(v, fields.size() == 1 && c.widths.count > 0, f, error)) {
            if (error.type) throw py::type_error(error.message);
            throw py::value_error(error.message);
        }
        fields.push_back(std::move(f));
    }
    if (static_cast<int>(fields.size()) != count)
        throw py::value_error("expected " + std::to_string(count) + " fields, got " + std::to_string(fields.size()));
    return fields;
}

// ---- Real -------------------------------------------------------------------

real real_of(py::handle v) {
    if (py::isinstance<real>(v)) return v.cast<real>();
    double d = PyFloat_AsDouble(v.ptr());
    if (PyErr_Occurred()) throw py::error_already_set();
    return real(d);
}

// Whether the other operand of a comparison is one Real compares with.
bool comparable(py::handle v) {
    return py::isinstance<real>(v) || py::isinstance<py::float_>(v) || py::isinstance<py::int_>(v);
}

// The sign of x - v for a finite real x and an int v, exactly: an int is
// not rounded to a double first, so that only equal values compare equal
// (and so hash alike), and ints beyond the double range compare too.
int exact_order(const real_parts& x, py::handle v) {
    py::object a = py::int_(x.sig), b = py::reinterpret_borrow<py::object>(v);
    if (x.negative) a = py::reinterpret_steal<py::object>(PyNumber_Negative(a.ptr()));
    if (!a) throw py::error_already_set();
    py::object& shifted = x.exp >= 0 ? a : b;
    shifted =
        py::reinterpret_steal<py::object>(PyNumber_Lshift(shifted.ptr(), py::int_(x.exp >= 0 ? x.exp : -x.exp).ptr()));
    if (!shifted) throw py::error_already_set();
    int less = PyObject_RichCompareBool(a.ptr(), b.ptr(), Py_LT);
    int greater = less == 0 ? PyObject_RichCompareBool(a.ptr(), b.ptr(), Py_GT) : 0;
    if (less < 0 || greater < 0) throw py::error_already_set();
    return less ? -1 : greater ? 1 : 0;
}

template <class op>
py::object compared(real a, py::handle b) {
    if (!comparable(b)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
    if (!py::isinstance<py::int_>(b)) return py::bool_(op{}(a, real_of(b)));
    real_parts p = parts(a);
    // A NaN is unordered with every int as with zero.
    if (p.kind == real_parts::nan) return py::bool_(op{}(a, real(0.0)));
    int order = p.kind == real_parts::infinite ? (p.negative ? -1 : 1) : exact_order(p, b);
    return py::bool_(op{}(order, 0));
}

// format(x, pattern): [[fill]align][sign][0][width][.precision][g|G], as
// for a float; the digits come from the exact value, and a NaN shows its
// sign, as the programs print it.
std::string format_with(real x, const std::string& pattern) {
    std::size_t i = 0, n = pattern.size();
    char fill = ' ', align = '>';
    bool aligned = false, filled = false;
    auto is_align = [](char c) { return c == '<' || c == '>' || c == '^' || c == '='; };
    if (n >= 2 && is_align(pattern[1])) {
        fill = pattern[0];
        align = pattern[1];
        i = 2;
        aligned = filled = true;
    } else if (n >= 1 && is_align(pattern[0])) {
        align = pattern[0];
        i = 1;
        aligned = true;
    }
    char sign = '-';
    if (i < n && (pattern[i] == '+' || pattern[i] == '-' || pattern[i] == ' ')) sign = pattern[i++];
    // A 0 before the width pads with zeros, after the sign unless an
    // alignment is given, and unless a fill is given.
    if (i < n && pattern[i] == '0') {
        ++i;
        if (!filled) fill = '0';
        if (!aligned) align = '=';
    }
    std::size_t width = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(pattern[i]))) {
        if (width > (PY_SSIZE_T_MAX - 9) / 10) throw py::value_error("Too many decimal digits in format string");
        width = width * 10 + (pattern[i++] - '0');
    }
    int precision = default_digits;
    if (i < n && pattern[i] == '.') {
        ++i;
        if (i == n || !std::isdigit(static_cast<unsigned char>(pattern[i])))
            throw py::value_error("Format specifier missing precision");
        precision = 0;
        while (i < n && std::isdigit(static_cast<unsigned char>(pattern[i])))
            precision = std::min(precision * 10 + (pattern[i++] - '0'), exact_digits);
    }
    char type = 'g';
    if (i < n) type = pattern[i++];
    if (i != n || (type != 'g' && type != 'G'))
        throw py::value_error("Unknown format code '" + pattern + "' for eccfit.Real: it formats with 'g' only");
    std::string text = format(x, precision == 0 ? 1 : precision);
    if (type == 'G')
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (sign != '-' && text[0] != '-') text.insert(text.begin(), sign);
    if (text.size() < width) {
        std::size_t pad = width - text.size();
        if (align == '=') {
            std::size_t signs = text[0] == '-' || text[0] == '+' || text[0] == ' ' ? 1 : 0;
            text.insert(signs, pad, fill);
            return text;
        }
        std::size_t left = align == '<' ? 0 : align == '^' ? pad / 2 : pad;
        text = std::string(left, fill) + text + std::string(pad - left, fill);
    }
    return text;
}

py::object to_decimal(real x) { return py::module_::import("decimal").attr("Decimal")(format(x, exact_digits)); }

// The parts as plain integers for pickling: kind, sign, significand (or a
// NaN's payload) and exponent.
py::tuple state_of(real x) {
    real_parts p = parts(x);
    return py::make_tuple(static_cast<int>(p.kind), p.negative, p.sig, p.exp);
}

// Whether parts() gives these for some real: a finite one has a 53-bit
// significand, a value in the real's range and no bit below 2^-16434; a
// NaN is quiet, as every NaN a real holds.
bool possible_state(int kind, std::uint64_t sig, long long exp) {
    constexpr std::uint64_t hidden = std::uint64_t{1} << 52;
    switch (kind) {
        case real_parts::zero:
        case real_parts::infinite: return sig == 0 && exp == 0;
        case real_parts::nan: return (sig & (hidden >> 1)) != 0 && sig < hidden && exp == 0;
        case real_parts::finite:
            if (sig < hidden || sig >= 2 * hidden || exp < -16486 || exp > 16383 - 52) return false;
            return exp >= -16434 || (sig & ((std::uint64_t{1} << (-16434 - exp)) - 1)) == 0;
        default: return false;
    }
}

real from_state(const py::tuple& t) {
    // A corrupt or crafted pickle is refused rather than built.
    auto refuse = [] { return py::value_error("not the state of an eccfit.Real"); };
    if (t.size() != 4) throw refuse();
    if (!plain_int(t[0]) || !py::isinstance<py::bool_>(t[1]) || !plain_int(t[2]) || !plain_int(t[3])) throw refuse();
    int k;
    bool negative = t[1].cast<bool>();
    std::uint64_t sig;
    long long e;
    try {
        k = t[0].cast<int>();
        sig = t[2].cast<std::uint64_t>();
        e = t[3].cast<long long>();
    } catch (const py::cast_error&) {  // out of range for its part
        throw refuse();
    }
    if (!possible_state(k, sig, e)) throw refuse();
    auto kind = static_cast<real_parts::kind_t>(k);
    int exp = static_cast<int>(e);
    switch (kind) {
        case real_parts::zero: return negative ? -real(0.0) : real(0.0);
        case real_parts::infinite: return infinity(negative);
        case real_parts::nan: {
            std::uint64_t bits = (negative ? std::uint64_t{1} << 63 : 0) | (std::uint64_t{0x7ff} << 52) | sig;
            double d;
            static_assert(sizeof d == sizeof bits);
            std::memcpy(&d, &bits, sizeof d);
            return real(d);
        }
        case real_parts::finite: break;
    }
    return make_real(negative, sig, exp);
}

const char* real_doc = R"(A rate as eccfit computes it: a binary number with a 53-bit significand
and the exponent range of the x87 extended format, down to about 7.5e-4948,
far below the range of a float.

str(x) is the programs' 6-digit form; format(x, '.17g') the --digits 17
form, for any precision with 'g'. float(x) is the nearest float: below the
float range (about 4.9e-324) that is 0.0, so use x.log10(), x.to_decimal()
or x.decimal_split() for such values. Real(f) holds the float f exactly.)";

void bind_real(py::module_& m) {
    py::class_<real>(m, "Real", real_doc)
        .def(py::init([](py::handle v) { return real_of(v); }), py::arg("value") = 0.0,
             "The float `value` (or an eccfit.Real) exactly.")
        .def("__str__", [](real x) { return format(x); })
        .def("__repr__", [](real x) { return "eccfit.Real('" + format(x, 17) + "')"; })
        .def("__format__", &format_with, py::arg("format_spec"))
        .def("__float__", &to_double,
             "The nearest float; 0.0 for values below the float range (about 4.9e-324), which "
             "log10(), to_decimal() and decimal_split() keep.")
        .def("__bool__", [](real x) { return parts(x).kind != real_parts::zero; })
        .def(
            "log10", [](real x) { return to_double(log10(x)); },
            "The decimal logarithm as a float, correctly rounded from the exact value: for 4.01707e-1250 "
            "it is -1249.396...; -inf for zeros, nan for negative values and NaNs.")
        .def("to_decimal", &to_decimal, "The exact value as a decimal.Decimal.")
        .def(
            "decimal_split",
            [](real x) {
                decimal_parts d = decimal_split(x);
                return py::make_tuple(d.mantissa, d.exponent);
            },
            "(mantissa, exponent) with x = mantissa * 10**exponent nearly: the mantissa is the float "
            "nearest x / 10**exponent, of magnitude in [1, 10); zeros, infinities and NaNs give (x, 0).")
        .def("__eq__", &compared<std::equal_to<>>, py::is_operator())
        .def("__ne__", &compared<std::not_equal_to<>>, py::is_operator())
        .def("__lt__", &compared<std::less<>>, py::is_operator())
        .def("__le__", &compared<std::less_equal<>>, py::is_operator())
        .def("__gt__", &compared<std::greater<>>, py::is_operator())
        .def("__ge__", &compared<std::greater_equal<>>, py::is_operator())
        // Equal values hash alike, floats and Decimals included.
        .def("__hash__",
             [](real x) {
                 double d = to_double(x);
                 if (real(d) == x || x.is_nan()) return py::hash(py::float_(d));
                 return py::hash(to_decimal(x));
             })
        // Every protocol makes the object as protocol 2 does, with
        // Real.__new__ and __setstate__: protocols 0 and 1 would otherwise
        // build it through a base that cannot make one.
        .def("__reduce__",
             [](py::object self) {
                 return py::make_tuple(py::module_::import("copyreg").attr("__newobj__"),
                                       py::make_tuple(py::type::handle_of(self)), state_of(self.cast<real>()));
             })
        .def(py::pickle([](real x) { return state_of(x); }, [](const py::tuple& t) { return from_state(t); }));
}

// ---- Calculations -------------------------------------------------------------

py::list warnings_of(const outcome& o) {
    py::list w;
    for (const std::string& s : o.warnings) w.append(s);
    return w;
}

// One configuration: (banner, six Reals, warnings), or ValueError.
py::tuple compute(const std::string& name, py::handle row, bool unnormalised) {
    const code& c = code_of(name);
    std::vector<field> fields = fields_of(row, c);
    class_rates fixed = fixed_rates(c);
    outcome o;
    {
        c_locale_scope numbers;
        o = run(c, fields, fixed, unnormalised);
    }
    if (!o.ok) throw py::value_error(o.error);
    py::tuple rates(class_count);
    for (int k = 0; k < class_count; ++k) rates[k] = py::cast(o.printed[k]);
    return py::make_tuple(c.program.banner, rates, warnings_of(o));
}

// The registry's codes, in its order: (key, program, banner, field keys,
// widths) each, the widths empty for a code that takes none.
py::tuple code_table() {
    py::list table;
    for (const code& c : codes) {
        py::list keys, widths;
        for (int f = 0; f < c.program.field_count; ++f) keys.append(c.program.field_keys[f]);
        for (int w = 0; w < c.widths.count; ++w) widths.append(c.widths.widths[w].name);
        table.append(py::make_tuple(c.key, c.program.name, c.program.banner, py::tuple(keys), py::tuple(widths)));
    }
    return py::tuple(table);
}

}  // namespace

}  // namespace eccfit::python

PYBIND11_MODULE(_core, m) {
    using namespace eccfit::python;
    m.doc() = "The core of the eccfit package: the working real and the registry's codes.";
    bind_real(m);
    m.def("compute", &compute, py::arg("code"), py::arg("fields"), py::arg("unnormalised") = false,
          "One configuration: (banner, six Reals, warnings). Fields in command-line order; with "
          "unnormalised, the model's own rates times the scale factor.");
    bind_sweep(m);
    m.def("quote", &quoted, py::arg("text"), "A text inside a message, quoted as the programs quote user text.");
    m.def(
        "real_of_parts",
        [](bool negative, std::uint64_t sig, int exp) { return eccfit::make_real(negative, sig, exp); },
        py::arg("negative"), py::arg("sig"), py::arg("exp"),
        "The real (-1)**negative * sig * 2**exp, given a representable value; overflow gives an infinity.");
    m.attr("version") = ECCFIT_VERSION;
    m.attr("codes") = code_table();
    py::list labels;
    for (int c = 0; c < eccfit::class_count; ++c) labels.append(std::string(eccfit::rate_name(c)));
    m.attr("class_names") = py::tuple(labels);
}
