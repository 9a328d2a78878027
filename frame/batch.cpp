#include <eccfit/frame/batch.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include <eccfit/frame/batch_line.h>
#include <eccfit/frame/csv_input.h>
#include <eccfit/frame/job_messages.h>
#include <eccfit/frame/jsonl_input.h>
#include <eccfit/frame/line_reader.h>
#include <eccfit/frame/message.h>
#include <eccfit/frame/output_format.h>
#include <eccfit/frame/printed.h>
#include <eccfit/frame/quote.h>
#include <eccfit/frame/system.h>
#include <eccfit/frame/threads.h>

namespace eccfit {

namespace {

// One line of a batch (with CSV input, one record): its text, then what it
// prints or why it cannot run.
struct batch_slot {
    unsigned long long number = 0;  // of its line, or of the first line of its record
    std::string line;
    bool too_long = false;
    std::vector<std::string> record;  // with CSV input: the cells of its row
    bool unreadable = false;          // with CSV input: a record that could not be read (text says why)
    std::vector<const char*> fields;
    // With text input, whether `line` is split into `fields` (and `given`
    // of them): the split ends each field in a NUL inside the line, so a
    // retry after memory ran out takes the split as it stands.
    bool split = false;
    int given = 0;
    const char* extra = nullptr;          // with text input: the first field past the program's, ended in a NUL
    std::vector<std::string_view> cells;  // the input columns the output shows
    enum { skipped, printed, failed, out_of_memory } outcome = skipped;
    std::string text;                   // the block or row; or the message
    std::vector<std::string> warnings;  // numbers not read in full

    // A slot that held a long line gives its memory back.
    void release() {
        constexpr std::size_t keep = std::size_t{1} << 12;
        if (line.capacity() > keep) std::string().swap(line);
        if (text.capacity() > keep) std::string().swap(text);
    }
};

// The bytes of a layout's column names, which a record may repeat.
std::size_t name_bytes(const output_layout& layout) {
    std::size_t n = 0;
    for (const std::string& name : layout.columns) n += name.size();
    return n;
}

// Consecutive lines go to a model together, so that it may compute them
// side by side, in an order of its own among them: a worker's task of them,
// kept small so that the lines in flight stay few; a single thread, with
// no tasks to share, hands it more at once, more to order among.
constexpr std::size_t group_size = 64;
constexpr std::size_t single_group_size = 512;

struct run_context {
    const program_spec& program;
    const command_line& options;
    const class_rates* fixed;
    const output_format& format;
    output_layout layout;
    // The input being read: its name as the FILE operand gives it, or null
    // for standard input when there are none; with CSV or JSON Lines
    // input, the reader of its table, one per input, and the columns its
    // header (or first object) found.
    const char* source = nullptr;
    csv_input* csv = nullptr;
    jsonl_input* jsonl = nullptr;
    const csv_columns* columns = nullptr;
    bool header_out = false;  // the output's header has been written
    std::string header_from;  // with several tables: where the output's columns came from
    bool hinted = false;      // text input that looks like CSV has been given the hint
};

// "line 3: " on standard input alone; "FILE:3: " as GNU tools name a line
// of a file.
std::string where(const run_context& run, unsigned long long number) {
    if (!run.source) return "line " + std::to_string(number) + ": ";
    return std::string(run.source) + ":" + std::to_string(number) + ": ";
}

// Whether a line is refused before it is read as fields or CSV: past the
// length bound, or holding a control character; `why` then says so.
bool refused(const std::string& line, bool too_long, std::string& why) {
    if (too_long) {
        why = "line longer than " + std::to_string(max_line_bytes) + " bytes";
        return true;
    }
    std::size_t control = control_character(line);
    if (control == std::string::npos) return false;
    why = "control character " + quote(std::string_view(&line[control], 1)) + " at byte " + std::to_string(control + 1);
    return true;
}

// Whether the slot's line holds a configuration that can run; if not, its
// outcome says why.
bool prepare(const run_context& run, batch_slot& slot) {
    slot.warnings.clear();
    slot.outcome = batch_slot::failed;
    if (run.columns) {
        if (slot.unreadable) return false;
        return map_csv_row(*run.columns, slot.record, slot.fields, slot.cells, slot.text);
    }
    if (!slot.split) {
        if (refused(slot.line, slot.too_long, slot.text)) return false;
        slot.given = split_batch_line(slot.line, run.program.field_count, slot.fields, &slot.extra);
        slot.split = true;
    }
    int given = slot.given;
    if (given < 0) {
        slot.outcome = batch_slot::skipped;
        return false;
    }
    if (given < run.program.field_count) {
        slot.text = missing_field_error(run.program, given, "field");
        return false;
    }
    slot.cells.assign(slot.fields.begin(), slot.fields.end());
    return true;
}

void finish(const run_context& run, batch_slot& slot, model_job& job) {
    if (!job.ok) {
        slot.text = std::move(job.error);
        return;
    }
    if (!job_messages(job, run.columns ? nullptr : slot.extra, run.options.strict, slot.warnings, slot.text)) return;
    class_rates printed = printed_rates(run.options, job.result);
    slot.text.clear();
    run.format.record(slot.text, run.layout, {slot.cells.data(), printed});
    slot.outcome = batch_slot::printed;
}

// Runs the slots' configurations through the model together.
void run_together(const run_context& run, batch_slot* slots, std::size_t count) {
    std::vector<model_job> jobs(count);
    std::vector<batch_slot*> owner(count);
    std::size_t n = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!prepare(run, slots[i])) continue;
        jobs[n].fields = slots[i].fields.data();
        owner[n++] = &slots[i];
    }
    if (n > 0) run.program.run(jobs.data(), n, run.fixed);
    for (std::size_t k = 0; k < n; ++k) finish(run, *owner[k], jobs[k]);
}

