// DNS Service Discovery: the run-time binding without its library, the
// browser and resolver over a fake function table, and, where an Avahi
// daemon can be started privately, a service published on this host found
// through the system's library.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "DnsSdFake.h"
#include "LazyTestApplication.h"
#include "prx/bonjour/BonjourServiceBrowser.h"
#include "prx/bonjour/BonjourServiceResolver.h"
#include "prx/bonjour/DnsSd.h"

namespace {

using prx::test::DnsSdFake;

// Runs the event loop until the condition holds or the bound passes.
bool WaitFor(const std::function<bool()>& condition, int nMilliseconds = 5000)
{
    // The condition is tested before the first pass, so one that already holds returns without any
    // event being processed, and once more after the loop, so one met in the very last pass still
    // counts. processEvents returns as soon as nothing is pending; the 20 ms only bounds a pass
    // that has much to do.
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < nMilliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return condition();
}

// The system bus's address of the whole program: a socket in a folder of its
// own, where a case's private bus listens and where no bus listens between
// cases. libdbus reads the address once a process, at its first connection
// to any bus (Qt's network code makes one), so an address set by a case
// itself would not count after an earlier case had connected.
class PrivateSystemBusAddress : public ::testing::Environment
{
public:
    // The environment, the private bus's configuration and the case without a daemon all take the
    // path from here, so they mean the same file. Asking for it creates the folder but not the
    // socket.
    static QString SocketPath() { return Folder().filePath(QStringLiteral("system_bus_socket")); }

    void SetUp() override
    {
        // GoogleTest sets environments up before the first test, so the variable stands before any
        // case can open a bus connection. Child processes inherit it too.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + SocketPath()).toUtf8());
    }

private:
    static QTemporaryDir& Folder()
    {
        // The folder is made at the first call, with the X's replaced by a unique ending, and is
        // removed with its contents when the program ends. It therefore outlives every case.
        static QTemporaryDir s_Folder(QDir::tempPath() + QStringLiteral("/fennic-bus-XXXXXX"));
        return s_Folder;
    }
};

::testing::Environment* const g_pSystemBusAddress =
    ::testing::AddGlobalTestEnvironment(new PrivateSystemBusAddress);

class DnsSdTest : public ::testing::Test
{
protected:
    // Signals, socket notifiers and child processes in the cases rely on Qt's application object,
    // so it is asked for before each body.
    void SetUp() override { fc::test::LazyTestApplication("fennic_prx_tests"); }
};

TEST_F(DnsSdTest, WithoutTheLibraryEveryCallAnswersTheServiceIsNotRunning)
{
    // The name matches no installed library, so loading fails and the wrappers have no functions
    // to forward to. Each must then answer by itself: an error code, -1 for the socket, and
    // nothing at all for the release of a null reference.
    dnssd::UseLibrary("libfennic-no-such-dnssd.so.1");
    EXPECT_FALSE(dnssd::IsLibraryLoaded());
    DNSServiceRef ref = nullptr;
    EXPECT_EQ(dnssd::DNSServiceBrowse(&ref, 0, 0, "_http._tcp", nullptr, nullptr, nullptr),
              kDNSServiceErr_ServiceNotRunning);
    EXPECT_EQ(dnssd::DNSServiceResolve(&ref, 0, 0, "a", "_http._tcp", "local.", nullptr, nullptr),
              kDNSServiceErr_ServiceNotRunning);
    EXPECT_EQ(dnssd::DNSServiceProcessResult(ref), kDNSServiceErr_ServiceNotRunning);
    EXPECT_EQ(dnssd::DNSServiceRefSockFD(ref), -1);
    dnssd::DNSServiceRefDeallocate(ref);
    EXPECT_EQ(ref, nullptr);

    BonjourServiceBrowser browser;
    QSignalSpy errors(&browser, SIGNAL(error(DNSServiceErrorType)));
    QSignalSpy lists(&browser, SIGNAL(currentBonjourRecordsChanged(QList<BonjourRecord>)));
    browser.startBrowsing(QStringLiteral("_http._tcp"));
    // One pass delivers whatever startBrowsing may have queued, so the counts below would also
    // show a second error or a list that came late.
    QCoreApplication::processEvents();
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors[0][0].toInt(), kDNSServiceErr_ServiceNotRunning);
    EXPECT_EQ(lists.count(), 0);
    // The chosen library outlasts the case. The override is taken back because later cases ask
    // IsLibraryLoaded about the system's own library.
    dnssd::UseLibrary(nullptr);
}

