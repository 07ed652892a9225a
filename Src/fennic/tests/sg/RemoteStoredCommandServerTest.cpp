// The remote command server over real loopback sockets: a client sends
// command sets as datagrams and reads the answers on its own port; the window
// is a fake context and the view's busy state a flag of the test.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QUdpSocket>

#include <functional>
#include <string>
#include <vector>

#include "WindowlessCommandsContext.h"
#include "base/BinarySerializer.h"
#include "platform/DebugOutput.h"
#include "sg/RemoteStoredCommandServer.h"
#include "sg/StoredCommands.h"
#include "sg/StoredCommandsExecutor.h"
#include "LazyTestApplication.h"
#include "sys/AnalyticsSignals.h"
#include "sys/fcLog.h"

namespace fc::test {
namespace {

using SC = StoredCommands;
// Drives the command server from a client socket and from a window that exists only as a context
// object. A serialized set travels as a datagram to the receive port, waits in the server's queue,
// runs on an idle tick against the context, and its results return to the client's port. Progress
// depends on the Qt event loop, so waits go through WaitUntil, which keeps processing events. The
// tick counter, the busy flag and the log offset kept by the fixture show when a set ran and what
// was reported.
constexpr int kWaitMs = 10000;

// The condition is tested before the clock, so one that already holds succeeds at once, and one
// that comes true in the last batch of events still counts. It may be called from inside a running
// command, where it processes events in a nested way.
bool WaitUntil(const std::function<bool()>& done, int nMs = kWaitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > nMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A window with a camera; counts the sets it runs and may do something when
// a command processes events.
class CameraContext : public WindowlessCommandsContext
{
public:
    CameraState camera;
    std::vector<int> executedOnTick;  // the tick of each camera-state read
    // Points at the fixture's tick counter; while it is null, reads are logged as tick -1.
    int* pTick = nullptr;
    std::function<void()> onProcessEvents;

    void ProcessEvents() override
    {
        if (onProcessEvents)
            onProcessEvents();
    }
    CameraState GetCameraState() override
    {
        executedOnTick.push_back(pTick ? *pTick : -1);
        return camera;
    }
};

QByteArray CommandForm(const SC& set)
{
    xgm::BinarySerializer s;
    set.Store(s);
    // This QByteArray constructor copies the bytes, so the result stays valid after the serializer
    // is gone.
    return QByteArray(reinterpret_cast<const char*>(s.GetBuffer().data()), static_cast<int>(s.GetSize()));
}

// The history is one growing text, so a test takes LogSize first and reads from that offset later.
// An offset at or past the end gives an empty string.
std::string LogSince(size_t nFrom)
{
    std::string s;
    fcLog::GetHistory(s);
    return nFrom < s.size() ? s.substr(nFrom) : std::string();
}

size_t LogSize()
{
    std::string s;
    fcLog::GetHistory(s);
    return s.size();
}

class RemoteServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LazyTestApplication("fennic_remote_tests");
        // Port 0 lets the system pick a free one. The bind has to come before the server's setup,
        // which needs the chosen number as its reply port.
        ASSERT_TRUE(client.bind(QHostAddress(QHostAddress::LocalHost), 0));
        context.pTick = &nTicks;
        context.camera.frame =
            SC::Frame(SC::Vector{1, 2, 3}, SC::Vector{1, 0, 0}, SC::Vector{0, 1, 0}, SC::Vector{0, 0, 1});
        context.camera.vTarget = SC::Vector{0, 0, -4};
        context.camera.fFieldOfView = 35;
        context.camera.nViewportRight = 1024;
        context.camera.nViewportTop = 768;
        names = kelGA::CommandSignal().Connect([this](std::string s) { reported.push_back(s); });
        // Taken before Initialize, so that what the server logs while starting belongs to the test
        // as well.
        nLogStart = LogSize();
        RemoteStoredCommandServer::Ports ports;
        // The server's own ports are left to the system too, and are read back with
        // BoundReceivePort and BoundTcpPort.
        ports.nTcp = 0;
        ports.nReceive = 0;
        ports.nReply = client.localPort();
        // The server calls this to ask whether the view is busy. Each question counts as one tick,
        // busy or not, so WaitTicks makes progress even while no set may run.
        server.Initialize(&context, ports, [this] {
            ++nTicks;
            return bBusy;
        });
        ASSERT_TRUE(server.IsUdpListening());
        ASSERT_TRUE(server.IsTcpListening());
        ASSERT_TRUE(server.ListensOnLoopbackOnly()) << "other machines could drive the program";
    }
    // The handler captures the fixture, so it is disconnected before the fixture goes away.
    void TearDown() override { names.Disconnect(); }

