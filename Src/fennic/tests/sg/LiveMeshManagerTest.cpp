// The live-mesh ports across processes: names, the file's life, lock codes
// seen by a peer, a peer that dies holding the mutex, a second running
// instance, tracked meshes announced by datagram, damaged files and port paths
// outside the port folder.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QUdpSocket>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Core/MeshToolsContext.h"
#include "LiveMeshTestUtil.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "core/PackedLiveMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "platform/DebugOutput.h"
#include "sg/LiveMeshManager.h"
#include "sg/LiveMeshPort.h"

namespace fc {
namespace {

using test::PackedBytes;
using test::ReadBytes;
using test::RunPeer;
using test::WriteBytes;

// Upper bound for waits on the manager's threads, the peer process and datagrams. A wait returns
// as soon as its event comes, so the length costs time only when something fails.
const unsigned kWaitMs = 10000;

// Gives each test its own context, a manager whose threads are already running, and two temporary
// folders. m_Folder is the port folder; m_Sources lies outside it and holds the peer's input and
// the files that no port may reach.
class LiveMeshPorts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_Folder.Path().empty());
        m_pContext->Initialize();
        m_pManager = std::make_shared<LiveMeshManager>(m_pContext);
        m_pManager->SetPortFolder(m_Folder.Path());
        // Kept short because some tests leave a mutex held for good, and both a lock request and
        // the reader thread then wait out this time before they give up.
        m_pManager->SetLockTimeoutMs(500);
        // The folder and the timeout are set before the threads start; the tests that build their
        // own manager keep the same order.
        m_pManager->StartThreads();
    }
    // Several tests have already shut the manager down when this runs, so Shutdown has to bear a
    // second call.
    void TearDown() override { m_pManager->Shutdown(); }

    std::shared_ptr<LiveMeshPort> NewInputPort(const std::string& sFile = "in.bin")
    {
        return m_pManager->RequestNewInputPort(m_Folder.File(sFile));
    }

    // Queues a read and runs Update once the reader is done; the number of
    // MeshChanged emissions it brought.
    int ReadAndUpdate(const std::shared_ptr<LiveMeshPort>& pPort)
    {
        int nChanged = 0;
        // The lambda counts into a local by reference, so the connection must end with this call.
        // The scoped object sees to that, and a later read does not add to an old count.
        xgm::ScopedSignalConnection connection =
            pPort->GetMeshChangedSignal().Connect([&](LiveMeshPort*) { ++nChanged; });
        EXPECT_TRUE(m_pManager->RequestPortRead(pPort->GetName()));
        // Update runs only after the reader is idle. Called earlier it could find no mesh yet, and
        // the count would be 0 for a file that is perfectly good.
        EXPECT_TRUE(m_pManager->WaitUntilThreadsIdle(kWaitMs));
        m_pManager->Update();
        return nChanged;
    }

    // Counts the vertices of a freshly unpacked mesh instead of reading the record's own counter,
    // so the port's data must also be possible to unpack.
    static unsigned VertexCount(const LiveMeshPort& port)
    {
        xgm::VFTriangleMesh mesh;
        EXPECT_TRUE(port.UnpackInto(mesh, nullptr));
        return mesh.GetVertexCount();
    }

    // A source file for the peer to copy from.
    std::string Source(const std::string& sBytes)
    {
        // The running number gives source0, source1 and so on, so one test can prepare several
        // files without overwriting an earlier one.
        const std::string sPath = m_Sources.File("source" + std::to_string(m_nSources++));
        WriteBytes(sPath, sBytes);
        return sPath;
    }

    // The folders and the context are declared before the manager. Members are destroyed in
    // reverse order, so both folders still exist while the manager and its ports go away.
    test::TemporaryFolder m_Folder;
    test::TemporaryFolder m_Sources;
    int m_nSources = 0;
    std::shared_ptr<MeshToolsContext> m_pContext = std::make_shared<MeshToolsContext>();
    std::shared_ptr<LiveMeshManager> m_pManager;
};

