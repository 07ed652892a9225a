#pragma once
// The processor time the test process has used, for the few tests that bound
// the processor time of a step (with generous room) instead of its wall time.

#include <time.h>

namespace testsupport {

inline double ProcessSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

}  // namespace testsupport
