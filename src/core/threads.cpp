// The thread count of a run: QUENLIX_THREADS, or the cores available.
#include "core/threads.h"

#include <sched.h>

#include <cstdlib>
#include <thread>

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

} // namespace quenlix
