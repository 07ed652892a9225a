#pragma once
// Where the recorder's control socket lives and how it is reached: the
// settings "Pipe", "PipeEvent", "Command" and "Site" (group "IPC" of
// Halvard/Vorlog, the user's settings before the system's), the default
// per-user folder, the checks that keep the connection to the user's own
// recorder, and the connect. Library-internal.

#include <string>

#include <sys/types.h>

namespace Vorlog {

// The setting's value from the user's settings, else the system's; "" when
// neither has it.
std::string readSetting(const char* pName);

// "$XDG_RUNTIME_DIR/vorlog", else "<TMPDIR or /tmp>/vorlog-<uid>".
std::string defaultEndpointFolder();
std::string defaultPipePath();   // <folder>/com.halvard.vorlog.control
std::string defaultEventPath();  // the same with ".event"

// Makes the folder (mode 0700) when it is missing; true when it is a real
// folder owned by this user that no one else may enter. Otherwise errno says
// why.
bool preparePrivateFolder(const std::string& sFolder);
std::string folderOf(const std::string& sPath);

// True when the process at the other end of the connected local socket runs
// as that user.
bool peerIsUser(int fd, uid_t uid);

// A connected local stream socket to the path, or -1 with errno set.
int connectLocal(const std::string& sPath);

}  // namespace Vorlog
