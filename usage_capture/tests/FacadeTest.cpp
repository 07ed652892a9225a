// The facade, the recorder protocol and the local transport against a
// stand-in recorder listening on a local socket in a private folder: the
// handshake and its receipts, waypoint reports and the stored registration,
// the recorder's state reports and the observers, lost connections, a
// recorder started from its command and the frames kept meanwhile, the pages
// opened without a recorder (caught by a URL handler), and the log.

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Facade.h"
#include "LocalEndpoint.h"
#include "Log.h"
#include "ProgramFolder.h"
#include "String.h"
#include "Variant.h"
#include "Waypoint.h"
#include "Waypoints.h"

namespace {

using Vorlog::Facade;
using Vorlog::String;
using Vorlog::Variant;

// The test's own temporary folder (the log goes there) and settings files,
// fixed before anything reads them; removed when the program ends.
struct ScratchFolder
{
    // An unset or empty TMPDIR falls back to /tmp; with /var/t the folder becomes
    // /var/t/vorlog-tests- and six characters. TMPDIR then points at the new folder and
    // XDG_RUNTIME_DIR is dropped, so code that asks for either is not led to the user's own
    // session.
    ScratchFolder()
    {
        const char* pTmp = std::getenv("TMPDIR");
        std::string sTemplate = std::string(pTmp != nullptr && *pTmp != '\0' ? pTmp : "/tmp") + "/vorlog-tests-XXXXXX";
        // mkdtemp writes the final name over the X characters, so it needs the string's own
        // buffer; sTemplate holds the real path from here on.
        if (::mkdtemp(sTemplate.data()) == nullptr) {
            std::perror(sTemplate.c_str());
            // Going on without the folder would let the tests write to the user's own settings.
            std::abort();
        }
        sPath = QString::fromLocal8Bit(sTemplate.c_str());
        ::setenv("TMPDIR", sTemplate.c_str(), 1);
        ::unsetenv("XDG_RUNTIME_DIR");
        // Has to precede the first QSettings object, as objects that exist already keep their old
        // path.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, sPath + "/user");
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, sPath + "/system");
    }
    ~ScratchFolder()
    {
        // With an error code, a failed removal is noted there instead of being thrown out of a
        // destructor.
        std::error_code error;
        std::filesystem::remove_all(sPath.toLocal8Bit().constData(), error);
    }
    QString sPath;
};

// The static is built on the first call, and later calls just return its path, so Application and
// single tests can ask for it in whatever order they run.
const QString& Scratch()
{
    static const ScratchFolder s_Scratch;
    return s_Scratch.sPath;
}

// Before any fixture makes its temporary folders.
const QString& g_sScratch = Scratch();

// Qt refers to argc and argv for as long as the application object lives, hence the statics. The
// object is made once and not deleted; Scratch comes first so that Qt starts in the changed
// environment.
QGuiApplication& Application()
{
    Scratch();
    static int s_nArgc = 1;
    static char s_sName[] = "vorlog_tests";
    static char* s_vArgv[] = {s_sName, nullptr};
    static QGuiApplication* s_pApp = new QGuiApplication(s_nArgc, s_vArgv);
    return *s_pApp;
}

// An empty value removes the key, which is how SetUp makes Command a missing value. sync writes
// the change out, so that a QSettings object made elsewhere can find it.
void SetSetting(const char* pName, const QString& sValue)
{
    QSettings settings(QSettings::UserScope, QStringLiteral("Halvard"), QStringLiteral("Vorlog"));
    if (sValue.isEmpty()) {
        settings.remove(QStringLiteral("IPC/") + pName);
    } else {
        settings.setValue(QStringLiteral("IPC/") + pName, sValue);
    }
    settings.sync();
}

