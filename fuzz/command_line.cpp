// The command-line reader of the three programs on its own, without a
// model: whatever the arguments, it answers with one action, a usage error
// carries a one-line message, and the fields it hands on are arguments
// given, in the order given.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <eccfit/frame/cli.h>
#include <eccfit/fuzz/argv_input.h>
#include <eccfit/fuzz/programs.h>

namespace {

using namespace eccfit;

[[noreturn]] void fail(const char* what, const std::vector<const char*>& argv, const command_line& line) {
    std::fprintf(stderr, "command line check failed: %s\nargv:", what);
    // argv still carries its closing null here, and %s must not be given a null pointer.
    for (const char* a : argv)
        if (a) std::fprintf(stderr, " [%s]", a);
    std::fprintf(stderr, "\naction %d, error [%s]\n", static_cast<int>(line.action), line.error.c_str());
    // Aborting is what makes the fuzzer report the input and save it.
    std::abort();
}

bool same(const command_line& a, const command_line& b) {
    return a.action == b.action && a.digits == b.digits && a.batch == b.batch && a.output == b.output &&
           a.input == b.input && a.log10 == b.log10 && a.strict == b.strict && a.jobs == b.jobs &&
           a.fields == b.fields && a.error == b.error;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::picked pick = fuzz::pick_program(data, size);
    const program_spec& program = pick.program;
    // pick.rest is at most size, so the subtraction can't wrap. argv below borrows the characters
    // of input.args, so input must outlive it and stay unchanged.
    fuzz::program_input input = fuzz::split_input(data + pick.rest, size - pick.rest);
    std::vector<const char*> argv{program.name};
    for (const std::string& a : input.args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    // The closing null is not counted: a name and two arguments make four entries and an argc of
    // 3.
    int argc = static_cast<int>(argv.size() - 1);

    command_line line = parse_command_line(program, argc, argv.data());
    switch (line.action) {
        case command_line::usage_error:
            if (line.error.empty()) fail("usage error without a message", argv, line);
            if (line.error.find('\n') != std::string::npos) fail("message of more than one line", argv, line);
            break;
        case command_line::help:
            // A prefix test: help text shorter than the usage line fails it too.
            if (help_text(program).compare(0, usage_line(program).size(), usage_line(program)) != 0)
                fail("help without the usage", argv, line);
            break;
        case command_line::version:
            // The empty test comes first because back() on an empty string is undefined.
            if (version_text(program).empty() || version_text(program).back() != '\n') fail("version", argv, line);
            break;
        case command_line::run:
            if (!line.error.empty()) fail("a run with a message", argv, line);
            if (line.digits < 1 || line.digits > max_digits) fail("digits out of range", argv, line);
            // Zero passes: it asks for one worker per CPU.
            if (line.jobs < 0 || line.jobs > max_jobs) fail("jobs out of range", argv, line);
            if (line.input == input_kind::csv && !line.batch) fail("CSV input outside a batch", argv, line);
            if (line.batch && !line.fields.empty()) fail("fields beside a batch", argv, line);
            if (!line.batch && static_cast<int>(line.fields.size()) < program.field_count)
                fail("a run with fields missing", argv, line);
            break;
        default: fail("no such action", argv, line);
    }
    // The fields are arguments as given, in their order (options may stand
    // between them).
    int at = 1;
    // One forward walk checks both origin and order. With argv {name, option, a, b} and fields a,
    // b, at starts past the name, stops at 2 for a, moves to 3 and finds b there.
    for (const char* f : line.fields) {
        while (at < argc && argv[static_cast<std::size_t>(at)] != f) ++at;
        if (at == argc) fail("a field that is no argument, or out of order", argv, line);
        // Step past the match, so that one argument can't account for two fields.
        ++at;
    }
    // Both readings get the same argv, so state left over from the first would show here.
    if (!same(line, parse_command_line(program, argc, argv.data()))) fail("a second reading differs", argv, line);
    // Runs whatever the action was, for each count of given fields that falls short of
    // field_count.
    for (int given = 0; given < program.field_count; ++given)
        if (missing_field_error(program, given).empty()) fail("empty message for a missing field", argv, line);
    return 0;
}