// Computes a group of consecutive slots: what a worker runs, touching only
// those slots. When memory runs out, the slots are tried one by one, so
// that every line before the one that failed still prints.
void run_group(const run_context& run, batch_slot* slots, std::size_t count) noexcept {
    try {
        run_together(run, slots, count);
        return;
    } catch (const std::bad_alloc&) {
    }
    for (std::size_t i = 0; i < count; ++i) {
        try {
            run_together(run, &slots[i], 1);
        } catch (const std::bad_alloc&) {
            slots[i].outcome = batch_slot::out_of_memory;
        }
    }
}

// The groups of a chunk in flight, which the workers and the reading thread
// claim one at a time: a thread the system holds back holds up one group,
// not a task's worth of them. The workers' tasks share it, so that one that
// runs only after its chunk has printed finds nothing left to claim and
// leaves the chunk, perhaps refilled by then, alone.
struct chunk_work {
    batch_slot* slots;
    std::size_t count;
    std::atomic<std::size_t> next{0};  // the first line not yet claimed
    std::atomic<std::size_t> left;     // groups not yet computed

    chunk_work(batch_slot* s, std::size_t n) : slots(s), count(n), left((n + group_size - 1) / group_size) {}

    // Computes groups until none is left to claim; whether this thread
    // computed the last one.
    bool run(const run_context& run) {
        bool last = false;
        for (;;) {
            const std::size_t from = next.fetch_add(group_size);
            if (from >= count) return last;
            run_group(run, slots + from, std::min(group_size, count - from));
            last = --left == 0;
        }
    }
};

// A run of lines read together, computed in groups, then printed in order.
struct chunk {
    std::vector<batch_slot> slots;
    std::size_t count = 0;
    std::shared_ptr<chunk_work> work;  // while its groups are computed by the workers

    std::size_t pending() const { return work ? work->left.load() : 0; }
};

