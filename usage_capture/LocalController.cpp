#include "LocalController.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "LocalEndpoint.h"
#include "Log.h"

namespace Vorlog {

namespace {

const char kDefaultSite[] = "https://www.vorlog.example";
// A recorder that stops reading does not hold the host's thread for ever.
const int kWriteTimeoutSeconds = 5;
const int kAnnouncePauseMs = 100;

void Signal(int fd)
{
    const std::uint64_t nOne = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd, &nOne, sizeof(nOne));
}

void Drain(int fd)
{
    std::uint64_t nCount = 0;
    [[maybe_unused]] const ssize_t n = ::read(fd, &nCount, sizeof(nCount));
}

std::string PipePath()
{
    const std::string sPath = readSetting("Pipe");
    return sPath.empty() ? defaultPipePath() : sPath;
}

std::string EventPath()
{
    const std::string sPath = readSetting("PipeEvent");
    return sPath.empty() ? defaultEventPath() : sPath;
}

std::string BaseName(const std::string& sPath)
{
    const std::size_t nSlash = sPath.find_last_of('/');
    return nSlash == std::string::npos ? sPath : sPath.substr(nSlash + 1);
}

std::string ProgramPath()
{
    char sPath[4096];
    const ssize_t n = ::readlink("/proc/self/exe", sPath, sizeof(sPath) - 1);
    return n > 0 ? std::string(sPath, static_cast<std::size_t>(n)) : std::string();
}

std::string LibraryPath()
{
    std::ifstream maps("/proc/self/maps");
    const auto pSelf = reinterpret_cast<std::uintptr_t>(&LibraryPath);
    std::string sLine;
    while (std::getline(maps, sLine)) {
        unsigned long long nFrom = 0;
        unsigned long long nTo = 0;
        if (std::sscanf(sLine.c_str(), "%llx-%llx", &nFrom, &nTo) == 2 && pSelf >= nFrom && pSelf < nTo) {
            const std::size_t nPath = sLine.find('/');
            return nPath == std::string::npos ? std::string() : sLine.substr(nPath);
        }
    }
    return std::string();
}

}  // namespace

LocalController::LocalController()
{
    writeLog("Executable: \"%s\"", ProgramPath().c_str());
    writeLog("Library: \"%s\"", LibraryPath().c_str());
}

LocalController::~LocalController()
{
    if (m_Reader.joinable() || m_nStopEvent >= 0 || isPipeOpen() || m_pHost != nullptr) {
        closeTransport();
    }
}

Error LocalController::openTransport()
{
    writeLog("IPC Startup");
    const std::string sEventPath = EventPath();
    writeLog("IPC Pipe Event: \"%s\"", sEventPath.c_str());
    const std::string sPipePath = PipePath();
    const bool bDefaultFolder = folderOf(sPipePath) == defaultEndpointFolder();
    if (bDefaultFolder && !preparePrivateFolder(defaultEndpointFolder())) {
        writeLog("IPC Startup FAILED (%lu)", static_cast<unsigned long>(errno));
        closeTransport();
        return ConnectionFailed;
    }
    m_sEventName = BaseName(sEventPath);
    m_nWatch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    m_nStopEvent = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_nConnectedEvent = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_nWatch < 0 || m_nStopEvent < 0 || m_nConnectedEvent < 0 ||
        ::inotify_add_watch(m_nWatch, folderOf(sEventPath).c_str(),
                            IN_CREATE | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
        writeLog("IPC Startup FAILED (%lu)", static_cast<unsigned long>(errno));
        closeTransport();
        return ConnectionFailed;
    }
    struct stat info {};
    m_bAnnounced = ::stat(sEventPath.c_str(), &info) == 0;
    m_pHost = new QObject;

    unsigned long nKeptError = 0;
    Error result = openPipe(false);
    if (result == Ok) {
        Signal(m_nConnectedEvent);
    } else {
        nKeptError = static_cast<unsigned long>(errno);
        result = startRecorder();
        if (result != Ok) {
            nKeptError = static_cast<unsigned long>(errno);
        }
    }
    m_Reader = std::thread([this] { readerLoop(); });
    if (result != Ok) {
        writeLog("IPC Startup FAILED (%lu)", nKeptError);
        closeTransport();
        return ConnectionFailed;
    }
    return Ok;
}