// The log is UTF-16 with two bytes to a unit: 400 bytes give 200 units, and an odd last byte is
// dropped. fromUtf16 takes up the byte order mark, so the text begins with the first line. A log
// that cannot be opened reads as empty, and a wait on its content goes on polling.
QString LogText()
{
    QFile file(QString::fromStdString(Vorlog::logPath()));
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    const QByteArray bytes = file.readAll();
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

// Keeps the frames it receives, split at their NULs, and sends messages.
class FakeRecorder
{
public:
    explicit FakeRecorder(const QString& sPath = QString()) : m_sPath(sPath) {}

    // Connections and bytes are noticed while the event loop of the test's thread turns, as it
    // does in the Wait methods. A failed ASSERT_TRUE leaves this function, not the test that
    // called it.
    void Listen()
    {
        // A socket file left over at the path would make listen fail.
        QLocalServer::removeServer(m_sPath);
        ASSERT_TRUE(m_Server.listen(m_sPath));
        QObject::connect(&m_Server, &QLocalServer::newConnection, [this] {
            // The latest connection replaces the former one. The socket is owned by m_Server, so
            // it is not deleted here.
            m_pSocket = m_Server.nextPendingConnection();
            ++nConnections;
            QObject::connect(m_pSocket, &QLocalSocket::readyRead, [this] {
                // One read may hold several frames or end inside one: from A, NUL, B, NUL, C the
                // loop takes A and B, and C waits in m_Buffer for its own NUL.
                m_Buffer += m_pSocket->readAll();
                int nEnd;
                while ((nEnd = m_Buffer.indexOf('\0')) >= 0) {
                    vFrames.push_back(m_Buffer.left(nEnd).toStdString());
                    m_Buffer.remove(0, nEnd + 1);
                }
            });
        });
    }
    // The recorder's announcement that its socket listens.
    void Announce(const QString& sEventPath)
    {
        QFile event(sEventPath);
        ASSERT_TRUE(event.open(QIODevice::WriteOnly));
        event.write("up");
    }
    // Counts connections from the start, so a test asks for 2 after a Drop. The pointer is tested
    // too, because Drop clears it while the count stays.
    bool WaitForConnection(int nCount = 1)
    {
        return QTest::qWaitFor([&] { return nConnections >= nCount && m_pSocket != nullptr; }, 5000);
    }
    // Waits for at least nCount frames over all connections; to rule out extra ones a test has to
    // compare vFrames itself.
    bool WaitForFrames(std::size_t nCount)
    {
        return QTest::qWaitFor([&] { return vFrames.size() >= nCount; }, 5000);
    }
    // The closing NUL must be part of bytes. A QByteArray made from a plain literal stops at the
    // first NUL, so such messages give their length: "recording-state:ready" has 21 characters and
    // goes out as 22 bytes.
    void Send(const QByteArray& bytes)
    {
        m_pSocket->write(bytes);
        m_pSocket->flush();
    }
    // The server goes on listening, so the host can connect again.
    void Drop()
    {
        m_pSocket->abort();
        m_pSocket = nullptr;
    }

    int nConnections = 0;
    std::vector<std::string> vFrames;

private:
    QString m_sPath;
    QLocalServer m_Server;
    QLocalSocket* m_pSocket = nullptr;
    QByteArray m_Buffer;
};

// A recorder reading on a thread of its own, for bursts larger than a
// socket's buffer (the host writes them while the test's thread waits).
class ThreadedRecorder
{
public:
    // Serves a single client: one accept, then reads until the peer closes. The checks are EXPECT
    // because the ASSERT macros return, which a constructor does not allow.
    explicit ThreadedRecorder(const QString& sPath)
    {
        m_nServer = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // Leaves the last byte of the zeroed field alone, so the path stays terminated; a longer
        // one is cut.
        std::strncpy(address.sun_path, sPath.toLocal8Bit().constData(), sizeof(address.sun_path) - 1);
        ::unlink(address.sun_path);
        EXPECT_EQ(::bind(m_nServer, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        EXPECT_EQ(::listen(m_nServer, 4), 0);
        // The socket listens before the thread starts, so a client can connect as soon as the
        // constructor is done.
        m_Thread = std::thread([this] {
            const int fd = ::accept(m_nServer, nullptr, nullptr);
            std::string sHeld;
            char vBuffer[4096];
            ssize_t n;
            while (fd >= 0 && (n = ::read(fd, vBuffer, sizeof(vBuffer))) > 0) {
                sHeld.append(vBuffer, static_cast<std::size_t>(n));
                std::size_t nEnd;
                while ((nEnd = sHeld.find('\0')) != std::string::npos) {
                    // The lock covers m_vFrames, which Frames reads from the test's thread; sHeld
                    // belongs to this thread alone.
                    std::lock_guard<std::mutex> lock(m_Mutex);
                    m_vFrames.push_back(sHeld.substr(0, nEnd));
                    sHeld.erase(0, nEnd + 1);
                }
            }
            if (fd >= 0) {
                ::close(fd);
            }
        });
    }
    // The order matters. The shutdown wakes a thread still waiting in accept, cleanup ends a
    // connection it is reading, and after that join can return. The descriptor is closed last,
    // when the thread no longer uses it.
    ~ThreadedRecorder()
    {
        ::shutdown(m_nServer, SHUT_RDWR);
        Facade::cleanup();  // ends the connection the thread reads
        m_Thread.join();
        ::close(m_nServer);
    }
    // Returns a copy, so the caller can look through it while the thread adds more.
    std::vector<std::string> Frames()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_vFrames;
    }

private:
    int m_nServer = -1;
    std::thread m_Thread;
    std::mutex m_Mutex;
    std::vector<std::string> m_vFrames;
};

// setUrlHandler finds the slot by its name, so "Open" must match the method below, and the class
// needs Q_OBJECT. The destructor gives the scheme back, or Qt would keep a pointer to a dead
// object.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    std::vector<QUrl> vOpened;

public slots:
    void Open(const QUrl& url) { vOpened.push_back(url); }
};

// The counters are atomic so that the test can read them while another thread raises them.
class CountingObserver : public Vorlog::FacadeObserver
{
public:
    void captureStarted() override { ++nStarted; }
    void capturePaused() override { ++nPaused; }
    void captureResumed() override { ++nResumed; }
    void captureStopped() override { ++nStopped; }
    std::atomic<int> nStarted{0}, nPaused{0}, nResumed{0}, nStopped{0};
};

// Moves on by one character after a hit, so overlapping hits count: "aa" is found twice in "aaa".
int Count(const std::string& sText, const std::string& sPart)
{
    int n = 0;
    for (std::size_t i = sText.find(sPart); i != std::string::npos; i = sText.find(sPart, i + 1)) {
        ++n;
    }
    return n;
}

class FacadeTest : public ::testing::Test
{
protected:
    // Each test has a folder of its own, so it cannot meet an earlier test's socket. The settings
    // files are shared, so all four values are set again here and a test may change them freely.
    // With Command removed and no recorder listening, initialize has nothing to start.
    void SetUp() override
    {
        Application();
        ASSERT_TRUE(m_Folder.isValid());
        sPipe = m_Folder.path() + "/recorder.sock";
        sEvent = m_Folder.path() + "/recorder.event";
        SetSetting("Pipe", sPipe);
        SetSetting("PipeEvent", sEvent);
        SetSetting("Command", QString());
        SetSetting("Site", QStringLiteral("https://recorder.test"));
        sPid = std::to_string(::getpid());
    }
    // Runs after a failed ASSERT as well, so the next test starts uninitialized. If the test has
    // already cleaned up, this call is merely refused.
    void TearDown() override { Facade::cleanup(); }

    // The three frames that open a connection carry consecutive receipts: Handshake(5) expects 5,
    // 6 and 7. Their closing NULs are missing because the recorders cut them off.
    std::vector<std::string> Handshake(int nFirst) const
    {
        return {"CONNECT\nreceipt:" + std::to_string(nFirst) + "\nprocess-id:" + sPid + "\n",
                "SUBSCRIBE\nreceipt:" + std::to_string(nFirst + 1) + "\n",
                "SEND\nreceipt:" + std::to_string(nFirst + 2) + "\nquery:recording-state\n"};
    }

    QTemporaryDir m_Folder;  // made 0700
    QString sPipe;
    QString sEvent;
    std::string sPid;
};

TEST_F(FacadeTest, BeforeInitializeEveryOperationIsRefusedAndWaypointsAreStillFreed)
{
    EXPECT_EQ(Facade::cleanup(), Vorlog::NotInitialized);
    EXPECT_EQ(Facade::showUtility(), Vorlog::NotInitialized);
    EXPECT_EQ(Facade::startCapture(), Vorlog::NotInitialized);
    // The state is tested before the argument: null gives NotInitialized here, and InvalidArgument
    // once the facade is initialized.
    EXPECT_EQ(Facade::addObserver(nullptr), Vorlog::NotInitialized);
    EXPECT_FALSE(Facade::isInitialized());
    EXPECT_FALSE(Facade::canStartCapture());
    EXPECT_EQ(Facade::currentTime(), 0u);
    EXPECT_EQ(Facade::elapsedTimeSince(0), 0u);
    Vorlog::Waypoint* pWaypoint = Facade::Waypoints::toolStarted(String(L"Brush"), Variant());
    // currentTime is 0 at this point, so stamp and duration are 0 too, yet the factories work as
    // usual.
    EXPECT_EQ(pWaypoint->time(), 0u);
    EXPECT_EQ(Facade::Waypoints::toolFinished(pWaypoint)->duration(), 0u);
    // The facade takes the waypoint over: the leak checker sees it freed.
    EXPECT_EQ(Facade::waypointReached(pWaypoint), Vorlog::NotInitialized);
}

TEST_F(FacadeTest, TheHandshakeRunsOnceAndReceiptsStartAtOne)
{
    FakeRecorder recorder(sPipe);
    recorder.Listen();
    EXPECT_EQ(Facade::initialize(), Vorlog::Ok);
    EXPECT_EQ(Facade::initialize(), Vorlog::Ok);
    EXPECT_TRUE(Facade::isInitialized());
    // The refused null uses up no receipt: the request after it gets 4, right behind the
    // handshake.
    EXPECT_EQ(Facade::waypointReached(nullptr), Vorlog::InvalidArgument);
    EXPECT_EQ(Facade::showUtility(), Vorlog::Ok);
    EXPECT_EQ(Facade::stopCapture(), Vorlog::Ok);
    EXPECT_EQ(Facade::openFAQ(), Vorlog::Ok);
    EXPECT_EQ(Facade::cleanup(), Vorlog::Ok);
    EXPECT_FALSE(Facade::isInitialized());
    // Bytes written before cleanup stay readable in the socket. Three handshake frames, three
    // requests and the DISCONNECT make seven.
    ASSERT_TRUE(recorder.WaitForFrames(7));
    EXPECT_EQ(recorder.nConnections, 1);
    std::vector<std::string> vExpected = Handshake(1);
    vExpected.push_back("SEND\nreceipt:4\naction:show-window\nprocess-id:" + sPid + "\n");
    vExpected.push_back("SEND\nreceipt:5\naction:stop-recording\n");
    vExpected.push_back("SEND\nreceipt:6\naction:open-FAQ\n");
    vExpected.push_back("DISCONNECT\nreceipt:7\n");
    EXPECT_EQ(recorder.vFrames, vExpected);
}

TEST_F(FacadeTest, TheRegistrationGainsOneCommandLineAndIsSentAgainAfterAReconnection)
{
    FakeRecorder recorder(sPipe);
    recorder.Listen();
    ASSERT_EQ(Facade::initialize(), Vorlog::Ok);
    ASSERT_TRUE(recorder.WaitForConnection());
    Vorlog::Waypoint* pProduct = Facade::Waypoints::registerProduct(String(L"Fennic"), String(L"0"),
                                                                    String(L"11"), String(L"www.fennic.example"));
    // Returns the pointer it was given, so the result can be ignored.
    Facade::Waypoints::productLanguage(pProduct, String(L"en-US"));
    EXPECT_EQ(Facade::waypointReached(pProduct), Vorlog::Ok);
    ASSERT_TRUE(recorder.WaitForFrames(4));
    // Places 0 to 2 are the handshake.
    const std::string sReport = recorder.vFrames[3];
    EXPECT_EQ(sReport.rfind("SEND\nreceipt:4\nreport:waypoint\n\n<waypoint category=\"Products\"", 0), 0u) << sReport;
    // registerProduct writes no command line, so the one counted here was added on the way to the
    // recorder.
    EXPECT_EQ(Count(sReport, "ProductCommandLine"), 1);
    EXPECT_NE(sReport.find("vorlog_tests"), std::string::npos);
    EXPECT_EQ(Count(sReport, "en-US"), 1);

    // The recorder goes away and comes back: the handshake, then the stored
    // registration with still one command line.
    recorder.Drop();
    // Waits until the host has noticed the loss, so that the announcement finds it disconnected.
    ASSERT_TRUE(QTest::qWaitFor([] { return LogText().contains("IPC Pipe DISCONNECTED"); }, 5000));
    recorder.Announce(sEvent);
    ASSERT_TRUE(recorder.WaitForConnection(2));
    ASSERT_TRUE(recorder.WaitForFrames(8));
    // Receipts run on across connections: 1 to 4 are used, so the handshake takes 5 to 7 and the
    // registration 8. In vFrames they stand at places 4 to 7.
    const std::vector<std::string> vHandshake = Handshake(5);
    EXPECT_EQ(std::vector<std::string>(recorder.vFrames.begin() + 4, recorder.vFrames.begin() + 7), vHandshake);
    EXPECT_EQ(recorder.vFrames[7].rfind("SEND\nreceipt:8\nreport:waypoint\n", 0), 0u);
    EXPECT_EQ(Count(recorder.vFrames[7], "ProductCommandLine"), 1);
    EXPECT_TRUE(LogText().contains("IPC Connection SUCCEEDED"));
}

TEST_F(FacadeTest, TheRecordersStateReportsSetTheFlagsAndTellTheObservers)
{
    FakeRecorder recorder(sPipe);
    recorder.Listen();
    ASSERT_EQ(Facade::initialize(), Vorlog::Ok);
    ASSERT_TRUE(recorder.WaitForConnection());
    CountingObserver observer;
    EXPECT_EQ(Facade::addObserver(nullptr), Vorlog::InvalidArgument);
    ASSERT_EQ(Facade::addObserver(&observer), Vorlog::Ok);
    ASSERT_EQ(Facade::addObserver(&observer), Vorlog::Ok);  // once only

    recorder.Send(QByteArray("recording-state:ready", 22));
    ASSERT_TRUE(QTest::qWaitFor([] { return Facade::canStartCapture(); }, 5000));
    // A trailing blank is not the word.
    recorder.Send(QByteArray("recording-state:started \0", 25));
    // Two messages in one write, the first with a receipt answer.
    recorder.Send(QByteArray("receipt-id:3\nrecording-state:started\0recording-state:paused\0", 60));
    // Messages are handled in order, so once the pause is counted the earlier ones are done.
    // nStarted at 1 then covers both the word with a trailing blank and the observer that was
    // added twice.
    ASSERT_TRUE(QTest::qWaitFor([&] { return observer.nPaused == 1; }, 5000));
    EXPECT_EQ(observer.nStarted, 1);
    EXPECT_TRUE(Facade::isCapturePaused());
    EXPECT_FALSE(Facade::canPauseCapture());
    EXPECT_TRUE(Facade::canResumeCapture());
    EXPECT_FALSE(Facade::canStartCapture());

    // A message split across two writes is read once, whole.
    recorder.Send("recording-st");
    // Gives the host time to read the first half by itself; without the pause both writes could
    // arrive as one.
    QTest::qWait(50);
    recorder.Send(QByteArray("ate:resumed\0", 12));
    ASSERT_TRUE(QTest::qWaitFor([&] { return observer.nResumed == 1; }, 5000));
    EXPECT_TRUE(Facade::canPauseCapture());

    // One longer than the first read buffer arrives after it grew.
    QByteArray long_message(5000, 'x');
    // 5000 filler characters, a line break, 23 characters of state and the NUL make 5025 bytes.
    // The state stands on the second line, behind one that means nothing.
    long_message += "\nrecording-state:stopped";
    long_message.append('\0');
    recorder.Send(long_message);
    ASSERT_TRUE(QTest::qWaitFor([&] { return observer.nStopped == 1; }, 5000));
    EXPECT_FALSE(Facade::isCapturing());
    // A request to raise a window by its handle raises nothing here.
    recorder.Send(QByteArray("window-handle:0x1234\0", 21));
    recorder.Send(QByteArray("recording-state:started\0", 24));
    // This start comes behind the window request, so counting it shows that the reader got past
    // that request.
    ASSERT_TRUE(QTest::qWaitFor([&] { return observer.nStarted == 2; }, 5000));

    // A lost connection while recording stops the recording.
    recorder.Drop();
    // The first stop came from a message, the second from the loss alone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return observer.nStopped == 2; }, 5000));
    EXPECT_FALSE(Facade::isCapturing());
    // The observer is a local and has to be taken out before it goes out of scope, which is ahead
    // of the cleanup in TearDown.
    EXPECT_EQ(Facade::removeObserver(&observer), Vorlog::Ok);
    EXPECT_TRUE(LogText().contains("IPC Pipe DISCONNECTED"));
}

TEST_F(FacadeTest, WithoutARecorderItIsStartedAndTheKeptFramesFollowItsHandshake)
{
    const QString sArguments = m_Folder.path() + "/arguments";
    // The stand-in recorder, where it can be started.
    testsupport::ProgramFolder programs("VorlogRecorder");
    const QString sScript = QString::fromStdString(programs.WriteProgram(
        "recorder.sh", "#!/bin/sh\necho \"$@\" >> " + testsupport::ShellQuoted(sArguments.toStdString()) + "\n"));
    ASSERT_FALSE(sScript.isEmpty()) << programs.Error();
    // The quotes hold words together and are not passed on: the program gets --hidden and "two
    // words" as its two arguments.
    SetSetting("Command", "\"" + sScript + "\" --hidden \"two words\"");

    ASSERT_EQ(Facade::initialize(), Vorlog::Ok);  // the recorder was started
    // The script notes its arguments and ends without opening a socket, so the host stays
    // unconnected.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(sArguments); }, 5000));
    // The result is an error, but the frame is kept: it takes receipt 1 and waits with the
    // reports.
    EXPECT_EQ(Facade::startCapture(), Vorlog::PipeClosed);
    // More reports than are kept: the oldest give way.
    const int nReports = 1005;
    for (int i = 0; i < nReports; ++i) {
        Facade::waypointReached(Facade::Waypoints::toolStarted(String(L"Brush"), Variant(i)));
    }

    // Has to listen before the announcement that brings the host to connect.
    ThreadedRecorder recorder(sPipe);
    FakeRecorder().Announce(sEvent);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.Frames().size() >= 1003; }, 10000)) << recorder.Frames().size();
    // A frame written twice would arrive behind the expected ones; the pause lets it show up
    // before the exact count.
    QTest::qWait(100);
    const std::vector<std::string> vFrames = recorder.Frames();
    ASSERT_EQ(vFrames.size(), 1003u);
    // The handshake takes the next receipts; each kept frame is written once,
    // in order, with its own receipt: the start request (1) and the first
    // five reports (2-6) gave way.
    const std::vector<std::string> vHandshake = Handshake(nReports + 2);
    EXPECT_EQ(std::vector<std::string>(vFrames.begin(), vFrames.begin() + 3), vHandshake);
    EXPECT_EQ(vFrames[3].rfind("SEND\nreceipt:7\nreport:waypoint\n", 0), 0u) << vFrames[3];
    EXPECT_EQ(vFrames.back().rfind("SEND\nreceipt:1006\n", 0), 0u);

    QFile arguments(sArguments);
    ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
    // The script appends a line per start, and echo puts blanks between the arguments.
    EXPECT_TRUE(arguments.readAll().startsWith("--hidden two words\n"));
    const QString sLog = LogText();
    EXPECT_TRUE(sLog.contains("IPC Command: \"" + sScript + "\" --hidden"));
    EXPECT_TRUE(sLog.contains("IPC CreateProcess() SUCCEEDED (PID = "));
}