// Expects a name that starts with the prefix, which is ten characters long: "live_mesh_12" leaves
// "12" and gives 12. A tail without digits gives 0, which is below the first valid number, and a
// name shorter than the prefix makes substr throw.
int PortNumber(const std::string& sName)
{
    return std::atoi(sName.substr(std::strlen("live_mesh_")).c_str());
}

// Other running programs (test programs too) take numbers from the same
// machine-wide names, so a number in use elsewhere may be skipped; the
// checks below try a few times, which a quiet machine never needs.
const int kAttempts = 20;

// Each attempt starts a new peer process and asks it for one port, so what is looked at is a
// program's very first port, whatever numbers this test program has used before.
TEST_F(LiveMeshPorts, AProgramsFirstPortIsLiveMesh1)
{
    bool bFirst = false;
    for (int k = 0; k < kAttempts && !bFirst; ++k) {
        const std::string sName = RunPeer({"instance", QString::fromStdString(m_Folder.Path()), "1"});
        // rfind with position 0 can match only at the start of the string, so this reads as
        // "begins with".
        ASSERT_EQ(sName.rfind("live_mesh_", 0), 0u) << sName;
        ASSERT_GE(PortNumber(sName), 1);
        bFirst = sName == "live_mesh_1";
    }
    EXPECT_TRUE(bFirst);
}

// An input port and a tracked port are open at the same time, which shows that both kinds draw on
// one sequence of numbers.
TEST_F(LiveMeshPorts, NamesCountUpByOneWhateverTheKind)
{
    auto pObject = test::MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
    bool bConsecutive = false;
    for (int k = 0; k < kAttempts && !bConsecutive; ++k) {
        const std::shared_ptr<LiveMeshPort> pInput = NewInputPort();
        const std::shared_ptr<LiveMeshPort> pTracked =
            m_pManager->RequestNewTrackedMeshPort(m_Folder.File("out.bin"), pObject, 1024);
        ASSERT_TRUE(pInput && pTracked);
        EXPECT_EQ(pInput->GetName().rfind("live_mesh_", 0), 0u);
        EXPECT_EQ(pInput->GetKind(), LiveMeshPort::InputPort);
        EXPECT_EQ(pTracked->GetKind(), LiveMeshPort::TrackedMeshPort);
        // The order must hold on each attempt, while the gap may vary. Numbers 3 and 4 end the
        // loop; 3 and 5 mean that 4 was skipped, and the loop tries again.
        ASSERT_GT(PortNumber(pTracked->GetName()), PortNumber(pInput->GetName()));
        bConsecutive = PortNumber(pTracked->GetName()) == PortNumber(pInput->GetName()) + 1;
        // An object that still has a tracked port is refused another one, so both ports are closed
        // before the next attempt asks for them again.
        m_pManager->ClosePortShared(pInput);
        m_pManager->ClosePortShared(pTracked);
    }
    EXPECT_TRUE(bConsecutive);
}

TEST_F(LiveMeshPorts, ThePeersMeshIsReadAndTheFileEmptied)
{
    const std::string sPath = m_Folder.File("in.bin");
    const std::shared_ptr<LiveMeshPort> pPort = NewInputPort();
    ASSERT_TRUE(pPort);
    EXPECT_EQ(pPort->GetPath(), sPath);

    const std::string sSource = Source(PackedBytes(test::MakeTetrahedron()));
    // The mesh goes through a real second process, which gets just the port's name, the port's
    // path and the file to copy. The read below thus depends on what two programs share and not on
    // this process's memory.
    ASSERT_EQ(RunPeer({"write", QString::fromStdString(pPort->GetName()), QString::fromStdString(sPath),
                       QString::fromStdString(sSource)}),
              "written");
    // Opened before the read is queued, since the line looked for below is logged while the reader
    // works.
    xgm::DebugOutputCapture capture;
    EXPECT_EQ(ReadAndUpdate(pPort), 1);
    EXPECT_EQ(VertexCount(*pPort), 4u);
    EXPECT_EQ(pPort->GetPackedMesh()->nTriangles, 4u);
    // The emptied file marks the mesh as taken. The second read further down relies on it: it
    // brings no signal, and the port keeps the four vertices it has.
    EXPECT_EQ(ReadBytes(sPath), "");
    EXPECT_NE(capture.Text().find("[BackgroundThread_ReadFromPort] last mesh has 4 tris\n"), std::string::npos);

    // A read of the emptied file finds nothing and keeps the mesh.
    EXPECT_EQ(ReadAndUpdate(pPort), 0);
    EXPECT_EQ(VertexCount(*pPort), 4u);
}

