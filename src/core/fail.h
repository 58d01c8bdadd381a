// The one way a stage ends the run: it throws a Failure, which the tool's
// main prints on its own stream before returning the status.
#pragma once

#include <cstddef>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/exit_status.h"

namespace quenlix {

// A run that cannot go on: the exit status and the whole message, line ends
// included, as the tool prints it.
struct Failure : std::exception {
    int status = 0;
    std::string message;

    Failure(int status_, std::string message_) : status(status_), message(std::move(message_)) {}
    const char* what() const noexcept override { return message.c_str(); }
};

// Throws a Failure with `status` and the printf-formatted message.
[[noreturn]] void fail(int status, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Resizes `table` to `count` value-initialised records; a failed allocation
// fails with "ERROR: cannot allocate memory for <what>\n" and status exit_no_memory.
template <class T>
void allocate_table(std::vector<T>& table, std::size_t count, const char* what)
{
    try {
        table.assign(count, T{});
    } catch (const std::bad_alloc&) {
        table.clear();
        table.shrink_to_fit();
        fail(exit_no_memory, "ERROR: cannot allocate memory for %s\n", what);
    } catch (const std::length_error&) {
        fail(exit_no_memory, "ERROR: cannot allocate memory for %s\n", what);
    }
}

// Empties `table` and makes room for `count` records without making them, so
// that only the records filled later take memory; a failed allocation fails
// as allocate_table does.
template <class T>
void reserve_table(std::vector<T>& table, std::size_t count, const char* what)
{
    try {
        std::vector<T>().swap(table);
        table.reserve(count);
    } catch (const std::bad_alloc&) {
        fail(exit_no_memory, "ERROR: cannot allocate memory for %s\n", what);
    } catch (const std::length_error&) {
        fail(exit_no_memory, "ERROR: cannot allocate memory for %s\n", what);
    }
}

} // namespace quenlix
