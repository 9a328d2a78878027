#pragma once
// The top of a program: the command line, then one configuration or a
// batch, through the model, the normaliser and the output format.

#include <iosfwd>

#include <eccfit/frame/program_spec.h>

namespace eccfit {

class byte_source;
class byte_sink;

// The whole program: command line, then the model, normaliser and report
// once, or once per configuration line of `in` with --batch. Returns the
// exit status: 0; 1 when a batch line failed, the input could not be read,
// memory ran out or the output could not be written; 2 for a usage error.
int program_main(const program_spec& program, int argc, const char* const* argv, byte_source& in, byte_sink& out,
                 byte_sink& err);
// The same over streams, as tests run it.
int program_main(const program_spec& program, int argc, const char* const* argv, std::istream& in, std::ostream& out,
                 std::ostream& err);
// The process: standard input, output and error, read and written directly.
int program_main(const program_spec& program, int argc, const char* const* argv);

}  // namespace eccfit