TEST_F(LiveMeshPorts, APortQueuedTwiceBeforeTheReaderRunsIsReadOnce)
{
    // The fixture's manager has its threads running already. A new one without threads lets both
    // requests queue up before anything can take the first.
    m_pManager->Shutdown();
    m_pManager = std::make_shared<LiveMeshManager>(m_pContext);
    m_pManager->SetPortFolder(m_Folder.Path());
    const std::shared_ptr<LiveMeshPort> pPort = NewInputPort();
    ASSERT_TRUE(pPort);
    WriteBytes(pPort->GetPath(), PackedBytes(test::MakeTetrahedron()));
    EXPECT_TRUE(m_pManager->RequestPortRead(pPort->GetName()));
    EXPECT_TRUE(m_pManager->RequestPortRead(pPort->GetName()));

    // Must be in place before StartThreads, because the reader may handle the queue at once.
    xgm::DebugOutputCapture capture;
    m_pManager->StartThreads();
    ASSERT_TRUE(m_pManager->WaitUntilThreadsIdle(kWaitMs));
    const std::string sLog = capture.Text();
    EXPECT_NE(sLog.find("last mesh has 4 tris"), std::string::npos) << sLog;
    // A second read would meet the file that the first one emptied and log this text, so its
    // absence shows that the two requests became one read.
    EXPECT_EQ(sLog.find("no mesh is waiting"), std::string::npos) << sLog;
}

TEST_F(LiveMeshPorts, ANewPortOnAPortFileEmptiesIt)
{
    const std::string sPath = m_Folder.File("in.bin");
    // The returned pointer is dropped at once, but the manager keeps the port. The second request
    // therefore meets a file that belongs to a port, which is accepted and emptied, unlike a file
    // that was there beforehand.
    ASSERT_TRUE(NewInputPort());
    WriteBytes(sPath, PackedBytes(test::MakeTetrahedron()));
    ASSERT_TRUE(NewInputPort());
    EXPECT_EQ(ReadBytes(sPath), "");
}

// Walks one port through lock, second lock, unlock and second unlock. The codes are 0 for success,
// 10 for a port that is locked already, 11 for an unlock without a lock, and 1 for an unknown
// name.
TEST_F(LiveMeshPorts, LockAndUnlockAnswerTheirCodesAndHoldTheMutexForThePeer)
{
    const std::shared_ptr<LiveMeshPort> pPort = NewInputPort();
    ASSERT_TRUE(pPort);
    const std::string sName = pPort->GetName();
    const QString qName = QString::fromStdString(sName);
    struct Step
    {
        const char* pOperation;
        std::string sName;
        int nCode;
        std::string sLog;    // a line the step must log ("" for none)
        const char* pPeer;   // what the peer's probe finds afterwards (null: not asked)
    };
    // The order matters, as each step starts from the state the one before it left. A refused
    // second lock must not release the first, so the peer still finds "busy" after code 10.
    const std::vector<Step> vSteps = {
        {"lock", sName, 0, "[LiveMeshManager::RequestPortLock] locked port " + sName + "\n", "busy"},
        {"lock", sName, 10, "[LiveMeshManager::RequestPortLock] received second lock request for port " + sName + "\n",
         "busy"},
        {"unlock", sName, 0, "[LiveMeshManager::RequestPortLock] unlocked port " + sName + "\n", "free"},
        {"unlock", sName, 11,
         "[LiveMeshManager::RequestPortLock] received unlock request for port " + sName + " that is not locked\n",
         "free"},
        {"lock", "live_mesh_unknown", 1, "", nullptr},
        {"unlock", "live_mesh_unknown", 1, "", nullptr},
    };
    for (const Step& step : vSteps) {
        SCOPED_TRACE(std::string(step.pOperation) + " " + step.sName);
        // The requests log on this thread; the manager's reader thread may
        // announce its start meanwhile.
        xgm::DebugOutputCapture capture(xgm::DebugOutputCapture::Threads::CallingThread);
        const int nCode = std::string(step.pOperation) == "lock" ? m_pManager->RequestPortLock(step.sName)
                                                                  : m_pManager->RequestPortUnlock(step.sName);
        EXPECT_EQ(nCode, step.nCode);
        // An empty expectation is strict: an unknown name must log nothing at all, not merely lack
        // a certain line.
        if (step.sLog.empty()) {
            EXPECT_EQ(capture.Text(), "");
        } else {
            EXPECT_NE(capture.Text().find(step.sLog), std::string::npos) << capture.Text();
        }
        // The mutex is tried from another process because only that shows it is really held
        // between programs, and not just marked as held in this manager.
        if (step.pPeer != nullptr) {
            EXPECT_EQ(RunPeer({"probe", qName}), step.pPeer);
        }
    }
    EXPECT_FALSE(m_pManager->RequestPortRead("live_mesh_unknown"));
    EXPECT_TRUE(m_pManager->ClosePort("live_mesh_unknown"));
    // ClosePort answers true when no port has the name and false when it closed one. That is why
    // the same call gives false here and true two lines below.
    EXPECT_FALSE(m_pManager->ClosePort(sName));
    EXPECT_FALSE(m_pManager->FindActivePort(sName));
    EXPECT_TRUE(m_pManager->ClosePort(sName));
}