TEST_F(FacadeTest, TheRecorderIsAskedToStartWithTheProcessAndCleanupJoinsTheReaderPromptly)
{
    FakeRecorder recorder(sPipe);
    recorder.Listen();
    ASSERT_EQ(Facade::initialize(), Vorlog::Ok);
    EXPECT_EQ(Facade::startCapture(), Vorlog::Ok);
    ASSERT_TRUE(recorder.WaitForFrames(4));
    // The start request names the process; the stop request in the handshake test does not.
    EXPECT_EQ(recorder.vFrames[3], "SEND\nreceipt:4\naction:start-recording\nprocess-id:" + sPid + "\n");
    // The reader has an open connection with nothing more to read, so cleanup must end its wait.
    // One second is an upper bound, not the time expected.
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(Facade::cleanup(), Vorlog::Ok);
    EXPECT_LT(timer.elapsed(), 1000);
}

TEST_F(FacadeTest, WithoutARecorderOrItsCommandThePagesOpenInTheBrowser)
{
    UrlCatcher catcher;
    EXPECT_EQ(Facade::initialize(), Vorlog::ConnectionFailed);
    EXPECT_FALSE(Facade::isInitialized());
    // After a failed initialize the requests fall back to web pages; before the first initialize
    // the same calls are refused.
    EXPECT_EQ(Facade::showUtility(), Vorlog::Ok);
    EXPECT_EQ(Facade::openFAQ(), Vorlog::Ok);
    EXPECT_EQ(Facade::openWebsite(), Vorlog::Ok);
    const std::vector<QUrl> vExpected = {QUrl("https://recorder.test/Utility/Download"),
                                         QUrl("https://recorder.test/FAQ"), QUrl("https://recorder.test/")};
    EXPECT_EQ(catcher.vOpened, vExpected);
    const QString sLog = LogText();
    EXPECT_TRUE(sLog.contains("IPC MISSING VALUE \"Command\" in \"HKEY_LOCAL_MACHINE\\Software\\Halvard\\Vorlog\\IPC\""));
    EXPECT_TRUE(sLog.contains("IPC Startup FAILED ("));
    // The answer is NotInitialized, yet the call ends the fallback: the next showUtility is
    // refused and opens no page.
    EXPECT_EQ(Facade::cleanup(), Vorlog::NotInitialized);
    EXPECT_EQ(Facade::showUtility(), Vorlog::NotInitialized);

    // A later initialize tries again.
    FakeRecorder recorder(sPipe);
    recorder.Listen();
    EXPECT_EQ(Facade::initialize(), Vorlog::Ok);
    EXPECT_TRUE(Facade::isInitialized());
}