    void Send(const QByteArray& bytes)
    {
        // A failed ASSERT leaves Send alone; the test that called it goes on and fails at its next
        // wait.
        ASSERT_EQ(client.writeDatagram(bytes, QHostAddress(QHostAddress::LocalHost), server.BoundReceivePort()),
                  bytes.size());
    }
    // The next answer, or an empty array after the wait.
    bool Receive(QByteArray& answer, int nMs = kWaitMs)
    {
        // On a timeout the function returns before touching answer, which keeps what it held.
        if (!WaitUntil([this] { return client.hasPendingDatagrams(); }, nMs))
            return false;
        answer.resize(static_cast<int>(client.pendingDatagramSize()));
        return client.readDatagram(answer.data(), answer.size()) == answer.size();
    }
    // Used mostly to prove that something does not happen: it gives the server n more ticks in
    // which it could have acted.
    void WaitTicks(int n)
    {
        const int nUntil = nTicks + n;
        ASSERT_TRUE(WaitUntil([&] { return nTicks >= nUntil; }));
    }

    QUdpSocket client;
    CameraContext context;
    // Declared after the context, so it is destroyed first, while the context it points to still
    // exists.
    RemoteStoredCommandServer server;
    bool bBusy = false;
    int nTicks = 0;
    std::vector<std::string> reported;
    xgm::SignalConnection names;
    size_t nLogStart = 0;
};

TEST_F(RemoteServerTest, CameraStateIsAnsweredOnTheReplyPort)
{
    SC set;
    const unsigned int n = set.AppendGetCameraState();
    Send(CommandForm(set));
    QByteArray answer;
    ASSERT_TRUE(Receive(answer));
    // The results are read back into the set that was sent, so the index n returned by the append
    // still names its record.
    ASSERT_TRUE(set.RestoreResultsFromBuffer(answer.constData(), answer.size())) << set.GetRestoreError();
    SC::Frame frame;
    SC::Vector vTarget;
    SC::CameraViewValues values;
    ASSERT_TRUE(set.GetCameraStateResult(n, frame, vTarget, values));
    EXPECT_EQ(frame.vOrigin.z, 3);
    EXPECT_EQ(frame.vZ.z, 1);
    EXPECT_EQ(vTarget.z, -4);
    EXPECT_EQ(values.fFieldOfView, 35);
    EXPECT_EQ(values.nViewportWidth, 1024);
    EXPECT_EQ(values.nViewportHeight, 768);
    const std::string sLog = LogSince(nLogStart);
    for (const char* s : {"received command! datagram size is", "adding command to queue", "executing command",
                          "returning results"})
        EXPECT_NE(sLog.find(s), std::string::npos) << s;
}

TEST_F(RemoteServerTest, TwoSetsOfOneBurstRunOnConsecutiveIdleTicksInOrder)
{
    // Busy before anything is sent, so neither set can run until both are queued.
    bBusy = true;
    SC first, second;
    first.AppendGetCameraState();
    second.AppendGetCameraState();
    second.AppendGetCameraState();
    Send(CommandForm(first));
    Send(CommandForm(second));
    ASSERT_TRUE(WaitUntil([&] { return server.QueuedCount() == 2; }));
    WaitTicks(4);
    EXPECT_EQ(server.QueuedCount(), 2u) << "sets ran while the view was busy";
    EXPECT_TRUE(context.executedOnTick.empty());
    EXPECT_FALSE(client.hasPendingDatagrams());

    bBusy = false;
    QByteArray a, b;
    ASSERT_TRUE(Receive(a));
    ASSERT_TRUE(Receive(b));
    // Answers are restored into sets of the same shape. One record against two makes a swapped
    // order show up as a failed restore.
    SC firstBack, secondBack;
    firstBack.AppendGetCameraState();
    secondBack.AppendGetCameraState();
    secondBack.AppendGetCameraState();
    EXPECT_TRUE(firstBack.RestoreResultsFromBuffer(a.constData(), a.size()));
    EXPECT_TRUE(secondBack.RestoreResultsFromBuffer(b.constData(), b.size())) << "answers out of order";
    ASSERT_EQ(context.executedOnTick.size(), 3u);
    // One set runs per idle tick and runs whole: if the first read falls on tick t, both reads of
    // the second set fall on t + 1.
    EXPECT_EQ(context.executedOnTick[1], context.executedOnTick[0] + 1);
    EXPECT_EQ(context.executedOnTick[2], context.executedOnTick[1]);
}

TEST_F(RemoteServerTest, DatagramsThatAreNoSetGetNoAnswerAndEmptySetGetsFourZeroBytes)
{
    Send(QByteArray());
    // The length is given because the literal contains zero bytes, at which a plain C string would
    // end.
    Send(QByteArray("\x01\x00\x00", 3));
    Send(QByteArray("\x05\x00\x00\x00\x01\x00\x00\x00", 8));  // five records announced, one category read
    Send(QByteArray(4, '\0'));
    QByteArray answer;
    ASSERT_TRUE(Receive(answer));
    // The valid datagram was sent last, so an answer to one of the three before it would have
    // arrived here first.
    EXPECT_EQ(answer, QByteArray(4, '\0'));
    WaitTicks(4);
    EXPECT_FALSE(client.hasPendingDatagrams()) << "a datagram that is no set was answered";
    EXPECT_EQ(server.QueuedCount(), 0u);
    const std::string sLog = LogSince(nLogStart);
    EXPECT_NE(sLog.find("received command! datagram size is 0"), std::string::npos) << sLog;
    EXPECT_NE(sLog.find("received command! datagram size is 3"), std::string::npos) << sLog;
}

TEST_F(RemoteServerTest, FirstContactIsReportedOnce)
{
    SC set;
    Send(CommandForm(set));
    Send(CommandForm(set));
    QByteArray a, b;
    ASSERT_TRUE(Receive(a));
    ASSERT_TRUE(Receive(b));
    QTcpSocket tcp;
    tcp.connectToHost(QHostAddress(QHostAddress::LocalHost), server.BoundTcpPort());
    ASSERT_TRUE(WaitUntil([&] { return tcp.state() == QAbstractSocket::ConnectedState; }));
    // Time for a report of the TCP connection to come in. None may, because the first contact was
    // already made over UDP.
    WaitTicks(2);
    EXPECT_EQ(reported, (std::vector<std::string>{"Fennic.API.ConnectUDP"}));
}

TEST_F(RemoteServerTest, OneTcpClientIsHeldAndTheNextStaysPending)
{
    QTcpSocket first, second;
    first.connectToHost(QHostAddress(QHostAddress::LocalHost), server.BoundTcpPort());
    ASSERT_TRUE(WaitUntil([&] { return first.state() == QAbstractSocket::ConnectedState; }));
    // The client sees its connection as soon as the system completes it; the report shows that the
    // server itself has taken it.
    ASSERT_TRUE(WaitUntil([&] { return reported.size() == 1; }));
    EXPECT_EQ(reported[0], "Fennic.API.ConnectTCP");
    second.connectToHost(QHostAddress(QHostAddress::LocalHost), server.BoundTcpPort());
    ASSERT_TRUE(WaitUntil([&] { return second.state() == QAbstractSocket::ConnectedState; }));  // by the system

    xgm::DebugOutputCapture capture;
    // Bytes from a client the server had accepted would trigger the assertion text searched for
    // below, so its absence shows that this one was left waiting.
    second.write("ignored");
    second.flush();
    WaitTicks(4);
    EXPECT_EQ(capture.Text().find("RemoteStoredCommandServer:93"), std::string::npos)
        << "the second client was taken";

    first.write("no commands over TCP");
    first.flush();
    // The same kind of write from the accepted client does raise the text, which proves that the
    // search above could have found it.
    ASSERT_TRUE(WaitUntil([&] { return capture.Text().find("RemoteStoredCommandServer:93") != std::string::npos; }));
    EXPECT_NE(capture.Text().find("lgASSERT FAILED - [Src/fennic/sys/RemoteStoredCommandServer:93] - false"),
              std::string::npos)
        << capture.Text();
    EXPECT_EQ(reported.size(), 1u);
}

TEST_F(RemoteServerTest, DatagramArrivingWhileASetRunsIsQueued)
{
    bool bSent = false;
    size_t nQueuedDuringRun = 0;
    context.onProcessEvents = [&] {
        // Sends once only. The set sent from here calls this function again when it runs in its
        // turn, and without the guard it would send yet another.
        if (bSent)
            return;
        bSent = true;
        SC next;
        next.AppendGetCameraState();
        Send(CommandForm(next));
        // Events are processed while the outer set is still running, so the server receives the
        // datagram in the middle of a run. The count must reach 1 and stay there: the new set
        // waits instead of running inside the other.
        WaitUntil([&] { return server.QueuedCount() == 1; });
        nQueuedDuringRun = server.QueuedCount();
    };
    SC set;
    set.AppendGetCameraState();
    Send(CommandForm(set));
    QByteArray a, b;
    ASSERT_TRUE(Receive(a));
    EXPECT_EQ(nQueuedDuringRun, 1u);
    ASSERT_TRUE(Receive(b));
    EXPECT_EQ(context.executedOnTick.size(), 2u);
}

TEST_F(RemoteServerTest, AnAnswerTooLargeForADatagramIsLoggedAndAnsweredEmpty)
{
    // Each camera-state answer carries a frame, a target and three values.
    auto pSet = std::make_shared<SC>();
    // A record returns 18 numbers: 12 for the frame, 3 for the target, 3 values. Even at four
    // bytes each, 2000 records make 144,000 bytes, while a UDP datagram over IPv4 carries at most
    // 65,507.
    for (int i = 0; i < 2000; ++i)
        pSet->AppendGetCameraState();
    // Queued directly instead of being sent, so the size limit concerns the answer alone.
    server.EnqueueCommands(pSet);
    QByteArray answer;
    ASSERT_TRUE(Receive(answer));
    // The client gets the form of an empty set, so it is not left waiting for an answer.
    EXPECT_EQ(answer, QByteArray(4, '\0'));
    EXPECT_NE(LogSince(nLogStart).find("do not fit one datagram"), std::string::npos);
}

// The window sets its interface up again whenever the scene is emptied, and a
// window that goes lets go of the server: one listener throughout, sets run
// against the newest window, and against nothing once it has gone.
TEST_F(RemoteServerTest, ALaterInitializeTakesTheNewContextAndAReleasedOneRunsNothing)
{
    const quint16 nPort = server.BoundReceivePort();
    // This context ends before the fixture's server does. The last step releases it, so no pointer
    // to it is left behind.
    CameraContext second;
    second.camera.fFieldOfView = 50;
    RemoteStoredCommandServer::Ports otherPorts;
    otherPorts.nReceive = 1;  // not used by a later call
    server.Initialize(&second, otherPorts);
    EXPECT_EQ(server.GetContext(), &second);
    EXPECT_EQ(server.BoundReceivePort(), nPort);

    struct Step
    {
        const char* pName;
        std::function<void()> before;
        float fFieldOfView;  // answered (0: the record as it arrived)
    };
    const Step kSteps[] = {
        {"the newer window answers", [] {}, 50},
        {"releasing a window not kept changes nothing", [&] { server.ReleaseContext(&context); }, 50},
        {"a released window runs nothing", [&] { server.ReleaseContext(&second); }, 0},
    };
    // The steps build on each other and depend on their order: the context released in the third
    // is the one that answered in the first two.
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.pName);
        step.before();
        SC set;
        const unsigned int n = set.AppendGetCameraState();
        Send(CommandForm(set));
        QByteArray answer;
        ASSERT_TRUE(Receive(answer));
        ASSERT_TRUE(set.RestoreResultsFromBuffer(answer.constData(), answer.size()));
        // Read straight from the record, since without a context nothing fills it and it comes
        // back with the 0 it was sent with.
        EXPECT_EQ(set.At(n).r.camera.fFieldOfView, step.fFieldOfView);
    }
    EXPECT_FALSE(server.HasContext());
    EXPECT_TRUE(context.executedOnTick.empty());
}

TEST(RemoteServer, DoesNothingBeforeInitialize)
{
    LazyTestApplication("fennic_remote_tests");
    RemoteStoredCommandServer server;
    EXPECT_FALSE(server.IsUdpListening());
    EXPECT_FALSE(server.IsTcpListening());
    SC set;
    set.AppendGetCameraState();
    // A mark that a run would overwrite; finding 7 afterwards shows that no command touched the
    // record.
    set.At(0).r.camera.fFieldOfView = 7;
    server.ExecuteCommands(set);  // no context: nothing runs
    EXPECT_EQ(set.At(0).r.camera.fFieldOfView, 7);
}

}  // namespace
}  // namespace fc::test