TEST_F(LiveMeshPorts, APeerKilledWhileHoldingTheMutexLeavesTheProgramResponsive)
{
    const std::shared_ptr<LiveMeshPort> pPort = NewInputPort();
    ASSERT_TRUE(pPort);
    const std::string sName = pPort->GetName();
    QProcess peer;
    peer.start(QString::fromUtf8(FENNIC_LIVE_MESH_PEER), {"hold", QString::fromStdString(sName)});
    // The peer says "locked" once it has the mutex. Killing it before that line could leave the
    // mutex free, and nothing would be tested.
    ASSERT_TRUE(peer.waitForReadyRead(kWaitMs));
    ASSERT_EQ(peer.readLine().trimmed().toStdString(), "locked");
    // On Unix this sends SIGKILL, so the peer gets no chance to unlock on its way out.
    peer.kill();
    ASSERT_TRUE(peer.waitForFinished(kWaitMs));

    QElapsedTimer timer;
    // Started after the peer has ended, so the cost of starting a process does not count towards
    // the limit at the end.
    timer.start();
    xgm::DebugOutputCapture capture;
    // A lock that times out gives the same code 10 as a second request from this program; only the
    // log line tells the two apart.
    EXPECT_EQ(m_pManager->RequestPortLock(sName), 10);
    EXPECT_NE(capture.Text().find("port " + sName + " stayed locked by another program"), std::string::npos);
    // The reader gives up on the port too, and says so.
    EXPECT_EQ(ReadAndUpdate(pPort), 0);
    EXPECT_NE(capture.Text().find("port " + sName + ": the mutex stayed held"), std::string::npos);
    // Closing and shutting down must both work while the mutex is still held by nobody alive,
    // without waiting for it forever.
    EXPECT_FALSE(m_pManager->ClosePort(sName));
    EXPECT_FALSE(m_pManager->FindActivePort(sName));
    m_pManager->Shutdown();
    EXPECT_FALSE(m_pManager->IsRunning());
    // Leaves ample room for a few timeouts of 500 ms, yet stays below kWaitMs, so one wait that
    // runs its full ten seconds is enough to fail.
    EXPECT_LT(timer.elapsed(), 8000);
}

