#pragma once
// The one place the geometry library's diagnostics go to.
//
// Every diagnostic line of the library (failed assertions, warnings of mesh
// edits, OpenGL errors, algorithm counts) is handed to DebugOutput(). By default
// the text is discarded; with the environment variable FENNIC_DEBUG_OUTPUT set
// it is copied to stderr. Tests install a capture to read what was written.

#include <functional>
#include <string>

namespace xgm {

// Writes one piece of diagnostic text. Safe on any thread.
void DebugOutput(const char* pText);

// printf-style form: formats into a 1024-byte buffer (longer text is cut) and
// writes the result with DebugOutput.
void DebugPrintf(const char* pFormat, ...) __attribute__((format(printf, 1, 2)));

using DebugOutputHandler = std::function<void(const char*)>;

// Replaces the current handler (null restores the default) and returns the old one.
DebugOutputHandler SetDebugOutputHandler(DebugOutputHandler handler);

// Collects everything written to the debug output while it lives; the previous
// handler is restored on destruction. Meant for tests.
class DebugOutputCapture
{
public:
    DebugOutputCapture();
    ~DebugOutputCapture();
    DebugOutputCapture(const DebugOutputCapture&) = delete;
    DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

    std::string Text() const;
    void Clear();

private:
    struct Impl;
    Impl* m_pImpl;
    DebugOutputHandler m_previous;
};

}  // namespace xgm
