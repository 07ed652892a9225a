#pragma once
// Breakpoint trap that is harmless without a debugger.
//
// An unhandled SIGTRAP ends a Linux process, so the trap is raised only when a
// tracer (debugger) is attached to this process; otherwise nothing happens.

namespace xgm {

// True when a tracer is attached (TracerPid in /proc/self/status is not 0).
bool IsDebuggerAttached();

// Raises SIGTRAP when a debugger is attached; otherwise returns at once.
void BreakIntoDebugger();

}  // namespace xgm