TEST_F(FacadeTest, ASocketOutsideAPrivateFolderIsNotUsed)
{
    QTemporaryDir shared;
    ::chmod(shared.path().toLocal8Bit().constData(), 0755);
    const QString sSharedPipe = shared.path() + "/recorder.sock";
    SetSetting("Pipe", sSharedPipe);
    FakeRecorder recorder(sSharedPipe);
    // The recorder does listen, so a refusal cannot come from a missing server; what differs is
    // the folder's mode, 0755.
    recorder.Listen();
    EXPECT_EQ(Facade::initialize(), Vorlog::ConnectionFailed);
    // Lets the event loop turn, so that a connection would be counted if there were one.
    QTest::qWait(50);
    EXPECT_EQ(recorder.nConnections, 0);
    EXPECT_TRUE(LogText().contains(QStringLiteral("IPC Pipe NOT OPENED (%1)").arg(EACCES)));
}

TEST_F(FacadeTest, TheElapsedTimeIsRightAcrossAWrapOfTheTickCount)
{
    FakeRecorder recorder(sPipe);
    recorder.Listen();
    ASSERT_EQ(Facade::initialize(), Vorlog::Ok);
    // A tick taken 5 ms before the 32-bit count wrapped.
    const std::uint64_t nNow = Facade::currentTime();
    // 0xFFFFFFFB is 2^32 - 5. At a count of 1000, subtracting it modulo 2^32 gives 1005, hence the
    // bound nNow + 5. The extra 1000 allows for time passing between the two calls.
    const std::uint32_t nElapsed = Facade::elapsedTimeSince(0xFFFFFFFBull);
    EXPECT_GE(nElapsed, static_cast<std::uint32_t>(nNow + 5));
    EXPECT_LT(nElapsed, static_cast<std::uint32_t>(nNow + 5 + 1000));
    EXPECT_LT(Facade::elapsedTimeSince(nNow), 1000u);
}

