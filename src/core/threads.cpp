// The thread count of a run (QUENLIX_THREADS, or the cores available) and
// the one pool of helper threads that every stage shares.
#include "core/threads.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quenlix {

namespace {

constexpr int most_threads = 256;

// The cores this process may run on (its affinity mask), else the cores the
// machine has; at least 1.
int available_cores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0)
            return n;
    }
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? int(n) : 1;
}

} // namespace

int thread_count_of(const char* value, int cores)
{
    if (cores < 1)
        cores = 1;
    if (cores > most_threads)
        cores = most_threads;
    if (value == nullptr || *value == '\0')
        return cores;
    long n = 0;
    for (const char* c = value; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9')
            return cores;
        if (n <= most_threads)
            n = n * 10 + (*c - '0');
    }
    if (n < 1)
        return cores;
    return n > most_threads ? most_threads : int(n);
}

int thread_count() { return thread_count_of(std::getenv("QUENLIX_THREADS"), available_cores()); }

// What the runs of one group share: guarded by `lock`.
struct HelperGroup::Control {
    std::mutex lock;
    std::condition_variable returned;
    std::function<void()> job;
    std::size_t queued = 0; // runs queued and not yet done or skipped
    int running = 0;        // runs at work
    bool closed = false;
};

namespace {

// Address space set aside for each thread beside its stack: the guard page
// and the thread's own records, rounded up.
constexpr std::size_t thread_overhead_bytes = std::size_t(64) << 10;
constexpr std::size_t thread_bytes = worker_stack_bytes + thread_overhead_bytes;

// Under an address-space limit the pool's threads take no more than this
// part of the room the limit leaves: the rest is the run's, whose tables are
// mostly made after the threads start, so that a run that fits on one thread
// fits on many.
constexpr std::size_t room_share_of_threads = 16;

// The address space the process has mapped, in bytes (/proc/self/statm, read
// without allocating); 0 when it cannot be read.
std::size_t mapped_bytes()
{
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[128];
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0)
        return 0;
    std::size_t pages = 0;
    for (ssize_t i = 0; i < got && text[i] >= '0' && text[i] <= '9'; ++i)
        pages = pages * 10 + std::size_t(text[i] - '0');
    return pages * std::size_t(::sysconf(_SC_PAGESIZE));
}

// Whether the pool may hold `threads` threads under the process's
// address-space limit, `started` of them there already.
bool address_space_allows(std::size_t threads, std::size_t started)
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return true;
    const std::size_t mapped = mapped_bytes();
    if (mapped == 0)
        return false;
    const std::size_t cap = std::size_t(limit.rlim_cur);
    // The room the run has beside the pool: what is left, and the stacks
    // already started, which are the pool's.
    const std::size_t room = (cap > mapped ? cap - mapped : 0) + started * thread_bytes;
    return threads * thread_bytes <= room / room_share_of_threads;
}

// Runs a queued job on a pool thread (pthread's entry point).
void* pool_thread_entry(void* pool);

// The pool of helper threads: each takes a queued run, does it unless its
// group has closed, and waits for the next. Threads are started as runs are
// queued and fewer threads are free than runs wait; they are joined when the
// process ends.
class HelperPool {
public:
    ~HelperPool()
    {
        {
            std::lock_guard<std::mutex> guard(lock_);
            shutdown_ = true;
        }
        queued_.notify_all();
        for (pthread_t t : threads_)
            ::pthread_join(t, nullptr);
    }

    // Queues up to `count` runs of the group, no more than the threads that
    // may work at once beside the callers; returns the runs queued.
    std::size_t queue(const std::shared_ptr<HelperGroup::Control>& control, std::size_t count)
    {
        const std::size_t helpers = std::size_t(thread_count() - 1);
        std::size_t queued = 0;
        {
            std::lock_guard<std::mutex> guard(lock_);
            // Runs at work or waiting for a thread.
            const std::size_t in_flight = threads_.size() - free_ + waiting_.size();
            if (in_flight >= helpers)
                return 0;
            if (count > helpers - in_flight)
                count = helpers - in_flight;
            try {
                for (; queued < count; ++queued)
                    waiting_.push_back(control);
            } catch (...) {
                // Fewer runs.
            }
            // A thread for every run that no free thread will take.
            while (free_ < waiting_.size() && threads_.size() < helpers && start_thread()) {
            }
            // Runs beyond the threads there are would wait for one to be free.
            while (waiting_.size() > free_ && queued > 0) {
                waiting_.pop_back();
                --queued;
            }
            // Counted before any thread can take them.
            std::lock_guard<std::mutex> counting(control->lock);
            control->queued += queued;
        }
        for (std::size_t n = 0; n < queued; ++n)
            queued_.notify_one();
        return queued;
    }

