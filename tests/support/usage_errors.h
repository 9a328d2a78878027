#pragma once
// The check every usage error must pass, whichever program and whatever
// the mistake: exit status 2, nothing on standard output, and on standard
// error one line naming the mistake, then the usage and the hint.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <eccfit/frame/cli.h>
#include <eccfit/tests/support/run_program.h>

namespace eccfit::testing {

struct usage_case {
    std::vector<std::string> args;
    std::string error;  // the first line of standard error, after "program: "
};

inline void expect_usage_errors(const program_spec& program, const std::vector<usage_case>& cases,
                                const std::string& input = "") {
    const std::string usage = usage_line(program) + "Try '" + program.name + " --help' for more information.\n";
    for (const usage_case& c : cases) {
        std::string args;
        for (const std::string& a : c.args) args += " [" + a + "]";
        SCOPED_TRACE(std::string(program.name) + args);
        run_output r = run(program, c.args, input);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string(program.name) + ": " + c.error + "\n" + usage);
    }
}

}  // namespace eccfit::testing
