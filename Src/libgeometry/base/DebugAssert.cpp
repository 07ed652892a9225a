/*
 * Reports failed assertions to the debug output and, in a separate step picked by the macro,
 * traps, throws or carries on as two process-wide atomic switches decide.
 */
#include "base/DebugAssert.h"

#include <atomic>
#include <cstdio>

#include "platform/DebugOutput.h"
#include "platform/DebuggerBreak.h"

namespace {

// Process-wide switches; start-up sets them once.
std::atomic<int> g_nBreakOnAssert{0};
std::atomic<int> g_nBreakMode{0};

}  // namespace

// The parentheses keep the function-like macro of the same name from expanding here.
int(lgASSERT)(const char* pFile, int nLine, const char* pExpression)
{
    char buffer[1024];
    // Overlong text is cut to 1023 characters, which also loses the final newline.
    std::snprintf(buffer, sizeof(buffer), "lgASSERT FAILED - [%s:%d] - %s\n",
                  pFile ? pFile : "", nLine, pExpression ? pExpression : "");
    xgm::DebugOutput(buffer);
    return 1;
}

void lgDebugBreak()
{
    if (g_nBreakOnAssert.load() != 0) {
        xgm::BreakIntoDebugger();
    }
}

void lgBreakToDebugger()
{
    if (g_nBreakMode.load() == 1) {
        throw xgm::BreakToDebugger();
    }
    xgm::BreakIntoDebugger();
}

void lgSetBreakOnAssert(int nValue) { g_nBreakOnAssert.store(nValue); }
void lgSetBreakMode(int nValue) { g_nBreakMode.store(nValue); }
int lgGetBreakOnAssert() { return g_nBreakOnAssert.load(); }
int lgGetBreakMode() { return g_nBreakMode.load(); }
