#include <eccfit/python/cells.h>

#include <eccfit/frame/quote.h>
#include <eccfit/kernel/real.h>

namespace py = pybind11;

namespace eccfit::python {

namespace {

// An int as Python has it, not a bool, which is one too.
bool plain_int(py::handle v) { return py::isinstance<py::int_>(v) && !py::isinstance<py::bool_>(v); }

std::string type_name(py::handle v) { return py::str(py::type::handle_of(v).attr("__name__")); }

}  // namespace

const code& code_of(const std::string& name) {
    if (const code* c = code_named(name)) return *c;
    std::string expected;
    for (std::size_t c = 0; c < code_count; ++c)
        expected += std::string(c == 0 ? "" : c + 1 < code_count ? ", " : " or ") + codes[c].key;
    throw py::value_error("unknown code " + quote(name) + " (expected " + expected + ")");
}

std::string int_text(long long v) {
    // The magnitude as unsigned, so that the most negative value has one.
    unsigned long long m = v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    char digits[16];
    int n = 0;
    do {
        digits[n++] = "0123456789abcdef"[m & 15];
        m >>= 4;
    } while (m);
    std::string text = v < 0 ? "-0x" : "0x";
    while (n) text += digits[--n];
    return text;
}

std::string quoted(py::handle text) {
    // surrogateescape gives back the byte a lone surrogate came from; other
    // lone surrogates keep their own three bytes, which quote() escapes.
    PyObject* bytes = PyUnicode_AsEncodedString(text.ptr(), "utf-8", "surrogateescape");
    if (!bytes) {
        PyErr_Clear();
        bytes = PyUnicode_AsEncodedString(text.ptr(), "utf-8", "surrogatepass");
    }
    if (!bytes) {
        PyErr_Clear();
        return quote("?");
    }
    py::bytes held = py::reinterpret_steal<py::bytes>(bytes);
    return quote(std::string_view(PyBytes_AS_STRING(bytes), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes))));
}

bool read_cell(py::handle v, bool width, field& f, cell_error& error) {
    if (width && !py::isinstance<py::str>(v)) {
        error = {true, "the device width must be a str, not " + type_name(v)};
        return false;
    }
    if (plain_int(v)) {
        long long small = PyLong_AsLongLong(v.ptr());
        if (small == -1 && PyErr_Occurred()) {
            PyErr_Clear();
            // Its decimal digits, as a user would write them and a warning
            // shows them; past Python's limit on those, its hexadecimal ones.
            PyObject* digits = PyObject_Str(v.ptr());
            if (!digits) PyErr_Clear();
            f = {true,
                 digits ? py::reinterpret_steal<py::str>(digits).cast<std::string>()
                        : v.attr("__format__")("#x").cast<std::string>(),
                 real()};
        } else {
            f = {true, int_text(small), real()};
        }
        return true;
    }
    if (py::isinstance<py::str>(v)) {
        // A lone surrogate has no UTF-8 form: the field cannot be read.
        Py_ssize_t size = 0;
        const char* utf8 = PyUnicode_AsUTF8AndSize(v.ptr(), &size);
        if (!utf8) {
            PyErr_Clear();
            error = {false, "a field is not valid text: " + quoted(v)};
            return false;
        }
        f.is_text = true;
        f.text.assign(utf8, static_cast<std::size_t>(size));
        // The field is read as a C string: a NUL would end it unseen.
        if (f.text.find('\0') != std::string::npos) {
            error = {false, "a field holds a NUL character: " + quoted(v)};
            return false;
        }
        return true;
    }
    if (py::isinstance<real>(v)) {
        f = {false, std::string(), v.cast<real>()};
        return true;
    }
    double d = PyFloat_AsDouble(v.ptr());
    if (d == -1.0 && PyErr_Occurred()) {
        if (!PyErr_ExceptionMatches(PyExc_TypeError)) throw py::error_already_set();
        PyErr_Clear();
        error = {true, "a field must be a number or a str, not " + type_name(v)};
        return false;
    }
    f = {false, std::string(), real(d)};
    return true;
}

}  // namespace eccfit::python