TEST_F(DnsSdTest, ABatchOfRepliesGivesOneListAndRepeatsLeaveItUnchanged)
{
    // Declared before the browser and so destroyed after it: calls made by the browser's
    // destructor still meet the fake table.
    DnsSdFake fake;
    BonjourServiceBrowser browser;
    QSignalSpy lists(&browser, SIGNAL(currentBonjourRecordsChanged(QList<BonjourRecord>)));
    browser.startBrowsing(QStringLiteral("_http._tcp"));
    ASSERT_NE(fake.m_pBrowse, nullptr);

    // MoreComing says that another reply follows at once, and the browser holds its signal back
    // until a reply without it. Here the third reply ends the batch, so three additions give one
    // list of three records.
    fake.QueueBrowseReply(kDNSServiceFlagsAdd | kDNSServiceFlagsMoreComing, "one", "_http._tcp.", "local.");
    fake.QueueBrowseReply(kDNSServiceFlagsAdd | kDNSServiceFlagsMoreComing, "two", "_http._tcp.", "local.");
    fake.QueueBrowseReply(kDNSServiceFlagsAdd, "one", "_http._tcp.", "other.");
    ASSERT_TRUE(WaitFor([&] { return lists.count() >= 1; }));
    // A further pass gives a wrongly sent second list the chance to arrive before the count is
    // checked.
    QCoreApplication::processEvents();
    ASSERT_EQ(lists.count(), 1);
    const auto first = lists[0][0].value<QList<BonjourRecord>>();
    ASSERT_EQ(first.size(), 3);  // the same name in two domains is two services
    EXPECT_EQ(first[0], BonjourRecord("one", "_http._tcp.", "local."));
    EXPECT_EQ(first[2], BonjourRecord("one", "_http._tcp.", "other."));

    // Adding a known record and removing an unknown one both still emit a list, and its content
    // equals the first one. Receivers therefore cannot take the signal as proof of a change.
    fake.QueueBrowseReply(kDNSServiceFlagsAdd, "two", "_http._tcp.", "local.");
    ASSERT_TRUE(WaitFor([&] { return lists.count() == 2; }));
    EXPECT_EQ(lists[1][0].value<QList<BonjourRecord>>(), first);
    fake.QueueBrowseReply(0, "never listed", "_http._tcp.", "local.");
    ASSERT_TRUE(WaitFor([&] { return lists.count() == 3; }));
    EXPECT_EQ(lists[2][0].value<QList<BonjourRecord>>(), first);
    // A reply without the Add flag is a removal. Two records are called "one", and the domain
    // tells them apart: 3 records less 1 leaves 2, where matching by name alone would leave 1.
    fake.QueueBrowseReply(0, "one", "_http._tcp.", "local.");
    ASSERT_TRUE(WaitFor([&] { return lists.count() == 4; }));
    EXPECT_EQ(lists[3][0].value<QList<BonjourRecord>>().size(), 2);
}

TEST_F(DnsSdTest, AnErrorReplyIsReportedAndLeavesTheList)
{
    DnsSdFake fake;
    BonjourServiceBrowser browser;
    QSignalSpy lists(&browser, SIGNAL(currentBonjourRecordsChanged(QList<BonjourRecord>)));
    QSignalSpy errors(&browser, SIGNAL(error(DNSServiceErrorType)));
    browser.startBrowsing(QStringLiteral("_http._tcp"));
    // The Add flag is set together with an error code. The error takes precedence: the code is
    // passed on unchanged, and neither the record nor a list signal comes of it.
    fake.QueueBrowseReply(kDNSServiceFlagsAdd, "one", "_http._tcp.", "local.", -65540);
    ASSERT_TRUE(WaitFor([&] { return errors.count() == 1; }));
    EXPECT_EQ(errors[0][0].toInt(), -65540);
    EXPECT_EQ(lists.count(), 0);
    EXPECT_TRUE(browser.currentRecords().isEmpty());
}

TEST_F(DnsSdTest, ASocketOfMinusOneIsTheInvalidError)
{
    DnsSdFake fake;
    // Both objects below have to meet the failing socket query, first the browser and then the
    // resolver.
    fake.nFailSockFD = 2;
    BonjourServiceBrowser browser;
    QSignalSpy browseErrors(&browser, SIGNAL(error(DNSServiceErrorType)));
    browser.startBrowsing(QStringLiteral("_http._tcp"));
    // No event is processed between the call and this check, so the error has to be emitted inside
    // startBrowsing itself. The same holds for resolveRecord below.
    ASSERT_EQ(browseErrors.count(), 1);
    EXPECT_EQ(browseErrors[0][0].toInt(), kDNSServiceErr_Invalid);
    BonjourServiceResolver resolver;
    QSignalSpy resolveErrors(&resolver, SIGNAL(error(DNSServiceErrorType)));
    resolver.resolveRecord(BonjourRecord("one", "_http._tcp.", "local."));
    ASSERT_EQ(resolveErrors.count(), 1);
    EXPECT_EQ(resolveErrors[0][0].toInt(), kDNSServiceErr_Invalid);
}

