// The failure helper shared by every stage.
#include "run/fail.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace quenlix {

void fail(int status, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
#ifdef QUENLIX_FAIL_THROWS
    throw FailExit{status};
#else
    std::exit(status);
#endif
}

} // namespace quenlix
