#include "sys/AutoSaveRunLock.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether the path still names the open file fd (not removed, not replaced).
bool StillNamed(int fd, const std::string& sPath)
{
    struct stat held, named;
    return ::fstat(fd, &held) == 0 && held.st_nlink > 0 && ::lstat(sPath.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void MakeFolderOf(const std::string& sPath)
{
    const size_t nSlash = sPath.find_last_of('/');
    if (nSlash != std::string::npos && nSlash > 0) {
        ::mkdir(sPath.substr(0, nSlash).c_str(), 0777);
    }
}

}  // namespace

AutoSaveRunLock::~AutoSaveRunLock()
{
    Release(false);
}

bool AutoSaveRunLock::Take(const std::string& sPath)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_nFile >= 0 && m_sPath == sPath && StillNamed(m_nFile, sPath)) {
        return true;
    }
    ReleaseHeld(false);
    MakeFolderOf(sPath);
    // Another start looking at the lock holds it for a moment only; a
    // clean-up that removed the file meanwhile makes the lock worthless, and
    // the file is made again.
    for (int nTry = 0; nTry < 200; ++nTry) {
        const int fd = ::open(sPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd < 0) {
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (StillNamed(fd, sPath)) {
                m_nFile = fd;
                m_sPath = sPath;
                return true;
            }
            ::close(fd);
            continue;
        }
        const int nError = errno;
        ::close(fd);
        if (nError != EWOULDBLOCK) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool AutoSaveRunLock::TakeExisting(const std::string& sPath)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_nFile >= 0 && m_sPath == sPath && StillNamed(m_nFile, sPath)) {
        return true;
    }
    ReleaseHeld(false);
    // Another start looking at the lock (Probe) holds it for a moment only.
    for (int nTry = 0; nTry < 20; ++nTry) {
        const int fd = ::open(sPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Removed meanwhile by the one who held it: nothing to hold.
            if (!StillNamed(fd, sPath)) {
                ::close(fd);
                return false;
            }
            m_nFile = fd;
            m_sPath = sPath;
            return true;
        }
        const int nError = errno;
        ::close(fd);
        if (nError != EWOULDBLOCK) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void AutoSaveRunLock::Release(bool bRemove)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    ReleaseHeld(bRemove);
}

void AutoSaveRunLock::ReleaseHeld(bool bRemove)
{
    if (m_nFile < 0) {
        return;
    }
    // Removed while still locked, so that no one takes the file as it goes.
    if (bRemove && StillNamed(m_nFile, m_sPath)) {
        ::unlink(m_sPath.c_str());
    }
    ::close(m_nFile);
    m_nFile = -1;
    m_sPath.clear();
}

bool AutoSaveRunLock::IsHeld() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_nFile >= 0;
}

AutoSaveRunLock::State AutoSaveRunLock::Probe(const std::string& sPath)
{
    const int fd = ::open(sPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT || errno == ENOTDIR ? State::Missing : State::Unknown;
    }
    State state = State::Unknown;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // A shared lock is enough to learn that no one holds the exclusive
        // one, and is let go at once.
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
            state = State::Free;
        } else if (errno == EWOULDBLOCK) {
            state = State::Held;
        }
    }
    ::close(fd);
    return state;
}
