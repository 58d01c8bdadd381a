// The one way a stage ends the run: print a message on standard output and exit.
#pragma once

#include <cstddef>
#include <new>
#include <stdexcept>
#include <vector>

namespace quenlix {

#ifdef QUENLIX_FAIL_THROWS
struct FailExit {
    int status = 0; // the exit status the run would have ended with
};
#endif

// Prints the formatted message on standard output, flushes it and ends the
// process with `status`. In a fuzz build (QUENLIX_FAIL_THROWS defined) it
// throws FailExit instead, so that the fuzzer goes on to its next input.
[[noreturn]] void fail(int status, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Resizes `table` to `count` value-initialised records; a failed allocation
// ends the run with "ERROR: cannot allocate memory for <what>\n" and status 11.
template <class T>
void allocate_table(std::vector<T>& table, std::size_t count, const char* what)
{
    try {
        table.assign(count, T{});
    } catch (const std::bad_alloc&) {
        table.clear();
        table.shrink_to_fit();
        fail(11, "ERROR: cannot allocate memory for %s\n", what);
    } catch (const std::length_error&) {
        fail(11, "ERROR: cannot allocate memory for %s\n", what);
    }
}

} // namespace quenlix
