// The sweep's output: standard output, or a file through the tools' file
// owner, which lets it appear only complete.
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

// Whether `path` is written in place (as the file owner writes it): it
// exists as something other than a regular file of one link.
bool written_in_place(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_nlink > 1);
}

} // namespace

bool output_writable(const std::string& path, std::string& error)
{
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        error = path + ": " + std::strerror(EISDIR);
        return false;
    }
    // Written in place: the name itself must take the table.
    if (written_in_place(path)) {
        if (::access(path.c_str(), W_OK) != 0) {
            error = path + ": " + std::strerror(errno);
            return false;
        }
        return true;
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
    abandon_sweep_output(out);
    out.path = path;
    out.stdout_fd = -1;
    out.failed = false;
    out.error.clear();
    if (path.empty()) {
        out.stdout_fd = stdout_fd;
        return true;
    }
    if (!open_output(out.file, path)) {
        note_failure(out, path, out.file.error);
        return false;
    }
    return true;
}

void write_sweep_output(SweepOutput& out, const std::string& text)
{
    if (out.failed)
        return;
    if (!out.path.empty()) {
        if (!write_output(out.file, text.data(), text.size()))
            note_failure(out, out.path, out.file.error);
        return;
    }
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(out.stdout_fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            note_failure(out, "standard output", errno);
            return;
        }
        p += n;
        left -= std::size_t(n);
    }
}

// The table is on the disk before it takes its name.
bool close_sweep_output(SweepOutput& out)
{
    if (out.path.empty())
        return !out.failed;
    if (out.failed) {
        abandon_output(out.file);
        return false;
    }
    if (!close_output(out.file, true))
        note_failure(out, out.path, out.file.error);
    return !out.failed;
}

void abandon_sweep_output(SweepOutput& out) { abandon_output(out.file); }

} // namespace quenlix