// Both ends of the pair belong to this process, so the peer has its effective user id, and the
// next higher id must be turned away. Descriptor -1 has no peer and gives false too.
TEST(LocalEndpoint, OnlyAPeerOfThisUserIsAccepted)
{
    int vPair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, vPair), 0);
    EXPECT_TRUE(Vorlog::peerIsUser(vPair[0], ::geteuid()));
    EXPECT_FALSE(Vorlog::peerIsUser(vPair[0], ::geteuid() + 1));
    ::close(vPair[0]);
    ::close(vPair[1]);
    EXPECT_FALSE(Vorlog::peerIsUser(-1, ::geteuid()));
}

TEST(LocalEndpoint, TheDefaultFolderIsMadePrivateAndAnOpenOneIsRefused)
{
    Scratch();
    const std::string sFolder = Vorlog::defaultEndpointFolder();
    // ScratchFolder has unset XDG_RUNTIME_DIR, so the folder lies below TMPDIR; for user 1000 it
    // ends in /vorlog-1000.
    EXPECT_EQ(sFolder, std::string(std::getenv("TMPDIR")) + "/vorlog-" + std::to_string(::geteuid()));
    EXPECT_EQ(Vorlog::folderOf(Vorlog::defaultPipePath()), sFolder);
    ASSERT_TRUE(Vorlog::preparePrivateFolder(sFolder));
    struct stat info {};
    ASSERT_EQ(::stat(sFolder.c_str(), &info), 0);
    // The mask keeps the nine permission bits and hides the file type.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ::chmod(sFolder.c_str(), 0750);
    // Read and search rights for the group are enough for a refusal, even though the same folder
    // was accepted a moment ago.
    EXPECT_FALSE(Vorlog::preparePrivateFolder(sFolder));
    ::rmdir(sFolder.c_str());
}

