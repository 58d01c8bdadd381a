// Threads for ordered work: the thread count read from QUENLIX_THREADS,
// tasks produced side by side but consumed in order, with the exceptions of
// a serial run, and the one pool every helper and background task comes from.
#include "core/threads.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quenlix {
namespace {

// QUENLIX_THREADS set for the scope of a test, as it was afterwards.
class ThreadsSetting {
public:
    explicit ThreadsSetting(const char* value)
    {
        if (const char* old = std::getenv("QUENLIX_THREADS"))
            old_ = old, had_ = true;
        ::setenv("QUENLIX_THREADS", value, 1);
    }
    ~ThreadsSetting()
    {
        if (had_)
            ::setenv("QUENLIX_THREADS", old_.c_str(), 1);
        else
            ::unsetenv("QUENLIX_THREADS");
    }
    ThreadsSetting(const ThreadsSetting&) = delete;
    ThreadsSetting& operator=(const ThreadsSetting&) = delete;

private:
    std::string old_;
    bool had_ = false;
};

TEST(ThreadCount, QuenlixThreadsOrTheCores)
{
    const struct {
        const char* value;
        int cores;
        int expected;
    } cases[] = {
        {nullptr, 6, 6},   {"", 6, 6},     {"1", 6, 1},     {"4", 6, 4},  {"12", 6, 12}, {"007", 6, 7},
        {"0", 6, 6},       {"-2", 6, 6},   {"3x", 6, 6},    {" 4", 6, 6}, {"4 ", 6, 6},  {"2.5", 6, 6},
        {"999", 6, 256},   {"99999999999999999999", 6, 256}, {nullptr, 0, 1}, {nullptr, 1000, 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        EXPECT_EQ(thread_count_of(c.value, c.cores), c.expected);
    }
    EXPECT_GE(thread_count(), 1);
}

// Every task produced once, into its own slot, and consumed in order with
// what it produced, for thread counts, windows and task counts around their
// edges; the tasks take uneven times so that helpers finish out of order.
TEST(RunInOrder, ConsumesEveryTaskInOrder)
{
    for (int threads : {1, 2, 3, 8})
        for (std::size_t window : {0u, 1u, 2u, 5u})
            for (std::size_t tasks : {0u, 1u, 2u, 7u, 40u}) {
                SCOPED_TRACE(std::to_string(threads) + " threads, window " + std::to_string(window) + ", " +
                             std::to_string(tasks) + " tasks");
                std::vector<std::atomic<int>> produced(tasks);
                std::vector<std::size_t> consumed;
                run_in_order<std::string>(
                    tasks, threads, window,
                    [&produced](std::size_t i, std::string& slot) {
                        if (i % 3 == 0)
                            std::this_thread::sleep_for(std::chrono::microseconds(200 * (i % 7)));
                        slot = "task " + std::to_string(i);
                        ++produced[i];
                    },
                    [&consumed](std::size_t i, std::string& slot) {
                        EXPECT_EQ(slot, "task " + std::to_string(i));
                        consumed.push_back(i);
                    });
                ASSERT_EQ(consumed.size(), tasks);
                for (std::size_t i = 0; i < tasks; ++i) {
                    EXPECT_EQ(consumed[i], i);
                    EXPECT_EQ(produced[i].load(), 1);
                }
            }
}

// With more than one thread the tasks run side by side: task 0 waits for
// task 1 to start, which only a helper can do while the consumer is in task 0.
TEST(RunInOrder, HelpersProduceAheadOfTheConsumer)
{
    const ThreadsSetting threads("2");
    std::atomic<bool> second_started{false};
    bool waited = false;
    run_in_order<int>(
        2, 2, 2,
        [&](std::size_t i, int&) {
            if (i == 1) {
                second_started = true;
                return;
            }
            for (int n = 0; n < 20000 && !second_started; ++n)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            waited = second_started;
        },
        [](std::size_t, int&) {});
    EXPECT_TRUE(waited);
}

// A task that throws ends the run where a serial run would: after the tasks
// before it are consumed, with its own exception; a consumer that throws
// ends it the same way. No task runs more than once, and the helpers are
// joined before the exception leaves.
TEST(RunInOrder, AnExceptionEndsTheRunAtItsTask)
{
    for (int threads : {1, 2, 4})
        for (bool in_consume : {false, true})
            for (std::size_t failing : {0u, 3u, 19u}) {
                SCOPED_TRACE(std::to_string(threads) + " threads, task " + std::to_string(failing) +
                             (in_consume ? " in consume" : " in produce"));
                std::vector<std::size_t> consumed;
                std::atomic<int> running{0};
                std::string what;
                try {
                    run_in_order<int>(
                        20, threads, 3,
                        [&](std::size_t i, int& slot) {
                            ++running;
                            std::this_thread::sleep_for(std::chrono::microseconds(100));
                            slot = int(i);
                            --running;
                            if (!in_consume && i == failing)
                                throw std::runtime_error("task " + std::to_string(i));
                        },
                        [&](std::size_t i, int& slot) {
                            EXPECT_EQ(slot, int(i));
                            if (in_consume && i == failing)
                                throw std::runtime_error("consumer at " + std::to_string(i));
                            consumed.push_back(i);
                        });
                } catch (const std::runtime_error& e) {
                    what = e.what();
                }
                EXPECT_EQ(what, (in_consume ? "consumer at " : "task ") + std::to_string(failing));
                EXPECT_EQ(consumed.size(), failing);
                for (std::size_t i = 0; i < consumed.size(); ++i)
                    EXPECT_EQ(consumed[i], i);
                EXPECT_EQ(running.load(), 0);
            }
}

// The threads of the process, as the system lists them.
std::size_t process_threads()
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// The helpers are threads of a pool that outlive the stage: later stages
// are helped by the threads there are, none started for them.
TEST(RunInOrder, LaterStagesReuseTheHelpers)
{
    const ThreadsSetting threads("8");
    auto stage = [] {
        run_in_order<int>(
            64, 4, 8, [](std::size_t, int&) { std::this_thread::sleep_for(std::chrono::microseconds(100)); },
            [](std::size_t, int&) {});
    };
    stage();
    const std::size_t after_one = process_threads();
    EXPECT_GE(after_one, 4u); // the caller and three helpers, waiting
    for (int n = 0; n < 5; ++n)
        stage();
    EXPECT_EQ(process_threads(), after_one);
}

// Stages run side by side from several threads, and stages within a task
// of another, each consume every task in order with its own results.
TEST(RunInOrder, StagesSideBySideAndWithinTasks)
{
    std::atomic<int> wrong{0};
    auto stage = [&wrong](std::size_t tasks, int threads, int nested) {
        std::vector<std::size_t> consumed;
        run_in_order<std::size_t>(
            tasks, threads, 2 * std::size_t(threads),
            [&](std::size_t i, std::size_t& slot) {
                slot = i * i;
                if (nested > 0) {
                    std::size_t inner = 0;
                    run_in_order<std::size_t>(
                        9, 3, 4, [](std::size_t k, std::size_t& s) { s = k; },
                        [&inner](std::size_t k, std::size_t& s) { inner += (s == k) ? 1 : 100; });
                    if (inner != 9)
                        ++wrong;
                }
            },
            [&](std::size_t i, std::size_t& slot) {
                if (slot != i * i)
                    ++wrong;
                consumed.push_back(i);
            });
        for (std::size_t i = 0; i < consumed.size(); ++i)
            if (consumed[i] != i)
                ++wrong;
        if (consumed.size() != tasks)
            ++wrong;
    };
    std::vector<std::thread> callers;
    for (int c = 0; c < 6; ++c)
        callers.emplace_back([&stage, c] {
            for (int round = 0; round < 20; ++round)
                stage(std::size_t(30 + c * 7 + round), 2 + (c + round) % 5, c % 2);
        });
    for (std::thread& t : callers)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

// QUENLIX_THREADS is the number of threads at work in all: stages started
// side by side from several threads, each asking for more helpers than that,
// never have more than QUENLIX_THREADS - 1 of the pool's threads producing at
// once (the callers are threads of their own here); and none with 1.
TEST(ThreadPool, QuenlixThreadsBoundsTheHelpersAtWork)
{
    for (int limit : {1, 3}) {
        SCOPED_TRACE(std::to_string(limit) + " threads");
        const ThreadsSetting threads(std::to_string(limit).c_str());
        std::mutex lock;
        std::set<std::thread::id> callers;
        int helping = 0, most_helping = 0;
        auto stage = [&] {
            run_in_order<int>(
                24, 8, 16,
                [&](std::size_t, int&) {
                    bool helper = false;
                    {
                        std::lock_guard<std::mutex> guard(lock);
                        helper = callers.count(std::this_thread::get_id()) == 0;
                        if (helper)
                            most_helping = std::max(most_helping, ++helping);
                    }
                    std::this_thread::sleep_for(std::chrono::microseconds(300));
                    if (helper) {
                        std::lock_guard<std::mutex> guard(lock);
                        --helping;
                    }
                },
                [](std::size_t, int&) {});
        };
        std::vector<std::thread> side_by_side;
        {
            std::lock_guard<std::mutex> guard(lock);
            for (int c = 0; c < 4; ++c)
                side_by_side.emplace_back([&] {
                    {
                        std::lock_guard<std::mutex> inner(lock);
                    }
                    for (int round = 0; round < 10; ++round)
                        stage();
                });
            for (const std::thread& t : side_by_side)
                callers.insert(t.get_id());
        }
        for (std::thread& t : side_by_side)
            t.join();
        EXPECT_LE(most_helping, limit - 1);
    }
}

// A background task is done by a thread of the pool: once a stage has
// started the pool's threads, the task adds none to the process. Where the
// pool has no thread to give (QUENLIX_THREADS=1), the task is done at once on
// the calling thread, before the constructor returns.
TEST(ThreadPool, BackgroundTasksRunOnThePool)
{
    {
        const ThreadsSetting threads("4");
        run_in_order<int>(
            16, 4, 8, [](std::size_t, int&) { std::this_thread::sleep_for(std::chrono::microseconds(200)); },
            [](std::size_t, int&) {});
        const std::size_t before = process_threads();
        std::size_t during = 0;
        std::thread::id ran_on;
        BackgroundTask task([&] {
            during = process_threads();
            ran_on = std::this_thread::get_id();
        });
        task.join();
        EXPECT_EQ(during, before);
        EXPECT_NE(ran_on, std::this_thread::get_id());
    }
    {
        const ThreadsSetting threads("1");
        std::thread::id ran_on;
        bool done_at_once = false;
        {
            BackgroundTask task([&] { ran_on = std::this_thread::get_id(); });
            done_at_once = ran_on == std::this_thread::get_id();
            task.join();
        }
        EXPECT_TRUE(done_at_once);
    }
    // What the task throws comes out of join().
    const ThreadsSetting threads("4");
    BackgroundTask failing([] { throw std::runtime_error("background"); });
    EXPECT_THROW(failing.join(), std::runtime_error);
}

// The pool's threads have small stacks (the main thread's is the system's).
TEST(ThreadPool, HelpersHaveSmallStacks)
{
    const ThreadsSetting threads("4");
    const std::thread::id caller = std::this_thread::get_id();
    std::mutex lock;
    std::set<std::size_t> sizes;
    run_in_order<int>(
        32, 4, 8,
        [&](std::size_t, int&) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (std::this_thread::get_id() == caller)
                return;
            pthread_attr_t attr;
            ASSERT_EQ(::pthread_getattr_np(::pthread_self(), &attr), 0);
            void* base = nullptr;
            std::size_t size = 0;
            ::pthread_attr_getstack(&attr, &base, &size);
            ::pthread_attr_destroy(&attr);
            std::lock_guard<std::mutex> guard(lock);
            sizes.insert(size);
        },
        [](std::size_t, int&) {});
    ASSERT_FALSE(sizes.empty());
    for (std::size_t size : sizes) {
        EXPECT_GE(size, worker_stack_bytes);
        EXPECT_LE(size, worker_stack_bytes + (std::size_t(64) << 10));
    }
}

} // namespace
} // namespace quenlix
