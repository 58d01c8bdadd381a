// The sweep's output: standard output, or a file that appears only complete
// (written under a temporary name beside it, then renamed over it).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "sweep/sweep.h"

namespace quenlix {

namespace {

std::string directory_of(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

void note_failure(SweepOutput& out, const std::string& what, int error_number)
{
    if (out.failed)
        return;
    out.failed = true;
    out.error = what + ": " + std::strerror(error_number);
}

std::string shown_name(const SweepOutput& out) { return out.path.empty() ? "standard output" : out.path; }

} // namespace

bool output_writable(const std::string& path, std::string& error)
{
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        error = path + ": " + std::strerror(EISDIR);
        return false;
    }
    const std::string dir = directory_of(path);
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        error = dir + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool open_sweep_output(SweepOutput& out, const std::string& path, int stdout_fd)
{
    out = SweepOutput{};
    out.path = path;
    if (path.empty()) {
        out.fd = stdout_fd;
        return true;
    }
    // A hidden name in the same directory, so that the rename stays on one
    // file system and replaces the old file in one step.
    const std::string stem = directory_of(path) + "/.quenlix-sweep." + std::to_string(::getpid()) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = stem + std::to_string(attempt) + ".tmp";
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            out.fd = fd;
            out.temp_path = temp;
            return true;
        }
        if (errno != EEXIST) {
            note_failure(out, path, errno);
            return false;
        }
    }
    note_failure(out, path, EEXIST);
    return false;
}

void write_sweep_output(SweepOutput& out, const std::string& text)
{
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0 && !out.failed) {
        ssize_t n = ::write(out.fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            note_failure(out, shown_name(out), errno);
            return;
        }
        p += n;
        left -= std::size_t(n);
    }
}

bool close_sweep_output(SweepOutput& out)
{
    if (out.temp_path.empty())
        return !out.failed;
    if (!out.failed && ::fsync(out.fd) != 0)
        note_failure(out, out.path, errno);
    if (::close(out.fd) != 0)
        note_failure(out, out.path, errno);
    out.fd = -1;
    if (!out.failed && ::rename(out.temp_path.c_str(), out.path.c_str()) != 0)
        note_failure(out, out.path, errno);
    if (out.failed)
        ::unlink(out.temp_path.c_str());
    out.temp_path.clear();
    return !out.failed;
}

} // namespace quenlix