TEST_F(LiveMeshPorts, ASecondRunningInstanceLeavesTheFirstOnesMutexesAlone)
{
    const std::shared_ptr<LiveMeshPort> pPort = NewInputPort();
    ASSERT_TRUE(pPort);
    const std::string sName = pPort->GetName();
    ASSERT_EQ(m_pManager->RequestPortLock(sName), 0);

    // The other instance counts from 1 past this one's port number.
    const int nCount = PortNumber(sName) + 1;
    // With this port at live_mesh_3 the peer asks for four ports. Counting from 1 it must come
    // past 3, so it has to skip that name to return four others. It works in the other folder,
    // which keeps the files of the two instances apart.
    const std::string sNames =
        RunPeer({"instance", QString::fromStdString(m_Sources.Path()), QString::number(nCount)});
    std::vector<std::string> vNames;
    // The peer prints one port name per line, so the number of lines must equal the number of
    // ports asked for.
    std::istringstream lines(sNames);
    for (std::string sLine; std::getline(lines, sLine);) {
        vNames.push_back(sLine);
    }
    ASSERT_EQ(vNames.size(), static_cast<size_t>(nCount)) << sNames;
    for (const std::string& sOther : vNames) {
        EXPECT_NE(sOther, sName);
        EXPECT_NE(sOther, "refused");
    }
    // This instance's mutex is the one the peer finds, still held.
    EXPECT_EQ(RunPeer({"probe", QString::fromStdString(sName)}), "busy");
    EXPECT_EQ(m_pManager->RequestPortUnlock(sName), 0);
    EXPECT_EQ(RunPeer({"probe", QString::fromStdString(sName)}), "free");
}

TEST_F(LiveMeshPorts, ATrackedMeshIsWrittenInWorldCoordinatesAndAnnouncedOncePerChange)
{
    std::shared_ptr<Scene> pScene = m_pContext->GetScene();
    // The scene scale of 2 makes scene and world coordinates differ, so a file written without the
    // conversion is noticed at the end.
    xgm::XForm3d sceneTransform;
    sceneTransform.SetScale(Wm4::Vector3d(2, 2, 2));
    pScene->SetSceneTransform(sceneTransform);
    auto pObject = test::MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(2, 2, 2));
    pScene->AddSceneObject(pObject, false);

    QUdpSocket receiver;
    // Port 0 lets the system pick a free port, so runs side by side do not collide. The number is
    // then checked to be above 1024, since a tracked port given 1024 gets no socket.
    ASSERT_TRUE(receiver.bind(QHostAddress(QHostAddress::LocalHost), 0));
    ASSERT_GT(receiver.localPort(), 1024);
    const std::string sPath = m_Folder.File("out.bin");
    const std::shared_ptr<LiveMeshPort> pPort = m_pManager->RequestNewTrackedMeshPort(sPath, pObject, receiver.localPort());
    ASSERT_TRUE(pPort);
    EXPECT_EQ(pPort->GetSceneObject(), pObject);
    // One object can have one tracked port at a time, even when the second request names another
    // file.
    EXPECT_FALSE(m_pManager->RequestNewTrackedMeshPort(m_Folder.File("again.bin"), pObject, receiver.localPort()));

    // The order is change, write, announce: the writer must be idle before Update runs, so that
    // the file is complete when the peer hears of it.
    pObject->NotifyMeshChanged(false);
    ASSERT_TRUE(m_pManager->WaitUntilThreadsIdle(kWaitMs));
    m_pManager->Update();
    ASSERT_TRUE(receiver.waitForReadyRead(kWaitMs));
    // Larger than the expected four bytes, so a datagram that is too long shows up as a wrong size
    // and is not cut to fit.
    QByteArray datagram(16, '\0');
    ASSERT_EQ(receiver.readDatagram(datagram.data(), datagram.size()), 4);
    // The number 1 in four bytes, lowest byte first. The length is given explicitly because the
    // text would otherwise end at the first zero byte.
    EXPECT_EQ(datagram.left(4), QByteArray("\x01\x00\x00\x00", 4));
    m_pManager->Update();
    // An Update without a new change must stay silent. Silence can only be shown by waiting, so
    // the wait is kept short.
    EXPECT_FALSE(receiver.waitForReadyRead(200));

    PackedLiveMesh record;
    ASSERT_TRUE(ReadPackedLiveMeshFile(sPath.c_str(), record));
    ASSERT_EQ(record.nVertices, 8u);
    float fMax = 0;
    for (uint32_t k = 0; k < 3 * record.nVertices; ++k) {
        fMax = std::max(fMax, record.pVertices[k]);
    }
    // The box reaches 2 in the scene, and 2 divided by the scene scale of 2 is 1 in the world.
    // Unconverted coordinates would give 2.
    EXPECT_FLOAT_EQ(fMax, 1.0f);
}

