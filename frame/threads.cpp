#include "frame/threads.h"

#include <sched.h>

#include <new>
#include <system_error>

namespace eccfit {

void worker_pool::start(int threads) {
    try {
        threads_.reserve(static_cast<std::size_t>(threads > 0 ? threads : 0));
        while (size() < threads) threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // Out of threads: those started share the work.
    } catch (const std::bad_alloc&) {
        // Out of memory for one more: the same.
    }
}

worker_pool::~worker_pool() {
    close();
    for (std::thread& t : threads_) t.join();
}

void worker_pool::submit(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!stopping_) {
            tasks_.push_back(std::move(task));
            task = nullptr;
        }
    }
    if (task) {
        // The workers may have ended already.
        task();
        return;
    }
    ready_.notify_one();
}

void worker_pool::close() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
    }
    ready_.notify_all();
}

void worker_pool::work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

int usable_cpus() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

}  // namespace eccfit