// A Qt message handler is a plain function pointer and can capture nothing, so the texts are kept
// at namespace scope. The handler ignores the message type and keeps every message, which is why
// it is installed only around the one call of interest.
QStringList s_vWarnings;
void KeepWarnings(QtMsgType, const QMessageLogContext&, const QString& sText)
{
    s_vWarnings.append(sText);
}

TEST_F(DnsSdTest, ThePortComesInNetworkOrderAndASecondResolveWaitsForTheCleanup)
{
    DnsSdFake fake;
    fake.resolveAnswer = [](const std::string&, std::string& sHost, unsigned char port[2]) {
        sHost = "127.0.0.1";
        // The high byte comes first: 0x13 * 256 + 0x88 = 4864 + 136 = 5000. Reading the two bytes
        // in the host's order on a little-endian machine would give 34835.
        port[0] = 0x13;
        port[1] = 0x88;
    };
    BonjourServiceResolver resolver;
    QSignalSpy resolved(&resolver, SIGNAL(bonjourRecordResolved(QHostInfo, int)));
    // A receiver of the signal asks for another record before the queued
    // cleanup has run: the request is dropped.
    s_vWarnings.clear();
    bool bAskedAgain = false;
    // This runs inside the emission of the signal, while the first resolve is still being
    // finished. The flag limits it to one extra request, since the resolve made at the end of the
    // case emits the signal again.
    QObject::connect(&resolver, &BonjourServiceResolver::bonjourRecordResolved, [&] {
        if (!bAskedAgain) {
            bAskedAgain = true;
            const QtMessageHandler previous = qInstallMessageHandler(KeepWarnings);
            resolver.resolveRecord(BonjourRecord("two", "_http._tcp.", "local."));
            qInstallMessageHandler(previous);
        }
    });
    resolver.resolveRecord(BonjourRecord("one", "_http._tcp.", "local."));
    ASSERT_TRUE(WaitFor([&] { return resolved.count() == 1; }));
    EXPECT_EQ(resolved[0][1].toInt(), 5000);
    const QHostInfo info = resolved[0][0].value<QHostInfo>();
    ASSERT_FALSE(info.addresses().isEmpty());
    EXPECT_EQ(info.addresses().first().toString(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(s_vWarnings.contains(QStringLiteral("resolve in process, aborting")))
        << s_vWarnings.join('|').toStdString();
    // The dropped request must not have reached the library, so only the first call is counted.
    EXPECT_EQ(fake.nResolveCalls, 1);

    // After the cleanup the resolver takes a new record.
    ASSERT_TRUE(WaitFor([&] { return !resolver.isResolving(); }));
    // The cleanup has released the first reference exactly once. Only after that may the resolver
    // start another one.
    EXPECT_EQ(fake.nDeallocated, 1);
    resolver.resolveRecord(BonjourRecord("two", "_http._tcp.", "local."));
    ASSERT_TRUE(WaitFor([&] { return resolved.count() == 2; }));
    EXPECT_EQ(fake.nResolveCalls, 2);
}

TEST_F(DnsSdTest, AFailedHostLookupStillEndsTheResolve)
{
    DnsSdFake fake;
    fake.resolveAnswer = [](const std::string&, std::string& sHost, unsigned char port[2]) {
        // The .invalid domain is reserved and never resolves, so the resolve step succeeds and the
        // host lookup after it fails.
        sHost = "no-such-host.invalid";
        port[0] = 0x00;
        port[1] = 0x50;
    };
    BonjourServiceResolver resolver;
    QSignalSpy resolved(&resolver, SIGNAL(bonjourRecordResolved(QHostInfo, int)));
    resolver.resolveRecord(BonjourRecord("one", "_http._tcp.", "local."));
    // The lookup goes through the system's resolver, which can take long to give up, hence the
    // wider bound. The signal still comes, with port 0x0050 = 80 and no addresses, so a receiver
    // has to check for an empty address list.
    ASSERT_TRUE(WaitFor([&] { return resolved.count() == 1; }, 15000));
    EXPECT_EQ(resolved[0][1].toInt(), 80);
    EXPECT_TRUE(resolved[0][0].value<QHostInfo>().addresses().isEmpty());
    EXPECT_TRUE(WaitFor([&] { return !resolver.isResolving(); }));
}

// A private system bus and Avahi daemon for one test: nothing of the
// machine's own is used or changed.
class PrivateAvahi
{
public:
    // Empty means that bus and daemon are running. The constructor has no return value, so it
    // reports here why it stopped, and a caller must look at this before calling Publish.
    QString sSkipReason;

    PrivateAvahi()
    {
        const QString sBus = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        // With a list of folders given, findExecutable searches those and not PATH. The daemon
        // usually lies in an sbin folder that a normal user's PATH leaves out.
        const QString sDaemon = QStandardPaths::findExecutable(QStringLiteral("avahi-daemon"),
                                                               {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        m_sPublish = QStandardPaths::findExecutable(QStringLiteral("avahi-publish"));
        if (sBus.isEmpty() || sDaemon.isEmpty() || m_sPublish.isEmpty()) {
            sSkipReason = QStringLiteral("dbus-daemon, avahi-daemon or avahi-publish is not installed");
            return;
        }
        // The listen address must be the one in DBUS_SYSTEM_BUS_ADDRESS, or the clients would look
        // elsewhere. A bus of type system denies by default, so the policy has to allow owning
        // names and sending; otherwise the daemon could not claim its name.
        WriteFile(QStringLiteral("bus.conf"),
                  "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                  " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                  "<busconfig><type>system</type><listen>unix:path=" +
                      PrivateSystemBusAddress::SocketPath().toUtf8() +
                      "</listen><auth>EXTERNAL</auth>"
                      "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
                      "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/></policy></busconfig>\n");
        // Only the loopback interface is used, so nothing is announced on the network. D-Bus stays
        // enabled because the clients reach the daemon through it.
        WriteFile(QStringLiteral("avahi.conf"),
                  "[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\nenable-dbus=yes\n"
                  "[wide-area]\nenable-wide-area=no\n[publish]\npublish-hinfo=no\npublish-workstation=no\n");
        QFile::remove(PrivateSystemBusAddress::SocketPath());
        // Without forking, the bus stays the child that m_Bus watches and can stop. It prints its
        // address on a line of its own, and WaitForLine takes that line as the sign that clients
        // may connect.
        m_Bus.start(sBus, {QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                           QStringLiteral("--config-file=") + m_Folder.filePath(QStringLiteral("bus.conf"))});
        if (!m_Bus.waitForStarted(5000) || !WaitForLine(m_Bus, m_sAddress)) {
            sSkipReason = QStringLiteral("the private D-Bus daemon did not start: ") +
                          QString::fromUtf8(m_Bus.readAllStandardError());
            return;
        }
        // The daemon's log goes to standard error, while WaitForText reads standard output.
        // Merging the channels lets it see the startup message and keeps the log for the skip
        // reason.
        m_Daemon.setProcessChannelMode(QProcess::MergedChannels);
        // The child inherits the environment and so joins the private bus. The options keep it
        // from changing root folder, user and limits, steps an ordinary user may not be allowed.
        m_Daemon.start(sDaemon, {QStringLiteral("--no-chroot"), QStringLiteral("--no-drop-root"),
                                 QStringLiteral("--no-rlimits"), QStringLiteral("-f"),
                                 m_Folder.filePath(QStringLiteral("avahi.conf"))});
        QString sOutput;
        if (!m_Daemon.waitForStarted(5000) || !WaitForText(m_Daemon, "Server startup complete", sOutput)) {
            sSkipReason = QStringLiteral("avahi-daemon could not run here: ") + sOutput.trimmed();
        }
    }

    ~PrivateAvahi()
    {
        // The processes stop in the reverse order of their start, so the bus goes last, after its
        // clients. One that ignores the polite request for 3 s is killed and then waited for.
        for (QProcess* pProcess : {&m_Publisher, &m_Daemon, &m_Bus}) {
            if (pProcess->state() != QProcess::NotRunning) {
                pProcess->terminate();
                if (!pProcess->waitForFinished(3000)) {
                    pProcess->kill();
                    pProcess->waitForFinished(3000);
                }
            }
        }
        // The case that expects no daemon needs this path to be free of a socket.
        QFile::remove(PrivateSystemBusAddress::SocketPath());
    }

    // True once avahi-publish reports the service as established. The service lasts only while
    // that process runs, so it is a member; one object publishes one service.
    bool Publish(const QString& sName, int nPort)
    {
        m_Publisher.setProcessChannelMode(QProcess::MergedChannels);
        m_Publisher.start(m_sPublish, {QStringLiteral("-s"), sName, QStringLiteral("_http._tcp"), QString::number(nPort)});
        QString sOutput;
        return m_Publisher.waitForStarted(5000) && WaitForText(m_Publisher, "Established", sOutput);
    }

private:
    void WriteFile(const QString& sName, const QByteArray& sText)
    {
        QFile file(m_Folder.filePath(sName));
        file.open(QIODevice::WriteOnly);
        file.write(sText);
    }

    static bool WaitForLine(QProcess& process, QString& sLine)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 5000) {
            // A line may already be buffered, so that is checked before waiting. The second check
            // is needed because new data can be part of a line only. A process that has ended is
            // noticed without using up the 5 s.
            if (process.canReadLine() || process.waitForReadyRead(200)) {
                if (process.canReadLine()) {
                    sLine = QString::fromUtf8(process.readLine()).trimmed();
                    return !sLine.isEmpty();
                }
            }
            if (process.state() == QProcess::NotRunning) {
                return false;
            }
        }
        return false;
    }

    static bool WaitForText(QProcess& process, const char* pText, QString& sOutput)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 8000) {
            // The result is ignored because data may already be buffered. The output is added up,
            // so a text split over two reads is still found, and it is read before the state is
            // checked, so the last words of a process that ended reach the caller.
            process.waitForReadyRead(200);
            sOutput += QString::fromUtf8(process.readAll());
            if (sOutput.contains(QLatin1String(pText))) {
                return true;
            }
            if (process.state() == QProcess::NotRunning) {
                return false;
            }
        }
        return false;
    }

    QTemporaryDir m_Folder;
    QString m_sPublish;
    QString m_sAddress;
    QProcess m_Bus;
    QProcess m_Daemon;
    QProcess m_Publisher;
};

