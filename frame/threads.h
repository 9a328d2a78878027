#pragma once
// Work shared among threads for the length of one call.

#include <functional>

namespace eccfit {

// Runs `work` on `threads` threads at once, the calling thread among them,
// and returns when every run has returned. Where the system cannot start
// as many threads, fewer run it: the work must hand itself out, so that
// any number of runs finishes it.
void run_on_threads(int threads, const std::function<void()>& work);

// The machine's hardware threads, at least one.
int hardware_threads();

}  // namespace eccfit
