/*
 * Reports a failed check on standard error, then either aborts or returns false so the caller
 * backs out.
 */
#include "runtime/check.h"

#include <cstdio>
#include <cstdlib>

namespace veltrano {

bool checkFailed(const char *reason, const char *file, int line)
{
    std::fprintf(stderr, "veltrano: %s:%d: check failed: %s\n", file, line, reason);
#ifdef VELTRANO_STOP_AT_CHECKS
    std::fflush(stderr);
    std::abort();
#else
    return false;
#endif
}

}  // namespace veltrano
