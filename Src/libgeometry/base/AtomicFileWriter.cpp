#include "base/AtomicFileWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>

namespace xgm {

namespace {

std::string FolderOf(const std::string& sPath)
{
    const size_t nSep = sPath.find_last_of('/');
    if (nSep == std::string::npos) {
        return ".";
    }
    return nSep == 0 ? std::string("/") : sPath.substr(0, nSep);
}

std::string FileNameOf(const std::string& sPath)
{
    const size_t nSep = sPath.find_last_of('/');
    return nSep == std::string::npos ? sPath : sPath.substr(nSep + 1);
}

// A name no other writer of this or another process picks at the same time:
// the process id, a per-process counter and the clock.
std::string UniqueSuffix()
{
    static std::atomic<uint32_t> s_nCounter{0};
    const uint64_t nClock = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%ld.%u.%llx", static_cast<long>(::getpid()), s_nCounter.fetch_add(1),
                  static_cast<unsigned long long>(nClock & 0xFFFFFFFFFFull));
    return buffer;
}

// Reads a number of UniqueSuffix's form from s at i up to the next '.': at
// least one digit of the base, no sign, no leading zero, at most nMax.
bool ReadNumber(const std::string& s, size_t& i, int nBase, unsigned long long nMax, unsigned long long& nValue)
{
    const size_t nStart = i;
    nValue = 0;
    while (i < s.size() && s[i] != '.') {
        const char c = s[i];
        int nDigit = -1;
        if (c >= '0' && c <= '9') {
            nDigit = c - '0';
        } else if (nBase == 16 && c >= 'a' && c <= 'f') {
            nDigit = 10 + (c - 'a');
        }
        if (nDigit < 0 || nValue > (nMax - static_cast<unsigned>(nDigit)) / static_cast<unsigned>(nBase)) {
            return false;
        }
        nValue = nValue * static_cast<unsigned>(nBase) + static_cast<unsigned>(nDigit);
        ++i;
    }
    const size_t nDigits = i - nStart;
    return nDigits >= 1 && !(nDigits > 1 && s[nStart] == '0');
}

// The process id in a temporary file name that CreateTemporary gives the
// target file sFileName (".<sFileName>.<pid>.<n>.<hex>.tmp"), or 0 when
// sName is not exactly such a name.
long WriterProcessOf(const std::string& sName, const std::string& sFileName)
{
    const std::string sPrefix = "." + sFileName + ".";
    const std::string sEnd = ".tmp";
    if (sName.size() <= sPrefix.size() + sEnd.size() || sName.compare(0, sPrefix.size(), sPrefix) != 0 ||
        sName.compare(sName.size() - sEnd.size(), sEnd.size(), sEnd) != 0) {
        return 0;
    }
    const std::string sMiddle = sName.substr(sPrefix.size(), sName.size() - sPrefix.size() - sEnd.size()) + ".";
    size_t i = 0;
    unsigned long long nPid = 0, nCounter = 0, nClock = 0;
    const bool bPid = ReadNumber(sMiddle, i, 10, INT_MAX, nPid) && i++ < sMiddle.size();
    const bool bCounter = bPid && ReadNumber(sMiddle, i, 10, UINT32_MAX, nCounter) && i++ < sMiddle.size();
    const bool bClock = bCounter && ReadNumber(sMiddle, i, 16, 0xFFFFFFFFFFull, nClock) && ++i == sMiddle.size();
    return bClock && nPid > 0 ? static_cast<long>(nPid) : 0;
}

bool ProcessRuns(long nPid)
{
    return nPid == static_cast<long>(::getpid()) || ::kill(static_cast<pid_t>(nPid), 0) == 0 || errno == EPERM;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Errors of flock that say the file system keeps no locks at all (a network
// folder without its lock service, say), as against a lock someone holds.
bool KeepsNoLocks(int nError)
{
    return nError == ENOLCK || nError == EOPNOTSUPP || nError == ENOTSUP || nError == EINVAL || nError == ENOSYS;
}

enum class NewFileLock
{
    Held,
    Lost,     // a clean-up took the new file first and removes it
    NotKept,  // the file system keeps no locks
};

// The writer's lock on the file it has just made at sPath (fd). A clean-up
// may have found the file unlocked between its creation and now: it then
// holds the lock itself, or has already removed the file.
NewFileLock LockNewFile(int fd, const std::string& sPath)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        return errno == EWOULDBLOCK ? NewFileLock::Lost : NewFileLock::NotKept;
    }
    struct stat made, named;
    if (::fstat(fd, &made) != 0 || made.st_nlink == 0 || ::stat(sPath.c_str(), &named) != 0 ||
        !SameFile(made, named)) {
        return NewFileLock::Lost;
    }
    return NewFileLock::Held;
}

// Makes the folder's entry for the renamed file durable too (best effort).
void SyncFolder(const std::string& sFolder)
{
    const int fd = ::open(sFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(const std::string& sTargetPath) : m_sTargetPath(sTargetPath) {}

AtomicFileWriter::~AtomicFileWriter()
{
    Discard();
}

void AtomicFileWriter::KeepErrorNumber(int nError)
{
    if (m_nErrorNumber == 0) {
        m_nErrorNumber = nError != 0 ? nError : EIO;
    }
}

bool AtomicFileWriter::CreateTemporary()
{
    if (!m_sTemporaryPath.empty() || m_sTargetPath.empty() || m_sTargetPath.back() == '/') {
        KeepErrorNumber(EINVAL);
        return false;
    }
    struct stat target;
    const bool bExists = ::stat(m_sTargetPath.c_str(), &target) == 0;
    if (bExists && !S_ISREG(target.st_mode)) {
        KeepErrorNumber(S_ISDIR(target.st_mode) ? EISDIR : EINVAL);
        return false;  // a folder, device or pipe is never replaced
    }
    const std::string sBase = FolderOf(m_sTargetPath) + "/." + FileNameOf(m_sTargetPath) + ".";
    for (int nTry = 0; nTry < 16; ++nTry) {
        const std::string sPath = sBase + UniqueSuffix() + ".tmp";
        // 0666: the kernel applies the umask as for any new file.
        const int fd = ::open(sPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // The lock tells every clean-up that the file is being written,
            // for as long as the writer lives, whatever it can see of the
            // writer's process. A second descriptor of the same open file
            // keeps it after the stream closes the first in Finish.
            const NewFileLock eLock = LockNewFile(fd, sPath);
            if (eLock == NewFileLock::Lost) {
                ::close(fd);
                continue;
            }
            if (eLock == NewFileLock::Held) {
                m_nLock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
                if (m_nLock < 0) {
                    KeepErrorNumber(errno);
                    ::unlink(sPath.c_str());
                    ::close(fd);
                    return false;
                }
            }
            if (bExists) {
                ::fchmod(fd, target.st_mode & 07777);
            }
            m_sTemporaryPath = sPath;
            m_nFile = fd;
            return true;
        }
        if (errno != EEXIST) {
            KeepErrorNumber(errno);
            return false;
        }
    }
    KeepErrorNumber(EEXIST);
    return false;
}

std::FILE* AtomicFileWriter::Open()
{
    if (m_pFile != nullptr) {
        return m_pFile;
    }
    if (!CreateTemporary()) {
        return nullptr;
    }
    m_pFile = ::fdopen(m_nFile, "wb");
    if (m_pFile == nullptr) {
        Discard();
        return nullptr;
    }
    m_nFile = -1;  // the stream owns the descriptor now
    return m_pFile;
}

bool AtomicFileWriter::Write(const void* pBytes, size_t nBytes)
{
    std::FILE* pFile = Open();
    if (pFile == nullptr) {
        return false;
    }
    errno = 0;
    if (nBytes != 0 && std::fwrite(pBytes, 1, nBytes, pFile) != nBytes) {
        KeepErrorNumber(errno);
        return false;
    }
    return true;
}

bool AtomicFileWriter::Create()
{
    return CreateTemporary();
}

bool AtomicFileWriter::SyncTemporary()
{
    if (m_pFile != nullptr) {
        // A write that failed earlier left its error on the stream, and its
        // reason in errno unless the flush of what is still buffered fails
        // again and says why itself.
        const int nEarlier = errno;
        errno = 0;
        const bool bFlushed = std::fflush(m_pFile) == 0;
        if (!bFlushed) {
            KeepErrorNumber(errno);
        } else if (std::ferror(m_pFile) != 0) {
            KeepErrorNumber(nEarlier);
        }
        const bool bWritten = bFlushed && std::ferror(m_pFile) == 0;
        const bool bSynced = bWritten && ::fsync(::fileno(m_pFile)) == 0;
        if (bWritten && !bSynced) {
            KeepErrorNumber(errno);
        }
        const bool bClosed = std::fclose(m_pFile) == 0;
        if (!bClosed) {
            KeepErrorNumber(errno);
        }
        m_pFile = nullptr;
        return bWritten && bSynced && bClosed;
    }
    if (m_nFile >= 0) {
        // Written by path through a stream of the caller's: flush the file's
        // data through a descriptor of our own.
        const bool bSynced = ::fsync(m_nFile) == 0;
        if (!bSynced) {
            KeepErrorNumber(errno);
        }
        const bool bClosed = ::close(m_nFile) == 0;
        if (!bClosed) {
            KeepErrorNumber(errno);
        }
        m_nFile = -1;
        return bSynced && bClosed;
    }
    KeepErrorNumber(EBADF);
    return false;
}

bool AtomicFileWriter::Finish()
{
    if (m_bFinished) {
        return true;
    }
    if (m_sTemporaryPath.empty()) {
        KeepErrorNumber(EBADF);  // nothing was created to finish
    }
    if (m_sTemporaryPath.empty() || !SyncTemporary()) {
        Discard();
        return false;
    }
    m_bFinished = true;
    return true;
}

bool AtomicFileWriter::Commit()
{
    if (!Finish()) {
        return false;
    }
    if (std::rename(m_sTemporaryPath.c_str(), m_sTargetPath.c_str()) != 0) {
        KeepErrorNumber(errno);
        Discard();
        return false;
    }
    m_sTemporaryPath.clear();
    m_bFinished = false;
    ReleaseLock();
    SyncFolder(FolderOf(m_sTargetPath));
    return true;
}

bool AtomicFileWriter::WriteWholeFile(const std::string& sTargetPath, const void* pBytes, size_t nBytes,
                                      int* pErrorNumber)
{
    AtomicFileWriter writer(sTargetPath);
    const bool bWritten = writer.Write(pBytes, nBytes) && writer.Commit();
    if (!bWritten) {
        writer.Discard();
    }
    if (pErrorNumber != nullptr) {
        *pErrorNumber = writer.GetErrorNumber();
    }
    return bWritten;
}

std::vector<std::string> AtomicFileWriter::RemoveTemporariesOfEndedProcesses(const std::string& sTargetPath)
{
    std::vector<std::string> vRemoved;
    const std::string sFileName = FileNameOf(sTargetPath);
    if (sFileName.empty()) {
        return vRemoved;
    }
    const std::string sFolder = FolderOf(sTargetPath);
    DIR* pFolder = ::opendir(sFolder.c_str());
    if (pFolder == nullptr) {
        return vRemoved;
    }
    std::vector<std::string> vEnded;
    while (const dirent* pEntry = ::readdir(pFolder)) {
        const std::string sName = pEntry->d_name;
        const long nPid = WriterProcessOf(sName, sFileName);
        if (nPid != 0 && !ProcessRuns(nPid)) {
            vEnded.push_back(sFolder + "/" + sName);
        }
    }
    ::closedir(pFolder);
    // The lock alone tells whether a writer is still at work; the named
    // process is looked for too, for writers of earlier builds that took no
    // lock.
    for (const std::string& sPath : vEnded) {
        struct stat st;
        if (::lstat(sPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && RemoveUnlessHeld(sPath)) {
            vRemoved.push_back(sPath);
        }
    }
    return vRemoved;
}

bool AtomicFileWriter::IsTemporaryFileName(const std::string& sName)
{
    // ".<target>.<pid>.<n>.<hex>.tmp": the three numbers hold no dots, so
    // the target is all that comes before them.
    const std::string sEnd = ".tmp";
    if (sName.size() <= 1 + sEnd.size() || sName[0] != '.' ||
        sName.compare(sName.size() - sEnd.size(), sEnd.size(), sEnd) != 0) {
        return false;
    }
    const std::string sMiddle = sName.substr(1, sName.size() - 1 - sEnd.size());
    size_t nDot = sMiddle.size();
    for (int nField = 0; nField < 3; ++nField) {
        nDot = nDot == 0 ? std::string::npos : sMiddle.rfind('.', nDot - 1);
        if (nDot == std::string::npos) {
            return false;
        }
    }
    return nDot > 0 && WriterProcessOf(sName, sMiddle.substr(0, nDot)) != 0;
}

bool AtomicFileWriter::RemoveUnlessHeld(const std::string& sPath)
{
    // Opened for writing where that is allowed: a file system that keeps
    // locks over the network grants an exclusive one only so. Never a
    // pipe's or device's wait, never through a link.
    const int nFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(sPath.c_str(), O_WRONLY | nFlags);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        fd = ::open(sPath.c_str(), O_RDONLY | nFlags);
    }
    if (fd < 0) {
        return false;
    }
    bool bRemoved = false;
    struct stat held;
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode)) {
        const bool bLocked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        // With the lock taken no writer can start on the file; it is removed
        // only while the path still names it.
        struct stat named;
        if ((bLocked || KeepsNoLocks(errno)) && ::lstat(sPath.c_str(), &named) == 0 && SameFile(held, named)) {
            bRemoved = ::unlink(sPath.c_str()) == 0;
        }
    }
    ::close(fd);
    return bRemoved;
}

void AtomicFileWriter::ReleaseLock()
{
    if (m_nLock >= 0) {
        ::close(m_nLock);
        m_nLock = -1;
    }
}

void AtomicFileWriter::Discard()
{
    if (m_pFile != nullptr) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
    if (m_nFile >= 0) {
        ::close(m_nFile);
        m_nFile = -1;
    }
    if (!m_sTemporaryPath.empty()) {
        ::unlink(m_sTemporaryPath.c_str());
        m_sTemporaryPath.clear();
    }
    // Only once the file is gone: no clean-up may take it for a dead one's.
    ReleaseLock();
    m_bFinished = false;
}

}  // namespace xgm
