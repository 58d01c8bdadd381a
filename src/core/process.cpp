// Process set-up shared by the tools' drivers.
#include "core/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace quenlix {

void prepare_process()
{
    std::signal(SIGXFSZ, SIG_IGN);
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
