#pragma once
// The threads of a batch run: started once, fed tasks until the run ends.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace eccfit {

class worker_pool {
public:
    // Starts up to `threads` workers; where the system refuses more, the
    // pool runs with those it has (possibly none: see size()).
    explicit worker_pool(int threads = 0) { start(threads); }
    ~worker_pool();
    worker_pool(const worker_pool&) = delete;
    worker_pool& operator=(const worker_pool&) = delete;

    // Starts workers until there are `threads`, as the constructor does.
    void start(int threads);
    int size() const { return static_cast<int>(threads_.size()); }
    // Queues a task; some worker runs it. Tasks must not throw. After
    // close(), the caller runs it.
    void submit(std::function<void()> task);
    // No more tasks are coming: each worker ends once the queue is empty,
    // instead of sleeping until the pool goes, where waking it would cost.
    void close();

private:
    void work();

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// The CPUs this process may run on (its affinity mask, as nproc counts
// them), at least one.
int usable_cpus();

}  // namespace eccfit
