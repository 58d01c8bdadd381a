// The owner of the tools' output files: temporary names, renames, and the
// registry of names a terminating signal removes.
#include "files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <mutex>

namespace quenlix {

namespace {

// The temporary files alive at one time: the tools hold at most three.
// With every slot taken a file is still written, only not removed by a
// signal.
constexpr int registry_slots = 16;
constexpr std::size_t name_room = 4096; // PATH_MAX: no longer name can be opened

enum SlotState : int { slot_free = 0, slot_taken = 1, slot_live = 2 };

// The handler reads only the states and the names of live slots: a name is
// written while its slot is taken, and the slot made live after it.
struct Slot {
    std::atomic<int> state{slot_free};
    char name[name_room] = {};
};

Slot registry[registry_slots];
std::mutex registry_lock; // taking and freeing slots; never touched by the handler

constexpr int cleanup_signals[] = {SIGINT, SIGTERM, SIGHUP};

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots' states");

// A name is made live before its file is created, so a handler that scans
// between the two would miss the file another thread then creates. The
// handler first says the process is dying and waits for the creations
// under way; a creation that starts afterwards never makes its file.
std::atomic<bool> dying{false};
std::atomic<int> creating{0};

// Up to about 0.2 s: long enough for an open(2) under way on another
// thread, short enough when the handler interrupted the creating thread.
void wait_for_creations()
{
    const struct timespec pause_ms {0, 1000000};
    for (int k = 0; k < 200 && creating.load() > 0; ++k)
        ::nanosleep(&pause_ms, nullptr);
}

extern "C" void remove_temporaries_and_die(int signal_number)
{
    dying.store(true);
    wait_for_creations();
    for (Slot& slot : registry)
        if (slot.state.load(std::memory_order_acquire) == slot_live)
            ::unlink(slot.name);
    // The signal is blocked while it is handled: raised again, it ends the
    // process with its default action as soon as the handler returns.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal_number, &fallback, nullptr);
    ::raise(signal_number);
}

// Only a signal left at its default action is taken over: one the caller
// ignores stays ignored, one it handles stays its own. Looked at for each
// file, so that a signal set back to its default is taken again.
void install_handlers()
{
    for (int s : cleanup_signals) {
        struct sigaction old {};
        if (::sigaction(s, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL)
            continue;
        struct sigaction handler {};
        handler.sa_handler = remove_temporaries_and_die;
        sigemptyset(&handler.sa_mask);
        for (int other : cleanup_signals)
            sigaddset(&handler.sa_mask, other);
        ::sigaction(s, &handler, nullptr);
    }
}

// A live slot holding `name`, taken before the file is created, so that
// no moment passes with the file there and its name unknown to the
// handler; -1 if the name is too long or no slot is free.
int register_name(const std::string& name)
{
    install_handlers();
    if (name.size() >= name_room)
        return -1;
    std::lock_guard<std::mutex> lock(registry_lock);
    for (int k = 0; k < registry_slots; ++k) {
        Slot& slot = registry[k];
        if (slot.state.load(std::memory_order_relaxed) != slot_free)
            continue;
        slot.state.store(slot_taken, std::memory_order_relaxed);
        std::memcpy(slot.name, name.c_str(), name.size() + 1);
        slot.state.store(slot_live, std::memory_order_release);
        return k;
    }
    return -1;
}

void release_name(int& slot)
{
    if (slot < 0)
        return;
    std::lock_guard<std::mutex> lock(registry_lock);
    registry[slot].state.store(slot_free, std::memory_order_release);
    slot = -1;
}

std::string directory_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void note(OutputFile& out, int error_number)
{
    if (out.error == 0)
        out.error = error_number != 0 ? error_number : EIO;
}

void remove_temporary(OutputFile& out)
{
    if (out.temp_path.empty())
        return;
    ::unlink(out.temp_path.c_str());
    release_name(out.slot);
    out.temp_path.clear();
}

// A hidden file of its own in the directory of `out.path`. The name does not
// grow with the final one, so a name that fits the directory always has a
// temporary file that fits as well. A file of this name left by a process
// killed outright is passed over, never reused.
bool create_temporary(OutputFile& out)
{
    const std::string stem = directory_of(out.path) + "/.quenlix." + std::to_string(::getpid()) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        out.temp_path = stem + std::to_string(attempt) + ".tmp";
        out.slot = register_name(out.temp_path);
        creating.fetch_add(1);
        if (dying.load()) {
            // A handler is removing the files and ends the process.
            creating.fetch_sub(1);
            for (;;)
                ::pause();
        }
        out.fd = ::open(out.temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        creating.fetch_sub(1);
        if (out.fd >= 0)
            return true;
        const int open_error = errno;
        release_name(out.slot);
        out.temp_path.clear();
        if (open_error != EEXIST) {
            note(out, open_error);
            return false;
        }
    }
    note(out, EEXIST);
    return false;
}

} // namespace

OutputFile::~OutputFile() { abandon_output(*this); }

bool open_output(OutputFile& out, const std::string& path)
{
    abandon_output(out);
    out.path = path;
    out.error = 0;
    struct stat st {};
    const bool exists = ::lstat(path.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) {
        note(out, errno);
        return false;
    }
    if (exists && (!S_ISREG(st.st_mode) || st.st_nlink > 1)) {
        out.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (out.fd < 0) {
            note(out, errno);
            return false;
        }
        return true;
    }
    // A file the user may not write is refused, as opening it would be.
    if (exists && ::access(path.c_str(), W_OK) != 0) {
        note(out, errno);
        return false;
    }
    if (!create_temporary(out))
        return false;
    if (exists) {
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid())
            (void)::fchown(out.fd, st.st_uid, st.st_gid);
        if (::fchmod(out.fd, st.st_mode & 07777) != 0) {
            note(out, errno);
            abandon_output(out);
            return false;
        }
    }
    return true;
}

bool write_output(OutputFile& out, const char* data, std::size_t size)
{
    if (out.fd < 0 && out.error == 0)
        note(out, EBADF);
    while (size > 0 && out.error == 0) {
        const ssize_t n = ::write(out.fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            note(out, errno);
            break;
        }
        data += n;
        size -= std::size_t(n);
    }
    return out.error == 0;
}

bool finish_output(OutputFile& out, bool sync)
{
    if (out.fd >= 0) {
        // A pipe or a device written in place has nothing to flush.
        if (sync && !out.temp_path.empty() && out.error == 0 && ::fsync(out.fd) != 0)
            note(out, errno);
        if (::close(out.fd) != 0)
            note(out, errno);
        out.fd = -1;
    }
    if (out.error != 0)
        remove_temporary(out);
    return out.error == 0;
}

bool commit_output(OutputFile& out)
{
    if (!finish_output(out, false))
        return false;
    if (out.temp_path.empty())
        return true;
    if (std::rename(out.temp_path.c_str(), out.path.c_str()) != 0) {
        note(out, errno);
        remove_temporary(out);
        return false;
    }
    release_name(out.slot);
    out.temp_path.clear();
    return true;
}

bool close_output(OutputFile& out, bool sync) { return finish_output(out, sync) && commit_output(out); }

void abandon_output(OutputFile& out)
{
    if (out.fd >= 0) {
        ::close(out.fd);
        out.fd = -1;
    }
    remove_temporary(out);
}

} // namespace quenlix
