#pragma once
// The application's one log.
//
// Every line goes, in this order, to the debugger output (the geometry
// library's debug sink), to an in-memory history the main window can show, to
// standard error and, once start-up has enabled it, to the log file
// "FENNIC_LOG.txt" in the user's root folder. Each output receives exactly one
// terminating newline per line, and the file is flushed after every line.
//
// Any thread may log. One mutex serialises the history, the file, the path and
// the switching of the file; the debugger output and standard error are
// written outside it. The instance is made on first use and never destroyed.

#include <cstdio>
#include <mutex>
#include <string>

class fcLog
{
public:
    // The log; made on the first call.
    static fcLog* GetInstance();

    // Formats like printf into a 1024-byte buffer (a longer line is cut to 1023
    // characters) and writes the result as one line. Always 0.
    static int Printf(const char* pFormat, ...) __attribute__((format(printf, 1, 2)));
    // Writes the text as one line, as it is: it is never read as a format.
    static void Print(const char* pText);
    static void Print(const std::string& sText);

    // The file's path (UTF-32 wide text), used by the next Enable. Changing it
    // while the file is enabled is a programming error: the strict assertion
    // "! m_bEnabled" fails (outside developer mode it throws
    // xgm::BreakToDebugger) and the path stays as it was.
    static void SetPath(const std::wstring& sPath);
    // Opens the file at the path, truncating it, when not yet enabled. A failed
    // open leaves the log disabled and says nothing.
    static void Enable();
    // Closes the file when enabled; later lines reach every output but the file.
    static void Disable();
    static bool IsEnabled();

    // Copies everything written since the program started.
    static void GetHistory(std::string& sHistory);

    // Formats into its own 1024-byte buffer and writes to the debugger output
    // only. Always 0.
    static int DebugPrintf(const char* pFormat, ...) __attribute__((format(printf, 1, 2)));

private:
    fcLog() = default;
    void WriteLine(const char* pText, size_t nLength);

    std::mutex m_Mutex;
    std::string m_sHistory;
    std::wstring m_sPath;
    std::FILE* m_pFile = nullptr;
    bool m_bEnabled = false;
};

// Logs the pending OpenGL errors of the current context: unless bQuiet, first
// "<label> checking for OpenGL errors"; then each error (at most 20) as
// "[OPENGL ERROR] <text>" (breaking into an attached debugger after each when
// bBreak is set); and, when there was any, "<label> OpenGL errors found".
// Returns whether there was an error.
bool LogGLErrors(const char* pLabel, bool bQuiet, bool bBreak);
