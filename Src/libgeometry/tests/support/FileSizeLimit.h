#pragma once
// Makes writes fail as on a full disk: while the object lives, the process may
// not grow any file past nBytes (RLIMIT_FSIZE), and the signal that such a
// write would raise is ignored, so the write just fails.

#include <sys/resource.h>

#include <csignal>

namespace testsupport {

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t nBytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_Old);
        m_pOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = m_Old;
        limit.rlim_cur = nBytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_Old);
        std::signal(SIGXFSZ, m_pOldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit m_Old;
    void (*m_pOldHandler)(int);
};

}  // namespace testsupport