// An input of the batch: "-" is the run's standard input; any other name a
// file opened for reading, closed when it goes. No source, and the errno
// in `error`, when it cannot be opened.
struct input_file {
    input_file(const char* name, byte_source& standard) {
        if (std::strcmp(name, "-") == 0) {
            source = &standard;
            return;
        }
        fd = open_for_reading(name);
        if (fd < 0) {
            error = errno;
            return;
        }
        file = std::make_unique<fd_source>(fd);
        source = file.get();
    }
    ~input_file() {
        if (fd >= 0) ::close(fd);
    }
    input_file(const input_file&) = delete;
    input_file& operator=(const input_file&) = delete;

    byte_source* source = nullptr;
    int error = 0;

private:
    int fd = -1;
    std::unique_ptr<fd_source> file;
};

class pipeline {
public:
    pipeline(run_context& run, int jobs, byte_source& in, output_buffer& out, byte_sink& err)
        : run_(run), lines_(in), out_(out), err_(err), jobs_(jobs) {
        // A model that computes nothing per line (SECDED) leaves a line the
        // work of reading and printing it, under a microsecond: a worker
        // takes a thousand of them at once, or handing it the task costs
        // more than the task.
        // Its chunks hold one such task: fresh slots cost more than the
        // lines' own work, so the lines in flight stay few, and the reading
        // thread, which reads and prints every line, bounds the speed
        // before a handful of workers do.
        task_lines_ = (run.program.fixed_rates ? 16 : 1) * group_size;
        // Workers wait for a few milliseconds of one thread's work: starting
        // them, waking them for each task and the fresh slots their chunks
        // take cost about that much, which a shorter batch would not win
        // back. A task of a model's lines; sixteen of the light ones.
        start_lines_ = (run.program.fixed_rates ? 16 : 1) * task_lines_;
        // Nor do they start for a file that ends within fewer lines than
        // win that back: half the light lines that wait for them; of a
        // model's, one task, which the reading thread would run alone.
        least_left_ = (run.program.fixed_rates ? 8 : 1) * task_lines_;
        bool threaded = jobs > 1;
        // A model's chunk holds a task for each thread: enough groups for
        // them all, and few enough lines that its memory stays as small.
        model_lines_ = threaded ? group_size : single_group_size;
        std::size_t lines = threaded ? task_lines_ * static_cast<std::size_t>(jobs) : model_lines_;
        most_lines_ = run.program.fixed_rates ? task_lines_ : std::min<std::size_t>(lines, 8192);
        // Chunks start as a single thread's and stay so until the lines
        // read come to a few tasks, then grow with the lines read: a short
        // batch reads, computes and prints as one thread does, its few
        // slots warm in the cache, and takes no room it does not use.
        chunk_lines_ = std::min<std::size_t>(most_lines_, group_size);
        // Lines in flight are bounded in count and, through the chunk
        // budget, in bytes: about the threads that run times the line
        // bound in all (see compute).
        chunk_bytes_ = max_line_bytes;
        names_bytes_ = name_bytes(run.layout);
        int chunks = threaded ? 3 : 1;
        flight_.reserve(static_cast<std::size_t>(chunks));
        for (int i = 0; i < chunks; ++i) free_.push_back(std::make_unique<chunk>());
    }

    int run();
    // A CSV header that cannot be used: a usage error.
    const std::string& usage() const { return usage_; }
    // Whether the run must end here: a usage error, memory or output gone.
    bool fatal() const { return fatal_; }

private:
    bool read_chunk(chunk& c);
    void fresh_slot(batch_slot& slot) const;
    std::size_t held_bytes(const batch_slot& slot) const;
    bool take_line(batch_slot& slot);
    template <class table>
    bool take_table_line(table& input, batch_slot& slot, line_reader::status s);
    bool take_columns(const csv_columns& columns, const std::string& at);
    bool distinct_names(const csv_columns& columns);
    bool worth_starting();
    void compute(chunk& c);
    void wait_for(chunk& c);
    // false when the run must stop (memory, output).
    bool print(chunk& c);

