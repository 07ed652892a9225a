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

// Collects what is written to the debug output while it lives; the previous
// handler is restored on destruction. Meant for tests. By default it keeps
// what every thread writes; with CallingThread only what the thread that made
// it writes, dropping the rest (a test that checks that the code it drives
// writes nothing, or one exact text, while other threads of the program may
// log, such as a window's library loaders announcing themselves).
class DebugOutputCapture
{
public:
    enum class Threads { All, CallingThread };

    explicit DebugOutputCapture(Threads threads = Threads::All);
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
