// The process's peak resident size, for benchmarks that report the memory a
// run took: a field of /proc/self/status, and a reset of the recorded peak.
#pragma once

#include <malloc.h>

#include <fstream>
#include <string>

namespace fennic_bench {

// A field of /proc/self/status in kB ("VmHWM", "VmRSS"), 0 when unreadable.
inline double status_kb(const std::string& field)
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, field.size() + 1, field + ":") == 0) return std::stod(line.substr(field.size() + 1));
    return 0;
}

// Returns freed heap to the system, then lowers the recorded peak to the
// current resident size, so that the next peak is the run's own.
inline void reset_peak()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace fennic_bench
