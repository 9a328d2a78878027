#pragma once
// Runs a program in process with its output captured, as a shell would see it.

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include <eccfit/frame/program.h>

namespace eccfit::testing {

struct run_output {
    int status;
    std::string out, err;
};

// The program on argv[0 .. argc) (its name first) with `input` on standard
// input; `merged` sends standard error into the same stream as standard
// output, so that a test sees where each message stands among the blocks.
inline run_output run_argv(const program_spec& program, int argc, const char* const* argv, const std::string& input,
                           bool merged = false) {
    std::istringstream in(input);
    std::ostringstream out, err;
    int status = program_main(program, argc, argv, in, out, merged ? out : err);
    return {status, out.str(), err.str()};
}

// The program with these arguments, and `input` on standard input.
inline run_output run(const program_spec& program, const std::vector<std::string>& args,
                      const std::string& input = std::string(), bool merged = false) {
    std::vector<const char*> argv{program.name};
    for (const std::string& a : args) argv.push_back(a.c_str());
    return run_argv(program, static_cast<int>(argv.size()), argv.data(), input, merged);
}

// The options with more after them.
inline std::vector<std::string> with(std::vector<std::string> options, const std::vector<std::string>& more) {
    options.insert(options.end(), more.begin(), more.end());
    return options;
}

// Twelve rates for a symbol-code line, after its scale and width.
inline const std::string ones = " 1 1 1 1 1 1 1 1 1 1 1 1";
inline const std::string tenths = " 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.0 1.1 1.2";

// The words of a line as a shell passes them, without a CR line end.
inline std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line.substr(0, line.find('\r')));
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

// The banner and the six labelled lines.
inline std::string block(const std::string& banner, std::initializer_list<const char*> values) {
    static const char* const labels[] = {"CE_tr:", "CE_pr:", "DUE_tr:", "DUE_pr:", "SDC_tr:", "SDC_pr:"};
    std::string text = banner + "\n";
    int i = 0;
    for (const char* v : values) text += std::string(labels[i++]) + v + "\n";
    return text;
}

}  // namespace eccfit::testing
