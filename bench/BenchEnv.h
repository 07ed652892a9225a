#pragma once
// The environment of a benchmark run: sizes of inputs that can be shrunk (or
// grown) without a rebuild, and a folder of the run for the program's
// settings and documents.

#include <ftw.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace benchenv {

// The positive integer in the variable szName, or nDefault when it is unset,
// empty or not a positive number.
inline size_t EnvSize(const char* szName, size_t nDefault)
{
    const char* szValue = std::getenv(szName);
    if (szValue == nullptr || *szValue == '\0') {
        return nDefault;
    }
    const long long nValue = std::atoll(szValue);
    return nValue > 0 ? static_cast<size_t>(nValue) : nDefault;
}

// A new folder /tmp/<prefix>_XXXXXX that stands for the user's home and
// settings folders while it lives, removed with everything in it at the end.
// It holds the application folder under Documents, which the print bed reads
// when the first object comes in (without it the program stops at its
// "Folder Setup Failed" box). Development mode is turned off, so that the
// view draws with its built-in shaders, as it does for a user (in that mode it
// reads them from the source tree under "_HLVD_ROOT"). Make it before the
// QApplication.
class RunFolder
{
public:
    explicit RunFolder(const char* szPrefix) : m_sPath(std::string("/tmp/") + szPrefix + "_XXXXXX")
    {
        unsetenv("_HLVD_ROOT");
        if (mkdtemp(&m_sPath[0]) == nullptr) {
            std::fprintf(stderr, "cannot make a folder %s for this run; settings go to the user's\n",
                         m_sPath.c_str());
            m_sPath.clear();
            return;
        }
        setenv("XDG_CONFIG_HOME", m_sPath.c_str(), 1);
        setenv("HOME", m_sPath.c_str(), 1);
        mkdir((m_sPath + "/Documents").c_str(), 0700);
        mkdir((m_sPath + "/Documents/fennic").c_str(), 0700);
    }
    ~RunFolder()
    {
        if (!m_sPath.empty()) {
            nftw(m_sPath.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
        }
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

private:
    static int RemoveEntry(const char* szPath, const struct stat*, int, struct FTW*) { return std::remove(szPath); }

    std::string m_sPath;
};

}  // namespace benchenv