    // The runs of a group that no thread has taken are dropped.
    void forget(const std::shared_ptr<HelperGroup::Control>& control)
    {
        std::size_t dropped = 0;
        {
            std::lock_guard<std::mutex> guard(lock_);
            dropped = std::erase(waiting_, control);
        }
        std::lock_guard<std::mutex> guard(control->lock);
        control->queued -= dropped;
    }

    std::size_t started()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return threads_.size();
    }

    void work()
    {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            queued_.wait(hold, [this] { return shutdown_ || !waiting_.empty(); });
            if (waiting_.empty())
                return; // shut down
            std::shared_ptr<HelperGroup::Control> control = std::move(waiting_.front());
            waiting_.pop_front();
            --free_;
            hold.unlock();
            bool run = false;
            {
                std::lock_guard<std::mutex> guard(control->lock);
                if (!control->closed) {
                    ++control->running;
                    run = true;
                }
            }
            if (run)
                control->job();
            // Free again before the group learns that the run returned (or
            // was skipped), so that the group's next stage finds this
            // thread free.
            hold.lock();
            ++free_;
            hold.unlock();
            {
                std::lock_guard<std::mutex> guard(control->lock);
                if (run)
                    --control->running;
                --control->queued;
            }
            control->returned.notify_all();
            control.reset();
            hold.lock();
        }
    }

private:
    // One more thread, with a small stack, if the address space allows it;
    // with the lock held.
    bool start_thread()
    {
        if (!address_space_allows(threads_.size() + 1, threads_.size()))
            return false;
        try {
            threads_.reserve(threads_.size() + 1);
        } catch (...) {
            return false;
        }
        pthread_attr_t attr;
        if (::pthread_attr_init(&attr) != 0)
            return false;
        pthread_t thread{};
        const bool started = ::pthread_attr_setstacksize(&attr, worker_stack_bytes) == 0 &&
                             ::pthread_create(&thread, &attr, pool_thread_entry, this) == 0;
        ::pthread_attr_destroy(&attr);
        if (!started)
            return false;
        threads_.push_back(thread);
        ++free_;
        return true;
    }

    std::mutex lock_;
    std::condition_variable queued_;
    std::deque<std::shared_ptr<HelperGroup::Control>> waiting_;
    std::vector<pthread_t> threads_;
    std::size_t free_ = 0; // threads waiting for a run, or about to
    bool shutdown_ = false;
};

void* pool_thread_entry(void* pool)
{
    static_cast<HelperPool*>(pool)->work();
    return nullptr;
}

HelperPool& helper_pool()
{
    static HelperPool pool;
    return pool;
}

} // namespace

std::size_t pool_threads() { return helper_pool().started(); }

std::size_t HelperGroup::start(std::size_t count, std::function<void()> job)
{
    close();
    if (count == 0)
        return 0;
    try {
        control_ = std::make_shared<Control>();
        control_->job = std::move(job);
    } catch (...) {
        control_.reset();
        return 0;
    }
    return helper_pool().queue(control_, count);
}

void HelperGroup::wait()
{
    if (!control_)
        return;
    std::unique_lock<std::mutex> hold(control_->lock);
    control_->returned.wait(hold, [this] { return control_->queued == 0; });
}

void HelperGroup::close()
{
    if (!control_)
        return;
    helper_pool().forget(control_);
    std::unique_lock<std::mutex> hold(control_->lock);
    control_->closed = true;
    // Every thread that took a run, done or skipped, is free again.
    control_->returned.wait(hold, [this] { return control_->queued == 0; });
    hold.unlock();
    control_.reset();
}

} // namespace quenlix