TEST_F(LiveMeshPorts, ATrackedPortWithAReservedPeerPortIsWrittenButHasNoSocket)
{
    auto pObject = test::MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
    m_pContext->GetScene()->AddSceneObject(pObject, false);
    const std::string sPath = m_Folder.File("out.bin");
    // 1024 is the highest number that still counts as reserved: the port is created, but with no
    // socket and a peer port of -1. Other tests pass it to get a tracked port that sends nothing.
    const std::shared_ptr<LiveMeshPort> pPort = m_pManager->RequestNewTrackedMeshPort(sPath, pObject, 1024);
    ASSERT_TRUE(pPort);
    const auto pActive = m_pManager->FindActivePort(pPort->GetName());
    ASSERT_TRUE(pActive);
    EXPECT_EQ(pActive->pSocket, nullptr);
    EXPECT_EQ(pActive->nPeerPort, -1);
    pObject->NotifyMeshChanged(false);
    ASSERT_TRUE(m_pManager->WaitUntilThreadsIdle(kWaitMs));
    m_pManager->Update();
    EXPECT_FALSE(ReadBytes(sPath).empty());
}

// The mesh is packed when it changes, on the UI thread: an edit made while
// the writer still waits for the mutex does not reach the file.
TEST_F(LiveMeshPorts, TheTrackedMeshIsPackedWhenItChanges)
{
    m_pManager->Shutdown();
    m_pManager = std::make_shared<LiveMeshManager>(m_pContext);
    m_pManager->SetPortFolder(m_Folder.Path());
    // The writer has to outwait the lock that is held during the edit below. With the fixture's
    // 500 ms it might give up on a slow machine, and no file would be written.
    m_pManager->SetLockTimeoutMs(kWaitMs);
    m_pManager->StartThreads();

    auto pObject = test::MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
    m_pContext->GetScene()->AddSceneObject(pObject, false);
    const std::string sPath = m_Folder.File("out.bin");
    const std::shared_ptr<LiveMeshPort> pPort = m_pManager->RequestNewTrackedMeshPort(sPath, pObject, 1024);
    ASSERT_TRUE(pPort);
    // Holding the mutex keeps the writer from the file, which makes the order certain: pack on the
    // notification, edit, then write after the unlock.
    ASSERT_EQ(m_pManager->RequestPortLock(pPort->GetName()), 0);
    pObject->NotifyMeshChanged(false);
    xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        // Vertex ids may have gaps, so the loop runs to the largest id and skips those not in use.
        if (mesh.IsVertex(vID)) {
            Wm4::Vector3f vPosition;
            mesh.GetVertex(vID, vPosition);
            mesh.SetVertex(vID, vPosition + Wm4::Vector3f(5, 0, 0));
        }
    }
    ASSERT_EQ(m_pManager->RequestPortUnlock(pPort->GetName()), 0);
    ASSERT_TRUE(m_pManager->WaitUntilThreadsIdle(kWaitMs));

    PackedLiveMesh record;
    ASSERT_TRUE(ReadPackedLiveMeshFile(sPath.c_str(), record));
    for (uint32_t k = 0; k < record.nVertices; ++k) {
        // The box ends at x = 1 when it is packed and at 6 after the edit, so a mesh packed at
        // writing time would break this limit.
        EXPECT_LE(record.pVertices[3 * k], 1.0f);
    }
}

TEST_F(LiveMeshPorts, ARemovedObjectIsNoLongerTracked)
{
    auto pObject = test::MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
    m_pContext->GetScene()->AddSceneObject(pObject, false);
    const std::string sPath = m_Folder.File("out.bin");
    const std::shared_ptr<LiveMeshPort> pPort = m_pManager->RequestNewTrackedMeshPort(sPath, pObject, 1024);
    ASSERT_TRUE(pPort);
    m_pContext->GetScene()->RemoveSceneObject(pObject);
    // Removal takes the object from the port but does not close the port, which can still be found
    // by name. A later change of the object then leaves the file empty.
    EXPECT_EQ(pPort->GetSceneObject(), nullptr);
    EXPECT_TRUE(m_pManager->FindActivePort(pPort->GetName()));
    pObject->NotifyMeshChanged(false);
    ASSERT_TRUE(m_pManager->WaitUntilThreadsIdle(kWaitMs));
    EXPECT_EQ(ReadBytes(sPath), "");
}

