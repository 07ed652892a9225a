#pragma once
// Opening files that come from outside for reading. Only regular files are
// opened: a folder, a device (/dev/zero, a terminal), a pipe or a socket is
// refused before anything is read from it, and opening never blocks (a pipe
// without a writer would hold a plain open forever). Symbolic links are
// followed to what they name, which then has to be a regular file too.
//
// Paths are UTF-8.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace xgm {

struct FileCloser
{
    void operator()(std::FILE* pFile) const
    {
        if (pFile != nullptr) {
            std::fclose(pFile);
        }
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The regular file at sPath, open for binary reading; null when the path
// names anything else or cannot be opened.
FilePtr OpenRegularFile(const std::string& sPath);

// True when sPath names a regular file (after following links).
bool IsRegularFile(const std::string& sPath);

// What sPath names when that is there but is not a regular file, for a
// message: "a folder", "a named pipe", "a device" or "a socket" (after
// following links). Empty for a regular file and for a path that names
// nothing.
std::string NonRegularFileKind(const std::string& sPath);

// Reads the whole regular file into sBytes (replacing its contents). False
// when the file cannot be opened as OpenRegularFile says, cannot be read to
// its end, or holds more than nMaxBytes bytes.
bool ReadRegularFile(const std::string& sPath, std::string& sBytes, uint64_t nMaxBytes = UINT64_MAX);

}  // namespace xgm
