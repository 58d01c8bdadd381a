// Threads for work whose results are used in a fixed order: the tasks of a
// stage are done side by side, and their results are taken one after the
// other, in task order, on the thread that called, so that whatever the
// results are used for (files written, messages printed, sums added)
// happens exactly as in a serial run. Every helper thread of the process
// comes from one pool, bounded by QUENLIX_THREADS.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace quenlix {

// The most threads a stage uses: QUENLIX_THREADS when it is a whole number
// from 1 up, else the cores the process may run on. 1 forces serial runs.
int thread_count();

// Reads `value` as QUENLIX_THREADS (null when unset), with `cores` the
// fallback; values above 256 count as 256.
int thread_count_of(const char* value, int cores);

// Runs produce(i, slot) for every task i = 0 .. tasks - 1 and then, on the
// calling thread and in increasing i, consume(i, slot) with the slot that
// task filled. Up to `threads` - 1 helper threads of the pool (HelperGroup)
// produce tasks ahead of the consumer, at most `window` tasks ahead, each in a
// slot of its own among `window` slots that are used again once consumed (a
// slot keeps what the consumer left in it); when the pool gives fewer helpers
// the window shrinks in proportion. When the consumer reaches a task that no helper has
// taken it produces the task itself, and while it waits for a helper it
// produces later tasks that no one has taken; so with one thread, or when no
// helper thread can be started, everything is done serially on the calling
// thread.
//
// A task that throws has its exception thrown by the consumer at the point
// where it would consume that task, after the tasks before it; no later
// task is consumed. An exception of consume ends the run the same way. An
// exception of a later task that the consumer produced while it waited is
// likewise held for that task.
// Helpers finish their current task and are joined before this returns or
// throws.
template <class Slot, class Produce, class Consume>
void run_in_order(std::size_t tasks, int threads, std::size_t window, Produce produce, Consume consume);

// A gate that opens once: wait() returns once open() has been called, by
// any thread.
class Latch {
public:
    void open()
    {
        {
            std::lock_guard<std::mutex> guard(lock_);
            open_ = true;
        }
        opened_.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> hold(lock_);
        opened_.wait(hold, [this] { return open_; });
    }

private:
    std::mutex lock_;
    std::condition_variable opened_;
    bool open_ = false;
};

// Up to `count` runs of `job`, each on a thread of the process's one pool of
// helper threads. The pool's threads outlive the group and wait for the next
// one, so that no stage starts threads of its own; it starts more as they are
// needed, never more than QUENLIX_THREADS - 1 at work at once (the caller is
// the one more), and fewer, or none, where the address-space limit
// (RLIMIT_AS) leaves too little room beside the run's tables. Each thread has
// a small stack (worker_stack_bytes). Runs the pool cannot take, because no
// thread is free or can be started, are not queued: whoever started the
// group does that work itself.
class HelperGroup {
public:
    HelperGroup() = default;
    HelperGroup(const HelperGroup&) = delete;
    HelperGroup& operator=(const HelperGroup&) = delete;
    ~HelperGroup() { close(); }

    // `job` must not throw; it is called by each run. Returns the runs
    // queued, each of which a thread of the pool takes.
    std::size_t start(std::size_t count, std::function<void()> job);
    // Returns once every run queued has been done and has returned.
    void wait();
    // No run starts after this; returns once the runs started have returned
    // and the threads that took the group's runs are free again.
    void close();

    struct Control;

private:
    std::shared_ptr<Control> control_;
};

// The stack of each of the pool's threads, in bytes. The deepest work they do
// touches 20 KB of stack (36 KB in the sanitizers' build, whose instrumented
// frames are larger), measured over the test suite and every tool at 16 000
// base pairs; the stacks hold ten to thirty times that.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr std::size_t worker_stack_bytes = std::size_t(1) << 20;
#else
inline constexpr std::size_t worker_stack_bytes = std::size_t(256) << 10;
#endif

// The threads the pool has started so far (they stay until the process ends).
std::size_t pool_threads();

// A task run on a thread of the pool beside the caller, or at once on the
// calling thread when the pool has none to give (so that a serial run does
// it first). join() waits for it and throws what it threw; the destructor
// waits for it too.
template <class Task>
class BackgroundTask {
public:
    explicit BackgroundTask(Task task) : task_(std::move(task))
    {
        if (group_.start(1, [this] { run(); }) == 0)
            run();
    }
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;
    ~BackgroundTask() { group_.wait(); }
    void join()
    {
        group_.wait();
        if (error_) {
            std::exception_ptr error = error_;
            error_ = nullptr;
            std::rethrow_exception(error);
        }
    }

private:
    void run()
    {
        try {
            task_();
        } catch (...) {
            error_ = std::current_exception();
        }
    }

    Task task_;
    std::exception_ptr error_;
    HelperGroup group_; // last: waited for before the task goes
};

// ---- implementation ----