std::string DamagedIndex()
{
    std::string sBytes = PackedBytes(test::MakeTetrahedron());
    // The first index of the last triangle sits behind the 4 triangles' other
    // indices and the 4 groups.
    const uint32_t nIndex = 9;
    // Counted from the end: 16 bytes for four groups, then 12 for the last triangle's three
    // indices, which puts the index 28 bytes before the end. The value 9 is no vertex of a mesh
    // that has four.
    std::memcpy(&sBytes[sBytes.size() - 4 * 4 - 3 * 4], &nIndex, 4);
    return sBytes;
}

// Replaces one 32-bit word of an otherwise valid record, so a refusal can be traced to that word
// alone. The offset must leave four bytes inside the record.
std::string WithWord(size_t nOffset, uint32_t nValue)
{
    std::string sBytes = PackedBytes(test::MakeTetrahedron());
    std::memcpy(&sBytes[nOffset], &nValue, 4);
    return sBytes;
}

std::string RandomBytes()
{
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 generator(17);
    std::string sBytes(300, '\0');
    for (char& c : sBytes) {
        c = static_cast<char>(generator() & 0xFF);
    }
    return sBytes;
}

TEST_F(LiveMeshPorts, ADamagedOrForeignFileIsRejectedWhole)
{
    const std::string sPath = m_Folder.File("in.bin");
    const std::shared_ptr<LiveMeshPort> pPort = NewInputPort();
    ASSERT_TRUE(pPort);
    // A good mesh is read first, so the port has something to lose when the damaged files follow.
    WriteBytes(sPath, PackedBytes(test::MakeTetrahedron()));
    ASSERT_EQ(ReadAndUpdate(pPort), 1);
    const std::shared_ptr<const PackedLiveMesh> pGood = pPort->GetPackedMesh();

    const std::string sWhole = PackedBytes(test::MakeTetrahedron());
    // Vertex count 0xFFFFFFFF is -1 when read as signed. The triangle count sits behind 12 bytes
    // and four vertices of nine 4-byte values, at 12 + 144 = 156. The truncated case drops five
    // bytes, so the cut falls inside a word.
    const struct
    {
        const char* pCase;
        std::string sBytes;
    } vCases[] = {
        {"other version", WithWord(0, 2)},
        {"negative vertex count", WithWord(4, 0xFFFFFFFFu)},
        {"oversized vertex count", WithWord(4, 0x10000000u)},
        {"oversized triangle count", WithWord(12 + 4 * 9 * 4, 0x7FFFFFFFu)},
        {"index outside the vertices", DamagedIndex()},
        {"truncated", sWhole.substr(0, sWhole.size() - 5)},
        {"random bytes", RandomBytes()},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pCase);
        WriteBytes(sPath, c.sBytes);
        xgm::DebugOutputCapture capture;
        EXPECT_EQ(ReadAndUpdate(pPort), 0);
        // Compares pointers, not contents: a refused file must leave the very same record in
        // place, not an equal copy.
        EXPECT_EQ(pPort->GetPackedMesh(), pGood);
        EXPECT_NE(capture.Text().find("port " + pPort->GetName() + ": the file was refused"), std::string::npos)
            << capture.Text();
        // A refused file is emptied like one that was read, so the same bad bytes do not come up
        // again at the next read.
        EXPECT_EQ(ReadBytes(sPath), "");
    }
}

