#include <eccfit/python/sweep.h>

#include <pybind11/numpy.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include <eccfit/frame/threads.h>
#include <eccfit/kernel/log10.h>
#include <eccfit/python/c_locale.h>
#include <eccfit/python/cells.h>
#include <eccfit/python/configuration.h>

namespace py = pybind11;

namespace eccfit::python {

namespace {

// One input column: float64 or int64 values or Python objects read where
// they lie, or a function that gives rows [a, b) as an object array, for
// columns of any other kind, so that they are never boxed all at once.
struct column {
    enum kind_t { doubles, integers, objects, slices } kind;
    py::array array;  // the whole column, or the current slice
    py::object take;  // for slices
    const char* data = nullptr;
    py::ssize_t stride = 0;

    void hold(py::array a) {
        array = std::move(a);
        data = static_cast<const char*>(array.data());
        stride = array.ndim() == 1 ? array.strides(0) : 0;
    }
};

column column_of(py::handle source, std::size_t rows) {
    column c;
    if (!py::isinstance<py::array>(source)) {
        c.kind = column::slices;
        c.take = py::reinterpret_borrow<py::object>(source);
        return c;
    }
    py::array a = py::reinterpret_borrow<py::array>(source);
    if (a.ndim() != 1 || static_cast<std::size_t>(a.shape(0)) != rows)
        throw py::value_error("a column must be one-dimensional with a cell per row");
    // In the machine's own byte order: a big-endian column is no float64 here.
    if (a.dtype().equal(py::dtype::of<double>()))
        c.kind = column::doubles;
    else if (a.dtype().equal(py::dtype::of<std::int64_t>()))
        c.kind = column::integers;
    else if (a.dtype().kind() == 'O')
        c.kind = column::objects;
    else
        throw py::value_error("a column must hold float64, int64 or objects");
    c.hold(std::move(a));
    return c;
}

// The first cell of a sweep that could not be read, or row that could not
// run: what Python raises, with the row's position and the column's.
struct failure {
    bool any = false;
    cell_error error;
    std::size_t row = 0;
    int column = -1;
};

// Rows [first, first + count) of the table, read and run.
struct chunk {
    std::size_t first = 0, count = 0;
    std::vector<std::vector<field>> fields;
    std::vector<outcome> out;
    failure bad;  // a cell of row first + count, which the rows before it precede
    std::atomic<std::size_t> next{0};
    int active = 0;  // the workers' tasks on it not yet done, under the feed's mutex
};

// What the workers share with the thread that feeds them.
struct feed {
    const code* c = nullptr;
    class_rates fixed{};
    bool unnormalised = false;
    double* values[class_count];  // row i of class k at values[k][i]
    double* logs[class_count];
    std::size_t rows;
    std::size_t group = 0;  // the rows of a task
    std::atomic<bool> stop{false};
    std::atomic<bool> exhausted{false};
    std::mutex mutex;
    std::condition_variable idle;
};

// The rows of one chunk, a group at a time, until none is left or the
// sweep stops; nothing may escape a worker.
void work(feed& f, chunk& ch) {
    c_locale_scope c;
    const std::size_t group = f.group, groups = (ch.count + group - 1) / group;
    for (std::size_t g; !f.stop && (g = ch.next.fetch_add(1)) < groups;) {
        std::size_t first = g * group, count = std::min(group, ch.count - first);
        try {
            run(*f.c, &ch.fields[first], &ch.out[first], count, f.fixed, f.unnormalised);
            for (std::size_t i = first; i < first + count; ++i) {
                const outcome& o = ch.out[i];
                if (!o.ok) continue;
                std::size_t row = ch.first + i;
                for (int k = 0; k < class_count; ++k) {
                    f.values[k][row] = to_double(o.printed[k]);
                    // As the programs' log10 columns: a NaN or a negative rate is "nan".
                    double log = to_double(log10(o.printed[k]));
                    f.logs[k][row] = log != log ? std::numeric_limits<double>::quiet_NaN() : log;
                }
            }
        } catch (const std::bad_alloc&) {
            f.exhausted = true;
            f.stop = true;
            break;
        }
    }
    std::lock_guard<std::mutex> lock(f.mutex);
    if (--ch.active == 0) f.idle.notify_all();
}

class sweeper {
public:
    sweeper(const code& c, std::vector<column> columns, std::size_t rows, int jobs, bool unnormalised,
            double* const* out)
        : columns_(std::move(columns)) {
        feed_.c = &c;
        feed_.unnormalised = unnormalised;
        feed_.fixed = fixed_rates(c);
        for (int k = 0; k < class_count; ++k) {
            feed_.values[k] = out[k];
            feed_.logs[k] = out[class_count + k];
        }
        feed_.rows = rows;
        const std::size_t task = group_size(true), tasks = std::max<std::size_t>((rows + task - 1) / task, 1);
        std::size_t threads = static_cast<std::size_t>(jobs > 0 ? jobs : usable_cpus());
        threads = std::min(threads, tasks);
        const std::size_t group = feed_.group = group_size(threads > 1);
        // Enough groups per chunk that every thread keeps busy while the
        // next chunk is read, and as many rows whatever the group.
        chunk_rows_ = std::max(group * 2 * threads, task * 64);
        pool_ = std::make_unique<worker_pool>(static_cast<int>(threads));
    }