    run_context& run_;
    line_reader lines_;
    std::string csv_line_;  // with CSV input, the physical line being taken
    std::string usage_;
    output_buffer& out_;
    byte_sink& err_;
    std::size_t chunk_lines_ = 0, most_lines_ = 0, chunk_bytes_ = 0;
    std::size_t lines_read_ = 0;
    int jobs_;
    std::size_t task_lines_ = group_size;   // the lines a worker computes at once
    std::size_t model_lines_ = group_size;  // the lines the reading thread hands a model at once
    std::size_t start_lines_ = 0;           // the lines read before workers start
    std::size_t least_left_ = 0;            // the lines a file must still hold for them to start
    bool started_ = false;                  // whether the pool is as large as it gets
    std::size_t names_bytes_ = 0;           // of the output's column names
    std::vector<std::unique_ptr<chunk>> free_;
    // Oldest first; its room is taken at the start, so that keeping a
    // chunk in flight never needs memory.
    std::vector<std::unique_ptr<chunk>> flight_;
    std::mutex mutex_;
    std::condition_variable done_;
    unsigned long long number_ = 0;
    bool ended_ = false, read_failed_ = false, failed_ = false, out_of_memory_ = false, fatal_ = false;
    bool columns_taken_ = false;  // the table's header (or first object) has been matched to the output
    // Last, so that it goes first: its workers finish every task, which
    // touch the chunks and the lock above, before those go.
    worker_pool pool_;
};

// Reads lines into c, at least one unless the input has ended. A read that
// may wait comes only after the lines read so far have printed: it ends the
// chunk. So a program that feeds one line at a time gets each answer before
// it sends the next, and a file or a full pipe costs one flush per buffer.
bool pipeline::read_chunk(chunk& c) {
    c.count = 0;
    std::size_t bytes = 0;
    try {
        // The chunk's room is taken before its first line, so that a chunk
        // in flight never needs memory.
        if (c.slots.capacity() < chunk_lines_) c.slots.reserve(chunk_lines_);
        while (c.count < chunk_lines_ && bytes < chunk_bytes_ && !ended_) {
            if (lines_.may_wait()) {
                // Lines that took no slot (a CSV header, blanks, comments)
                // may have used up the input: what is in flight prints first.
                if (c.count > 0 || !flight_.empty()) break;
                // What went out so far (a CSV header) goes before the wait.
                if (!out_.flush()) break;
            }
            // The slot within the room taken above; its buffers, like the
            // line's, may find no memory, which ends the run as above.
            if (c.count == c.slots.size()) fresh_slot(c.slots.emplace_back());
            batch_slot& slot = c.slots[c.count];
            if (!take_line(slot)) continue;
            bytes += held_bytes(slot);
            ++c.count;
        }
    } catch (const std::bad_alloc&) {
        // No memory for the next line: the lines before it still run and
        // print, then the run ends.
        ended_ = true;
        out_of_memory_ = true;
    }
    lines_read_ += c.count;
    if (lines_read_ >= 4 * task_lines_) chunk_lines_ = std::min(lines_read_, most_lines_);
    return c.count > 0;
}

// A new slot takes the room a line's fields and output usually need here,
// in the reading thread: a worker that grew them line by line would take
// the allocator's lock several times a line, against the reading thread
// and the other workers.
void pipeline::fresh_slot(batch_slot& slot) const {
    constexpr std::size_t output_bytes = 256;
    slot.text.reserve(output_bytes);
    slot.fields.reserve(static_cast<std::size_t>(run_.program.field_count) + 1);
    slot.cells.reserve(static_cast<std::size_t>(run_.program.field_count) + 1);
}

