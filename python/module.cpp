// The Python module's core, eccfit._core: the working real as eccfit.Real,
// one configuration at a time, and many at once on threads that do not
// hold the interpreter's lock. The package eccfit (eccfit/__init__.py)
// builds the public functions and the pandas sweep on it.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "configuration.h"
#include "frame/threads.h"
#include "kernel/decimal.h"
#include "kernel/format.h"
#include "kernel/log10.h"
#include "kernel/real.h"
#include "secded/secded_model.h"

namespace py = pybind11;

namespace eccfit::python {

namespace {

// Beyond this many digits every finite real prints in full.
constexpr int exact_digits = 12000;

code code_of(const std::string& name) {
    if (name == "secded") return code::secded;
    if (name == "single_chip") return code::single_chip;
    if (name == "double_chip") return code::double_chip;
    throw py::value_error("unknown code '" + name + "' (expected secded, single_chip or double_chip)");
}

// An int as Python has it, not a bool, which is one too.
bool plain_int(py::handle v) { return py::isinstance<py::int_>(v) && !py::isinstance<py::bool_>(v); }

// A str is read as the command line reads it; a Real is taken as it is; an
// int goes to the command line's reader too, in hexadecimal (which Python
// writes for ints of any size), so that one beyond the float range, or
// beyond 53 bits, is rounded once, as its digits on the command line are;
// anything else goes through float(), exactly.
field field_of(py::handle v) {
    if (plain_int(v))
        return {true, v.attr("__format__")("#x").cast<std::string>(), real()};
    if (py::isinstance<py::str>(v)) {
        // A lone surrogate has no UTF-8 form: the field cannot be read.
        Py_ssize_t size = 0;
        const char* utf8 = PyUnicode_AsUTF8AndSize(v.ptr(), &size);
        if (!utf8) {
            PyErr_Clear();
            throw py::value_error("a field is not valid text: " + std::string(py::repr(v)));
        }
        std::string text(utf8, static_cast<std::size_t>(size));
        // The field is read as a C string: a NUL would end it unseen.
        if (text.find('\0') != std::string::npos)
            throw py::value_error("a field holds a NUL character: " + std::string(py::repr(v)));
        return {true, std::move(text), real()};
    }
    if (py::isinstance<real>(v)) return {false, std::string(), v.cast<real>()};
    return {false, std::string(), real(PyFloat_AsDouble(v.ptr()))};
}

std::vector<field> fields_of(py::handle row, int count) {
    std::vector<field> fields;
    for (py::handle v : row) {
        if (static_cast<int>(fields.size()) == 1 && count > 1 && !py::isinstance<py::str>(v))
            throw py::type_error("the device width must be a str, not " +
                                 std::string(py::str(py::type::handle_of(v).attr("__name__"))));
        fields.push_back(field_of(v));
        if (PyErr_Occurred()) throw py::error_already_set();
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
    shifted = py::reinterpret_steal<py::object>(PyNumber_Lshift(shifted.ptr(), py::int_(x.exp >= 0 ? x.exp : -x.exp).ptr()));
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
    case real_parts::infinite:
        return sig == 0 && exp == 0;
    case real_parts::nan:
        return (sig & (hidden >> 1)) != 0 && sig < hidden && exp == 0;
    case real_parts::finite:
        if (sig < hidden || sig >= 2 * hidden || exp < -16486 || exp > 16383 - 52) return false;
        return exp >= -16434 || (sig & ((std::uint64_t{1} << (-16434 - exp)) - 1)) == 0;
    default:
        return false;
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
    case real_parts::zero:
        return negative ? -real(0.0) : real(0.0);
    case real_parts::infinite:
        return infinity(negative);
    case real_parts::nan: {
        std::uint64_t bits = (negative ? std::uint64_t{1} << 63 : 0) | (std::uint64_t{0x7ff} << 52) | sig;
        double d;
        static_assert(sizeof d == sizeof bits);
        std::memcpy(&d, &bits, sizeof d);
        return real(d);
    }
    case real_parts::finite:
        break;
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
py::tuple compute(const std::string& name, py::handle row) {
    code c = code_of(name);
    std::vector<field> fields = fields_of(row, field_count(c));
    class_rates fixed{};
    if (c == code::secded) fixed = secded_class_rates();
    outcome o = run(c, fields, fixed);
    if (!o.ok) throw py::value_error(o.error);
    py::tuple rates(class_count);
    for (int k = 0; k < class_count; ++k) rates[k] = py::cast(o.printed[k]);
    return py::make_tuple(banner(c), rates, warnings_of(o));
}

// Many configurations on `jobs` threads, which hold no interpreter lock:
// (float64 values, float64 log10 values, Reals or None, warnings as
// (row, text)); ValueError "row N: ..." for the first row that cannot run.
py::tuple compute_many(const std::string& name, py::handle rows, int jobs, bool exact) {
    code c = code_of(name);
    std::vector<std::vector<field>> input;
    int position = 0;
    for (py::handle row : rows) {
        try {
            input.push_back(fields_of(row, field_count(c)));
        } catch (py::error_already_set& e) {
            if (!e.matches(PyExc_TypeError)) throw;
            throw py::type_error("row " + std::to_string(position) + ": " + std::string(py::str(e.value())));
        } catch (py::builtin_exception& e) {
            if (dynamic_cast<py::type_error*>(&e))
                throw py::type_error("row " + std::to_string(position) + ": " + e.what());
            throw py::value_error("row " + std::to_string(position) + ": " + e.what());
        }
        ++position;
    }
    std::size_t n = input.size();
    std::vector<outcome> out(n);
    {
        py::gil_scoped_release unlocked;
        class_rates fixed{};
        if (c == code::secded) fixed = secded_class_rates();
        // Rows go to the model a group at a time, side by side, on as many
        // threads as the CPUs the process may use, as the programs' --jobs.
        const std::size_t group = group_size(), groups = (n + group - 1) / group;
        unsigned threads = static_cast<unsigned>(jobs > 0 ? jobs : usable_cpus());
        threads = static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(groups, 1)));
        std::atomic<std::size_t> next{0};
        std::atomic<bool> exhausted{false};
        auto work = [&] {
            for (std::size_t g; (g = next.fetch_add(1)) < groups;) {
                std::size_t first = g * group, count = std::min(group, n - first);
                try {
                    run(c, &input[first], &out[first], count, fixed);
                } catch (const std::bad_alloc&) {  // nothing may escape a thread
                    exhausted = true;
                }
            }
        };
        std::vector<std::thread> pool;
        try {
            pool.reserve(threads);
            for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
        } catch (const std::system_error&) {
            // Out of threads: those started share the work.
        } catch (const std::bad_alloc&) {
            // Out of memory for one more: the same.
        }
        work();
        for (std::thread& t : pool) t.join();
        if (exhausted) throw std::bad_alloc();  // MemoryError, as Python's own
    }
    for (std::size_t i = 0; i < n; ++i)
        if (!out[i].ok) throw py::value_error("row " + std::to_string(i) + ": " + out[i].error);
    py::array_t<double> values({n, static_cast<std::size_t>(class_count)});
    py::array_t<double> logs({n, static_cast<std::size_t>(class_count)});
    auto v = values.mutable_unchecked<2>();
    auto l = logs.mutable_unchecked<2>();
    py::list warnings;
    py::object reals = py::none();
    py::list exact_rows;
    for (std::size_t i = 0; i < n; ++i) {
        for (int k = 0; k < class_count; ++k) {
            v(i, k) = to_double(out[i].printed[k]);
            // As the programs' log10 columns: a NaN or a negative rate is "nan".
            double log = to_double(log10(out[i].printed[k]));
            l(i, k) = log != log ? std::numeric_limits<double>::quiet_NaN() : log;
        }
        for (const std::string& w : out[i].warnings) warnings.append(py::make_tuple(i, w));
        if (exact) {
            py::tuple r(class_count);
            for (int k = 0; k < class_count; ++k) r[k] = py::cast(out[i].printed[k]);
            exact_rows.append(r);
        }
    }
    if (exact) reals = exact_rows;
    return py::make_tuple(values, logs, reals, warnings);
}

}  // namespace

}  // namespace eccfit::python

PYBIND11_MODULE(_core, m) {
    using namespace eccfit::python;
    m.doc() = "The core of the eccfit package: the working real and the three models.";
    bind_real(m);
    m.def("compute", &compute, py::arg("code"), py::arg("fields"),
          "One configuration: (banner, six Reals, warnings). Fields in command-line order.");
    m.def("compute_many", &compute_many, py::arg("code"), py::arg("rows"), py::arg("jobs"), py::arg("exact"),
          "Many configurations on threads: (values, log10 values, Reals or None, warnings).");
    m.attr("version") = ECCFIT_VERSION;
    py::list labels;
    for (const char* label : eccfit::class_labels) labels.append(std::string(label, std::char_traits<char>::length(label) - 1));
    m.attr("class_names") = py::tuple(labels);
}
