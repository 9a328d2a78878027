#include "frame/system.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <poll.h>
#endif
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#define ECCFIT_HAVE_AFFINITY 1
#endif

namespace eccfit {

bool read_may_wait(int fd) {
#if defined(_WIN32)
    (void)fd;
    return true;
#else
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
#endif
}

int affinity_cpus() {
#if defined(ECCFIT_HAVE_AFFINITY)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#endif
    return 0;
}

void binary_standard_streams() {
#if defined(_WIN32)
    for (int fd : {0, 1, 2}) _setmode(fd, _O_BINARY);
#endif
}

}  // namespace eccfit
