#pragma once
// The geometry library's assertion routine and its two break steps.
//
//   lgASSERT(cond)         ordinary form: a failed condition writes
//                          "lgASSERT FAILED - [file:line] - cond\n" to the debug
//                          output, then traps into the debugger only when
//                          break-on-assert is set. Execution continues.
//   lgASSERT_AS(cond, text) ordinary form that reports the given text in place
//                          of the condition.
//   lgASSERT_STRICT(cond)  strict form: same line, then lgBreakToDebugger(),
//                          which throws xgm::BreakToDebugger when the break mode
//                          is 1 (the normal setting outside developer mode).
//
// Readers of outside data that use strict assertions catch BreakToDebugger and
// fail cleanly; nothing here ends the program.

#include <exception>

namespace xgm {

// Thrown by a failed strict assertion outside developer mode.
class BreakToDebugger : public std::exception
{
public:
    const char* what() const noexcept override { return "lgBreakToDebugger"; }
};

}  // namespace xgm

// The handler. Formats the failure line into a 1024-byte buffer, hands it to the
// debug output and returns 1. The name is shared with the macro below, so it is
// called as (lgASSERT)(file, line, expression).
int(lgASSERT)(const char* pFile, int nLine, const char* pExpression);

// Break step of the ordinary form: traps into the debugger when break-on-assert
// is non-zero (and a debugger is attached), otherwise does nothing.
void lgDebugBreak();

// Break step of the strict form: with break mode exactly 1 throws
// xgm::BreakToDebugger; otherwise traps into an attached debugger and returns.
void lgBreakToDebugger();

void lgSetBreakOnAssert(int nValue);
void lgSetBreakMode(int nValue);
int lgGetBreakOnAssert();
int lgGetBreakMode();

#define lgASSERT(cond)                                       \
    do {                                                     \
        if (!(cond)) {                                       \
            if ((lgASSERT)(__FILE__, __LINE__, #cond) != 0) \
                lgDebugBreak();                              \
        }                                                    \
    } while (0)

#define lgASSERT_STRICT(cond)                                \
    do {                                                     \
        if (!(cond)) {                                       \
            if ((lgASSERT)(__FILE__, __LINE__, #cond) != 0) \
                lgBreakToDebugger();                         \
        }                                                    \
    } while (0)

#define lgASSERT_AS(cond, text)                              \
    do {                                                     \
        if (!(cond)) {                                       \
            if ((lgASSERT)(__FILE__, __LINE__, text) != 0)   \
                lgDebugBreak();                              \
        }                                                    \
    } while (0)