// About what a slot holds until it prints: its line or its cells, each cell
// with its string and its view, and the output, which may escape every byte
// it shows of them and of the column names, with a few bytes around each.
std::size_t pipeline::held_bytes(const batch_slot& slot) const {
    constexpr std::size_t per_cell = sizeof(std::string) + sizeof(std::string_view) + 8;
    std::size_t shown = slot.line.size();
    for (const std::string& cell : slot.record) shown += cell.size();
    const std::size_t growth = run_.format.growth;
    return shown * (1 + growth) + slot.record.size() * per_cell + growth * names_bytes_;
}

// Takes the next line into `slot`, or with CSV input the record that ends
// on it; whether the slot now holds something to run or report.
bool pipeline::take_line(batch_slot& slot) {
    std::string& text = run_.csv || run_.jsonl ? csv_line_ : slot.line;
    slot.split = false;
    line_reader::status s = lines_.next(text);
    if (s == line_reader::end || s == line_reader::failed) {
        ended_ = true;
        read_failed_ = s == line_reader::failed;
    } else {
        ++number_;
    }
    if (run_.csv) return take_table_line(*run_.csv, slot, s);
    if (run_.jsonl) return take_table_line(*run_.jsonl, slot, s);
    if (ended_) return false;
    slot.too_long = s == line_reader::too_long;
    slot.number = number_;
    return true;
}

// The columns a table's header found become the output's, at the first
// table of the run; a later one must find the same, or its rows would go
// out under another table's header.
bool pipeline::take_columns(const csv_columns& columns, const std::string& at) {
    run_.columns = &columns;
    if (!run_.header_out) {
        run_.layout.columns = columns.names;
        names_bytes_ = name_bytes(run_.layout);
        out_.append(run_.format.header(run_.layout));
        run_.header_out = true;
        run_.header_from = at;
        return true;
    }
    if (columns.names == run_.layout.columns) return true;
    usage_ = at + "the columns differ from those of " + run_.header_from + "which the output has";
    ended_ = true;
    return false;
}

template <class table>
bool pipeline::take_table_line(table& input, batch_slot& slot, line_reader::status s) {
    slot.record.clear();
    slot.unreadable = true;  // unless a row comes
    if (ended_) {
        if (input.finish() != csv_input::failed) return false;
        slot.number = input.record_line, slot.text = input.error;
        return true;
    }
    slot.number = number_;
    // A line the line reader or the control check refuses runs nothing.
    // Before the header it may have been the header, without which no row
    // can be read.
    std::string why;
    const bool too_long = s == line_reader::too_long;
    if (refused(csv_line_, too_long, why) && !input.has_header) {
        usage_ = where(run_, number_) + why + ", where the header was due";
        ended_ = true;
        return false;
    }
    csv_input::step step =
        why.empty() ? input.take(csv_line_, number_) : input.refuse(csv_line_, number_, too_long, why);
    if (step == csv_input::header && !input.error.empty()) {
        usage_ = (run_.source ? where(run_, input.record_line) : std::string()) + input.error;
        ended_ = true;
        return false;
    }
    if (input.has_header && !columns_taken_) {
        columns_taken_ = true;
        if (run_.format.name_clash && !distinct_names(input.columns)) return false;
        if (!take_columns(input.columns, where(run_, input.record_line))) return false;
    }
    switch (step) {
        case csv_input::header: return false;
        case csv_input::row:
            slot.record.swap(input.record);
            slot.number = input.record_line, slot.unreadable = false;
            return true;
        case csv_input::failed: slot.number = input.record_line, slot.text = input.error; return true;
        case csv_input::pending:
        case csv_input::skipped: break;
    }
    return false;
}

// Whether the output format takes the table's column names.
bool pipeline::distinct_names(const csv_columns& columns) {
    usage_ = run_.format.name_clash(columns.names, columns.kept);
    if (usage_.empty()) return true;
    ended_ = true;
    return false;
}

// Whether the input left is long enough for workers to win back their
// start (see least_left_), at the length of the lines read so far. Where
// the source cannot say (a pipe), it may be.
bool pipeline::worth_starting() {
    const long long left = lines_.bytes_left();
    if (left < 0 || lines_read_ == 0) return true;
    const unsigned long long per_line = std::max(1ULL, (lines_.bytes_taken() + lines_read_ - 1) / lines_read_);
    return static_cast<unsigned long long>(left) / per_line >= least_left_;
}

