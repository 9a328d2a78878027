#include "program.h"

#include <iostream>

#include "cli.h"
#include "report.h"

namespace eccfit {

namespace {

int usage_error(std::ostream& err, const program_spec& program, const std::string& error) {
    err << program.name << ": " << error << '\n' << usage_line(program);
    err << "Try '" << program.name << " --help' for more information.\n";
    return 2;
}

}  // namespace

int program_main(const program_spec& program, int argc, const char* const* argv, std::ostream& out,
                 std::ostream& err) {
    command_line line = parse_command_line(program, argc, argv);
    switch (line.action) {
        case command_line::help:
            out << help_text(program);
            return 0;
        case command_line::version:
            out << version_text(program);
            return 0;
        case command_line::usage_error:
            return usage_error(err, program, line.error);
        case command_line::run:
            break;
    }
    model_result result;
    std::string error;
    if (!program.run(line.fields.data(), result, error)) return usage_error(err, program, error);
    report_printer(out, program.banner, result_normaliser(result.rates, result.scale_factor), line.digits);
    return 0;
}

int program_main(const program_spec& program, int argc, const char* const* argv) {
    return program_main(program, argc, argv, std::cout, std::cerr);
}

}  // namespace eccfit