TEST_F(LiveMeshPorts, PortPathsOutsideTheFolderOrNotMadeHereAreRefused)
{
    const std::string sKept = "keep me";
    // The known content allows a check at the end that no refused request emptied or overwrote a
    // file, inside the port folder or outside it.
    WriteBytes(m_Sources.File("outside.bin"), sKept);
    WriteBytes(m_Folder.File("existing.bin"), sKept);
    ASSERT_EQ(symlink(m_Sources.File("outside.bin").c_str(), m_Folder.File("link.bin").c_str()), 0);
    ASSERT_EQ(mkdir(m_Folder.File("folder").c_str(), 0700), 0);
    ASSERT_EQ(symlink(m_Sources.Path().c_str(), m_Folder.File("linked_folder").c_str()), 0);

    // A check of the leading text alone would not do: the "up and out" path starts with the port
    // folder but climbs two levels and comes down in m_Sources. The two link cases also look like
    // inner paths until the links are followed.
    const struct
    {
        const char* pCase;
        std::string sPath;
    } vCases[] = {
        {"another folder", m_Sources.File("new.bin")},
        {"relative", "in.bin"},
        {"up and out", m_Folder.File("folder/../../" + m_Sources.Path().substr(m_Sources.Path().rfind('/') + 1) +
                                     "/new.bin")},
        {"a link to a file outside", m_Folder.File("link.bin")},
        {"through a linked folder", m_Folder.File("linked_folder/outside.bin")},
        {"an existing file", m_Folder.File("existing.bin")},
        {"a folder", m_Folder.File("folder")},
        {"a subfolder", m_Folder.File("folder/new.bin")},
        {"no name", m_Folder.Path() + "/"},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pCase);
        // A new capture for each case, so the message of an earlier refusal cannot stand in for a
        // missing one.
        xgm::DebugOutputCapture capture;
        EXPECT_FALSE(m_pManager->RequestNewInputPort(c.sPath));
        EXPECT_NE(capture.Text().find("[LiveMeshManager::RequestNewInputPort] refused: "), std::string::npos);
    }
    EXPECT_EQ(ReadBytes(m_Sources.File("outside.bin")), sKept);
    EXPECT_EQ(ReadBytes(m_Folder.File("existing.bin")), sKept);
    struct stat info;
    // A refusal has to come before any file is created, so neither of the new names may exist.
    EXPECT_NE(stat(m_Sources.File("new.bin").c_str(), &info), 0);
    EXPECT_NE(stat(m_Folder.File("folder/new.bin").c_str(), &info), 0);
}

// A hard link put in place of the port file could make the reader empty any
// file of the user's.
TEST_F(LiveMeshPorts, APortFileReplacedByAHardLinkIsNotEmptied)
{
    const std::string sPath = m_Folder.File("in.bin");
    const std::shared_ptr<LiveMeshPort> pPort = NewInputPort();
    ASSERT_TRUE(pPort);
    // A hard link needs both names on one file system, so the other file is placed in the same
    // folder.
    const std::string sOther = m_Folder.File("other.bin");
    const std::string sBytes = PackedBytes(test::MakeTetrahedron());
    WriteBytes(sOther, sBytes);
    ASSERT_EQ(unlink(sPath.c_str()), 0);
    // The port's path now names the same file as other.bin, which holds a valid mesh. The read is
    // thus turned down because of the link and not because of the contents.
    ASSERT_EQ(link(sOther.c_str(), sPath.c_str()), 0);
    EXPECT_EQ(ReadAndUpdate(pPort), 0);
    EXPECT_EQ(ReadBytes(sOther), sBytes);
}

TEST_F(LiveMeshPorts, ShutdownStopsTheThreadsAndLetsThePortsGo)
{
    const std::string sPath = m_Folder.File("in.bin");
    // The temporary shared pointer ends with this statement, so a weak pointer that has not
    // expired shows that the manager keeps the port alive.
    std::weak_ptr<LiveMeshPort> pWeak = NewInputPort();
    ASSERT_FALSE(pWeak.expired());
    // The name is copied now because the port is gone after Shutdown, and the request below still
    // needs it.
    const std::string sName = pWeak.lock()->GetName();
    m_pManager->Shutdown();
    EXPECT_FALSE(m_pManager->IsRunning());
    EXPECT_TRUE(pWeak.expired());
    EXPECT_FALSE(m_pManager->RequestPortRead(sName));
    // The port took its file along.
    struct stat info;
    EXPECT_NE(stat(sPath.c_str(), &info), 0);
}

}  // namespace
}  // namespace fc