void pipeline::compute(chunk& c) {
    // Workers start once the lines read come to a few tasks' work (see
    // start_lines_), unless the input is known to end soon after, and from
    // then on as tasks come for them, up to the jobs: a short batch runs as
    // fast as one thread can, and no more threads start than there are
    // tasks.
    const std::size_t tasks = (c.count + task_lines_ - 1) / task_lines_;
    if (jobs_ > 1 && !started_ && lines_read_ >= start_lines_ && (pool_.size() > 0 || worth_starting())) {
        std::size_t queued = tasks;
        for (const auto& f : flight_) queued += (f->pending() * group_size + task_lines_ - 1) / task_lines_;
        int want = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(jobs_), queued));
        if (want > pool_.size()) {
            pool_.start(want);
            // All of them, or as many as the system would give.
            started_ = pool_.size() >= jobs_ || pool_.size() < want;
            chunk_bytes_ =
                std::max<std::size_t>(max_line_bytes, max_line_bytes * static_cast<std::size_t>(pool_.size()) / 4);
        }
    }
    c.work = nullptr;
    if (pool_.size() > 0) {
        try {
            c.work = std::make_shared<chunk_work>(c.slots.data(), c.count);
        } catch (const std::bad_alloc&) {
            // No memory to share the chunk: the reading thread computes it.
        }
    }
    if (!c.work) {
        for (std::size_t g = 0; g < c.count; g += model_lines_)
            run_group(run_, &c.slots[g], std::min(model_lines_, c.count - g));
        return;
    }
    // A worker for each task, as many as there are.
    const std::size_t helpers = std::min<std::size_t>(tasks, static_cast<std::size_t>(pool_.size()));
    for (std::size_t t = 0; t < helpers; ++t) {
        try {
            pool_.submit([this, work = c.work] {
                if (work->run(run_)) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    done_.notify_all();
                }
            });
        } catch (const std::bad_alloc&) {
            // No memory to queue the task: the reading thread claims its
            // groups when it waits for the chunk.
            break;
        }
    }
}

void pipeline::wait_for(chunk& c) {
    if (!c.work) return;
    // Groups no worker has claimed run here rather than wait for one: on a
    // busy machine the workers may get little CPU, and the reading thread
    // then does the work one job would.
    c.work->run(run_);
    {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&c] { return c.pending() == 0; });
    }
    c.work = nullptr;
}

bool pipeline::print(chunk& c) {
    for (std::size_t i = 0; i < c.count; ++i) {
        batch_slot& slot = c.slots[i];
        if (slot.outcome == batch_slot::out_of_memory) {
            out_of_memory_ = true;
            return false;
        }
        if (!slot.warnings.empty() || slot.outcome == batch_slot::failed) {
            // Messages stand after the output of the lines before them.
            if (!out_.flush()) return false;
            std::string at = where(run_, slot.number);
            for (const std::string& w : slot.warnings) write_message(err_, run_.program.name, at + w);
            if (slot.outcome == batch_slot::failed) {
                write_message(err_, run_.program.name, at + slot.text);
                failed_ = true;
            }
            // A line of fields that went wrong with a comma in it may well
            // be CSV read as fields: one hint a run.
            if (!run_.columns && !run_.hinted && slot.line.find(',') != std::string::npos) {
                run_.hinted = true;
                write_message(err_, run_.program.name, "hint: if the input is CSV, read it with '--input-format=csv'");
            }
        }
        if (slot.outcome == batch_slot::printed) out_.append(slot.text);
        slot.release();
        if (slot.record.capacity() > 64) std::vector<std::string>().swap(slot.record);
        if (out_.failed()) return false;
    }
    return true;
}

