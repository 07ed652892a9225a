/*
 * Gives mesh file readers their shared groundwork: opening files, reporting progress, parsing
 * numbers and resolving the names of companion files. Wide paths are narrowed to UTF-8 before
 * opening, and byte counts are clamped to the unsigned range that the progress calls take. Names
 * found inside a file are split into parts and rejoined under a folder, so a name that climbs out
 * of it is refused. Failures come back as false, an empty pointer or a fallback value.
 */
#include "mesh/detail/MeshFileReaderCommon.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <vector>

#include "base/ProgressMonitor.h"
#include "base/TranslationProvider.h"

namespace xgm {
namespace detail {

// A conversion that throws becomes a plain false, so callers need no exception handling for a
// malformed path.
bool NarrowPath(const std::wstring& sPath, std::string& sNarrow)
{
    try {
        sNarrow = WideToUTF8(sPath);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

FilePtr OpenForReading(const std::wstring& sPath)
{
    std::string sNarrow;
    if (!NarrowPath(sPath, sNarrow)) {
        return FilePtr();
    }
    return OpenForReading(sNarrow);
}

FilePtr OpenForReading(const std::string& sNarrow)
{
    return OpenRegularFile(sNarrow);
}

// sError is written only on failure; a successful open leaves its earlier text in place.
FilePtr OpenInputFile(const std::wstring& sPath, std::string& sError)
{
    FilePtr pFile = OpenForReading(sPath);
    if (!pFile) {
        sError = "Cannot open file";
    }
    return pFile;
}

// Asks the descriptor instead of seeking, so the read position stays put. A result of 0 means
// either an empty file or an unknown size.
uint64_t FileSize(FILE* pFile)
{
    struct stat st;
    if (pFile == nullptr || ::fstat(fileno(pFile), &st) != 0 || st.st_size < 0) {
        return 0;
    }
    return static_cast<uint64_t>(st.st_size);
}

uint64_t FilePosition(FILE* pFile)
{
    const long nPos = pFile != nullptr ? std::ftell(pFile) : -1;
    return nPos < 0 ? 0 : static_cast<uint64_t>(nPos);
}

// Saturates instead of wrapping: 5 GiB becomes 0xFFFFFFFF, where a bare cast would give 1 GiB.
unsigned ClampToUnsigned(uint64_t n)
{
    return n > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<unsigned>(n);
}

void ReportText(ProgressMonitor* pProgress, const char* pText)
{
    if (pProgress != nullptr) {
        pProgress->SetText(WideToUTF8(Translate(pText)));
    }
}

// nBytes goes through the same clamp as the range set by ReportRange, so position and range stay
// on one scale.
void ReportCounts(ProgressMonitor* pProgress, unsigned nFirst, unsigned nSecond, const char* pText, uint64_t nBytes)
{
    if (pProgress != nullptr) {
        pProgress->SetTextArgs(nFirst, nSecond);
        pProgress->SetProgress(ClampToUnsigned(nBytes), Translate(pText));
    }
}

void ReportRange(ProgressMonitor* pProgress, FILE* pFile)
{
    if (pProgress != nullptr) {
        // An unknown size gives the range 0; the values then only count up.
        pProgress->SetStepCount(ClampToUnsigned(FileSize(pFile)));
        pProgress->SetCurrentStep(0);
    }
}

// Parsing stops at the first non-digit, so "12/7" gives 12. Text without leading digits gives 0,
// as does null.
int64_t ParseInteger(const char* pText)
{
    if (pText == nullptr) {
        return 0;
    }
    const char* p = pText;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') {
        ++p;
    }
    bool bNegative = false;
    if (*p == '+' || *p == '-') {
        bNegative = *p == '-';
        ++p;
    }
    int64_t nValue = 0;
    const int64_t kLimit = INT64_MAX / 10;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const int nDigit = *p - '0';
        // Tested before multiplying, because signed overflow is undefined. INT64_MAX ends in 7, so
        // at kLimit a digit of 8 saturates; with a minus sign that yields INT64_MIN, which is also
        // the exact value.
        if (nValue > kLimit || (nValue == kLimit && nDigit > 7)) {
            return bNegative ? INT64_MIN : INT64_MAX;
        }
        nValue = nValue * 10 + nDigit;
    }
    return bNegative ? -nValue : nValue;
}

// 0xFFFFFFFF marks an unusable index, so that value itself is refused too; 4294967294 is the
// largest that passes.
uint32_t ToIndex(int64_t nValue)
{
    return (nValue < 0 || nValue >= 0xFFFFFFFFll) ? 0xFFFFFFFFu : static_cast<uint32_t>(nValue);
}

// "a/b.obj" gives "a", and a bare "b.obj" gives an empty folder, which JoinPath then leaves out.
std::string FolderOf(const std::string& sPath)
{
    const size_t nSep = sPath.find_last_of("/\\");
    if (nSep == std::string::npos) {
        return std::string();
    }
    // A file in the root folder keeps the root as its folder.
    return nSep == 0 ? sPath.substr(0, 1) : sPath.substr(0, nSep);
}

std::string JoinPath(const std::string& sFolder, const std::string& sName)
{
    if (sFolder.empty()) {
        return sName;
    }
    const char cLast = sFolder.back();
    const bool bFolderEnds = cLast == '/' || cLast == '\\';
    const bool bNameStarts = !sName.empty() && (sName[0] == '/' || sName[0] == '\\');
    if (bFolderEnds || bNameStarts) {
        return sFolder + sName;
    }
    return sFolder + "/" + sName;
}

namespace {

// Adds the parts of sPath (separated by '/' or '\\') to vParts: empty and "."
// parts are dropped and ".." takes the last part back. False when ".." finds
// no part to take back.
bool AppendPathParts(const std::string& sPath, std::vector<std::string>& vParts)
{
    size_t nStart = 0;
    // Runs one step past the end so that the last part is stored without a trailing separator.
    for (size_t i = 0; i <= sPath.size(); ++i) {
        if (i < sPath.size() && sPath[i] != '/' && sPath[i] != '\\') {
            continue;
        }
        const std::string sPart = sPath.substr(nStart, i - nStart);
        nStart = i + 1;
        if (sPart.empty() || sPart == ".") {
            continue;
        }
        if (sPart == "..") {
            if (vParts.empty()) {
                return false;
            }
            vParts.pop_back();
            continue;
        }
        vParts.push_back(sPart);
    }
    return true;
}

std::string JoinParts(const std::vector<std::string>& vParts, size_t nFirst)
{
    std::string s;
    for (size_t i = nFirst; i < vParts.size(); ++i) {
        if (!s.empty()) {
            s += "/";
        }
        s += vParts[i];
    }
    return s;
}

// The folder as absolute path parts (a relative folder counts from the
// working folder).
bool AbsoluteFolderParts(const std::string& sFolder, std::vector<std::string>& vParts)
{
    // The working folder's parts go in first, so a leading ".." can take them back: "../x" under
    // "/home/u" gives home, x.
    if (sFolder.empty() || sFolder[0] != '/') {
        char buffer[4096];
        if (::getcwd(buffer, sizeof(buffer)) == nullptr || !AppendPathParts(buffer, vParts)) {
            return false;
        }
    }
    return AppendPathParts(sFolder, vParts);
}

}  // namespace

// sPath is written only on success. Relative names may contain ".." as long as they never climb
// above the folder: "a/../b.png" resolves to "b.png".
bool ResolveInsideFolder(const std::string& sFolder, const std::string& sName, std::string& sPath)
{
    // An embedded null character would cut the path short once it is passed on as a C string.
    if (sName.empty() || sName.find('\0') != std::string::npos || sName[0] == '\\') {
        return false;
    }
    const bool bDrive = sName.size() >= 2 && sName[1] == ':' &&
                        ((sName[0] >= 'A' && sName[0] <= 'Z') || (sName[0] >= 'a' && sName[0] <= 'z'));
    if (bDrive) {
        return false;
    }
    if (sName[0] == '/') {
        // An absolute name is used only when it names a file inside the folder
        // (our own writer names textures that way).
        std::vector<std::string> vFolder;
        std::vector<std::string> vName;
        // Whole parts are compared, so "/data/mesh2/a.png" is not inside "/data/mesh". The size
        // test refuses the folder itself and keeps std::equal within vName.
        if (!AbsoluteFolderParts(sFolder, vFolder) || !AppendPathParts(sName, vName) ||
            vName.size() <= vFolder.size() || !std::equal(vFolder.begin(), vFolder.end(), vName.begin())) {
            return false;
        }
        // Only the parts below the folder are kept and joined to sFolder as given, so a relative
        // folder yields a relative path.
        sPath = JoinPath(sFolder, JoinParts(vName, vFolder.size()));
        return true;
    }
    std::vector<std::string> vParts;
    if (!AppendPathParts(sName, vParts) || vParts.empty()) {
        return false;  // above the folder, or the folder itself
    }
    sPath = JoinPath(sFolder, JoinParts(vParts, 0));
    return true;
}

}  // namespace detail
}  // namespace xgm
