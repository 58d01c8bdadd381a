// Process set-up shared by the tools' drivers.
#include "core/process.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace quenlix {

void prepare_process()
{
    std::signal(SIGXFSZ, SIG_IGN);
    // A stage's large tables go back to the system when it lets them go, so
    // that the next stage's do not add to them: blocks of 256 KB and more are
    // mapped and unmapped, never kept in the heap, and the threads of a run
    // share two arenas instead of keeping one each.
    ::mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    ::mallopt(M_ARENA_MAX, 2);
    // An arena beyond the first maps 64 MB of address space at once: under an
    // address-space limit (ulimit -v) that is room the run's tables may need,
    // so there the threads share one.
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        ::mallopt(M_ARENA_MAX, 1);
    // open returns the lowest free number, so filling 0, 1, 2 in turn puts
    // /dev/null exactly on the closed ones.
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int got = ::open("/dev/null", O_RDONLY);
        if (got >= 0 && got != fd) {
            ::dup2(got, fd);
            ::close(got);
        }
    }
}

} // namespace quenlix