    // Nothing the workers hold may go before they have stopped.
    ~sweeper() {
        feed_.stop = true;
        quiet_wait();
        pool_.reset();
    }

    // Runs every row: the first failure in row order, or none; `notes`
    // gets (row, warning) tuples and `exact`, when not None, six lists of
    // Reals filled in. While the workers run one chunk, the next is read
    // and queued behind it, so that no worker waits for another at a
    // chunk's end.
    failure run_all(py::list& notes, py::object exact) {
        chunk* now = &a_;
        chunk* ahead = &b_;
        read(*now, 0);
        start(*now);
        bool more = !now->bad.any && now->count < feed_.rows;
        if (more) {
            read(*ahead, now->count);
            start(*ahead);
        }
        for (;;) {
            wait(*now);
            failure f = harvest(*now, notes, exact);
            if (f.any) return f;
            if (now->bad.any) return now->bad;
            if (!more) return failure();
            std::swap(now, ahead);
            // `now` runs; `ahead` is done with and takes the rows after it.
            std::size_t end = now->first + now->count;
            more = !now->bad.any && end < feed_.rows;
            if (more) {
                read(*ahead, end);
                start(*ahead);
            }
        }
    }

private:
    // Reads the cells of rows from `first` on into `ch`, up to a chunk's
    // worth or the first cell that cannot be read. Holds the interpreter.
    void read(chunk& ch, std::size_t first) {
        ch.first = first;
        ch.count = 0;
        ch.bad = failure();
        ch.next = 0;
        const std::size_t count = std::min(chunk_rows_, feed_.rows - first);
        const int fields = feed_.c->program.field_count;
        for (column& c : columns_)
            if (c.kind == column::slices) {
                py::object part = c.take(first, first + count);
                c.hold(py::array::ensure(part));
                if (!c.array || c.array.dtype().kind() != 'O' || c.array.ndim() != 1 ||
                    static_cast<std::size_t>(c.array.shape(0)) != count)
                    throw py::value_error("a column's slice must be an object array of its rows");
            }
        if (ch.fields.size() < count) ch.fields.resize(count);
        if (ch.out.size() < count) ch.out.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            std::vector<field>& row = ch.fields[i];
            row.resize(static_cast<std::size_t>(fields));
            for (int k = 0; k < fields; ++k) {
                column& c = columns_[static_cast<std::size_t>(k)];
                bool width = k == 1 && feed_.c->widths.count > 0;
                std::size_t at = c.kind == column::slices ? i : first + i;
                const char* cell = c.data + static_cast<py::ssize_t>(at) * c.stride;
                field& f = row[static_cast<std::size_t>(k)];
                bool ok = true;
                if (c.kind == column::doubles || c.kind == column::integers) {
                    if (width) {
                        ch.bad.error = {true, std::string("the device width must be a str, not ") +
                                                  (c.kind == column::doubles ? "float" : "int")};
                        ok = false;
                    } else if (c.kind == column::doubles) {
                        f.is_text = false;
                        f.value = real(*reinterpret_cast<const double*>(cell));
                    } else {
                        f.is_text = true;
                        f.text = int_text(*reinterpret_cast<const std::int64_t*>(cell));
                    }
                } else {
                    ok = read_cell(*reinterpret_cast<PyObject* const*>(cell), width, f, ch.bad.error);
                }
                if (!ok) {
                    ch.bad.any = true;
                    ch.bad.row = first + i;
                    ch.bad.column = k;
                    return;
                }
            }
            ++ch.count;
        }
        for (column& c : columns_)
            if (c.kind == column::slices) c.hold(py::array());
        if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    }

