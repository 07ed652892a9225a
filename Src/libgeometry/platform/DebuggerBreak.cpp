/*
 * Scans the kernel's status text for the tracer's process id, afresh on each call, so a debugger
 * attached later is noticed too.
 */
#include "platform/DebuggerBreak.h"

#include <csignal>
#include <cstdio>
#include <cstring>

namespace xgm {

bool IsDebuggerAttached()
{
    std::FILE* pFile = std::fopen("/proc/self/status", "r");
    if (pFile == nullptr) {
        // Without a readable /proc the answer is no, so BreakIntoDebugger() does nothing.
        return false;
    }
    bool bAttached = false;
    char line[256];
    while (std::fgets(line, sizeof(line), pFile) != nullptr) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            int nPid = 0;
            if (std::sscanf(line + 10, "%d", &nPid) == 1) {
                bAttached = (nPid != 0);
            }
            break;
        }
    }
    std::fclose(pFile);
    return bAttached;
}

void BreakIntoDebugger()
{
    if (IsDebuggerAttached()) {
        std::raise(SIGTRAP);
    }
}

}  // namespace xgm