namespace detail {

// The state shared by the consumer and the helpers; guarded by `lock`.
struct OrderedTasks {
    std::size_t tasks = 0;
    std::size_t window = 1;
    std::size_t next = 0;     // first task not taken
    std::size_t consumed = 0; // tasks consumed so far
    bool stop = false;
    std::vector<char> done;                // per slot: its task is produced
    std::vector<std::exception_ptr> error; // per slot: what its task threw
    std::mutex lock;
    std::condition_variable task_free;     // a task may be taken, or stop
    std::condition_variable task_done;

    bool may_take() const { return next < tasks && next < consumed + window; }
};

// Stops the helpers and waits for them on every way out.
struct Helpers {
    OrderedTasks& state;
    HelperGroup group;
    explicit Helpers(OrderedTasks& s) : state(s) {}
    Helpers(const Helpers&) = delete;
    Helpers& operator=(const Helpers&) = delete;
    ~Helpers() { stop(); }
    // The helpers return, and no more start.
    void stop()
    {
        {
            std::lock_guard<std::mutex> guard(state.lock);
            state.stop = true;
        }
        state.task_free.notify_all();
        group.close();
    }
};

} // namespace detail

template <class Slot, class Produce, class Consume>
void run_in_order(std::size_t tasks, int threads, std::size_t window, Produce produce, Consume consume)
{
    if (tasks == 0)
        return;
    if (window == 0)
        window = 1;
    auto serially = [&] {
        Slot only{};
        for (std::size_t i = 0; i < tasks; ++i) {
            produce(i, only);
            consume(i, only);
        }
    };
    if (threads <= 1 || tasks == 1) {
        serially();
        return;
    }
    // Each slot on cache lines of its own: the threads that fill two slots
    // side by side do not write the same line. The slots are made once the
    // helpers are known; until then no helper may take a task (window 0).
    struct alignas(64) Padded {
        Slot slot{};
    };
    std::vector<Padded> padded;
    auto slot_of = [&padded](std::size_t s) -> Slot& { return padded[s].slot; };

    detail::OrderedTasks state;
    state.tasks = tasks;
    state.window = 0;

    // Takes the next task (with the lock held), produces it without the lock
    // and records it done with what it threw; returns with the lock held.
    auto produce_next = [&state, &slot_of, &produce](std::unique_lock<std::mutex>& hold) {
        const std::size_t j = state.next++;
        const std::size_t t = j % state.window;
        hold.unlock();
        std::exception_ptr thrown;
        try {
            produce(j, slot_of(t));
        } catch (...) {
            thrown = std::current_exception();
        }
        hold.lock();
        state.error[t] = thrown;
        state.done[t] = 1;
    };

    auto help = [&state, &produce_next]() {
        std::unique_lock<std::mutex> hold(state.lock);
        for (;;) {
            state.task_free.wait(hold, [&state] { return state.stop || state.may_take() || state.next >= state.tasks; });
            if (state.stop || state.next >= state.tasks)
                return;
            produce_next(hold);
            // Only the consumer waits for a task to be done.
            state.task_done.notify_one();
        }
    };

    detail::Helpers helpers(state);
    const std::size_t wanted = std::size_t(threads - 1) < tasks ? std::size_t(threads - 1) : tasks - 1;
    // Fewer helpers, or none: the consumer does what they leave, and the
    // window keeps its slots per thread for the threads there are, so that
    // slots in flight grow with the threads at work, not with those asked.
    const std::size_t got = helpers.group.start(wanted, help);
    if (got < wanted)
        window = std::max<std::size_t>(1, window * (got + 1) / std::size_t(threads));
    bool slots = got > 0;
    if (slots) {
        try {
            padded.resize(window);
            state.done.assign(window, 0);
            state.error.assign(window, nullptr);
        } catch (const std::bad_alloc&) {
            // No room for the slots: one thread needs only one.
            slots = false;
        }
    }
    if (!slots) {
        helpers.stop();
        serially();
        return;
    }
    {
        std::lock_guard<std::mutex> guard(state.lock);
        state.window = window;
    }
    state.task_free.notify_all();

    // Task i is produced by the consumer when no helper has taken it; while
    // a helper has it, the consumer produces the tasks after it that no one
    // has taken, rather than wait.
    for (std::size_t i = 0; i < tasks; ++i) {
        const std::size_t s = i % window;
        std::unique_lock<std::mutex> hold(state.lock);
        if (state.next == i) {
            ++state.next;
            hold.unlock();
            produce(i, slot_of(s));
        } else {
            while (state.done[s] == 0) {
                if (state.may_take())
                    produce_next(hold);
                else
                    state.task_done.wait(hold);
            }
            std::exception_ptr thrown = state.error[s];
            state.error[s] = nullptr;
            state.done[s] = 0;
            hold.unlock();
            if (thrown)
                std::rethrow_exception(thrown);
        }
        consume(i, slot_of(s));
        hold.lock();
        state.consumed = i + 1;
        hold.unlock();
        // One more task may be taken.
        state.task_free.notify_one();
    }
}

} // namespace quenlix
