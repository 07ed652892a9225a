#include "base/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xgm {

bool IsRegularFile(const std::string& sPath)
{
    struct stat st;
    return !sPath.empty() && ::stat(sPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string NonRegularFileKind(const std::string& sPath)
{
    struct stat st;
    if (sPath.empty() || ::stat(sPath.c_str(), &st) != 0 || S_ISREG(st.st_mode)) {
        return std::string();
    }
    if (S_ISDIR(st.st_mode)) {
        return "a folder";
    }
    if (S_ISFIFO(st.st_mode)) {
        return "a named pipe";
    }
    if (S_ISSOCK(st.st_mode)) {
        return "a socket";
    }
    return "a device";  // character or block
}

FilePtr OpenRegularFile(const std::string& sPath)
{
    // Looking first keeps devices from being opened at all (opening some has
    // effects of its own); the check on the open descriptor closes the gap
    // in which the path could have been replaced meanwhile.
    if (!IsRegularFile(sPath)) {
        return FilePtr();
    }
    const int fd = ::open(sPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return FilePtr();
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return FilePtr();
    }
    // Reads of a regular file never wait; the flag only mattered for the open.
    const int nFlags = ::fcntl(fd, F_GETFL);
    if (nFlags != -1) {
        ::fcntl(fd, F_SETFL, nFlags & ~O_NONBLOCK);
    }
    std::FILE* pFile = ::fdopen(fd, "rb");
    if (pFile == nullptr) {
        ::close(fd);
    }
    return FilePtr(pFile);
}

bool ReadRegularFile(const std::string& sPath, std::string& sBytes, uint64_t nMaxBytes)
{
    sBytes.clear();
    FilePtr pFile = OpenRegularFile(sPath);
    if (!pFile) {
        return false;
    }
    struct stat st;
    if (::fstat(::fileno(pFile.get()), &st) == 0 && st.st_size > 0) {
        if (static_cast<uint64_t>(st.st_size) > nMaxBytes) {
            return false;
        }
        sBytes.reserve(static_cast<size_t>(st.st_size));
    }
    char buffer[65536];
    size_t nRead = 0;
    while ((nRead = std::fread(buffer, 1, sizeof(buffer), pFile.get())) > 0) {
        if (sBytes.size() + nRead > nMaxBytes) {
            return false;  // the file grew while it was read
        }
        sBytes.append(buffer, nRead);
    }
    return std::ferror(pFile.get()) == 0;
}

}  // namespace xgm
