#pragma once
// Helpers shared by the text and binary format readers of MeshFileReader:
// opening a wide path, file sizes, progress reports, bounded integer parsing
// and path joining. Internal to the readers; not part of the public interface.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "base/RegularFile.h"

namespace xgm {

class ProgressMonitor;

namespace detail {

using xgm::FilePtr;

// The path in the file system's encoding (UTF-8); false when the wide path is
// not well-formed text.
bool NarrowPath(const std::wstring& sPath, std::string& sNarrow);
// Opens a regular file for binary reading (OpenRegularFile: folders, devices
// and pipes are refused, and nothing blocks); null on failure.
FilePtr OpenForReading(const std::wstring& sPath);
// The same for a path already in the file system's encoding.
FilePtr OpenForReading(const std::string& sNarrowPath);
// The one step through which every format reader opens its file: null, with
// sError set to "Cannot open file", when OpenForReading fails.
FilePtr OpenInputFile(const std::wstring& sPath, std::string& sError);
// 0 when the size cannot be determined.
uint64_t FileSize(FILE* pFile);
// The stream position, 0 when it cannot be determined.
uint64_t FilePosition(FILE* pFile);
unsigned ClampToUnsigned(uint64_t n);

// SetText of the translated text, when a monitor is set.
void ReportText(ProgressMonitor* pProgress, const char* pText);
// The two numbers as "%1"/"%2" arguments, then the progress value and the
// translated text, when a monitor is set.
void ReportCounts(ProgressMonitor* pProgress, unsigned nFirst, unsigned nSecond, const char* pText, uint64_t nBytes);
// Range = file size, value 0, when a monitor is set.
void ReportRange(ProgressMonitor* pProgress, FILE* pFile);

// The C integer conversion (leading white space, optional sign, digits; no
// digits give 0), saturated to the int64 range instead of overflowing.
int64_t ParseInteger(const char* pText);
// A parsed value as a 0-based element id: values outside 0 .. 0xFFFFFFFE
// become 0xFFFFFFFF, which no vertex ever has.
uint32_t ToIndex(int64_t nValue);

// The folder part of a path, without its last separator ('/' or '\'); empty
// for a bare file name.
std::string FolderOf(const std::string& sPath);
// The folder joined with the name: a '/' between them unless the folder is
// empty or ends in a separator, or the name begins with one.
std::string JoinPath(const std::string& sFolder, const std::string& sName);
// The path of the file that sName (from inside a file, such as a material
// library or texture name) names relative to sFolder, when it stays inside
// that folder: '/' and '\' both separate folders, empty and "." parts are
// dropped and ".." goes up one level. An absolute name counts only when it
// names a file inside sFolder. False, leaving sPath alone, for a name that is
// empty, holds a NUL byte, names a drive ("C:") or network share, climbs
// above sFolder or names a place outside it.
bool ResolveInsideFolder(const std::string& sFolder, const std::string& sName, std::string& sPath);

}  // namespace detail
}  // namespace xgm
