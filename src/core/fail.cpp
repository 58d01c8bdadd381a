// The failure helper shared by every stage.
#include "core/fail.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace quenlix {

// Formats the message into a stack buffer first, going to the heap-sized second pass only when it
// does not fit, then throws it with the status.
void fail(int status, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_copy(again, args);
    char small[512];
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string message;
    if (length < 0) {
        message = format;
    } else if (std::size_t(length) < sizeof small) {
        message.assign(small, std::size_t(length));
    } else {
        // A length of 512 already lands here, since the terminating null needs a 513th byte.
        message.resize(std::size_t(length));
        std::vsnprintf(message.data(), message.size() + 1, format, again);
    }
    va_end(again);
    throw Failure(status, std::move(message));
}

} // namespace quenlix