Error LocalController::closeTransport()
{
    writeLog("IPC Shutdown");
    if (m_Reader.joinable()) {
        Signal(m_nStopEvent);
        m_Reader.join();
    }
    for (int* pFd : {&m_nWatch, &m_nStopEvent, &m_nConnectedEvent}) {
        if (*pFd >= 0) {
            ::close(*pFd);
            *pFd = -1;
        }
    }
    if (isPipeOpen()) {
        closePipe();
        writeLog("IPC Pipe CLOSED");
    }
    delete m_pHost;
    m_pHost = nullptr;
    return Ok;
}

Error LocalController::openPipe(bool bStartRecorder)
{
    if (isPipeOpen()) {
        return Ok;
    }
    const std::string sPath = PipePath();
    writeLog("IPC Pipe: \"%s\"", sPath.c_str());
    if (sPath.empty() || sPath[0] != '/' || !preparePrivateFolder(folderOf(sPath))) {
        // Only the user's own folder is trusted: a socket elsewhere could
        // belong to anyone.
        const int nError = sPath.empty() || sPath[0] != '/' ? EINVAL : errno;
        writeLog("IPC Pipe NOT OPENED (%lu)", static_cast<unsigned long>(nError));
        errno = nError;
        return ConnectionFailed;
    }
    const int fd = connectLocal(sPath);
    if (fd < 0) {
        const int nError = errno;
        if ((nError == ENOENT || nError == ECONNREFUSED) && bStartRecorder) {
            return startRecorder();
        }
        writeLog("IPC Pipe NOT OPENED (%lu)", static_cast<unsigned long>(nError));
        errno = nError;
        return ConnectionFailed;
    }
    if (!peerIsUser(fd, ::geteuid())) {
        ::close(fd);
        writeLog("IPC Pipe NOT OPENED (%lu)", static_cast<unsigned long>(EPERM));
        errno = EPERM;
        return ConnectionFailed;
    }
    timeval timeout{kWriteTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    {
        std::lock_guard<std::mutex> lock(m_PipeMutex);
        m_nPipe = fd;
        ++m_nConnection;
    }
    writeLog("IPC Pipe OPENED (hPipe=%lu)", static_cast<unsigned long>(fd));
    onConnected();
    return Ok;
}

Error LocalController::startRecorder()
{
    const std::string sCommand = readSetting("Command");
    if (sCommand.empty()) {
        writeLog("IPC MISSING VALUE \"%s\" in \"HKEY_LOCAL_MACHINE\\%s\"", "Command", "Software\\Halvard\\Vorlog\\IPC");
        errno = ENOENT;
        return ConnectionFailed;
    }
    QStringList vArguments = QProcess::splitCommand(QString::fromStdString(sCommand));
    if (vArguments.isEmpty()) {
        errno = EINVAL;
        writeLog("IPC CreateProcess() FAILED (%ld)", static_cast<long>(errno));
        return ConnectionFailed;
    }
    const QString sProgram = vArguments.takeFirst();
    const QFileInfo program(sProgram);
    const QString sFolder = program.isAbsolute() && program.dir().exists() ? program.absolutePath() : QDir::currentPath();
    writeLog("IPC Command: %s", sCommand.c_str());
    qint64 nPid = 0;
    if (!QProcess::startDetached(sProgram, vArguments, sFolder, &nPid)) {
        errno = ENOEXEC;
        writeLog("IPC CreateProcess() FAILED (%ld)", static_cast<long>(errno));
        return ConnectionFailed;
    }
    writeLog("IPC CreateProcess() SUCCEEDED (PID = %lu)", static_cast<unsigned long>(nPid));
    return Ok;
}

Error LocalController::connectToRecorder(bool bStartRecorder)
{
    if (isPipeOpen()) {
        return Ok;
    }
    const Error result = openPipe(bStartRecorder);
    if (result != Ok) {
        writeLog("IPC Connection FAILED");
        return result;
    }
    if (isPipeOpen()) {
        writeLog("IPC Connection SUCCEEDED");
        Signal(m_nConnectedEvent);
    }
    return Ok;
}

Error LocalController::ensureConnected()
{
    return connectToRecorder(true);
}

Error LocalController::writeFrame(const std::string& frame)
{
    if (!isPipeOpen()) {
        return PipeClosed;
    }
    const char* pBytes = frame.c_str();
    std::size_t nLeft = frame.size() + 1;  // with its NUL
    while (nLeft > 0) {
        const ssize_t nWritten = ::send(m_nPipe, pBytes, nLeft, MSG_NOSIGNAL);
        if (nWritten < 0 && errno == EINTR) {
            continue;
        }
        if (nWritten <= 0) {
            writeLog("IPC Pipe WRITE ERROR (%lu)", static_cast<unsigned long>(nWritten < 0 ? errno : EPIPE));
            closePipe();
            writeLog("IPC Pipe CLOSED");
            return PipeClosed;
        }
        pBytes += nWritten;
        nLeft -= static_cast<std::size_t>(nWritten);
    }
    return Ok;
}

void LocalController::closePipe()
{
    std::lock_guard<std::mutex> lock(m_PipeMutex);
    if (m_nPipe >= 0) {
        // Shutting the socket down ends the reader's copy's reads too.
        ::shutdown(m_nPipe, SHUT_RDWR);
        ::close(m_nPipe);
        m_nPipe = -1;
    }
}

void LocalController::onDisconnected()
{
    Controller::onDisconnected();
    writeLog("IPC Pipe DISCONNECTED");
    if (isPipeOpen()) {
        closePipe();
        writeLog("IPC Pipe CLOSED");
    }
}

void LocalController::onPipeBroken(std::uint64_t nConnection)
{
    // A report about an earlier connection must not close a newer one.
    if (m_bHandlingBroken || (isPipeOpen() && nConnection != m_nConnection)) {
        return;
    }
    m_bHandlingBroken = true;
    onDisconnected();
    m_bHandlingBroken = false;
}

void LocalController::onRecorderAnnounced()
{
    if (m_bHandlingAnnounced) {
        return;
    }
    m_bHandlingAnnounced = true;
    connectToRecorder(false);
    if (!isPipeOpen()) {
        m_bAnnounced = false;
    }
    m_bHandlingAnnounced = false;
}

bool LocalController::waitForStop(int nMilliseconds)
{
    pollfd stop{m_nStopEvent, POLLIN, 0};
    return ::poll(&stop, 1, nMilliseconds) > 0;
}

void LocalController::readerLoop()
{
    std::vector<char> vBuffer(1024);
    std::size_t nHeld = 0;
    int nRead = -1;
    std::uint64_t nConnection = 0;
    QObject* pHost = m_pHost;
    for (;;) {
        if (nRead < 0) {
            pollfd vWaits[3] = {{m_nStopEvent, POLLIN, 0}, {m_nConnectedEvent, POLLIN, 0}, {m_nWatch, POLLIN, 0}};
            if (::poll(vWaits, 3, m_bAnnounced ? 0 : -1) < 0 && errno != EINTR) {
                break;
            }
            if (vWaits[0].revents != 0) {
                break;
            }
            if (vWaits[1].revents != 0) {
                Drain(m_nConnectedEvent);
                std::lock_guard<std::mutex> lock(m_PipeMutex);
                if (m_nPipe >= 0) {
                    nRead = ::fcntl(m_nPipe, F_DUPFD_CLOEXEC, 0);
                    nConnection = m_nConnection;
                    nHeld = 0;
                }
                continue;
            }
            if (vWaits[2].revents != 0) {
                alignas(inotify_event) char vEvents[4096];
                ssize_t nBytes;
                while ((nBytes = ::read(m_nWatch, vEvents, sizeof(vEvents))) > 0) {
                    for (char* p = vEvents; p < vEvents + nBytes;) {
                        const auto* pEvent = reinterpret_cast<const inotify_event*>(p);
                        if (pEvent->len > 0 && m_sEventName == pEvent->name) {
                            m_bAnnounced = true;
                        }
                        p += sizeof(inotify_event) + pEvent->len;
                    }
                }
            }
            if (m_bAnnounced) {
                QMetaObject::invokeMethod(pHost, [this] { onRecorderAnnounced(); }, Qt::QueuedConnection);
                if (waitForStop(kAnnouncePauseMs)) {
                    break;
                }
            }
            continue;
        }
        pollfd vWaits[2] = {{m_nStopEvent, POLLIN, 0}, {nRead, POLLIN, 0}};
        if (::poll(vWaits, 2, -1) < 0 && errno != EINTR) {
            break;
        }
        if (vWaits[0].revents != 0) {
            break;
        }
        if (vWaits[1].revents == 0) {
            continue;
        }
        const ssize_t nBytes = ::recv(nRead, vBuffer.data() + nHeld, vBuffer.size() - nHeld, MSG_DONTWAIT);
        if (nBytes < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (nBytes <= 0) {
            ::close(nRead);
            nRead = -1;
            QMetaObject::invokeMethod(pHost, [this, nConnection] { onPipeBroken(nConnection); }, Qt::QueuedConnection);
            if (waitForStop(kAnnouncePauseMs)) {
                break;
            }
            continue;
        }
        nHeld += static_cast<std::size_t>(nBytes);
        std::size_t nStart = 0;
        for (std::size_t i = 0; i < nHeld; ++i) {
            if (vBuffer[i] == '\0') {
                if (i > nStart) {
                    onMessage(std::string(vBuffer.data() + nStart, i - nStart));
                }
                nStart = i + 1;
            }
        }
        std::memmove(vBuffer.data(), vBuffer.data() + nStart, nHeld - nStart);
        nHeld -= nStart;
        if (nHeld == vBuffer.size()) {
            vBuffer.resize(vBuffer.size() * 2);
        }
    }
    if (nRead >= 0) {
        ::close(nRead);
    }
}

std::uint64_t LocalController::processId()
{
    return static_cast<std::uint64_t>(::getpid());
}

String LocalController::commandLine()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string sRaw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    QStringList vArguments;
    std::size_t nStart = 0;
    while (nStart < sRaw.size()) {
        std::size_t nEnd = sRaw.find('\0', nStart);
        if (nEnd == std::string::npos) {
            nEnd = sRaw.size();
        }
        QString sArgument = QString::fromLocal8Bit(sRaw.data() + nStart, static_cast<int>(nEnd - nStart));
        if (sArgument.contains(QLatin1Char(' ')) || sArgument.isEmpty()) {
            sArgument = QLatin1Char('"') + sArgument + QLatin1Char('"');
        }
        vArguments.append(sArgument);
        nStart = nEnd + 1;
    }
    const QString sLine = vArguments.join(QLatin1Char(' '));
    return String(reinterpret_cast<const unsigned short*>(sLine.utf16()));
}

std::uint64_t LocalController::tickCount()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t nMilliseconds =
        static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(nMilliseconds);
}

Error LocalController::openAddress(const std::string& address)
{
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(address))) ? Ok : OperationFailed;
}

std::string LocalController::siteAddress()
{
    std::string sSite = readSetting("Site");
    if (sSite.empty()) {
        sSite = kDefaultSite;
    }
    while (!sSite.empty() && sSite.back() == '/') {
        sSite.pop_back();
    }
    return sSite;
}

}  // namespace Vorlog
