#include "Log.h"

#include <QString>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vorlog {

namespace {

std::mutex& LogMutex()
{
    static std::mutex s_Mutex;
    return s_Mutex;
}

void AppendUtf16(std::vector<unsigned char>& vBytes, const QString& sText)
{
    for (QChar c : sText) {
        vBytes.push_back(static_cast<unsigned char>(c.unicode() & 0xFF));
        vBytes.push_back(static_cast<unsigned char>(c.unicode() >> 8));
    }
}

}  // namespace

std::string logPath()
{
    const char* pFolder = std::getenv("TMPDIR");
    std::string sFolder = (pFolder != nullptr && pFolder[0] != '\0') ? pFolder : "/tmp";
    return sFolder + "/Vorlog.log";
}

void writeLog(const char* pFormat, ...)
{
    va_list args;
    va_start(args, pFormat);
    va_list copy;
    va_copy(copy, args);
    const int nLength = std::vsnprintf(nullptr, 0, pFormat, copy);
    va_end(copy);
    if (nLength < 0) {
        va_end(args);
        return;
    }
    std::vector<char> vMessage(static_cast<std::size_t>(nLength) + 1);
    std::vsnprintf(vMessage.data(), vMessage.size(), pFormat, args);
    va_end(args);

    char sTime[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(sTime, sizeof(sTime), "%Y-%m-%d %H:%M:%S", &local);
    const QString sLine = QString::fromLatin1(sTime) + QStringLiteral(" [%1] ").arg(::getpid()) +
                          QString::fromUtf8(vMessage.data()) + QStringLiteral("\r\n");

    std::lock_guard<std::mutex> lock(LogMutex());
    // The temporary folder is shared: never follow a link planted there, and
    // never write into a file another user owns.
    const int fd = ::open(logPath().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        ::flock(fd, LOCK_EX) != 0) {
        ::close(fd);
        return;
    }
    std::vector<unsigned char> vBytes;
    if (::lseek(fd, 0, SEEK_END) == 0) {
        vBytes = {0xFF, 0xFE};  // a new file starts with the byte-order mark
    }
    AppendUtf16(vBytes, sLine);
    std::size_t nDone = 0;
    while (nDone < vBytes.size()) {
        const ssize_t nWritten = ::write(fd, vBytes.data() + nDone, vBytes.size() - nDone);
        if (nWritten <= 0) {
            break;
        }
        nDone += static_cast<std::size_t>(nWritten);
    }
    ::flock(fd, LOCK_UN);
    ::close(fd);
}

}  // namespace Vorlog
