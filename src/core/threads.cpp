// The thread count of a run: QUENLIX_THREADS, or the cores available.
#include "core/threads.h"

#include <sched.h>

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

namespace detail {

// What the runs of one group share: guarded by `lock`.
struct HelperGroup::Control {
    std::mutex lock;
    std::condition_variable returned;
    std::function<void()> job;
    int running = 0;
    bool closed = false;
};

namespace {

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
        for (std::thread& t : threads_)
            t.join();
    }

    // Queues up to `count` runs of the group.
    void queue(const std::shared_ptr<HelperGroup::Control>& control, std::size_t count)
    {
        std::size_t queued = 0;
        {
            std::lock_guard<std::mutex> guard(lock_);
            try {
                for (; queued < count; ++queued)
                    waiting_.push_back(control);
            } catch (...) {
                // Fewer runs.
            }
            // A thread for every run that no free thread will take.
            while (free_ < waiting_.size() && threads_.size() < most_threads) {
                try {
                    threads_.emplace_back([this] { work(); });
                } catch (...) {
                    break;
                }
                ++free_;
            }
            // Runs beyond the threads there are would wait for one to be free.
            while (waiting_.size() > free_ && queued > 0) {
                waiting_.pop_back();
                --queued;
            }
        }
        for (std::size_t n = 0; n < queued; ++n)
            queued_.notify_one();
    }

    // The runs of a group that no thread has taken are dropped.
    void forget(const std::shared_ptr<HelperGroup::Control>& control)
    {
        std::lock_guard<std::mutex> guard(lock_);
        std::erase(waiting_, control);
    }

private:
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
            // Free again before the group learns that the run returned, so
            // that the group's next stage finds this thread free.
            hold.lock();
            ++free_;
            hold.unlock();
            if (run) {
                {
                    std::lock_guard<std::mutex> guard(control->lock);
                    --control->running;
                }
                control->returned.notify_all();
            }
            control.reset();
            hold.lock();
        }
    }

    std::mutex lock_;
    std::condition_variable queued_;
    std::deque<std::shared_ptr<HelperGroup::Control>> waiting_;
    std::vector<std::thread> threads_;
    std::size_t free_ = 0; // threads waiting for a run, or about to
    bool shutdown_ = false;
};

HelperPool& helper_pool()
{
    static HelperPool pool;
    return pool;
}

} // namespace

void HelperGroup::start(std::size_t count, std::function<void()> job)
{
    close();
    if (count == 0)
        return;
    try {
        control_ = std::make_shared<Control>();
        control_->job = std::move(job);
    } catch (...) {
        control_.reset();
        return;
    }
    helper_pool().queue(control_, count);
}

void HelperGroup::close()
{
    if (!control_)
        return;
    helper_pool().forget(control_);
    std::unique_lock<std::mutex> hold(control_->lock);
    control_->closed = true;
    control_->returned.wait(hold, [this] { return control_->running == 0; });
    hold.unlock();
    control_.reset();
}

} // namespace detail

} // namespace quenlix