    // Hands the chunk's rows to the workers, or, with none, runs them here.
    void start(chunk& ch) {
        const std::size_t groups = (ch.count + feed_.group - 1) / feed_.group;
        int tasks = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(pool_->size()), groups));
        if (tasks == 0) {
            if (ch.count == 0) return;
            ch.active = 1;
            py::gil_scoped_release unlocked;
            work(feed_, ch);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(feed_.mutex);
            ch.active = tasks;
        }
        for (int t = 0; t < tasks; ++t) pool_->submit([this, &ch] { work(feed_, ch); });
    }

    // Waits for the workers, looking for signals (Ctrl-C) in between: on
    // one, the workers stop after their current group and Python's
    // exception (KeyboardInterrupt) goes up.
    void wait(chunk& ch) {
        for (;;) {
            {
                py::gil_scoped_release unlocked;
                std::unique_lock<std::mutex> lock(feed_.mutex);
                if (feed_.idle.wait_for(lock, std::chrono::milliseconds(20), [&ch] { return ch.active == 0; })) break;
            }
            if (PyErr_CheckSignals() != 0) {
                feed_.stop = true;
                quiet_wait();
                throw py::error_already_set();
            }
        }
        if (feed_.exhausted) throw std::bad_alloc();  // MemoryError, as Python's own
    }

    // Waits for every task on either chunk, without looking for signals.
    void quiet_wait() {
        auto idle = [this] { return a_.active == 0 && b_.active == 0; };
        std::unique_lock<std::mutex> lock(feed_.mutex);
        if (idle()) return;
        lock.unlock();
        py::gil_scoped_release unlocked;
        lock.lock();
        feed_.idle.wait(lock, idle);
    }

    failure harvest(chunk& ch, py::list& notes, py::object& exact) {
        for (std::size_t i = 0; i < ch.count; ++i) {
            const outcome& o = ch.out[i];
            std::size_t row = ch.first + i;
            if (!o.ok) {
                failure f;
                f.any = true;
                f.error = {false, o.error};
                f.row = row;
                f.column = 1;  // all the command line refuses is a device width
                return f;
            }
            for (const std::string& w : o.warnings) notes.append(py::make_tuple(row, w));
            if (!exact.is_none())
                for (int k = 0; k < class_count; ++k) {
                    py::object r = py::cast(o.printed[k]);
                    if (PyList_SetItem(exact[py::int_(k)].ptr(), static_cast<py::ssize_t>(row), r.release().ptr()) != 0)
                        throw py::error_already_set();
                }
        }
        return failure();
    }

    std::vector<column> columns_;
    feed feed_;
    chunk a_, b_;
    std::size_t chunk_rows_ = 0;
    std::unique_ptr<worker_pool> pool_;
};

// The table's configuration columns, in field order, into `out`: the six
// class rates' float64 columns, then their log10 columns, each one
// contiguous and writable. Gives None, or the first failure as
// (is_type_error, row, column, message); and the warnings as (row, text).
py::tuple sweep(const std::string& name, py::list sources, std::size_t rows, int jobs, py::list out, py::object exact,
                bool unnormalised) {
    const code& c = code_of(name);
    if (static_cast<int>(sources.size()) != c.program.field_count) throw py::value_error("expected a column per field");
    if (out.size() != 2 * class_count) throw py::value_error("expected twelve result columns");
    std::vector<py::array_t<double>> arrays;
    double* targets[2 * class_count];
    for (py::handle o : out) {
        auto a = py::reinterpret_borrow<py::array>(o);
        if (!py::isinstance<py::array_t<double>>(o) || a.ndim() != 1 || static_cast<std::size_t>(a.shape(0)) != rows ||
            (rows > 1 && a.strides(0) != static_cast<py::ssize_t>(sizeof(double))) || !a.writeable())
            throw py::value_error("a result column must be a contiguous, writable float64 array of a cell per row");
        arrays.push_back(py::reinterpret_borrow<py::array_t<double>>(o));
        targets[arrays.size() - 1] = arrays.back().mutable_data();
    }
    std::vector<column> columns;
    for (py::handle s : sources) columns.push_back(column_of(s, rows));
    py::list notes;
    failure f;
    if (rows > 0) {
        sweeper s(c, std::move(columns), rows, jobs, unnormalised, targets);
        f = s.run_all(notes, exact);
    }
    py::object bad = py::none();
    if (f.any) bad = py::make_tuple(f.error.type, f.row, f.column, f.error.message);
    return py::make_tuple(bad, notes);
}

}  // namespace

void bind_sweep(py::module_& m) {
    m.def("sweep", &sweep, py::arg("code"), py::arg("columns"), py::arg("rows"), py::arg("jobs"), py::arg("out"),
          py::arg("exact"), py::arg("unnormalised") = false,
          "Runs a table's configuration columns into the twelve float64 arrays `out` (the rates, then "
          "their log10): (first failure or None, warnings).");
}

}  // namespace eccfit::python
