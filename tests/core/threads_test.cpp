// Threads for ordered work: the thread count read from QUENLIX_THREADS, and
// tasks produced side by side but consumed in order, with the exceptions of
// a serial run.
#include "core/threads.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace quenlix
