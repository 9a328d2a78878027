#pragma once
// What a configuration that ran says besides its result, the same for a
// single run and a batch line: each number not read in full or beyond the
// double range, an operand past the last field, and rates outside the
// model's domain. None of it changes the output or the exit status, except
// that with --strict the first such number fails the configuration.

#include <string>
#include <vector>

namespace eccfit {

struct model_job;

// False, with `error` set, when --strict fails the configuration; else its
// warnings in the order they print. `extra` is the first operand past the
// fields, or null.
bool job_messages(const model_job& job, const char* extra, bool strict, std::vector<std::string>& warnings,
                  std::string& error);

}  // namespace eccfit
