#include "LocalEndpoint.h"

#include <QSettings>
#include <QString>
#include <QVariant>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Vorlog {

namespace {

const char kSettingsGroup[] = "IPC";
const char kEndpointName[] = "com.halvard.vorlog.control";

std::string ReadFrom(QSettings::Scope eScope, const char* pName)
{
    QSettings settings(eScope, QStringLiteral("Halvard"), QStringLiteral("Vorlog"));
    settings.setFallbacksEnabled(false);
    settings.beginGroup(QLatin1String(kSettingsGroup));
    const QVariant value = settings.value(QLatin1String(pName));
    return value.isValid() ? value.toString().toStdString() : std::string();
}

}  // namespace

std::string readSetting(const char* pName)
{
    const std::string sUser = ReadFrom(QSettings::UserScope, pName);
    return !sUser.empty() ? sUser : ReadFrom(QSettings::SystemScope, pName);
}

std::string defaultEndpointFolder()
{
    const char* pRuntime = std::getenv("XDG_RUNTIME_DIR");
    if (pRuntime != nullptr && pRuntime[0] == '/') {
        return std::string(pRuntime) + "/vorlog";
    }
    const char* pTemp = std::getenv("TMPDIR");
    const std::string sTemp = (pTemp != nullptr && pTemp[0] == '/') ? pTemp : "/tmp";
    return sTemp + "/vorlog-" + std::to_string(::geteuid());
}

std::string defaultPipePath()
{
    return defaultEndpointFolder() + "/" + kEndpointName;
}

std::string defaultEventPath()
{
    return defaultPipePath() + ".event";
}

std::string folderOf(const std::string& sPath)
{
    const std::size_t nSlash = sPath.find_last_of('/');
    if (nSlash == std::string::npos) {
        return ".";
    }
    return nSlash == 0 ? "/" : sPath.substr(0, nSlash);
}

bool preparePrivateFolder(const std::string& sFolder)
{
    if (::mkdir(sFolder.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat info {};
    if (::lstat(sFolder.c_str(), &info) != 0) {
        return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        errno = EACCES;
        return false;
    }
    return true;
}

bool peerIsUser(int fd, uid_t uid)
{
    struct ucred peer {};
    socklen_t nSize = sizeof(peer);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &nSize) != 0 || nSize != sizeof(peer)) {
        return false;
    }
    return peer.uid == uid;
}

int connectLocal(const std::string& sPath)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (sPath.empty() || sPath.size() >= sizeof(address.sun_path)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, sPath.c_str(), sPath.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        const int nError = errno;
        ::close(fd);
        errno = nError;
        return -1;
    }
    return fd;
}

}  // namespace Vorlog
