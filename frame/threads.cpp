#include "frame/threads.h"

#include <system_error>
#include <thread>
#include <vector>

namespace eccfit {

void run_on_threads(int threads, const std::function<void()>& work) {
    std::vector<std::thread> helpers;
    if (threads > 1) helpers.reserve(static_cast<std::size_t>(threads - 1));
    try {
        while (static_cast<int>(helpers.size()) + 1 < threads) helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // Out of threads: those started and this one share the work.
    }
    work();
    for (std::thread& t : helpers) t.join();
}

int hardware_threads() {
    unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

}  // namespace eccfit
