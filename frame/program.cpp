#include <eccfit/frame/program.h>

#include <unistd.h>

#include <new>

#if defined(__GLIBC__)
#include <malloc.h>
#include <pthread.h>
#endif

#include <eccfit/frame/batch.h>
#include <eccfit/frame/cli.h>
#include <eccfit/frame/io.h>
#include <eccfit/frame/job_messages.h>
#include <eccfit/frame/message.h>
#include <eccfit/frame/output_format.h>
#include <eccfit/frame/printed.h>
#include <eccfit/frame/system.h>

namespace eccfit {

namespace {

#if defined(__GLIBC__)
// The stack of a worker thread: two groups of sixteen configurations side
// by side through a symbol-code model take about 210 KiB in a release
// build; the rest is room for debug and sanitizer builds.
constexpr std::size_t worker_stack_bytes = std::size_t{512} << 10;
#endif

// Output that never arrived is a failure, not a success: a full disk or a
// closed pipe must not leave a script with an exit status of 0.
int finished(const program_spec& program, output_buffer& out, byte_sink& err) {
    if (out.flush()) return 0;
    write_message(err, program.name, out.failure());
    return 1;
}

int usage_error(byte_sink& err, const program_spec& program, const std::string& error) {
    std::string text = usage_message(program, error);
    err.write(text.data(), text.size());
    return 2;
}

int run_once(const program_spec& program, const command_line& line, const class_rates* fixed, output_buffer& out,
             byte_sink& err) {
    model_job job;
    job.fields = line.fields.data();
    program.run(&job, 1, fixed);
    if (!job.ok) return usage_error(err, program, job.error);
    const char* extra = line.fields.size() > static_cast<std::size_t>(program.field_count)
                            ? line.fields[static_cast<std::size_t>(program.field_count)]
                            : nullptr;
    std::vector<std::string> warnings;
    std::string error;
    if (!job_messages(job, extra, line.strict, warnings, error)) return usage_error(err, program, error);
    for (const std::string& w : warnings) write_message(err, program.name, w);
    const output_format& format = *line.output;
    output_layout layout = field_layout(program, line);
    std::vector<std::string_view> cells(line.fields.begin(), line.fields.begin() + program.field_count);
    std::string text = format.header(layout);
    format.record(text, layout, {cells.data(), printed_rates(line, job.result)});
    out.append(text);
    return finished(program, out, err);
}

}  // namespace

int program_main(const program_spec& program, int argc, const char* const* argv, byte_source& in, byte_sink& out_sink,
                 byte_sink& err) {
    output_buffer out(out_sink);
    try {
        command_line line = parse_command_line(program, argc, argv);
        switch (line.action) {
            case command_line::help: out.append(help_text(program)); return finished(program, out, err);
            case command_line::version: out.append(version_text(program)); return finished(program, out, err);
            case command_line::usage_error: return usage_error(err, program, line.error);
            case command_line::run: break;
        }
        // A model that takes nothing from its fields has the same rates for
        // every configuration of the run.
        class_rates fixed;
        if (program.fixed_rates) fixed = program.fixed_rates();
        const class_rates* rates = program.fixed_rates ? &fixed : nullptr;
        if (line.batch) return run_batch(program, line, rates, in, out, err);
        return run_once(program, line, rates, out, err);
    } catch (const std::bad_alloc&) {
        out.flush();
        write_out_of_memory(err, program.name);
        return 1;
    }
}

int program_main(const program_spec& program, int argc, const char* const* argv, std::istream& in, std::ostream& out,
                 std::ostream& err) {
    stream_source source(in);
    stream_sink out_sink(out), err_sink(err);
    return program_main(program, argc, argv, source, out_sink, err_sink);
}

int program_main(const program_spec& program, int argc, const char* const* argv) {
#if defined(__GLIBC__)
    // A batch's long lines and their output come and go on every worker
    // thread. glibc raises its mmap threshold to the largest block freed,
    // after which each thread's arena keeps such blocks for good: a fixed
    // threshold hands them back, so memory stays near what is in flight.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // Under a limit on address space (ulimit -v, a cluster's job limit),
    // what a thread reserves counts in full: glibc gives each worker an
    // 8 MiB stack, and each thread of its own a malloc arena that reserves
    // 64 MiB; where that fails, every allocation of the thread becomes a
    // call for pages of its own. A worker needs well under a MiB of stack,
    // and the workers allocate little once their slots are warm, so they
    // share one arena, and a run that fits in a few MiB is not refused for
    // what it never uses.
    mallopt(M_ARENA_MAX, 1);
    pthread_attr_t small_stack;
    if (pthread_attr_init(&small_stack) == 0) {
        pthread_attr_setstacksize(&small_stack, worker_stack_bytes);
        pthread_setattr_default_np(&small_stack);
        pthread_attr_destroy(&small_stack);
    }
#endif
    binary_standard_streams();
    fd_source in(STDIN_FILENO);
    fd_sink out(STDOUT_FILENO), err(STDERR_FILENO);
    return program_main(program, argc, argv, in, out, err);
}

}  // namespace eccfit
