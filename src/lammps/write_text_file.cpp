// write_text_file: one whole file from memory, with every failure reported.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "lammps/lammps.h"

namespace quenlix {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

bool write_text_file(const std::string& path, const std::string& text, std::string& error)
{
    // Zeroed before each step, so a reason left by an earlier call is never reported as this
    // one's.
    errno = 0;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "w"));
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    errno = 0;
    // The flush pushes buffered bytes out here, so a failure shows up while errno can still be
    // saved; a short fwrite skips it.
    const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size() &&
                         std::fflush(file.get()) == 0;
    // Saved now because fclose below may overwrite errno.
    const int write_reason = errno;
    errno = 0;
    // release() gives up ownership, so FileCloser does not close the stream a second time.
    const bool closed = std::fclose(file.release()) == 0;
    if (!written || !closed) {
        const int reason = !written ? write_reason : errno;
        error = path + ": " + (reason != 0 ? std::strerror(reason) : "write failed");
        return false;
    }
    return true;
}

} // namespace quenlix
