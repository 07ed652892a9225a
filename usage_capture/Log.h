#pragma once
// The library's diagnostic log "Vorlog.log" in the user's temporary folder
// (TMPDIR, else /tmp): UTF-16 text, one line per message,
// "YYYY-MM-DD hh:mm:ss [pid] message" with CR LF. Lines from several threads
// are written one at a time; a folder or file that cannot be used drops the
// message. Library-internal.

#include <string>

namespace Vorlog {

// printf-style.
void writeLog(const char* pFormat, ...) __attribute__((format(printf, 1, 2)));

// The log file's path.
std::string logPath();

}  // namespace Vorlog