TEST(Log, LinesFromSeveralThreadsAreAllKept)
{
    Scratch();
    std::vector<std::thread> vThreads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value, because the loop changes it while the threads run.
        vThreads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) {
                Vorlog::writeLog("thread %d line %d", t, i);
            }
        });
    }
    for (std::thread& thread : vThreads) {
        // All writers must be done before the file is read, or the last lines could be missing.
        thread.join();
    }
    const QString sLog = LogText();
    QFile file(QString::fromStdString(Vorlog::logPath()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // FF FE is the byte order mark of little-endian UTF-16.
    EXPECT_TRUE(file.read(2) == QByteArray("\xFF\xFE", 2));
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 50; ++i) {
            EXPECT_TRUE(sLog.contains(QStringLiteral("] thread %1 line %2\r\n").arg(t).arg(i))) << t << " " << i;
        }
    }
    // "YYYY-MM-DD hh:mm:ss [pid] ".
    const QString sFirst = sLog.section(QStringLiteral("\r\n"), 0, 0);
    // The first line may stem from another test in this process, so its form is checked and not
    // its text; %1 becomes the process id.
    const QRegularExpression line(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\[%1\\] .*$").arg(::getpid()));
    EXPECT_TRUE(line.match(sFirst).hasMatch())
        << sFirst.toStdString();
}

}  // namespace

#include "FacadeTest.moc"
