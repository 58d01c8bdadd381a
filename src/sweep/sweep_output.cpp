// The sweep's output: standard output, or a file that appears only complete
// (written under a temporary name beside it, then renamed over it). A name
// that is no regular file (a device, a pipe, a symbolic link) is opened and
// written in place, as any program writing to it would.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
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

// Whether `path` exists as something other than a regular file.
bool written_in_place(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

// The temporary file of this process, removed by the handler of a signal
// that ends the sweep (an interrupt, a hang-up, a termination request), so
// that nothing is left behind; set while the file exists.
std::array<char, 4096> pending_temp{};
volatile std::sig_atomic_t temp_pending = 0;
constexpr int cleanup_signals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void remove_temp_and_die(int signal_number)
{
    if (temp_pending)
        ::unlink(pending_temp.data());
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// Registers `temp` for removal on a signal, before it is created. A signal
// that the caller ignores stays ignored. False if the name is too long.
bool register_temp(const std::string& temp)
{
    if (temp.size() >= pending_temp.size())
        return false;
    std::memcpy(pending_temp.data(), temp.c_str(), temp.size() + 1);
    temp_pending = 1;
    for (int s : cleanup_signals) {
        struct sigaction old {};
        if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        struct sigaction handler {};
        handler.sa_handler = remove_temp_and_die;
        sigemptyset(&handler.sa_mask);
        for (int other : cleanup_signals)
            sigaddset(&handler.sa_mask, other);
        ::sigaction(s, &handler, nullptr);
    }
    return true;
}

void unregister_temp()
{
    temp_pending = 0;
    for (int s : cleanup_signals) {
        struct sigaction current {};
        if (::sigaction(s, nullptr, &current) == 0 && current.sa_handler == remove_temp_and_die)
            std::signal(s, SIG_DFL);
    }
}

} // namespace

SweepOutput::~SweepOutput() { abandon_sweep_output(*this); }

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
    out.fd = -1;
    out.failed = false;
    out.error.clear();
    if (path.empty()) {
        out.fd = stdout_fd;
        return true;
    }
    if (written_in_place(path)) {
        out.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (out.fd < 0) {
            note_failure(out, path, errno);
            return false;
        }
        out.in_place = true;
        return true;
    }
    // An existing file keeps its mode (and, where allowed, its owner).
    struct stat old {};
    const bool replaces = ::stat(path.c_str(), &old) == 0;
    // A hidden name in the same directory, so that the rename stays on one
    // file system and replaces the old file in one step. A file of this name
    // left by a process that was killed outright is skipped, never reused.
    const std::string stem = directory_of(path) + "/.quenlix-sweep." + std::to_string(::getpid()) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Named before it is created: whatever fails after the open finds
        // the file to remove.
        std::string temp = stem + std::to_string(attempt) + ".tmp";
        const bool registered = register_temp(temp);
        out.temp_path.swap(temp);
        int fd = ::open(out.temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            out.fd = fd;
            if (!registered)
                unregister_temp();
            if (replaces) {
                if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
                    (void)::fchown(fd, old.st_uid, old.st_gid);
                if (::fchmod(fd, old.st_mode & 07777) != 0)
                    note_failure(out, path, errno);
            }
            if (out.failed) {
                abandon_sweep_output(out);
                return false;
            }
            return true;
        }
        const int open_error = errno;
        out.temp_path.clear();
        unregister_temp();
        if (open_error != EEXIST) {
            note_failure(out, path, open_error);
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
    if (out.in_place) {
        out.in_place = false;
        if (::close(out.fd) != 0)
            note_failure(out, out.path, errno);
        out.fd = -1;
        return !out.failed;
    }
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
    unregister_temp();
    return !out.failed;
}

void abandon_sweep_output(SweepOutput& out)
{
    if (out.in_place) {
        ::close(out.fd);
        out.fd = -1;
        out.in_place = false;
    }
    if (out.temp_path.empty())
        return;
    ::close(out.fd);
    out.fd = -1;
    ::unlink(out.temp_path.c_str());
    out.temp_path.clear();
    unregister_temp();
}

} // namespace quenlix
