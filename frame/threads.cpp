#include <eccfit/frame/threads.h>

#if defined(__GLIBC__)
#include <pthread.h>
#include <sys/resource.h>
#endif

#include <new>
#include <system_error>

#include <eccfit/frame/system.h>

namespace eccfit {

namespace {

// Under a limit on address space (ulimit -v, a cluster's job limit) each
// thread's stack counts in full, used or not: threads that took all the
// room would leave none for the work. Their stacks get a quarter of it at
// most; the others' share falls to those that start.
int threads_that_fit(int wanted) {
#if defined(__GLIBC__)
    rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return wanted;
    pthread_attr_t attr;
    std::size_t stack = 0;
    if (pthread_getattr_default_np(&attr) != 0) return wanted;
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    constexpr std::size_t per_thread = std::size_t{64} << 10;  // its guard page, its share of the stack cache, TLS
    std::size_t fit = static_cast<std::size_t>(limit.rlim_cur) / 4 / (stack + per_thread);
    return fit < static_cast<std::size_t>(wanted) ? static_cast<int>(fit) : wanted;
#else
    return wanted;
#endif
}

}  // namespace

void worker_pool::start(int threads) {
    threads = threads_that_fit(threads);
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
    if (int n = affinity_cpus(); n > 0) return n;
    unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

}  // namespace eccfit
