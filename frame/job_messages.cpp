/*
 * Turns what a model_job noted into prefixed warnings, or into a single error under strict. The
 * strict check runs before anything is added, so a configuration that fails leaves the warnings
 * untouched. Callers' earlier warnings stay, since new ones are appended.
 */
#include <eccfit/frame/job_messages.h>

#include <eccfit/frame/program_spec.h>
#include <eccfit/frame/quote.h>

namespace eccfit {

namespace {

std::string warning(const std::string& text) { return "warning: " + text; }

}  // namespace

bool job_messages(const model_job& job, const char* extra, bool strict, std::vector<std::string>& warnings,
                  std::string& error) {
    if (strict && !job.numbers.partial.empty()) {
        error = strict_message(job.numbers.partial.front());
        return false;
    }
    for (const partial_number& p : job.numbers.partial) warnings.push_back(warning(partial_message(p)));
    // As coreutils name the first operand they cannot use.
    if (extra) warnings.push_back(warning("ignoring extra operand " + quote(extra)));
    for (const std::string& w : job.warnings) warnings.push_back(warning(w));
    return true;
}

}  // namespace eccfit