TEST_F(DnsSdTest, APublishedServiceIsFoundAndResolvedThroughTheSystemLibrary)
{
    if (!dnssd::IsLibraryLoaded()) {
        GTEST_SKIP() << "the system's dns_sd library (" << dnssd::LibraryName() << ") is not installed";
    }
    PrivateAvahi avahi;
    if (!avahi.sSkipReason.isEmpty()) {
        GTEST_SKIP() << avahi.sSkipReason.toStdString();
    }
    ASSERT_TRUE(avahi.Publish(QStringLiteral("Fennic test printer"), 5123));

    BonjourServiceBrowser browser;
    QSignalSpy errors(&browser, SIGNAL(error(DNSServiceErrorType)));
    browser.startBrowsing(QStringLiteral("_http._tcp"));
    // The text after the macro is evaluated only when the check fails, so errors[0] is not read
    // from an empty spy.
    ASSERT_EQ(errors.count(), 0) << errors[0][0].toInt();
    auto found = [&] {
        for (const BonjourRecord& record : browser.currentRecords()) {
            if (record.serviceName == QLatin1String("Fennic test printer")) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(WaitFor(found, 15000));
    BonjourRecord record;
    for (const BonjourRecord& entry : browser.currentRecords()) {
        if (entry.serviceName == QLatin1String("Fennic test printer")) {
            record = entry;
        }
    }
    // The library may give the type with a trailing dot, so only its beginning is compared.
    EXPECT_TRUE(record.serviceType.startsWith(QLatin1String("_http._tcp")));

    BonjourServiceResolver resolver;
    QSignalSpy resolved(&resolver, SIGNAL(bonjourRecordResolved(QHostInfo, int)));
    resolver.resolveRecord(record);
    ASSERT_TRUE(WaitFor([&] { return resolved.count() == 1; }, 20000));
    // Only the port is compared; the case does not depend on the addresses the host lookup gives.
    EXPECT_EQ(resolved[0][1].toInt(), 5123);
}

TEST_F(DnsSdTest, WithTheLibraryButNoDaemonBrowsingIsAnError)
{
    if (!dnssd::IsLibraryLoaded()) {
        GTEST_SKIP() << "the system's dns_sd library (" << dnssd::LibraryName() << ") is not installed";
    }
    // No bus listens at the program's system bus address.
    QFile::remove(PrivateSystemBusAddress::SocketPath());
    ASSERT_FALSE(QFile::exists(PrivateSystemBusAddress::SocketPath()));
    BonjourServiceBrowser browser;
    QSignalSpy errors(&browser, SIGNAL(error(DNSServiceErrorType)));
    browser.startBrowsing(QStringLiteral("_http._tcp"));
    ASSERT_EQ(errors.count(), 1);
    // Which code comes is up to the library, so any value but zero is accepted. It must come
    // during startBrowsing, as no event is processed before the count.
    EXPECT_NE(errors[0][0].toInt(), 0);
}

}  // namespace
