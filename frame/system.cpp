/*
 * Answers questions about descriptors and CPUs with system calls where the platform has them, and
 * with a fixed reply elsewhere. The macros set below pick between the two inside each function, so
 * callers need no platform tests. No state is shared, but waited() reads the errno of the call
 * that failed, so nothing may change errno in between.
 */
#include <eccfit/frame/system.h>

#include <fcntl.h>

#include <cerrno>

// Windows has no poll; WebAssembly's under node reaches no host descriptor.
// A file's size is asked of POSIX systems alone.
#if defined(_WIN32)
#include <io.h>
#elif !defined(__EMSCRIPTEN__)
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#define ECCFIT_HAVE_POLL 1
#define ECCFIT_HAVE_FILE_SIZE 1
#endif
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#define ECCFIT_HAVE_AFFINITY 1
#endif

namespace eccfit {

bool read_may_wait(int fd) {
#if defined(ECCFIT_HAVE_POLL)
    pollfd p{fd, POLLIN, 0};
    // With a zero timeout poll returns at once, and 0 means nothing is ready; end of input counts
    // as ready.
    return ::poll(&p, 1, 0) == 0;
#else
    (void)fd;
    return true;
#endif
}

bool waited(int fd, bool writing) {
#if defined(ECCFIT_HAVE_POLL)
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    pollfd p{fd, static_cast<short>(writing ? POLLOUT : POLLIN), 0};
    while (::poll(&p, 1, -1) < 0)
        if (errno != EINTR) return false;
    return true;
#else
    (void)fd;
    (void)writing;
    return false;
#endif
}

long long bytes_left(int fd) {
#if defined(ECCFIT_HAVE_FILE_SIZE)
    struct stat s;
    if (::fstat(fd, &s) != 0 || !S_ISREG(s.st_mode)) return -1;
    off_t at = ::lseek(fd, 0, SEEK_CUR);
    // A file cut short after it was read can leave the offset past its end, which would give a
    // negative count.
    if (at < 0 || at > s.st_size) return -1;
    return static_cast<long long>(s.st_size - at);
#else
    (void)fd;
    return -1;
#endif
}

int affinity_cpus() {
#if defined(ECCFIT_HAVE_AFFINITY)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#endif
    return 0;
}

int open_for_reading(const char* name) {
#if defined(_WIN32)
    return ::_open(name, _O_RDONLY | _O_BINARY);
#else
    return ::open(name, O_RDONLY | O_CLOEXEC);
#endif
}

void binary_standard_streams() {
#if defined(_WIN32)
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
    _setmode(2, _O_BINARY);
#endif
}

}  // namespace eccfit