int pipeline::run() {
    bool stop = false;
    while (!stop) {
        // Nothing more to compute: the workers end as they run out of
        // groups, while the last chunks print.
        if (ended_) pool_.close();
        if (!flight_.empty() && (flight_.front()->pending() == 0 || ended_ || free_.empty() || lines_.may_wait())) {
            // Answer what is in flight before the input could make us wait.
            std::unique_ptr<chunk> c = std::move(flight_.front());
            flight_.erase(flight_.begin());
            wait_for(*c);
            stop = !print(*c);
            free_.push_back(std::move(c));
            continue;
        }
        if (ended_) break;
        if (lines_.may_wait() && !out_.flush()) break;
        std::unique_ptr<chunk> c = std::move(free_.back());
        free_.pop_back();
        if (!read_chunk(*c)) {
            free_.push_back(std::move(c));
            continue;
        }
        flight_.push_back(std::move(c));
        compute(*flight_.back());
    }
    // Chunks still computing finish before their slots go away.
    for (auto& c : flight_) wait_for(*c);
    fatal_ = true;
    if (!usage_.empty()) return 2;
    if (out_of_memory_) {
        out_.flush();
        write_out_of_memory(err_, run_.program.name);
        return 1;
    }
    if (!out_.flush()) {
        write_message(err_, run_.program.name, out_.failure());
        return 1;
    }
    fatal_ = stop;
    if (read_failed_ && !stop) {
        bool standard = !run_.source || std::strcmp(run_.source, "-") == 0;
        std::string what = standard ? std::string("standard input") : quote(run_.source);
        write_message(err_, run_.program.name, "cannot read " + what + ": " + std::strerror(lines_.error()));
        return 1;
    }
    return failed_ ? 1 : 0;
}

}  // namespace

int run_batch(const program_spec& program, const command_line& options, const class_rates* fixed, byte_source& in,
              output_buffer& out, byte_sink& err) {
    try {
        int jobs = options.jobs > 0 ? options.jobs : std::min(usable_cpus(), max_jobs);
        const output_format& format = *options.output;
        run_context run{program,       options, fixed,   format,  field_layout(program, options),
                        nullptr,       nullptr, nullptr, nullptr, false,
                        std::string(), false};
        // With a table as input the header follows the input's own.
        const bool table = options.input != input_kind::fields;
        if (!table) out.append(format.header(run.layout));
        // No FILE is standard input, as "-" is.
        static const char* const standard_input[] = {"-"};
        const char* const* files = options.files.empty() ? standard_input : options.files.data();
        std::size_t count = options.files.empty() ? 1 : options.files.size();
        int status = 0;
        for (std::size_t i = 0; i < count; ++i) {
            run.source = options.files.empty() ? nullptr : files[i];
            input_file file(files[i], in);
            if (!file.source) {
                // After what the inputs before it printed.
                if (!out.flush()) break;
                write_message(err, program.name, quote(files[i]) + ": " + std::strerror(file.error));
                status = 1;
                continue;
            }
            // Each table has its own header, its own lines.
            csv_input csv(program);
            jsonl_input jsonl(program);
            run.csv = options.input == input_kind::csv ? &csv : nullptr;
            run.jsonl = options.input == input_kind::jsonl ? &jsonl : nullptr;
            run.columns = nullptr;
            pipeline p(run, jobs, *file.source, out, err);
            int one = p.run();
            if (one == 2) {
                std::string text = usage_message(program, p.usage());
                err.write(text.data(), text.size());
                return 2;
            }
            status = std::max(status, one);
            if (p.fatal()) return status;
        }
        // A table that never came still gets its header, as the fields have.
        if (table && !run.header_out) out.append(format.header(run.layout));
        if (!out.flush()) {
            write_message(err, program.name, out.failure());
            return 1;
        }
        return status;
    } catch (const std::bad_alloc&) {
        out.flush();
        write_out_of_memory(err, program.name);
        return 1;
    }
}

}  // namespace eccfit
