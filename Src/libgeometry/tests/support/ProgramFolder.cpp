// The folder for programs that tests write and start (ProgramFolder.h).

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "ProgramFolder.h"

namespace testsupport {

// Empty when the file can be started from where it is; else why not.
std::string WhyNotStartable(const std::string& sPath)
{
    struct stat status;
    // stat follows symbolic links, so a link is judged by its target, and a dangling one is
    // reported here.
    if (::stat(sPath.c_str(), &status) != 0) {
        return sPath + ": " + std::strerror(errno);
    }
    // Must come before the access check: on a folder, execute permission means that it may be
    // searched, so a folder would pass as startable.
    if (!S_ISREG(status.st_mode)) {
        return sPath + " is not a file";
    }
    if (::access(sPath.c_str(), X_OK) == 0) {
        return std::string();
    }
    // The file is already known not to be startable; this only finds the more telling reason.
    struct statvfs fileSystem;
    if (::statvfs(sPath.c_str(), &fileSystem) == 0 && (fileSystem.f_flag & ST_NOEXEC) != 0) {
        return sPath + " is on a file system mounted noexec: nothing there can be started";
    }
    return sPath + " cannot be started: " + std::strerror(errno);
}

std::string ShellQuoted(const std::string& sText)
{
    std::string sQuoted = "'";
    for (char c : sText) {
        // Closes the quoted part, adds an escaped quote and opens a new part: it's becomes
        // 'it'\''s'. An empty text becomes '', still one word.
        if (c == '\'')
            sQuoted += "'\\''";
        else
            sQuoted += c;
    }
    return sQuoted + "'";
}

std::string WhyNotOnSearchPath(const std::string& sFolder)
{
    // In a search path, /work/a:b would be read as the two folders /work/a and b.
    if (sFolder.find(':') == std::string::npos)
        return std::string();
    return "'" + sFolder +
           "' holds a ':' (colon), where PATH, LD_LIBRARY_PATH and LD_PRELOAD end a folder: "
           "no search path can name it";
}

ProgramFolder::ProgramFolder(const std::string& sName)
{
    const std::string sBase = FENNIC_TEST_PROGRAMS_DIR;
    std::error_code error;
    // The error is not looked at here: without the base folder mkdtemp fails too, and its reason
    // is the one kept.
    std::filesystem::create_directories(sBase, error);
    std::string sTemplate = sBase + "/" + sName + "-XXXXXX";
    // mkdtemp replaces the six X in place, so it needs the string's own writable buffer, which
    // then holds the real path.
    if (::mkdtemp(sTemplate.data()) != nullptr) {
        m_sPath = sTemplate;
    } else {
        m_sError = "cannot make a folder in " + sBase + ": " + std::strerror(errno);
    }
}

ProgramFolder::~ProgramFolder()
{
    // The path is empty when the constructor made no folder. The error_code form keeps a failed
    // removal from throwing out of the destructor.
    if (!m_sPath.empty()) {
        std::error_code error;
        std::filesystem::remove_all(m_sPath, error);
    }
}

std::string ProgramFolder::WriteProgram(const std::string& sName, const std::string& sText)
{
    const std::string sPath = Prepare(sName);
    if (sPath.empty()) {
        return sPath;
    }
    {
        // The enclosing block closes the file before Finish checks it; Linux refuses to start a
        // program that is still open for writing. The flush also catches a failed open, since the
        // stream stays in its failed state.
        std::ofstream out(sPath, std::ios::binary | std::ios::trunc);
        out << sText;
        if (!out.flush()) {
            m_sError = "cannot write " + sPath;
            return std::string();
        }
    }
    return Finish(sPath);
}

std::string ProgramFolder::CopyProgram(const std::string& sFrom, const std::string& sName)
{
    const std::string sPath = Prepare(sName);
    if (sPath.empty()) {
        return sPath;
    }
    std::error_code error;
    // A second copy under the same name replaces the first. Finish then sets the permissions,
    // whatever the source had.
    std::filesystem::copy_file(sFrom, sPath, std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
        m_sError = "cannot copy " + sFrom + " to " + sPath + ": " + error.message();
        return std::string();
    }
    return Finish(sPath);
}

std::string ProgramFolder::Prepare(const std::string& sName)
{
    // Error() keeps the constructor's reason in this case.
    if (m_sPath.empty()) {
        return std::string();
    }
    // The name must be relative: joining an absolute one would drop the folder in front of it.
    const std::filesystem::path path = std::filesystem::path(m_sPath) / sName;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) {
        m_sError = "cannot make " + path.parent_path().string() + ": " + error.message();
        return std::string();
    }
    return path.string();
}

std::string ProgramFolder::Finish(const std::string& sPath)
{
    // A file newly made by a stream has no execute permission, so this has to precede the check
    // below.
    if (::chmod(sPath.c_str(), S_IRUSR | S_IWUSR | S_IXUSR) != 0) {
        m_sError = "cannot make " + sPath + " executable: " + std::strerror(errno);
        return std::string();
    }
    // Success clears an error left by an earlier program. On failure the file stays until the
    // folder is removed, but its path is withheld.
    m_sError = WhyNotStartable(sPath);
    return m_sError.empty() ? sPath : std::string();
}

}  // namespace testsupport
