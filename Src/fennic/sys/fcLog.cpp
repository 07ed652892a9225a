/*
 * Sends each log line to the debugger output, the history, standard error and, when enabled, the
 * file. Printf and Print bring their text to WriteLine, which ends it with a newline and passes it
 * on. The file needs SetPath before Enable; m_bEnabled is true only while m_pFile is open, and
 * both change under the mutex.
 */
#include "sys/fcLog.h"

#include <cstdarg>
#include <cstring>

#include "base/DebugAssert.h"
#include "base/UTF8Codec.h"
#include "geometry/GLDraw.h"
#include "platform/DebugOutput.h"

namespace {

const size_t kBufferSize = 1024;

// Print function of the OpenGL error check: one formatted line into the log.
void PrintGLErrorLine(const char* pFormat, ...) __attribute__((format(printf, 1, 2)));
// The finished text goes to Print, not Printf, so a percent sign in an error text is not read as a
// format again.
void PrintGLErrorLine(const char* pFormat, ...)
{
    char buffer[kBufferSize];
    va_list args;
    va_start(args, pFormat);
    std::vsnprintf(buffer, sizeof(buffer), pFormat, args);
    va_end(args);
    fcLog::Print(buffer);
}

}  // namespace

fcLog* fcLog::GetInstance()
{
    static fcLog* s_pInstance = new fcLog();
    return s_pInstance;
}

int fcLog::Printf(const char* pFormat, ...)
{
    char buffer[kBufferSize];
    va_list args;
    va_start(args, pFormat);
    const int nWritten = std::vsnprintf(buffer, sizeof(buffer), pFormat, args);
    va_end(args);
    // A negative result means the formatting failed and the buffer cannot be relied on, so an
    // empty line is logged instead.
    if (nWritten < 0) {
        buffer[0] = '\0';
    }
    GetInstance()->WriteLine(buffer, std::strlen(buffer));
    return 0;
}

void fcLog::Print(const char* pText)
{
    if (pText == nullptr) {
        pText = "";
    }
    GetInstance()->WriteLine(pText, std::strlen(pText));
}

void fcLog::Print(const std::string& sText)
{
    GetInstance()->WriteLine(sText.c_str(), sText.size());
}

// One line to every output. A text that does not end with a newline gets one;
// an empty text is an empty line.
void fcLog::WriteLine(const char* pText, size_t nLength)
{
    std::string sLine(pText, nLength);
    if (sLine.empty() || sLine.back() != '\n') {
        sLine += '\n';
    }
    xgm::DebugOutput(sLine.c_str());
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_sHistory += sLine;
    }
    std::fwrite(sLine.data(), 1, sLine.size(), stderr);
    // The lock is taken anew because the file may have been switched since the history was
    // written; testing the flag and writing under one lock keeps Disable from closing the file in
    // between.
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_bEnabled) {
        std::fwrite(sLine.data(), 1, sLine.size(), m_pFile);
        std::fflush(m_pFile);
    }
}

void fcLog::SetPath(const std::wstring& sPath)
{
    fcLog* pLog = GetInstance();
    std::lock_guard<std::mutex> lock(pLog->m_Mutex);
    lgASSERT_STRICT(!pLog->m_bEnabled);
    pLog->m_sPath = sPath;
}

void fcLog::Enable()
{
    fcLog* pLog = GetInstance();
    std::lock_guard<std::mutex> lock(pLog->m_Mutex);
    if (pLog->m_bEnabled || pLog->m_sPath.empty()) {
        return;
    }
    // fopen takes a narrow path, so the wide one is encoded as UTF-8 first. Enabling again after
    // Disable starts an empty file, while the history keeps the earlier lines.
    const std::string sPath = xgm::EncodeUTF8(pLog->m_sPath, xgm::UTFErrorMode::Replace);
    pLog->m_pFile = std::fopen(sPath.c_str(), "wb");
    pLog->m_bEnabled = pLog->m_pFile != nullptr;
}

void fcLog::Disable()
{
    fcLog* pLog = GetInstance();
    std::lock_guard<std::mutex> lock(pLog->m_Mutex);
    if (!pLog->m_bEnabled) {
        return;
    }
    std::fclose(pLog->m_pFile);
    pLog->m_pFile = nullptr;
    pLog->m_bEnabled = false;
}

bool fcLog::IsEnabled()
{
    fcLog* pLog = GetInstance();
    std::lock_guard<std::mutex> lock(pLog->m_Mutex);
    return pLog->m_bEnabled;
}

void fcLog::GetHistory(std::string& sHistory)
{
    fcLog* pLog = GetInstance();
    std::lock_guard<std::mutex> lock(pLog->m_Mutex);
    sHistory = pLog->m_sHistory;
}

int fcLog::DebugPrintf(const char* pFormat, ...)
{
    char buffer[kBufferSize];
    va_list args;
    va_start(args, pFormat);
    std::vsnprintf(buffer, sizeof(buffer), pFormat, args);
    va_end(args);
    xgm::DebugOutput(buffer);
    return 0;
}

bool LogGLErrors(const char* pLabel, bool bQuiet, bool bBreak)
{
    if (!bQuiet) {
        fcLog::Printf("%s checking for OpenGL errors", pLabel);
    }
    // The check reports through PrintGLErrorLine, so the error lines land between the two label
    // lines. A quiet call without errors logs nothing.
    const bool bHadError = xgm::CheckGLErrorWith(&PrintGLErrorLine, bBreak);
    if (bHadError) {
        fcLog::Printf("%s OpenGL errors found", pLabel);
    }
    return bHadError;
}
