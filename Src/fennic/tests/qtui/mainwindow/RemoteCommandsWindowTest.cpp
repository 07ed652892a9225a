// Another program driving the real window over loopback UDP, as a client
// built on the stored command sets does it: the window's start-up step starts
// the command server only when the setting says "true"; a client then reads
// the view's camera, places it and sees the drawn box move where the camera
// says; it switches shaders by name, clicks a box to select it, waits while
// the render loop is frozen; it starts the union tool by name on two coarse
// boxes, sets and reads the tool's values and cancels it; and every name of
// the tool-name table runs a command the window has. Over the same socket a
// client imports a coarse cube and names, finds and lists objects, makes
// pivots, exchanges packed mesh files, selects faces by ray, group and named
// operation, and asks the scene spatial questions.
//
// The click moves the system cursor, which the programs sharing the test
// display share: the check is what the view selects, not where the cursor
// ends up.
//
// The server uses its fixed ports (127.0.0.1:45007 in, answers to
// 127.0.0.1:45023); a case that finds one of them taken by another program
// skips and says which.

#include <gtest/gtest.h>

#include <QAction>
#include <QByteArray>
#include <QImage>
#include <QTemporaryDir>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QTest>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGLWidget>
#include <QHostAddress>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <functional>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AnalysisTools/OrientationTool.h"
#include "AnalysisTools/OverhangTool.h"
#include "BrushTools/StandardBrushOpsRegistration.h"
#include "BrushTools/VolumeBrushTool.h"
#include "Brushes/BrushOperation.h"
#include "CentreSplitEdit.h"
#include "Core/ToolTypeIds.h"
#include "DefectTestMeshes.h"
#include "Core/ActionHistory.h"
#include "DropTestKit.h"
#include "EditTools/DropTool.h"
#include "EditTools/InspectorTool.h"
#include "Operators/MeshDefectTracker.h"
#include "Operators/OrientationOptimization.h"
#include "MeshRecord.h"
#include "OverhangTestUtil.h"
#include "Core/ToolManager.h"
#include "EditTools/BooleanTool.h"
#include "EditTools/IBoolean.h"
#include "SceneGraph/PivotSO.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "ShellTestKit.h"
#include "StrokeBandTestUtil.h"
#include "WindowTestSupport.h"
#include "base/BinarySerializer.h"
#include "core/OpenGLManager.h"
#include "libgui/contexts/SceneUIContext.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "platform/DebugOutput.h"
#include "libraries/LibraryManager.h"
#include "libraries/PartLibrary.h"
#include "libraries/PersistentBrushSettingsManager.h"
#include "libraries/ShaderLibrary.h"
#include "libgui/toolui/brushes/StampTool.h"
#include "qtui/UIManager.h"
#include "qtui/fcBrushConfigBar.h"
#include "qtui/fcBrushTypeListView.h"
#include "qtui/mainwindow/MainWindowCommandContext.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "sg/RemoteStoredCommandServer.h"
#include "sg/StoredCommands.h"
#include "sg/StoredCommandsExecutor.h"
#include "sg/ToolCommandNames.h"
#include "sys/AbstractUI.h"
#include "sys/Config.h"
#include "sys/fcLog.h"

namespace {

using fc::MainWindow;
using fc::RemoteStoredCommandServer;
using SC = fc::StoredCommands;

// Upper limit, in milliseconds, of one WaitFor call. It is a bound and not a delay: the wait ends
// as soon as its condition holds, so a large value costs time only in a case that is about to
// fail.
constexpr int kAnswerWaitMs = 10000;

// Processes events until the condition holds; false after the bound.
bool WaitFor(const std::function<bool()>& done)
{
    // The condition is tested before any event is processed, so a wait for something already true
    // returns at once. The time is looked at only after the condition has failed, which means a
    // condition that becomes true in the last pass still counts.
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > kAnswerWaitMs) {
            return false;
        }
        // The window, its server and the client share this thread, so the events have to be run
        // here for the server to receive and answer. A blocking read on the socket would stop the
        // server as well. One pass takes new events for at most 5 ms, then the condition is tested
        // again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A client of the server on the fixed reply port.
class Client
{
public:
    bool Bind()
    {
        // DontShareAddress makes the bind exclusive: it fails when another program holds the reply
        // port, and no other socket can join later and take an answer meant for this client.
        // ConnectClient turns the failure into a skip.
        return m_Socket.bind(QHostAddress(QHostAddress::LocalHost), RemoteStoredCommandServer::ReplyPort,
                             QUdpSocket::DontShareAddress);
    }

    // Sends the set and reads its answer back into it; false when no answer
    // came within the bound or it did not fit the set.
    bool Run(SC& set) { return Send(set) && Receive(set); }

    bool Send(const SC& set)
    {
        // The whole set is serialised and sent as one datagram, so a set has to fit into a single
        // UDP packet. The set itself stays as it is, and the caller keeps it to read the answer
        // into.
        xgm::BinarySerializer s;
        set.Store(s);
        const QByteArray bytes(reinterpret_cast<const char*>(s.GetBuffer().data()), static_cast<int>(s.GetSize()));
        // A datagram goes out whole or not at all, so a count other than the full size means
        // failure (writeDatagram gives -1 on an error). True says that the packet was handed to
        // the network, not that the server has run it.
        return m_Socket.writeDatagram(bytes, QHostAddress(QHostAddress::LocalHost),
                                      RemoteStoredCommandServer::ReceivePort) == bytes.size();
    }

    // Looks at the socket without running events or waiting, so it suits a check that nothing has
    // been answered so far. A check of that kind has to give the server time first, as the frozen
    // loop's case does with its ticks.
    bool HasAnswer() { return m_Socket.hasPendingDatagrams(); }

    // The next answer, read into the set it answers.
    bool Receive(SC& set)
    {
        // Waiting here is also what lets the server work, since WaitFor runs the events its timer
        // and socket depend on. Without an answer within the bound the set keeps the results it
        // had.
        if (!WaitFor([this] { return m_Socket.hasPendingDatagrams(); })) {
            return false;
        }
        // The buffer is sized from the waiting datagram before the read, because readDatagram
        // drops whatever does not fit. The next call would then start at the following datagram,
        // not at the lost rest.
        QByteArray answer(static_cast<int>(m_Socket.pendingDatagramSize()), '\0');
        if (m_Socket.readDatagram(answer.data(), answer.size()) != answer.size()) {
            return false;
        }
        // Nothing here matches an answer to a set: the next datagram is read into whichever set is
        // passed. A case that sends several sets before receiving has to receive them in the order
        // of sending. The indices the Append calls gave stay good for reading the results, as the
        // set's records are the same ones.
        return set.RestoreResultsFromBuffer(answer.constData(), static_cast<size_t>(answer.size()));
    }

private:
    QUdpSocket m_Socket;
};

// Base of the cases in this suite. A case calls StartWindow with the text of a settings file, then
// CONNECT_CLIENT_OR_SKIP, then sends sets through m_Client; the order matters, because
// ConnectClient expects the server to have the window's context already. Window, server and client
// all run on the test's thread.
class RemoteCommandsWindowTest : public fc::test::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The shader library (with its built-in programs) is made from this
        // folder by the process's first window, and kept.
        QDir().mkpath(xgm::AbstractUI::GetDefaultShadersPath());
    }

    void TearDown() override
    {
        // OpenGL calls act on whichever context is current, so the view's context is made current
        // before the base class takes the window down. Both null checks are needed: a case skipped
        // early may have made no window, and the case that starts several windows deletes each one
        // itself and sets m_pWindow to null.
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
        // The server is one instance for the whole process, so a context left in it would point at
        // a destroyed window and reach into the next case. The check comes after the base
        // TearDown, when the window should be gone. It runs for skipped cases too.
        EXPECT_FALSE(RemoteStoredCommandServer::GetInstance().HasContext()) << "the server outlived its window";
    }

    // The settings as the user left them, then the window's interface set up
    // as start-up does, shown with the full menu bar.
    void StartWindow(const std::string& sSettings)
    {
        // The file has to be written before RestoreConfig reads it, and the settings have to be
        // read before InitializeUI, which is the step that decides whether to start the server. An
        // empty string gives an empty file, so the defaults stand.
        fc::test::WriteTextFile(m_sSettingsFile, sSettings);
        // Read over the defaults, as a start reads it: the store's memory
        // still holds what an earlier case switched on.
        Config::GetInstance()->SetDefaults();
        Config::GetInstance()->RestoreConfig();
        Window()->InitializeUI(false);
        ShowForEditing(false);
    }

    // The window's server and a client on the reply port; false (the case
    // skipped with the reason) when another program holds either port.
    bool ConnectClient()
    {
        // Checks the server's side first and the client's second, and leaves the reason in m_sSkip
        // whenever it returns false. EXPECT is used and not ASSERT because the ASSERT macros
        // return without a value and cannot stand in a function that returns bool.
        RemoteStoredCommandServer& server = RemoteStoredCommandServer::GetInstance();
        EXPECT_NE(server.GetContext(), nullptr);
        EXPECT_EQ(server.GetContext(), fc::MainWindowCommandContext::Find(Window()));
        // A port held by another program is a matter of the machine and not a failure of the
        // window, so it leads to a skip. The context checks above still count in that case, since
        // the server has its context whether or not it could bind the port.
        if (!server.IsUdpListening()) {
            m_sSkip = "127.0.0.1:45007 is bound by another program, so the window's server could not listen";
            return false;
        }
        EXPECT_EQ(server.BoundReceivePort(), RemoteStoredCommandServer::ReceivePort);
        EXPECT_TRUE(server.ListensOnLoopbackOnly());
        if (!m_Client.Bind()) {
            m_sSkip = "127.0.0.1:45023 is bound by another program, so no answer can be received";
            return false;
        }
        return true;
    }

    std::shared_ptr<fc::Scene> GetScene() { return Window()->GetSceneUIContext()->GetScene(); }

    // gtest makes a new fixture object for each case, so the socket is closed and the reply port
    // released when the case ends. The next case can then bind the same port again.
    Client m_Client;
    std::string m_sSkip;
};

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave the helper and the case would run on without a client. Use it straight after
// StartWindow, in the body of the case.
#define CONNECT_CLIENT_OR_SKIP() \
    if (!ConnectClient()) {      \
        GTEST_SKIP() << m_sSkip; \
    }

// ---- start-up ----------------------------------------------------------------------------

struct StartCase
{
    const char* pName;
    const char* pSettings;
};

// Three settings files that do not say "true" are each tried with a window of their own, inside
// one case. For each of them neither the window has a command context nor the server a context.
TEST_F(RemoteCommandsWindowTest, WithoutTheSettingSwitchedOnTheWindowStartsNoServer)
{
    REQUIRE_DISPLAY();
    const StartCase kCases[] = {
        {"fresh settings", ""},
        {"key without a value", "[Options]\nEnableRemoteStoredCommandServer\n"},
        {"switched off", "[Options]\nEnableRemoteStoredCommandServer=false\n"},
    };
    for (const StartCase& c : kCases) {
        SCOPED_TRACE(c.pName);
        StartWindow(c.pSettings);
        EXPECT_EQ(fc::MainWindowCommandContext::Find(Window()), nullptr);
        EXPECT_FALSE(RemoteStoredCommandServer::GetInstance().HasContext());
        // Each pass needs a window that has gone through start-up with its own settings, so the
        // old one is deleted here. The pointer is then set to null, which keeps TearDown from
        // touching the deleted window, and a fresh settings file keeps the passes apart.
        delete m_pWindow;
        m_pWindow = nullptr;
        m_sSettingsFile = fc::test::UseFreshSettingsFile();
    }
}

TEST_F(RemoteCommandsWindowTest, SettingUpTheInterfaceAgainKeepsOneServerForTheWindow)
{
    REQUIRE_DISPLAY();
    StartWindow("[Options]\nEnableRemoteStoredCommandServer=true\n");
    fc::MainWindowCommandContext* pContext = fc::MainWindowCommandContext::Find(Window());
    ASSERT_NE(pContext, nullptr);
    // The state is recorded and not required to be true, because this case needs no client and
    // does not skip when the port is taken. What counts is that the second InitializeUI changes
    // nothing: a listening server goes on listening, and one that could not bind stays as it was.
    const bool bListening = RemoteStoredCommandServer::GetInstance().IsUdpListening();
    // As after the scene was emptied.
    Window()->InitializeUI(false);
    EXPECT_EQ(fc::MainWindowCommandContext::Find(Window()), pContext);
    EXPECT_EQ(RemoteStoredCommandServer::GetInstance().GetContext(), pContext);
    EXPECT_EQ(RemoteStoredCommandServer::GetInstance().IsUdpListening(), bListening);
    // Comparing pointers alone would miss a second context hanging unused on the window, so the
    // window's children of that type are counted as well.
    EXPECT_EQ(Window()->findChildren<fc::MainWindowCommandContext*>().size(), 1);
}

// ---- the camera ----------------------------------------------------------------------------

// The pixels that show the box (those that differ from the frame drawn with
// the box hidden, one pixel inside the region so found): how many, and the
// rectangle they fill, in window pixels with y up.
struct Silhouette
{
    size_t nPixels = 0;
    // The limits start inside out, so the first pixel or corner replaces all four through min and
    // max. With nothing found the minimum stays above the maximum, which is why nPixels has to be
    // checked before the rectangle is used. The rectangle made from projected corners leaves
    // nPixels at 0.
    float fMinX = 1e9f, fMinY = 1e9f, fMaxX = -1e9f, fMaxY = -1e9f;
};

TEST_F(RemoteCommandsWindowTest, ClientReadsTheViewsCameraAndMovesTheDrawnBoxWithLookAt)
{
    REQUIRE_DISPLAY();
    StartWindow("[Options]\nEnableRemoteStoredCommandServer=true\n");
    CONNECT_CLIENT_OR_SKIP();
    // A coarse CAD box away from the origin.
    const Wm4::Vector3f vMin(1, 0, 0), vMax(2, 1, 1);
    // The box spans 1 to 2 in x and 0 to 1 in y and z, so its middle is (1.5, 0.5, 0.5). Being off
    // the origin, it appears off centre when the camera looks at the origin and centred when the
    // camera looks at its middle, which tells the look-at cases apart.
    const std::shared_ptr<fc::MeshSO> pBox = fc::test::MakeBoxObject(vMin, vMax);
    GetScene()->AddSceneObject(pBox, false);
    ReadViewFrame();  // the first frame sets the camera's viewport up

    fc::GraphicsViewScene3D* pView = Window()->GetGraphicsViewScene();
    const std::shared_ptr<xgm::Camera> pCamera = pView->GetCamera();
    QGLWidget* pWidget = Window()->GetGraphicsView()->GetGLWidget();
    const int nWidth = pWidget->width(), nHeight = pWidget->height();

    // Draws two frames, one with the box hidden and one with it shown, and keeps what differs. The
    // box is left visible. Anything else that changed between the two frames would be counted as
    // box, so nothing but the visibility may be altered between them.
    auto silhouette = [&] {
        pBox->SetVisible(false);
        const std::vector<unsigned char> vEmpty = ReadViewFrame();
        pBox->SetVisible(true);
        const std::vector<unsigned char> vFrame = ReadViewFrame();
        const std::vector<bool> vInside = SilhouetteInterior(vFrame, vEmpty, nWidth, nHeight, 1);
        Silhouette s;
        for (int y = 0; y < nHeight; ++y) {
            for (int x = 0; x < nWidth; ++x) {
                if (vInside[static_cast<size_t>(y) * nWidth + x]) {
                    ++s.nPixels;
                    s.fMinX = std::min(s.fMinX, static_cast<float>(x));
                    s.fMinY = std::min(s.fMinY, static_cast<float>(y));
                    // The right and upper limits are the far edges of the pixel: a single pixel at
                    // x = 10 gives the range 10 to 11. The projected corners are positions and not
                    // pixel numbers, so without the +1 the drawn rectangle would come out one
                    // pixel short.
                    s.fMaxX = std::max(s.fMaxX, static_cast<float>(x + 1));
                    s.fMaxY = std::max(s.fMaxY, static_cast<float>(y + 1));
                }
            }
        }
        return s;
    };
    // The rectangle of the box's corners as the camera projects them.
    auto projected = [&] {
        Silhouette r;
        for (int i = 0; i < 8; ++i) {
            // The three low bits of i pick the corner, bit 0 for x, bit 1 for y and bit 2 for z.
            // For example i = 5 (binary 101) takes the maximum x, the minimum y and the maximum z,
            // which is (2, 0, 1).
            const Wm4::Vector3f vCorner((i & 1) != 0 ? vMax.X() : vMin.X(), (i & 2) != 0 ? vMax.Y() : vMin.Y(),
                                        (i & 4) != 0 ? vMax.Z() : vMin.Z());
            Wm4::Vector2f vScreen;
            pCamera->WorldToScreen(vCorner, vScreen);
            r.fMinX = std::min(r.fMinX, vScreen.X());
            r.fMinY = std::min(r.fMinY, vScreen.Y());
            r.fMaxX = std::max(r.fMaxX, vScreen.X());
            r.fMaxY = std::max(r.fMaxY, vScreen.Y());
        }
        return r;
    };

    struct LookAtCase
    {
        const char* pName;
        SC::Vector vEye, vTarget, vUp;
        bool bCentred;  // the box straight ahead
    };
    // In the third case the camera looks straight down the y axis, where an up vector of (0, 1, 0)
    // would be parallel to the view and give no orientation. The leaning up (0, 0.3, -1) is not at
    // right angles to the view either, so the camera has to square it.
    const LookAtCase kCases[] = {
        {"looking at the origin from the front", {0, 0, 14}, {0, 0, 0}, {0, 1, 0}, false},
        {"looking at the box from the front", {1.5f, 0.5f, 8.5f}, {1.5f, 0.5f, 0.5f}, {0, 1, 0}, true},
        {"looking at the box from above, up leaning", {1.5f, 7.5f, 0.5f}, {1.5f, 0.5f, 0.5f}, {0, 0.3f, -1}, true},
    };
    for (const LookAtCase& c : kCases) {
        SCOPED_TRACE(c.pName);
        // The records of a set run in the order they were appended, so the state read by the last
        // one is the camera the look-at has just placed. Grid and print bed are switched off
        // first, which leaves the box alone in the frames compared below.
        SC set;
        set.AppendShowGrid(false);
        set.AppendShowPrintBed(false);
        set.AppendSetCameraLookAt(c.vEye, c.vTarget, c.vUp);
        const unsigned int nState = set.AppendGetCameraState();
        ASSERT_TRUE(m_Client.Run(set));

        // The answer is the view's camera, as the look-at placed it.
        SC::Frame frame;
        SC::Vector vTarget;
        SC::CameraViewValues values;
        ASSERT_TRUE(set.GetCameraStateResult(nState, frame, vTarget, values));
        Wm4::Vector3f vEye, vX, vY, vZ;
        pCamera->GetDrawnFrame(vEye, vX, vY, vZ);
        // Origin, three axes and target are gathered into fifteen floats and compared exactly with
        // the view's own: the answer should carry the very numbers the view draws with. The
        // requested eye and direction are compared with a tolerance instead, because the camera
        // computes its frame from them.
        const std::vector<float> vAnswered = {
            frame.vOrigin.x, frame.vOrigin.y, frame.vOrigin.z, frame.vX.x, frame.vX.y, frame.vX.z,
            frame.vY.x,      frame.vY.y,      frame.vY.z,      frame.vZ.x, frame.vZ.y, frame.vZ.z,
            vTarget.x,       vTarget.y,       vTarget.z};
        const Wm4::Vector3f vViewTarget = pCamera->GetTarget();
        const std::vector<float> vViews = {vEye.X(), vEye.Y(), vEye.Z(), vX.X(), vX.Y(), vX.Z(), vY.X(), vY.Y(),
                                           vY.Z(),   vZ.X(),   vZ.Y(),   vZ.Z(), vViewTarget.X(), vViewTarget.Y(),
                                           vViewTarget.Z()};
        EXPECT_EQ(vAnswered, vViews);
        EXPECT_EQ(values.fFieldOfView, pCamera->GetFieldOfView());
        int nViewportX = 0, nViewportY = 0, nViewportWidth = 0, nViewportHeight = 0;
        pCamera->GetViewport(nViewportX, nViewportY, nViewportWidth, nViewportHeight);
        EXPECT_EQ(values.nViewportWidth, nViewportWidth);
        EXPECT_EQ(values.nViewportHeight, nViewportHeight);
        EXPECT_EQ(values.nViewportWidth, nWidth);
        EXPECT_EQ(values.nViewportHeight, nHeight);
        EXPECT_NEAR(frame.vOrigin.x, c.vEye.x, 1e-5f);
        EXPECT_NEAR(frame.vOrigin.y, c.vEye.y, 1e-5f);
        EXPECT_NEAR(frame.vOrigin.z, c.vEye.z, 1e-5f);
        // The unit vector from the eye to the target. In the first case it is (0, 0, -14) / 14 =
        // (0, 0, -1), so the checks below also fix the sign: the Z axis of the answered frame
        // points into the scene, away from the viewer.
        const Wm4::Vector3f vDirection = (Wm4::Vector3f(c.vTarget.x, c.vTarget.y, c.vTarget.z) -
                                          Wm4::Vector3f(c.vEye.x, c.vEye.y, c.vEye.z)) /
                                         (Wm4::Vector3f(c.vTarget.x, c.vTarget.y, c.vTarget.z) -
                                          Wm4::Vector3f(c.vEye.x, c.vEye.y, c.vEye.z))
                                             .Length();
        EXPECT_NEAR(frame.vZ.x, vDirection.X(), 1e-5f);
        EXPECT_NEAR(frame.vZ.y, vDirection.Y(), 1e-5f);
        EXPECT_NEAR(frame.vZ.z, vDirection.Z(), 1e-5f);

        // The drawn box fills the rectangle the camera projects it to (less
        // the pixel given up at its rim and the edges' smoothing).
        const Silhouette s = silhouette();
        const Silhouette r = projected();
        // This has to stop the case and not just record a failure, since with no pixels the
        // rectangle still holds its starting limits of 1e9 and the comparisons below would be
        // about nothing.
        ASSERT_GT(s.nPixels, 1000u) << "the box is not drawn";
        EXPECT_NEAR(s.fMinX, r.fMinX, 3.0f);
        EXPECT_NEAR(s.fMaxX, r.fMaxX, 3.0f);
        EXPECT_NEAR(s.fMinY, r.fMinY, 3.0f);
        EXPECT_NEAR(s.fMaxY, r.fMaxY, 3.0f);
        // Distance in pixels between the middle of the drawn box and the middle of the view. Less
        // than 3 counts as centred. The case that looks at the origin has to be more than 100
        // away, so a camera that ignored the target could not pass both.
        const float fFromCentre = std::hypot(0.5f * (s.fMinX + s.fMaxX) - 0.5f * static_cast<float>(nWidth),
                                             0.5f * (s.fMinY + s.fMaxY) - 0.5f * static_cast<float>(nHeight));
        if (c.bCentred) {
            EXPECT_LT(fFromCentre, 3.0f);
        } else {
            EXPECT_GT(fFromCentre, 100.0f);
        }
    }
    EXPECT_FALSE(Config::GetInstance()->GetDrawGrid());
    EXPECT_FALSE(Config::GetInstance()->GetDrawPrintBed_FCView());
    // The view menu's check marks follow the switches.
    ASSERT_NE(Window()->GetShowGridItem(), nullptr);
    EXPECT_FALSE(Window()->GetShowGridItem()->isChecked());
    ASSERT_NE(Window()->GetShowPrinterBedItem(), nullptr);
    EXPECT_FALSE(Window()->GetShowPrinterBedItem()->isChecked());
}

TEST_F(RemoteCommandsWindowTest, ShaderCommandsDrawWithTheLibrarysShaderOfThatName)
{
    REQUIRE_DISPLAY();
    StartWindow("[Options]\nEnableRemoteStoredCommandServer=true\n");
    CONNECT_CLIENT_OR_SKIP();
    GetScene()->AddSceneObject(fc::test::MakeBoxObject(Wm4::Vector3f(-1, -1, -1), Wm4::Vector3f(1, 1, 1)), false);
    SC place;
    place.AppendSetCameraLookAt({2, 3, 6}, {0, 0, 0}, {0, 1, 0});
    ASSERT_TRUE(m_Client.Run(place));
    // The camera commands' kinds 19 to 24 (22 has no appender of its own).
    struct ShaderCase
    {
        int32_t eType;
        const char* pName;
    };
    // Phong comes last on purpose: the other frames are compared with the last one, so the order
    // of this table is part of the check. A new shader has to go in before it.
    const ShaderCase kCases[] = {
        {20, "//XRAY"},     {24, "//OVERHANG"},        {23, "//UVCHECKER"},
        {21, "//TEXTURED"}, {22, "//TEXTURED_UNLIT"}, {19, "//PHONG"},
    };
    const std::shared_ptr<fc::ShaderLibrary> pShaders = fc::LibraryManager::GetInstance()->GetCurrentShaderLibrary();
    ASSERT_NE(pShaders, nullptr);
    // Without the built-in programs the comparison of frames would say nothing about the commands,
    // so the case stops here. One of the built-in shaders stands for them all.
    ASSERT_TRUE(pShaders->IsValidShader(pShaders->FindShader(QStringLiteral("//XRAY"))))
        << "the shader library was made without its built-in programs";
    std::vector<std::pair<std::string, std::vector<unsigned char>>> frames;  // by program, in kCases' order
    for (const ShaderCase& c : kCases) {
        SCOPED_TRACE(c.pName);
        SC set;
        set.AppendUsePhongShader();
        // The record is made by one appender and its kind is then overwritten, so that each row of
        // the table takes the same way through the client, including the kind that has no
        // appender.
        set.At(0).c.camera.eType = c.eType;
        ASSERT_TRUE(m_Client.Run(set));
        EXPECT_EQ(Config::GetInstance()->GetActiveShaderName().toStdString(), c.pName);
        frames.emplace_back(c.pName, ReadViewFrame());
    }
    // The next frame draws the box's surface with it: every other program
    // draws the box unlike phong (the last case) somewhere.
    const std::vector<unsigned char>& vPhong = frames.back().second;
    // The bound is written as n + 1 < size and not n < size - 1, as size() is unsigned and would
    // wrap round for an empty list. The last frame is left out because it is the one compared
    // against.
    for (size_t n = 0; n + 1 < frames.size(); ++n) {
        const auto& frame = frames[n];
        ASSERT_EQ(frame.second.size(), vPhong.size());
        size_t nDiffer = 0;
        for (size_t i = 0; i + 3 < vPhong.size(); i += 4) {
            // Sums the differences of the three colour channels; the fourth byte of each pixel is
            // left out. A pixel counts from a sum of 25 on: differences of 8, 8 and 8 make 24 and
            // do not count, 10, 10 and 10 make 30 and do. Small differences from smoothing
            // therefore stay out.
            int nDistance = 0;
            for (size_t k = 0; k < 3; ++k) {
                nDistance += std::abs(static_cast<int>(vPhong[i + k]) - static_cast<int>(frame.second[i + k]));
            }
            nDiffer += nDistance > 24 ? 1 : 0;
        }
        EXPECT_GT(nDiffer, 200u) << frame.first << " draws the box as phong does";
    }
}

// A client clicks on a box through the window; the view selects what the
// click hits, the point given in the window's or in screen coordinates.
TEST_F(RemoteCommandsWindowTest, SimulatedClickSelectsTheBoxUnderThePoint)
{
    REQUIRE_DISPLAY();
    StartWindow("[Options]\nEnableRemoteStoredCommandServer=true\n");
    CONNECT_CLIENT_OR_SKIP();
    const std::shared_ptr<fc::Scene> pScene = GetScene();
    // The two boxes mirror each other about x = 0, with their middles at (-2, 0, 0) and (2, 0, 0).
    // A click that went to a wrong or mirrored x would miss or select the other box, and the check
    // on the selected object would show it.
    const auto pLeft = fc::test::MakeBoxObject(Wm4::Vector3f(-2.5f, -0.5f, -0.5f), Wm4::Vector3f(-1.5f, 0.5f, 0.5f));
    const auto pRight = fc::test::MakeBoxObject(Wm4::Vector3f(1.5f, -0.5f, -0.5f), Wm4::Vector3f(2.5f, 0.5f, 0.5f));
    pScene->AddSceneObject(pLeft, false);
    pScene->AddSceneObject(pRight, false);
    SC place;
    place.AppendSetCameraLookAt({0, 0, 10}, {0, 0, 0}, {0, 1, 0});
    ASSERT_TRUE(m_Client.Run(place));
    // A frame is drawn before pointOver is used, because the camera gets its viewport with the
    // first frame and WorldToScreen needs it.
    ReadViewFrame();

    QGLWidget* pWidget = Window()->GetGraphicsView()->GetGLWidget();
    const std::shared_ptr<xgm::Camera> pCamera = Window()->GetGraphicsViewScene()->GetCamera();
    // The widget point (y down) over the middle of the box.
    auto pointOver = [&](const std::shared_ptr<fc::MeshSO>& pBox) {
        const Wm4::AxisAlignedBox3f box = pBox->GetBounds(true);
        Wm4::Vector2f vScreen;
        pCamera->WorldToScreen(0.5f * (Wm4::Vector3f(box.Min[0], box.Min[1], box.Min[2]) +
                                       Wm4::Vector3f(box.Max[0], box.Max[1], box.Max[2])),
                               vScreen);
        // The camera counts y up from the bottom and widgets count it down from the top, so y is
        // turned over. In a view 600 pixels high, camera row 0 becomes widget row 599.
        return QPoint(static_cast<int>(vScreen.X()), pWidget->height() - 1 - static_cast<int>(vScreen.Y()));
    };
    struct ClickCase
    {
        const char* pName;
        std::shared_ptr<fc::MeshSO> pBox;
        bool bAbsolute;
    };
    const ClickCase kCases[] = {
        {"window point on the right box", pRight, false},
        {"screen point on the left box", pLeft, true},
        {"window point on the left box, all buttons flagged", pLeft, false},
    };
    for (const ClickCase& c : kCases) {
        SCOPED_TRACE(c.pName);
        // Each click starts with nothing selected. The left box is clicked in two cases running,
        // and without this the second could pass on the selection the first one left.
        pScene->ClearSelection();
        // The cursor rests over the view, as a user's would.
        QCursor::setPos(pWidget->mapToGlobal(QPoint(pWidget->width() / 2, pWidget->height() / 2)));
        const QPoint widgetPoint = pointOver(c.pBox);
        // A relative point is measured from the corner of the main window and not from that of the
        // view, which lies somewhere inside it; hence mapTo the window. An absolute point is in
        // screen coordinates. Both have to lead back to the same widget point, which is checked
        // after the run.
        const QPoint point = c.bAbsolute ? pWidget->mapToGlobal(widgetPoint) : pWidget->mapTo(Window(), widgetPoint);
        // The flag is taken from the text of the case's name, so the words "all buttons" there are
        // data: renaming that row would silently turn its check into a plain left click.
        const bool bAll = std::string(c.pName).find("all buttons") != std::string::npos;
        SC set;
        // Press and release go in one set and at the same point, so that the view sees a whole
        // click. Sent without its release, the press would leave the button held down for the next
        // case in the table.
        set.AppendMousePress(true, bAll, bAll, static_cast<float>(point.x()), static_cast<float>(point.y()),
                             c.bAbsolute);
        set.AppendMouseUp(true, bAll, bAll, static_cast<float>(point.x()), static_cast<float>(point.y()),
                          c.bAbsolute);
        ASSERT_TRUE(m_Client.Run(set));
        // The view took the click at the point asked for.
        const Wm4::Vector2f vClicked = Window()->GetGraphicsViewScene()->GetClickEvent().vPosition;
        // Exact comparison is right here: the coordinates are whole pixels, which a float holds
        // exactly, and the conversions between window, screen and view add or subtract whole
        // offsets.
        EXPECT_EQ(vClicked.X(), static_cast<float>(widgetPoint.x()));
        EXPECT_EQ(vClicked.Y(), static_cast<float>(widgetPoint.y()));
        ASSERT_EQ(pScene->GetSelection().size(), 1u);
        EXPECT_EQ(pScene->GetSelection().front(), c.pBox);
    }
}

// While the OpenGL manager has frozen the render loop (a modal box, a save),
// a set that arrives waits; it runs once the loop thaws.
TEST_F(RemoteCommandsWindowTest, ASetWaitsWhileTheRenderLoopIsFrozen)
{
    REQUIRE_DISPLAY();
    StartWindow("[Options]\nEnableRemoteStoredCommandServer=true\n");
    CONNECT_CLIENT_OR_SKIP();
    ReadViewFrame();
    RemoteStoredCommandServer& server = RemoteStoredCommandServer::GetInstance();
    EXPECT_FALSE(server.IsViewBusy());
    // Thawed again however the case ends.
    struct Freeze
    {
        // Freezes on construction and thaws on destruction, so a failed ASSERT, which returns from
        // the case, cannot leave the render loop frozen for the cases that follow. The flag keeps
        // the thaw to one, because the case calls Thaw itself and the destructor calls it again.
        Freeze() { OpenGLManager::Get()->RequestFreezeRenderLoop(); }
        ~Freeze() { Thaw(); }
        void Thaw()
        {
            if (bFrozen) {
                bFrozen = false;
                OpenGLManager::Get()->UnfreezeRenderLoop();
            }
        }
        bool bFrozen = true;
    };
    Freeze freeze;
    EXPECT_TRUE(server.IsViewBusy());

    SC set;
    set.AppendGetCameraState();
    // Only sent, not run: Run would wait for an answer that cannot come while the loop is frozen,
    // until the whole bound had passed.
    m_Client.Send(set);
    // Waits until the set has reached the server's queue. Without this the later check that
    // nothing was answered would also pass for a datagram that had not arrived yet.
    ASSERT_TRUE(WaitFor([&] { return server.QueuedCount() == 1; }));
    // Several of the server's ticks go by: a timer of the same interval fires five times.
    QTimer ticks;
    int nTicks = 0;
    QObject::connect(&ticks, &QTimer::timeout, [&] { ++nTicks; });
    // The server has no count of its ticks to wait for, so a timer with the server's own interval
    // measures them. Five of its ticks give the server several chances to run the set by mistake.
    ticks.start(RemoteStoredCommandServer::TickMilliseconds);
    ASSERT_TRUE(WaitFor([&] { return nTicks >= 5; }));
    EXPECT_EQ(server.QueuedCount(), 1u) << "the set ran while the render loop was frozen";
    EXPECT_FALSE(m_Client.HasAnswer());

    freeze.Thaw();
    EXPECT_FALSE(server.IsViewBusy());
    // The answer to the set sent before the thaw. It is read into the same object, whose records
    // it belongs to, and its arrival shows that the waiting set was kept and not dropped.
    ASSERT_TRUE(m_Client.Receive(set));
    EXPECT_EQ(server.QueuedCount(), 0u);
}

// ---- tools ---------------------------------------------------------------------------------

TEST_F(RemoteCommandsWindowTest, UnionByNameStartsTheBooleanToolWhoseValuesTheClientSetsAndReads)
{
    REQUIRE_DISPLAY();
    fc::test::RecordingModalBoxes boxes;
    StartWindow("[Options]\nEnableRemoteStoredCommandServer=true\n");
    CONNECT_CLIENT_OR_SKIP();
    // Two overlapping 12-triangle boxes, both selected, as a CAD export
    // brings them.
    const std::shared_ptr<fc::Scene> pScene = GetScene();
    // The unit box and one shifted by (0.5, 0.25, 0.25) overlap in x from 0.5 to 1 and in y and z
    // from 0.25 to 1, so the union has a real cut to work on. Both are selected before the command
    // comes.
    const auto pA = fc::test::MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
    const auto pB = fc::test::MakeBoxObject(Wm4::Vector3f(0.5f, 0.25f, 0.25f), Wm4::Vector3f(1.5f, 1.25f, 1.25f));
    pScene->AddSceneObject(pA, false);
    pScene->AddSceneObject(pB, false);
    pScene->ClearSelection();
    pScene->SelectObject(pA, false, false);
    pScene->SelectObject(pB, false, false);
    Window()->GetSceneUIContext()->GetActionHistory()->PushInteractionGuard();
    const std::map<int32_t, std::string> before = fc::test::ObjectContentStates(*pScene);
    const std::shared_ptr<fc::ToolManager> pManager = Window()->GetSceneUIContext()->GetToolManager();

    SC set;
    set.AppendBeginTool("Select");  // no tool has this name
    set.AppendBeginTool("union");
    // Reads and writes stand in one set and run in order, after the tool was begun by the record
    // before them. The scale is set between two other records and read back afterwards, so its
    // result has to be the new value.
    const unsigned int nOperation = set.AppendGetToolParameter(fc::IBoolean::kOperationType);
    set.AppendSetToolParameter(fc::IBoolean::kTargetLengthScale, 0.75f);
    const unsigned int nScale = set.AppendGetToolParameter(fc::IBoolean::kTargetLengthScale);
    const unsigned int nReduce = set.AppendGetToolParameter(fc::IBoolean::kPostReduce);
    const unsigned int nMissing = set.AppendGetToolParameter("noSuchValue");
    set.AppendCompleteTool("Accept");  // not the text "accept": nothing
    ASSERT_TRUE(m_Client.Run(set));

    // The tool still being active after the set also shows that "Accept" with a capital did not
    // finish it, and that the unknown tool name before "union" did not stop the records after it.
    const auto pTool = std::dynamic_pointer_cast<fc::BooleanTool>(pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr) << "union started no boolean tool";
    EXPECT_EQ(pTool->GetType(), fc::ToolTypeId::Boolean);
    EXPECT_EQ(pTool->GetOperationType(), fc::IBoolean::Union);
    EXPECT_EQ(pTool->GetTargetLengthScale(), 0.75f);

    SC::ToolParameterValue value;
    ASSERT_TRUE(set.GetToolParameterValue(nOperation, value));
    // A parameter comes back with its kind, and the kind says which member of the value holds it.
    // The three reads cover the three kinds used here: the operation as an integer (0 for the
    // union), the scale as a float and the reduce switch as a bool.
    EXPECT_EQ(set.At(nOperation).r.toolParam.eValueType, SC::IntValue);
    EXPECT_EQ(value.nValue, 0);
    ASSERT_TRUE(set.GetToolParameterValue(nScale, value));
    EXPECT_EQ(set.At(nScale).r.toolParam.eValueType, SC::FloatValue);
    EXPECT_EQ(value.fValue, 0.75f);
    ASSERT_TRUE(set.GetToolParameterValue(nReduce, value));
    EXPECT_EQ(set.At(nReduce).r.toolParam.eValueType, SC::BoolValue);
    EXPECT_EQ(value.bValue, pTool->GetPostReduce());
    // An unknown parameter fails in its own record. The reads before it in the same set are still
    // good, so a client has to look at each result and not just at whether the set came back.
    EXPECT_FALSE(set.IsResultOK(nMissing));

    SC cancel;
    cancel.AppendCompleteTool("cancel");
    ASSERT_TRUE(m_Client.Run(cancel));
    EXPECT_EQ(pManager->GetActiveTool(), nullptr);
    EXPECT_EQ(fc::test::ObjectContentStates(*pScene), before);
    EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();
}

// A row whose slot the window lacks would start nothing, silently.
TEST_F(RemoteCommandsWindowTest, EveryToolNameRunsACommandTheWindowHas)
{
    REQUIRE_DISPLAY();
    size_t nCount = 0;
    const fc::ToolCommandName* pRows = fc::ToolCommandNames(nCount);
    for (size_t i = 0; i < nCount; ++i) {
        // Qt looks slots up by their normalised signature, brackets included, and gives -1 for one
        // it does not know. The added "()" means that a table row can name only a slot without
        // parameters. The lookup needs the class and no window object.
        const std::string sSignature = std::string(pRows[i].sSlot) + "()";
        const bool bHas = MainWindow::staticMetaObject.indexOfSlot(sSignature.c_str()) >= 0;
        EXPECT_TRUE(bHas) << pRows[i].sName << " runs " << pRows[i].sSlot;
    }
}

// ---- scene, selection and queries ------------------------------------------------------------

// A coarse CAD export: a box of 12 long triangles, 40 by 10 by 20 mm, away
// from the origin.
const char* const kCubeObj =
    "# box\n"
    "v 10 0 0\nv 50 0 0\nv 10 10 0\nv 50 10 0\nv 10 0 20\nv 50 0 20\nv 10 10 20\nv 50 10 20\n"
    "f 1 3 4\nf 1 4 2\nf 5 6 8\nf 5 8 7\nf 1 2 6\nf 1 6 5\n"
    "f 3 7 8\nf 3 8 4\nf 1 5 7\nf 1 7 3\nf 2 4 8\nf 2 8 6\n";

// Every triangle's corners, in triangle order.
std::vector<float> CornerList(const fc::MeshSO& object)
{
    // Gives nine floats for each triangle. Comparing corners by position makes the numbering of
    // the vertices irrelevant, so a mesh that was written and read back can be compared with its
    // source; the order of the triangles still has to be the same.
    const xgm::VFTriangleMesh& mesh = *object.GetSurface()->GetMesh();
    std::vector<float> v;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        // Triangle numbers run up to a maximum and may have gaps where triangles were removed, so
        // each number is tested before its corners are read.
        if (mesh.IsTriangle(t)) {
            Wm4::Vector3f p[3];
            mesh.GetTriVertices(t, p);
            for (const Wm4::Vector3f& q : p) {
                v.insert(v.end(), {q.X(), q.Y(), q.Z()});
            }
        }
    }
    return v;
}

// Two coarse boxes as one mesh (two shells, as a broken download brings
// them): triangles 0-11 the left box in face group 3, 12-23 the right box
// in group 5.
xgm::VFTriangleMesh* TwoShellMesh()
{
    // The mesh is made with new and handed to the caller, which passes it on to AddSelectedMesh.
    // The cases rely on the numbering that follows from the order of appending here, so the boxes
    // and their triangles must not be reordered.
    auto* pMesh = new xgm::VFTriangleMesh();
    const float kLeft[2] = {-2, -1}, kRight[2] = {1, 2};
    // The corners are numbered by bits: bit 0 for x, bit 1 for y, bit 2 for z. Each side lists its
    // corners in turn, counter-clockwise seen from outside, and is cut along its first diagonal:
    // 0, 2, 3, 1 gives the triangles (0, 2, 3) and (0, 3, 1). Both then face outwards.
    const unsigned faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const float* x : {kLeft, kRight}) {
        unsigned v[8];
        for (int i = 0; i < 8; ++i) {
            v[i] = pMesh->AppendVertex(Wm4::Vector3f((i & 1) ? x[1] : x[0], (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f));
        }
        // This compares addresses and not the numbers in the arrays: x points to the first element
        // of kLeft in the first pass and of kRight in the second. Six sides with two triangles
        // each make twelve per box, which is where the second box's first number, 12, comes from.
        const unsigned nGroup = x == kLeft ? 3 : 5;
        for (const auto& f : faces) {
            pMesh->SetTriangleGroup(pMesh->AppendTriangle(v[f[0]], v[f[1]], v[f[2]]), nGroup);
            pMesh->SetTriangleGroup(pMesh->AppendTriangle(v[f[0]], v[f[2]], v[f[3]]), nGroup);
        }
    }
    return pMesh;
}

std::set<unsigned> Range(unsigned nFirst, unsigned nEnd)
{
    // The end is left out: Range(12, 24) holds 12 to 23, the right box of TwoShellMesh. A first
    // number at or above the end gives an empty set.
    std::set<unsigned> s;
    for (unsigned t = nFirst; t < nEnd; ++t) {
        s.insert(t);
    }
    return s;
}

size_t Occurrences(const std::string& sText, const std::string& sPart)
{
    size_t n = 0;
    // The search goes on one character after the last find and not after its end, so overlapping
    // finds would count separately. For the long report lines looked for here that makes no
    // difference.
    for (size_t i = sText.find(sPart); i != std::string::npos; i = sText.find(sPart, i + 1)) {
        ++n;
    }
    return n;
}

// Adds what the scene, selection and query cases share: running a set without the socket, reaching
// the face selection tool, measuring how much of an object is drawn, and a folder for files.
// Window and client are set up as in the base class.
class RemoteSceneCommandsWindowTest : public RemoteCommandsWindowTest
{
protected:
    // Runs the set here, through the window's own context, as the server does.
    void RunHere(SC& set)
    {
        // Without the socket the executor works on the very set the case holds, so a value put
        // into a result field beforehand is still there unless a command writes to it. The checks
        // that bOK stays as it was depend on this.
        fc::MainWindowCommandContext* pContext = fc::MainWindowCommandContext::Find(Window());
        ASSERT_NE(pContext, nullptr);
        fc::StoredCommandsExecutor::Execute(set, *pContext);
    }

    std::shared_ptr<fc::FaceSelectionTool> FaceSelection()
    {
        // Looked up again at each call, because commands start and end tools and a kept pointer
        // could be to one that no longer runs. The result is null when no tool or another kind of
        // tool is active, so a case checks it once before using it.
        return std::dynamic_pointer_cast<fc::FaceSelectionTool>(
            Window()->GetSceneUIContext()->GetToolManager()->GetActiveTool());
    }

    // The number of view pixels that change when the object is hidden by the
    // client (scene kinds 16, then 15).
    size_t PixelsShowing(int nID)
    {
        // Hides the object, draws, shows it and draws again, so the object is visible at the end
        // whatever it was before. The ID has to belong to an object in the scene, since the object
        // found is used without a check.
        SC hide;
        hide.AppendHideObject(nID);
        EXPECT_TRUE(m_Client.Run(hide));
        EXPECT_FALSE(GetScene()->FindObjectByID(nID)->IsVisible()) << "not hidden";
        const std::vector<unsigned char> vHidden = ReadViewFrame();
        SC show;
        show.AppendShowObject(nID);
        EXPECT_TRUE(m_Client.Run(show));
        EXPECT_TRUE(GetScene()->FindObjectByID(nID)->IsVisible()) << "not shown";
        const std::vector<unsigned char> vShown = ReadViewFrame();
        size_t n = 0;
        for (size_t i = 0; i + 3 < vShown.size(); i += 4) {
            // Compares the three colour bytes and leaves the fourth out. Any difference counts,
            // however small, so the result is a count of pixels touched and not a measure of how
            // strongly they changed.
            n += std::memcmp(&vShown[i], &vHidden[i], 3) != 0 ? 1 : 0;
        }
        return n;
    }

    // Deletes itself with everything in it when the fixture object goes, at the end of each case.
    // The cases that write here first assert isValid, as the folder may fail to be created.
    QTemporaryDir m_Folder;
};

TEST_F(RemoteSceneCommandsWindowTest, ClientImportsACubeNamesFindsMakesPivotsAndExchangesPackedMeshes)
{
    REQUIRE_DISPLAY();
    fc::test::RecordingModalBoxes boxes;
    StartWindow("[Options]\nEnableRemoteStoredCommandServer=true\n");
    CONNECT_CLIENT_OR_SKIP();
    ASSERT_TRUE(m_Folder.isValid());
    const QString sCube = m_Folder.filePath(QStringLiteral("cube.obj"));
    fc::test::WriteTextFile(sCube, kCubeObj);
    const std::shared_ptr<fc::Scene> pScene = GetScene();

    // Import, and list.
    SC import;
    // Each Append call returns the index of its record, and the results are read by that index
    // after the run. The list comes after the import in the same set, so it already has to hold
    // the new object.
    const unsigned nImport = import.AppendAppendMeshFile(sCube.toStdString());
    const unsigned nList = import.AppendListObjects();
    ASSERT_TRUE(m_Client.Run(import));
    std::vector<int> vImported, vListed;
    ASSERT_TRUE(import.GetSceneResultIDs(nImport, vImported));
    ASSERT_EQ(vImported.size(), 1u);
    ASSERT_EQ(pScene->GetObjects().size(), 1u);
    const auto pCube = std::dynamic_pointer_cast<fc::MeshSO>(pScene->GetObjects().front());
    ASSERT_NE(pCube, nullptr);
    EXPECT_EQ(vImported.front(), pCube->GetID());
    EXPECT_EQ(pCube->GetSurface()->GetMesh()->GetTriangleCount(), 12u);
    ASSERT_TRUE(import.GetSceneResultIDs(nList, vListed));
    EXPECT_EQ(vListed, vImported);
    ReadViewFrame();  // the first frame sets the camera's viewport up
    SC place;
    place.AppendSetCameraLookAt({0, 0, 8}, {0, 0, 0}, {0, 1, 0});
    ASSERT_TRUE(m_Client.Run(place));
    // Drawn as the user sees it once the import's selection is let go.
    pScene->ClearSelection();
    EXPECT_GT(PixelsShowing(pCube->GetID()), 1000u) << "the imported cube is not drawn";

    // Two pivots, names, a taken name, find.
    SC names;
    const unsigned nPivot1 = names.AppendCreatePivot(SC::Frame({0, 1.5f, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    const unsigned nPivot2 = names.AppendCreatePivot(SC::Frame({0, -1.5f, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    const unsigned nRename = names.AppendSetObjectName(pCube->GetID(), "bracket");
    ASSERT_TRUE(m_Client.Run(names));
    int nFirstPivot = -1, nSecondPivot = -1;
    ASSERT_TRUE(names.GetSceneResultID(nPivot1, nFirstPivot));
    ASSERT_TRUE(names.GetSceneResultID(nPivot2, nSecondPivot));
    EXPECT_NE(nFirstPivot, nSecondPivot);
    const auto pPivot1 = std::dynamic_pointer_cast<fc::PivotSO>(pScene->FindObjectByID(nFirstPivot));
    const auto pPivot2 = std::dynamic_pointer_cast<fc::PivotSO>(pScene->FindObjectByID(nSecondPivot));
    ASSERT_NE(pPivot1, nullptr);
    ASSERT_NE(pPivot2, nullptr);
    EXPECT_NE(pPivot1->GetName(), pPivot2->GetName());
    EXPECT_TRUE(names.IsResultOK(nRename));

    SC taken;
    // The cube already has this name, so the command must fail and leave the pivot's own name
    // alone. The records after it read the pivot's name and look "bracket" up, which shows that
    // the name still leads to the cube and that the failure did not stop the set.
    const unsigned nTaken = taken.AppendSetObjectName(nSecondPivot, "bracket");
    const unsigned nName = taken.AppendGetObjectName(nSecondPivot);
    const unsigned nFind = taken.AppendFindObjectByName("bracket");
    const unsigned nMissing = taken.AppendFindObjectByName("no such part");
    const unsigned nAll = taken.AppendListObjects();
    ASSERT_TRUE(m_Client.Run(taken));
    EXPECT_FALSE(taken.IsResultOK(nTaken));
    std::string sName;
    ASSERT_TRUE(taken.GetSceneResultString(nName, sName));
    const std::wstring sPivotName = pPivot2->GetName();
    // The wide name is narrowed character by character. That is right for plain ASCII names such
    // as these and would mangle anything beyond them.
    EXPECT_EQ(sName, std::string(sPivotName.begin(), sPivotName.end()));
    EXPECT_EQ(pCube->GetName(), L"bracket");
    int nFound = -1;
    ASSERT_TRUE(taken.GetSceneResultID(nFind, nFound));
    EXPECT_EQ(nFound, pCube->GetID());
    EXPECT_FALSE(taken.IsResultOK(nMissing));
    ASSERT_TRUE(taken.GetSceneResultIDs(nAll, vListed));
    EXPECT_EQ(vListed, (std::vector<int>{pCube->GetID(), nFirstPivot, nSecondPivot}));

    // A packed mesh written and read back, the first two names taken.
    const std::string sPacked = m_Folder.filePath(QStringLiteral("cube.lmesh")).toStdString();
    SC packed;
    // These two names are taken by the cube and the first pivot before the file is read in the
    // same set. The object read therefore has to get the next free number, PackedMesh3.
    packed.AppendSetObjectName(pCube->GetID(), "PackedMesh1");
    packed.AppendSetObjectName(nFirstPivot, "PackedMesh2");
    const unsigned nWrite = packed.AppendWritePackedMeshFile(sPacked, pCube->GetID());
    const unsigned nRead = packed.AppendAppendPackedMeshFile(sPacked);
    ASSERT_TRUE(m_Client.Run(packed));
    EXPECT_TRUE(packed.IsResultOK(nWrite));
    int nReadID = -1;
    ASSERT_TRUE(packed.GetSceneResultID(nRead, nReadID));
    const auto pRead = std::dynamic_pointer_cast<fc::MeshSO>(pScene->FindObjectByID(nReadID));
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetName(), L"PackedMesh3");
    // The corners read back are compared in triangle order with a small tolerance. The size is
    // asserted first, so that the loop cannot run past the shorter list.
    const std::vector<float> vCube = CornerList(*pCube), vBack = CornerList(*pRead);
    ASSERT_EQ(vBack.size(), vCube.size());
    for (size_t i = 0; i < vBack.size(); ++i) {
        EXPECT_NEAR(vBack[i], vCube[i], 1e-5f) << i;
    }

    // A kind above 28 answers without a failure report and changes nothing.
    const std::string sBefore = fc::test::SceneState(*pScene);
    SC beyond;
    beyond.AppendListObjects();
    beyond.At(0).c.scene.eType = 29;
    {
        // The capture is limited to the calling thread, which is enough because the server runs
        // its commands on this thread while the client waits. The inner block ends the capture
        // before the later commands run.
        xgm::DebugOutputCapture capture(xgm::DebugOutputCapture::Threads::CallingThread);
        ASSERT_TRUE(m_Client.Run(beyond));
        EXPECT_EQ(capture.Text().find("Src/fennic/sg/StoredCommands:"), std::string::npos) << capture.Text();
    }
    EXPECT_FALSE(beyond.IsResultOK(0));
    EXPECT_EQ(fc::test::SceneState(*pScene), sBefore);

    // Target, clear target, delete and clear leave bOK as it was.
    pScene->SelectObject(pRead, false, true);
    SC target;
    target.AppendSetTargetSurface();
    // 7 is neither of the values a success or a failure would leave, so a command that wrote
    // either into the field would be noticed. Starting from 0 or 1 could hide a write of the same
    // value.
    target.At(0).r.scene.bOK = 7;
    RunHere(target);
    EXPECT_EQ(target.At(0).r.scene.bOK, 7);
    EXPECT_EQ(pScene->GetTargetSO(), pRead);
    SC untarget;
    untarget.AppendClearTargetSurface();
    untarget.At(0).r.scene.bOK = 7;
    RunHere(untarget);
    EXPECT_EQ(untarget.At(0).r.scene.bOK, 7);
    EXPECT_EQ(pScene->GetTargetSO(), nullptr);
    pScene->SelectObject(pRead, false, true);
    SC quiet;
    quiet.AppendDeleteSelectedObjects();
    // The list stands between the delete and the clear, so its result is the scene as the delete
    // left it: the cube and the two pivots, without the selected copy. After the run the scene is
    // empty, and the listed IDs are all that remains of that state.
    const unsigned nRest = quiet.AppendListObjects();
    quiet.AppendClearScene();
    for (unsigned i = 0; i < quiet.Count(); ++i) {
        quiet.At(i).r.scene.bOK = 7;
    }
    RunHere(quiet);
    // Records 0 and 2 are the delete and the clear. Record 1, the list, is left out because it
    // does report a result, which is read just below.
    for (unsigned i : {0u, 2u}) {
        EXPECT_EQ(quiet.At(i).r.scene.bOK, 7) << "kind " << quiet.At(i).c.scene.eType;
    }
    std::vector<int> vRest;
    ASSERT_TRUE(quiet.GetSceneResultIDs(nRest, vRest));
    EXPECT_EQ(vRest, (std::vector<int>{pCube->GetID(), nFirstPivot, nSecondPivot})) << "the selected copy stayed";
    EXPECT_TRUE(pScene->GetObjects().empty());
    EXPECT_EQ(Window()->GetSceneUIContext()->GetActionHistory()->GetSize(), 0u);
    EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();
}

TEST_F(RemoteSceneCommandsWindowTest, ScreenshotsAreUprightAndAFailedWriteSaysSo)
{
    REQUIRE_DISPLAY();
    StartWindow("[Options]\nEnableRemoteStoredCommandServer=true\n");
    CONNECT_CLIENT_OR_SKIP();
    ASSERT_TRUE(m_Folder.isValid());
    // A box in the upper part of the view.
    const auto pBox = fc::test::MakeBoxObject(Wm4::Vector3f(-0.5f, 1.5f, -0.5f), Wm4::Vector3f(0.5f, 2.5f, 0.5f));
    GetScene()->AddSceneObject(pBox, false);
    const QString sHidden = m_Folder.filePath(QStringLiteral("hidden.png"));
    const QString sShown = m_Folder.filePath(QStringLiteral("shown.png"));
    SC set;
    set.AppendShowGrid(false);
    set.AppendShowPrintBed(false);
    // Draws the first frame, which sets up the camera's viewport, before the set is run. Standing
    // between the Append calls makes no difference, as these only collect records and nothing is
    // carried out until Run.
    ReadViewFrame();
    set.AppendSetCameraLookAt({0, 0, 10}, {0, 0, 0}, {0, 1, 0});
    // The box is hidden for one picture and shown for the next within the same set, so the two
    // pictures differ by the box alone. The third file goes to a folder that does not exist, and
    // only its own record has to fail.
    set.AppendHideObject(pBox->GetID());
    const unsigned nHidden = set.AppendSaveScreenshot(sHidden.toStdString());
    set.AppendShowObject(pBox->GetID());
    const unsigned nShown = set.AppendSaveScreenshot(sShown.toStdString());
    const unsigned nNowhere = set.AppendSaveScreenshot(m_Folder.filePath(QStringLiteral("no/such/folder/view.png")).toStdString());
    ASSERT_TRUE(m_Client.Run(set));
    EXPECT_TRUE(set.IsResultOK(nHidden));
    EXPECT_TRUE(set.IsResultOK(nShown));
    EXPECT_FALSE(set.IsResultOK(nNowhere)) << "a screenshot that was not written reported success";

    const QImage hidden(sHidden), shown(sShown);
    ASSERT_FALSE(shown.isNull());
    // The sizes have to be equal before the pixels are compared, since the loops below read both
    // pictures at the same coordinates and a smaller one would be read outside its area.
    ASSERT_EQ(shown.size(), hidden.size());
    QGLWidget* pWidget = Window()->GetGraphicsView()->GetGLWidget();
    EXPECT_EQ(shown.width(), pWidget->width());
    EXPECT_EQ(shown.height(), pWidget->height());
    // The pixels the box changes lie in the picture's upper half, as on screen.
    size_t nUpper = 0, nLower = 0;
    // The rows of a QImage count from the top down, so a y below half the height is the upper half
    // of the picture. A picture written upside down would put the box's pixels into nLower, which
    // has to be exactly 0.
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixel(x, y) != hidden.pixel(x, y)) {
                (y < shown.height() / 2 ? nUpper : nLower) += 1;
            }
        }
    }
    EXPECT_GT(nUpper, 500u);
    EXPECT_EQ(nLower, 0u);
}

TEST_F(RemoteSceneCommandsWindowTest, PortCommandsForAPortThatDoesNotExistFail)
{
    REQUIRE_DISPLAY();
    StartWindow("[Options]\nEnableRemoteStoredCommandServer=true\n");
    CONNECT_CLIENT_OR_SKIP();
    // With no manager the port commands could fail for that reason alone, and the case would say
    // nothing about unknown port names.
    ASSERT_NE(Window()->GetSceneUIContext()->GetLiveMeshManager(), nullptr);
    SC set;
    const unsigned nLock = set.AppendLockLiveMeshPort("no-such-port");
    const unsigned nUnlock = set.AppendUnlockLiveMeshPort("no-such-port");
    const unsigned nRead = set.AppendReadLiveMeshPort("no-such-port");
    const unsigned nClose = set.AppendLockLiveMeshPort("no-such-port");
    // The record is made as a lock, which puts the port name in place, and is then given another
    // kind. All four records thus carry the same unknown name and differ in the kind alone.
    set.At(nClose).c.scene.eType = 28;
    ASSERT_TRUE(m_Client.Run(set));
    EXPECT_FALSE(set.IsResultOK(nLock));
    EXPECT_FALSE(set.IsResultOK(nUnlock));
    EXPECT_FALSE(set.IsResultOK(nRead));
    EXPECT_FALSE(set.IsResultOK(nClose));
}

TEST_F(RemoteSceneCommandsWindowTest, FacesAreSelectedByRayGroupsNamedOperationsAndEnclosingPoint)
{
    REQUIRE_DISPLAY();
    fc::test::RecordingModalBoxes boxes;
    StartWindow("[Options]\nEnableRemoteStoredCommandServer=true\n");
    CONNECT_CLIENT_OR_SKIP();
    const std::shared_ptr<fc::MeshSO> pMesh = AddSelectedMesh(TwoShellMesh());

    // The right box under a ray, its group, the selection's box; then the
    // invert operation named in capitals.
    SC ray;
    // The ray starts at z = 5 above x = 1.5 and goes straight down, so it meets the right box,
    // which lies between x = 1 and 2. The whole connected shell has to be selected from that one
    // hit: triangles 12 to 23, group 5 and the box from (1, -0.5, -0.5) to (2, 0.5, 0.5).
    const unsigned nHit = ray.AppendSelectHitComponent({1.5f, 0, 5}, {0, 0, -1});
    const unsigned nGroups = ray.AppendGetSelectedGroups();
    const unsigned nBounds = ray.AppendGetFaceSelectionBounds();
    ASSERT_TRUE(m_Client.Run(ray));
    ASSERT_TRUE(ray.IsResultOK(nHit));
    ASSERT_NE(FaceSelection(), nullptr) << "the ray started no face selection";
    EXPECT_EQ(FaceSelection()->GetSelectedTriangles(), Range(12, 24));
    std::vector<int> vGroups;
    ASSERT_TRUE(ray.GetResultIDs(nGroups, vGroups));
    EXPECT_EQ(vGroups, std::vector<int>{5});
    SC::Vector vMin, vMax;
    ASSERT_TRUE(ray.GetSpatialResultPointPair(nBounds, vMin, vMax));
    EXPECT_EQ(std::vector<float>({vMin.x, vMin.y, vMin.z, vMax.x, vMax.y, vMax.z}),
              std::vector<float>({1, -0.5f, -0.5f, 2, 0.5f, 0.5f}));

    SC invert;
    // The inverse of triangles 12 to 23 in a mesh of 24 is 0 to 11. The selection is the one the
    // previous set left, so the face selection tool keeps its state from one set to the next.
    invert.AppendSelectionOperation("INVERT");
    ASSERT_TRUE(m_Client.Run(invert));
    EXPECT_EQ(FaceSelection()->GetSelectedTriangles(), Range(0, 12));

    // Groups no triangle has: an empty selection; then a group that is there.
    SC groups;
    // The command fails because no triangle has these groups, yet it still replaces the selection,
    // with an empty one. Later steps use this as a way to clear the selection, so both halves of
    // the behaviour matter.
    const unsigned nUnknown = groups.AppendSelectGroups({77, 99});
    const unsigned nCentroidOfNothing = groups.AppendGetFaceSelectionCentroid();
    ASSERT_TRUE(m_Client.Run(groups));
    EXPECT_FALSE(groups.IsResultOK(nUnknown));
    EXPECT_TRUE(FaceSelection()->GetSelectedTriangles().empty());
    EXPECT_FALSE(groups.IsResultOK(nCentroidOfNothing));
    SC known;
    const unsigned nKnown = known.AppendSelectGroups({3});
    ASSERT_TRUE(m_Client.Run(known));
    EXPECT_TRUE(known.IsResultOK(nKnown));
    EXPECT_EQ(FaceSelection()->GetSelectedTriangles(), Range(0, 12));

    // A point inside the right box: its rays all leave through that shell.
    // The same command twice casts the same rays and says the same.
    std::string sFirstRun;
    // Runs the same command twice from the same empty selection and compares the whole line it
    // prints, so a difference in the rays that showed in the counts would be seen.
    for (int nRun = 0; nRun < 2; ++nRun) {
        SCOPED_TRACE(nRun);
        SC clear;
        clear.AppendSelectGroups({77});
        ASSERT_TRUE(m_Client.Run(clear));
        SC enclosing;
        const unsigned nInside = enclosing.AppendSelectEnclosingComponent({1.4f, 0.1f, -0.2f});
        xgm::DebugOutputCapture capture(xgm::DebugOutputCapture::Threads::CallingThread);
        ASSERT_TRUE(m_Client.Run(enclosing));
        EXPECT_TRUE(enclosing.IsResultOK(nInside));
        EXPECT_EQ(FaceSelection()->GetSelectedTriangles(), Range(12, 24));
        const std::string sLine = capture.Text();
        // The two counts start at different impossible values, so they could not be taken for
        // equal if they had not been read. The sscanf has to fill both, and more than one hit is
        // required, since with none the equality would hold without meaning.
        int nHits = -1, nOnComponent = -2;
        const size_t nAt = sLine.find("found ");
        ASSERT_NE(nAt, std::string::npos) << sLine;
        ASSERT_EQ(std::sscanf(sLine.c_str() + nAt, "found %d initial hits, %d lie on component", &nHits, &nOnComponent), 2);
        EXPECT_GT(nHits, 1);
        EXPECT_EQ(nOnComponent, nHits);
        if (nRun == 0) {
            sFirstRun = sLine;
        } else {
            EXPECT_EQ(sLine, sFirstRun);
        }
    }
    // A point outside both boxes fails, and the dispatcher says so.
    SC outside;
    // The origin lies in the gap between the boxes, which end at x = -1 and begin at x = 1. After
    // the failure the selection from the last run still has to be there, which the check on
    // triangles 12 to 23 shows.
    const unsigned nOutside = outside.AppendSelectEnclosingComponent({0, 0, 0});
    xgm::DebugOutputCapture capture(xgm::DebugOutputCapture::Threads::CallingThread);
    ASSERT_TRUE(m_Client.Run(outside));
    EXPECT_FALSE(outside.IsResultOK(nOutside));
    // The text is matched as printed, source position included, and has to appear exactly once. A
    // change to that position in the report means changing it here and in the case with two
    // selected objects.
    EXPECT_EQ(Occurrences(capture.Text(), "Src/fennic/sg/StoredCommands:2289] - bOK"), 1u) << capture.Text();
    EXPECT_EQ(FaceSelection()->GetSelectedTriangles(), Range(12, 24));

    // What another object covers: a box around the left shell, not selected.
    const auto pCover = fc::test::MakeBoxObject(Wm4::Vector3f(-2.25f, -1, -1), Wm4::Vector3f(-0.75f, 1, 1));
    GetScene()->AddSceneObject(pCover, false);
    GetScene()->SelectObject(pMesh, false, true);
    SC covered;
    // Clears the selection first, so that AddToSelection afterwards leaves the covered triangles
    // alone. The cover reaches from -2.25 to -0.75 in x and from -1 to 1 in y and z, which
    // encloses the left shell and stays clear of the right one.
    covered.AppendSelectGroups({77});
    covered.AppendSelectCovered(pCover->GetID(), fc::FaceSelectionTool::AddToSelection);
    ASSERT_TRUE(m_Client.Run(covered));
    EXPECT_EQ(FaceSelection()->GetSelectedTriangles(), Range(0, 12));
    EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();
}

// A dense scan of about a million triangles: the ray's component is the
// whole sphere, and the selection's box is the sphere's.
TEST_F(RemoteSceneCommandsWindowTest, ARayOverADenseScanSelectsItsWholeShell)
{
    REQUIRE_DISPLAY();
    StartWindow("[Options]\nEnableRemoteStoredCommandServer=true\n");
    CONNECT_CLIENT_OR_SKIP();
    xgm::SphereGenerator sphere;
    // Each cell between two stacks and two slices gives two triangles, so 500 by 1000 makes about
    // a million, with fewer at the poles. The count is taken from the mesh and not assumed, and
    // the selection is compared with it.
    sphere.m_nStacks = 500;
    sphere.m_nSlices = 1000;
    auto* pScan = new xgm::VFTriangleMesh();
    sphere.Generate(*pScan);
    const unsigned nTriangles = pScan->GetTriangleCount();
    ASSERT_GT(nTriangles, 990000u);
    const std::shared_ptr<fc::MeshSO> pMesh = AddSelectedMesh(pScan);
    const Wm4::AxisAlignedBox3f box = pMesh->GetBounds(false);

    SC set;
    const unsigned nHit = set.AppendSelectHitComponent({0.1f, 0.2f, 5}, {0, 0, -1});
    const unsigned nBounds = set.AppendGetFaceSelectionBounds();
    const unsigned nNearest = set.AppendFindNearestObject({0, 0, 3});
    ASSERT_TRUE(m_Client.Run(set));
    ASSERT_TRUE(set.IsResultOK(nHit));
    ASSERT_NE(FaceSelection(), nullptr);
    EXPECT_EQ(FaceSelection()->GetSelectedTriangles().size(), nTriangles);
    SC::Vector vMin, vMax;
    ASSERT_TRUE(set.GetSpatialResultPointPair(nBounds, vMin, vMax));
    // The bounds are compared exactly, corner by corner, with those of the object. One missed
    // triangle at the rim could leave the box unchanged, which is why the number of selected
    // triangles is checked as well.
    EXPECT_EQ(std::vector<float>({vMin.x, vMin.y, vMin.z, vMax.x, vMax.y, vMax.z}),
              std::vector<float>({box.Min[0], box.Min[1], box.Min[2], box.Max[0], box.Max[1], box.Max[2]}));
    int nNearestID = -1;
    ASSERT_TRUE(set.GetSpatialResultInt(nNearest, nNearestID));
    EXPECT_EQ(nNearestID, pMesh->GetID());
}

// One set holds a record of each kind from 0 to 13. The scene, the active tool and the length of
// the history are compared with their state before, so a command that failed but had already
// started something would be found.
TEST_F(RemoteSceneCommandsWindowTest, WithTwoObjectsSelectedEverySelectionKindFailsAndChangesNothing)
{
    REQUIRE_DISPLAY();
    StartWindow("[Options]\nEnableRemoteStoredCommandServer=true\n");
    CONNECT_CLIENT_OR_SKIP();
    const std::shared_ptr<fc::Scene> pScene = GetScene();
    const auto pA = fc::test::MakeBoxObject(Wm4::Vector3f(-2, -0.5f, -0.5f), Wm4::Vector3f(-1, 0.5f, 0.5f));
    const auto pB = fc::test::MakeBoxObject(Wm4::Vector3f(1, -0.5f, -0.5f), Wm4::Vector3f(2, 0.5f, 0.5f));
    pScene->AddSceneObject(pA, false);
    pScene->AddSceneObject(pB, false);
    pScene->SelectObject(pA, false, true);
    pScene->SelectObject(pB, false, false);
    const std::string sBefore = fc::test::SceneState(*pScene);
    const uint32_t nHistory = Window()->GetSceneUIContext()->GetActionHistory()->GetSize();

    SC set;
    for (int eType = 0; eType <= 13; ++eType) {
        set.AppendSelectHitComponent({1.5f, 0, 5}, {0, 0, -1});
        // The record just appended is reused for each kind, with the argument fields filled in
        // whatever the kind. A failure then comes from the two selected objects and not from an
        // argument left empty.
        SC::SelectArgs& a = set.At(set.Count() - 1).c.select;
        a.eType = eType;
        a.fArgs[6] = 0.25f;
        a.nArg = pA->GetID();
        a.vIntList.nCount = 1;
        a.vIntList.pData[0] = 0;
        std::snprintf(a.sName, sizeof(a.sName), "invert");
    }
    xgm::DebugOutputCapture capture(xgm::DebugOutputCapture::Threads::CallingThread);
    ASSERT_TRUE(m_Client.Run(set));
    for (unsigned i = 0; i < set.Count(); ++i) {
        EXPECT_FALSE(set.IsResultOK(i)) << "kind " << i;
    }
    // One report for each record, 14 in all. Fewer would mean that a kind failed silently, more
    // that one reported twice.
    EXPECT_EQ(Occurrences(capture.Text(), "Src/fennic/sg/StoredCommands:2289] - bOK"), set.Count()) << capture.Text();
    EXPECT_EQ(Window()->GetSceneUIContext()->GetToolManager()->GetActiveTool(), nullptr);
    EXPECT_EQ(fc::test::SceneState(*pScene), sBefore);
    EXPECT_EQ(Window()->GetSceneUIContext()->GetActionHistory()->GetSize(), nHistory);
}

// Converts a point and a length to world units, then sends the results back through the opposite
// commands and expects the values it began with. The lengths come back in the x of a point result.
TEST_F(RemoteSceneCommandsWindowTest, PointsAndLengthsGoBetweenSceneAndWorldAndBack)
{
    REQUIRE_DISPLAY();
    StartWindow("[Options]\nEnableRemoteStoredCommandServer=true\n");
    CONNECT_CLIENT_OR_SKIP();
    // The map an import of a 40 mm part makes: millimetres into the unit box.
    xgm::XForm3d transform;
    // With the scale applied before the shift, a part from x = 10 to 50 lands at 0.05 * 10 - 1.5 =
    // -1 to 0.05 * 50 - 1.5 = 1. The way back takes scene x = 0.3 to (0.3 + 1.5) / 0.05 = 36. A
    // length has no shift, so 0.5 becomes 0.5 / 0.05 = 10.
    transform.SetScale(Wm4::Vector3d(0.05, 0.05, 0.05));
    transform.SetTranslation(Wm4::Vector3d(-1.5, -0.25, -0.5));
    GetScene()->SetSceneTransform(transform);
    const SC::Vector vScene{0.3f, -0.7f, 0.9f};

    SC set;
    const unsigned nToWorld = set.AppendSceneToWorldPoint(vScene);
    const unsigned nLength = set.AppendSceneToWorldLength(0.5f);
    const unsigned nGroups = set.AppendGetNewGroups();
    const unsigned nObjects = set.AppendGetNewObjects();
    ASSERT_TRUE(m_Client.Run(set));
    SC::Vector vWorld{}, vLength{};
    ASSERT_TRUE(set.GetQueryResultPoint(nToWorld, vWorld));
    ASSERT_TRUE(set.GetQueryResultPoint(nLength, vLength));
    // Commands that handed their input straight back would pass the round trip below, so the world
    // point first has to differ clearly from the scene point.
    EXPECT_GT(std::fabs(vWorld.x - vScene.x), 1.0f) << "the scene transform was not applied";
    EXPECT_NEAR(vLength.x, 10.0f, 1e-4f);
    EXPECT_TRUE(set.IsResultOK(nGroups));
    EXPECT_TRUE(set.IsResultOK(nObjects));

    SC back;
    const unsigned nToScene = back.AppendWorldToScenePoint(vWorld);
    const unsigned nBackLength = back.AppendWorldToSceneLength(vLength.x);
    ASSERT_TRUE(m_Client.Run(back));
    SC::Vector vAgain{}, vLengthAgain{};
    ASSERT_TRUE(back.GetQueryResultPoint(nToScene, vAgain));
    ASSERT_TRUE(back.GetQueryResultPoint(nBackLength, vLengthAgain));
    EXPECT_NEAR(vAgain.x, vScene.x, 1e-5f);
    EXPECT_NEAR(vAgain.y, vScene.y, 1e-5f);
    EXPECT_NEAR(vAgain.z, vScene.z, 1e-5f);
    EXPECT_NEAR(vLengthAgain.x, 0.5f, 1e-6f);
}

// ---- tool utilities, brush strokes, parts and stamps -----------------------------------------

// A coarse CAD box, 2 by 1 by 1, each side its own face group (groups 1 to 6).
xgm::VFTriangleMesh* SixSidedBox()
{
    auto* pMesh = new xgm::VFTriangleMesh();
    unsigned v[8];
    for (int i = 0; i < 8; ++i) {
        // The corner's bits choose the coordinates: bit 0 gives x = 0 or 2, bit 1 y = 0 or 1, bit
        // 2 z = 0 or 1. The box has a corner at the origin and is not centred on it.
        v[i] = pMesh->AppendVertex(Wm4::Vector3f((i & 1) ? 2.0f : 0.0f, (i & 2) ? 1.0f : 0.0f, (i & 4) ? 1.0f : 0.0f));
    }
    const unsigned faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    // The group number goes up once per side and not per triangle, so both halves of a side share
    // it. The side at z = 0 becomes group 1 and the one at x = 2 group 6.
    unsigned nGroup = 1;
    for (const auto& f : faces) {
        pMesh->SetTriangleGroup(pMesh->AppendTriangle(v[f[0]], v[f[1]], v[f[2]]), nGroup);
        pMesh->SetTriangleGroup(pMesh->AppendTriangle(v[f[0]], v[f[2]], v[f[3]]), nGroup);
        ++nGroup;
    }
    return pMesh;
}

// The whole line as it is printed, with the source position and the line end. It is compared word
// for word, so moving or rewording the assertion it quotes means changing this text too. The same
// holds for the stamp's text below.
const char* const kBrushAssertion = "lgASSERT FAILED - [Src/fennic/sg/StoredCommands_Tool:76] - c.c.brush.eType == Stroke3D\n";
const char* const kStampAssertion =
    "lgASSERT FAILED - [Src/fennic/sg/StoredCommands_Tool:201] - c.c.stamp.eType == InsertPolygonStamp\n";

// Adds what the tool cases share: the two brush choices reset before each case, the stamp edit put
// back after it, and short ways to the tool manager, the active tool's type and the undo.
class RemoteToolCommandsWindowTest : public RemoteSceneCommandsWindowTest
{
protected:
    void SetUp() override
    {
        RemoteSceneCommandsWindowTest::SetUp();
        // The volume brush's choices live in the program's one shared record,
        // which the cases change: each case starts with a first start's.
        fc::BrushSettingsManager defaults;
        // A manager of its own is filled with the standard brushes just to learn which two it
        // chooses first. These are then put into the shared one, so a case does not inherit the
        // brush that an earlier case picked.
        fc::RegisterStandardBrushOps3D(defaults);
        fc::PersistentBrushSettingsManager* pShared = fc::PersistentBrushSettingsManager::GetInstance();
        pShared->SetPrimaryVolBrush(defaults.GetPrimaryVolBrush());
        pShared->SetSecondaryVolBrush(defaults.GetSecondaryVolBrush());
    }

    void TearDown() override
    {
        // The program's default stamp edit again.
        fc::PersistentBrushSettingsManager::GetInstance()->SetStampEdit(std::make_shared<xgm::InsertPolyLineEditUV>());
        RemoteSceneCommandsWindowTest::TearDown();
    }

    std::shared_ptr<fc::ToolManager> Tools() { return Window()->GetSceneUIContext()->GetToolManager(); }
    // The type number of the running tool, or 0 when there is none; the cases use 0 to check that
    // a tool was cancelled or has finished.
    int ActiveType() { return Tools()->GetActiveToolType(); }
    // Sends the platform's undo keys to the window and does not call the history directly, so the
    // check covers the way a user undoes: the shortcut has to reach the window's own command.
    void Undo() { QTest::keySequence(Window(), QKeySequence::Undo); }

    // Runs a set of one record over the socket; false when no answer came.
    bool Send(SC& set) { return m_Client.Run(set); }
};

// Shows that the same utility name does different things depending on which tool runs. The
// flattened pieces are written under the face selection and not under the volume brush, and the
// brush names are taken by the volume brush alone.
TEST_F(RemoteToolCommandsWindowTest, UtilityActionsGoToTheRunningToolByItsTypeAndName)
{
    REQUIRE_DISPLAY();
    fc::test::RecordingModalBoxes boxes;
    StartWindow("[Options]\nEnableRemoteStoredCommandServer=true\n");
    CONNECT_CLIENT_OR_SKIP();
    ASSERT_TRUE(m_Folder.isValid());
    const std::shared_ptr<fc::MeshSO> pBox = AddSelectedMesh(SixSidedBox());
    const std::vector<unsigned char> vBefore = fc::test::MeshRecord(*pBox);
    const QString sPieces = m_Folder.filePath(QStringLiteral("pieces"));
    const QString sNone = m_Folder.filePath(QStringLiteral("none"));
    ASSERT_TRUE(QDir().mkpath(sPieces) && QDir().mkpath(sNone));

    // The face selection is none of the tools "update" recomputes; any tool
    // but the volume brush writes the flattened groups, after the prefix.
    SC select;
    select.AppendBeginTool("select");
    select.AppendToolUtility("update");
    // The last argument is a prefix that the file names are added to, so the closing slash decides
    // that the pieces go into the folder: "pieces/" and "piece_1.svg". Without it they would be
    // written beside the folder and the count of its files would be 0.
    select.AppendToolUtilityString("generateFlattenedSVGFromGroups", (sPieces + "/").toStdString());
    ASSERT_TRUE(Send(select));
    EXPECT_EQ(ActiveType(), fc::ToolTypeId::FaceSelection);
    EXPECT_EQ(fc::test::MeshRecord(*pBox), vBefore);
    EXPECT_EQ(QDir(sPieces).entryList(QDir::Files).size(), 6) << "one piece per side";
    EXPECT_TRUE(QFile::exists(sPieces + "/piece_1.svg"));
    EXPECT_TRUE(QFile::exists(sPieces + "/piece_6.svg"));

    // The volume brush knows only its two brush choices.
    SC brush;
    brush.AppendCompleteTool("cancel");
    brush.AppendBeginTool("volumeBrush");
    brush.AppendToolUtilityString("generateFlattenedSVGFromGroups", (sNone + "/").toStdString());
    brush.AppendToolUtilityInt("setPrimary", 0);  // a number, not a name
    xgm::DebugOutputCapture debug;
    ASSERT_TRUE(Send(brush));
    ASSERT_EQ(ActiveType(), fc::ToolTypeId::VolumeBrush);
    const auto pBrush = std::dynamic_pointer_cast<fc::VolumeBrushTool>(Tools()->GetActiveTool());
    ASSERT_NE(pBrush, nullptr);
    EXPECT_TRUE(QDir(sNone).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(debug.Text().find("volume brush to"), std::string::npos) << debug.Text();
    const std::string sPrimary = pBrush->GetPrimaryBrush()->GetClassName();
    // The brush must not be the inflate brush yet, or the later switch to it would prove nothing.
    // The name is also kept for the checks that an unknown name leaves the brush as it was.
    ASSERT_NE(sPrimary, "InflateOp3D");

    // A name the table lacks reaches the bar empty, which selects nothing;
    // "Inflate" is such a name (the table's is "inflate").
    for (const char* pName : {"noSuchBrush", "Inflate"}) {
        // The capture goes on through the whole case, so it is emptied before each name. The line
        // printed names the wanted brush even when there is none of that name, so the line alone
        // proves no change, and the class of the primary brush is compared as well.
        debug.Clear();
        SC unknown;
        unknown.AppendToolUtilityString("setPrimary", pName);
        ASSERT_TRUE(Send(unknown));
        EXPECT_NE(debug.Text().find(std::string("[StoredCommands::Execute_Tool_Utility] setting primary volume brush to [") +
                                    pName + "]\n"),
                  std::string::npos)
            << debug.Text();
        EXPECT_EQ(pBrush->GetPrimaryBrush()->GetClassName(), sPrimary) << pName;
    }

    BrushConfigBar* pBar = fc::UIManager::GetInstance()->GetBrushConfigBar();
    ASSERT_NE(pBar, nullptr) << "the volume brush shows its bar";
    debug.Clear();
    SC known;
    known.AppendToolUtilityString("setPrimary", "inflate");
    known.AppendToolUtilityString("setSecondary", "shrinkSmooth");
    ASSERT_TRUE(Send(known));
    EXPECT_EQ(pBrush->GetPrimaryBrush()->GetClassName(), "InflateOp3D");
    ASSERT_NE(pBar->GetBrushTypeView(), nullptr);
    EXPECT_TRUE(pBar->GetBrushTypeView()->currentIndex().isValid()) << "the bar's first list shows the choice";
    EXPECT_NE(debug.Text().find("[StoredCommands::Execute_Tool_Utility] setting secondary volume brush to [shrinkSmooth]\n"),
              std::string::npos);
    EXPECT_EQ(fc::test::MeshRecord(*pBox), vBefore);

    SC cancel;
    cancel.AppendCompleteTool("cancel");
    ASSERT_TRUE(Send(cancel));
    EXPECT_EQ(ActiveType(), 0);
}

TEST_F(RemoteToolCommandsWindowTest, UpdateSearchesOrientationsAndRepairAllMendsABrokenDownload)
{
    REQUIRE_DISPLAY();
    fc::test::RecordingModalBoxes boxes;
    StartWindow("[Options]\nEnableRemoteStoredCommandServer=true\n");
    CONNECT_CLIENT_OR_SKIP();
    // A coarse 12-triangle cube with one side missing, as a broken download
    // brings it.
    auto* pMesh = new xgm::VFTriangleMesh();
    fc::test::AddCube(*pMesh, 1, 1);
    const std::shared_ptr<fc::MeshSO> pBox = AddSelectedMesh(pMesh);
    Window()->GetSceneUIContext()->GetActionHistory()->PushInteractionGuard();
    // Takes this object's content alone, by its ID, so that other things in the scene do not enter
    // into the comparison.
    const auto State = [&]() { return fc::test::ObjectContentStates(*GetScene()).at(pBox->GetID()); };
    const std::string sBefore = State();

    SC orient;
    orient.AppendBeginTool("orientation");
    ASSERT_TRUE(Send(orient));
    ASSERT_EQ(ActiveType(), fc::ToolTypeId::Orientation);
    const auto pOrientation = std::dynamic_pointer_cast<fc::OrientationTool>(Tools()->GetActiveTool());
    ASSERT_NE(pOrientation, nullptr);
    // The selection is put out of range first. That it is 0 after the update can then only come
    // from the search having chosen its first proposal.
    pOrientation->SetSelectedOrientation(-1);
    SC update;
    // The angle is set before the update in the same set, so the search has to run with it. A
    // search that read its settings when the tool was begun would show another angle below.
    update.AppendSetToolParameter(fc::OrientationTool::kOverhangAngleDeg, 40.0f);
    update.AppendToolUtility("update");
    ASSERT_TRUE(Send(update));
    EXPECT_TRUE(pOrientation->GetOptimizer()->IsValid());
    EXPECT_EQ(pOrientation->GetOptimizer()->GetOverhangAngleDeg(), 40.0f) << "the settings went to the search";
    EXPECT_EQ(pOrientation->GetSelectedOrientation(), 0) << "the first proposal is shown";
    EXPECT_EQ(State(), sBefore) << "nothing is turned before the accept";

    SC repair;
    repair.AppendCompleteTool("cancel");
    repair.AppendBeginTool("inspector");
    ASSERT_TRUE(Send(repair));
    ASSERT_EQ(ActiveType(), fc::ToolTypeId::Inspector);
    const auto pInspector = std::dynamic_pointer_cast<fc::InspectorTool>(Tools()->GetActiveTool());
    ASSERT_NE(pInspector, nullptr);
    // The defects are not known as soon as the tool has begun, so events are run until some are
    // found. Sent earlier, repairAll might find nothing to mend and the case would prove little.
    // The repair is waited for in the same way before its result is read.
    ASSERT_TRUE(WaitFor([&] { return !pInspector->GetDefectAnalysis()->GetDefects().empty(); }));
    SC all;
    all.AppendToolUtility("repairAll");
    ASSERT_TRUE(Send(all));
    ASSERT_TRUE(WaitFor([&] { return !pInspector->IsRepairRunning(); }));
    EXPECT_TRUE(pInspector->GetDefectAnalysis()->GetDefects().empty());
    EXPECT_EQ(pBox->GetSurface()->GetMesh()->CountOpenEdges(), 0u) << "the hole is filled";
    // A single undo has to bring the broken cube back exactly, so the whole repair counts as one
    // step for the user.
    Undo();
    EXPECT_EQ(State(), sBefore);
}

TEST_F(RemoteToolCommandsWindowTest, OverhangSupportsAreGeneratedAndConvertedByTheClient)
{
    REQUIRE_DISPLAY();
    fc::test::RecordingModalBoxes boxes;
    StartWindow("[Options]\nEnableRemoteStoredCommandServer=true\n");
    CONNECT_CLIENT_OR_SKIP();
    // A table of 5 mm cells: a slab at 10 to 15 mm over x, z 0 to 20 on four
    // corner legs.
    const std::shared_ptr<fc::Scene> pScene = GetScene();
    auto pTable = std::make_shared<fc::MeshSO>();
    pTable->SetSurface(overhangtest::MakeSurface(overhangtest::TableCells(4, 2), 5.0f));
    pScene->AddSceneObject(pTable, false);
    pScene->ClearSelection();
    pScene->SelectObject(pTable, false, false);
    Window()->GetSceneUIContext()->GetActionHistory()->PushInteractionGuard();
    const unsigned nBefore = pTable->GetSurface()->GetMesh()->GetTriangleCount();

    // Horizontal rays under the slab, clear of the legs: what they hit.
    const auto HitsUnderTheSlab = [&]() {
        SC rays;
        std::vector<unsigned> vRays;
        for (float z : {6.0f, 8.0f, 10.0f, 12.0f, 14.0f}) {
            // The rays start at x = -10 and run along x at y = 5, below the slab that begins at y
            // = 10. The legs fill z from 0 to 5 and from 15 to 20, so z from 6 to 14 passes
            // between them. Before any support is made none of the five may hit.
            vRays.push_back(rays.AppendFindRayIntersection({-10, 5, z}, {1, 0, 0}));
        }
        EXPECT_TRUE(Send(rays));
        int n = 0;
        for (unsigned i : vRays) {
            n += rays.IsResultOK(i) ? 1 : 0;
        }
        return n;
    };
    EXPECT_EQ(HitsUnderTheSlab(), 0);

    SC generate;
    generate.AppendBeginTool("overhangs");
    generate.AppendToolUtility("generateSupport");
    ASSERT_TRUE(Send(generate));
    ASSERT_EQ(ActiveType(), fc::ToolTypeId::Overhang);
    const auto pTool = std::dynamic_pointer_cast<fc::OverhangTool>(Tools()->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_TRUE(pTool->HasSupportGeometry());
    EXPECT_GT(pTable->GetSurface()->GetMesh()->GetTriangleCount(), nBefore);
    EXPECT_GT(HitsUnderTheSlab(), 0) << "the client's queries meet the posts";
    const std::vector<unsigned char> vSupported = fc::test::MeshRecord(*pTable);

    // A float is not the kind "convertToSolid" takes.
    SC floatKind;
    floatKind.AppendToolUtilityInt("convertToSolid", 0);
    // The record is made as an integer one and its kind then changed, so the name is right and the
    // kind is wrong. The scene and the table have to stay exactly as they are.
    floatKind.At(0).c.toolParam.eType = SC::UtilityFloat;
    ASSERT_TRUE(Send(floatKind));
    EXPECT_EQ(pScene->GetObjects().size(), 1u);
    EXPECT_EQ(fc::test::MeshRecord(*pTable), vSupported);

    // Any number but 0: the solid goes back into the table.
    SC inPlace;
    inPlace.AppendToolUtilityInt("convertToSolid", 3);
    ASSERT_TRUE(Send(inPlace));
    EXPECT_EQ(pScene->GetObjects().size(), 1u);
    EXPECT_NE(fc::test::MeshRecord(*pTable), vSupported);
    // Each conversion is undone before the next step, so both kinds start from the same supported
    // table. The record is compared in full, which shows that the supports come back as supports.
    Undo();
    EXPECT_EQ(fc::test::MeshRecord(*pTable), vSupported);

    // 0: the posts become a new object; the table is bare.
    SC toObject;
    toObject.AppendToolUtilityInt("convertToSolid", 0);
    ASSERT_TRUE(Send(toObject));
    ASSERT_EQ(pScene->GetObjects().size(), 2u);
    EXPECT_EQ(pTable->GetSurface()->GetMesh()->GetTriangleCount(), nBefore);
    Undo();
    EXPECT_EQ(pScene->GetObjects().size(), 1u);
    EXPECT_EQ(fc::test::MeshRecord(*pTable), vSupported);

    SC remove;
    remove.AppendToolUtility("removeSupport");
    ASSERT_TRUE(Send(remove));
    EXPECT_EQ(pTable->GetSurface()->GetMesh()->GetTriangleCount(), nBefore);
    EXPECT_EQ(HitsUnderTheSlab(), 0);
}

// The samples of one brush record with its float count set as a client may
// send it (not only whole samples).
void AppendRawStroke(SC& set, const std::vector<float>& vFloats, int32_t eType = 0)
{
    // The list is first made with whole samples of four floats, rounded up, so there is room for
    // the copy; then the count is set to what was asked for. Seven floats give (7 + 3) / 4 = 2
    // samples, so eight places, of which seven are filled and counted.
    const unsigned n = set.AppendBrushStroke(std::vector<float>(4 * ((vFloats.size() + 3) / 4), 0.0f));
    SC::BrushArgs& b = set.At(n).c.brush;
    b.eType = eType;
    std::copy(vFloats.begin(), vFloats.end(), b.vPoints.pData);
    b.vPoints.nCount = static_cast<int32_t>(vFloats.size());
}

TEST_F(RemoteToolCommandsWindowTest, BrushStrokesRunTheirWholeSamplesThroughTheVolumeBrush)
{
    REQUIRE_DISPLAY();
    StartWindow("[Options]\nEnableRemoteStoredCommandServer=true\n");
    CONNECT_CLIENT_OR_SKIP();
    const std::shared_ptr<fc::MeshSO> pSphere = AddSelectedMesh(fc::test::MakeDenseSphere(24, 32));
    Window()->GetSceneUIContext()->GetActionHistory()->PushInteractionGuard();
    const std::vector<unsigned char> vBefore = fc::test::MeshRecord(*pSphere);
    SC start;
    start.AppendBeginTool("volumeBrush");
    ASSERT_TRUE(Send(start));
    ASSERT_EQ(ActiveType(), fc::ToolTypeId::VolumeBrush);
    const auto pBrush = std::dynamic_pointer_cast<fc::VolumeBrushTool>(Tools()->GetActiveTool());
    ASSERT_NE(pBrush, nullptr);

    // Three floats are no sample: nothing strokes, and no stroke is left open.
    SC three;
    AppendRawStroke(three, {0, 0, 1});
    ASSERT_TRUE(Send(three));
    EXPECT_FALSE(pBrush->IsStrokeActive());
    EXPECT_EQ(fc::test::MeshRecord(*pSphere), vBefore);

    // Seven floats are one sample (the last three floats are not one).
    SC seven;
    // Four floats make a sample, so seven hold one and leave three over. The stroke has to use the
    // one and ignore the rest, and it has to be closed afterwards, or the next set would go on
    // with it.
    AppendRawStroke(seven, {0, 0, 1, 1, 0.3f, 0, 1});
    ASSERT_TRUE(Send(seven));
    EXPECT_FALSE(pBrush->IsStrokeActive());
    const std::vector<unsigned char> vStroked = fc::test::MeshRecord(*pSphere);
    EXPECT_NE(vStroked, vBefore) << "one sample sculpts";
    Undo();
    EXPECT_EQ(fc::test::MeshRecord(*pSphere), vBefore) << "the stroke is one undo step";

    // The same sample under another kind: reported, and stroked all the same.
    xgm::DebugOutputCapture debug(xgm::DebugOutputCapture::Threads::CallingThread);
    SC other;
    AppendRawStroke(other, {0, 0, 1, 1}, 3);
    ASSERT_TRUE(Send(other));
    EXPECT_NE(debug.Text().find(kBrushAssertion), std::string::npos) << debug.Text();
    // Being an unexpected kind is reported by the assertion alone. There is no report of a failed
    // result beside it, because the stroke is still carried out.
    EXPECT_EQ(debug.Text().find("\"bOK\""), std::string::npos);
    EXPECT_NE(fc::test::MeshRecord(*pSphere), vBefore) << "stroked as a kind 0 stroke";
    Undo();
    EXPECT_EQ(fc::test::MeshRecord(*pSphere), vBefore);

    // Under another tool a stroke does nothing.
    SC select;
    select.AppendBeginTool("select");
    AppendRawStroke(select, {0, 0, 1, 1, 0.3f, 0, 1, 1});
    ASSERT_TRUE(Send(select));
    EXPECT_EQ(ActiveType(), fc::ToolTypeId::FaceSelection);
    EXPECT_EQ(fc::test::MeshRecord(*pSphere), vBefore);
}

TEST_F(RemoteToolCommandsWindowTest, ABrushStrokeOverADenseScanSculptsAndUndoes)
{
    REQUIRE_DISPLAY();
    StartWindow("[Options]\nEnableRemoteStoredCommandServer=true\n");
    CONNECT_CLIENT_OR_SKIP();
    const std::shared_ptr<fc::MeshSO> pScan = AddSelectedMesh(fc::test::MakeDenseSphere(500, 1000));
    ASSERT_GT(pScan->GetSurface()->GetMesh()->GetTriangleCount(), 990000u);
    Window()->GetSceneUIContext()->GetActionHistory()->PushInteractionGuard();
    const xgm::VFTriangleMesh& mesh = *pScan->GetSurface()->GetMesh();
    const std::vector<unsigned char> vBefore = fc::test::MeshRecord(*pScan);
    SC stroke;
    stroke.AppendBeginTool("volumeBrush");
    stroke.AppendBrushStrokeLine({-0.3f, 0.2f, 1}, {0.3f, 0.2f, 1}, 8);
    ASSERT_TRUE(Send(stroke));
    ASSERT_EQ(ActiveType(), fc::ToolTypeId::VolumeBrush);
    const auto pBrush = std::dynamic_pointer_cast<fc::VolumeBrushTool>(Tools()->GetActiveTool());
    ASSERT_NE(pBrush, nullptr);
    EXPECT_FALSE(pBrush->IsStrokeActive());
    EXPECT_GT(pBrush->GetAppliedStampCount(), 1);
    ASSERT_FALSE(pBrush->GetModifiedVertices().empty());
    const unsigned vMoved = pBrush->GetModifiedVertices().front();
    // Kept as a copy and not as a reference, so it still holds the sculpted position after the
    // undo has put the vertex back. Comparing this one vertex shows that the stroke moved
    // something; comparing the record shows that the undo restored everything.
    const Wm4::Vector3f vAfter = mesh.GetVertexRef(vMoved);
    Undo();
    EXPECT_NE(mesh.GetVertexRef(vMoved), vAfter) << "the stroke moved the scan";
    EXPECT_EQ(fc::test::MeshRecord(*pScan), vBefore);
}

TEST_F(RemoteToolCommandsWindowTest, PartsAreDroppedMovedAndAcceptedFromTheCurrentLibrary)
{
    REQUIRE_DISPLAY();
    fc::test::RecordingModalBoxes boxes;
    StartWindow("[Options]\nEnableRemoteStoredCommandServer=true\n");
    CONNECT_CLIENT_OR_SKIP();
    const std::shared_ptr<fc::PartLibrary> pLibrary = fc::LibraryManager::GetInstance()->GetCurrentPartLibrary();
    ASSERT_NE(pLibrary, nullptr);
    const fc::PartLibrary::PartHandle hPart = pLibrary->AddPart(fc::test::MakeDiscPart(), "disc");
    ASSERT_TRUE(pLibrary->IsValidPart(hPart));
    // The part is asked for by the base name of the file the library gave it, which is read back
    // from the library and not assumed to be the "disc" it was added as.
    const std::string sPart = QFileInfo((*hPart)->m_sPath).completeBaseName().toStdString();
    const std::shared_ptr<fc::Scene> pScene = GetScene();
    const std::shared_ptr<fc::MeshSO> pBall = fc::test::MakeIcosphereObject(3, 1.0f, Wm4::Vector3f(0, 0, 0));
    pScene->AddSceneObject(pBall, false);
    Window()->GetSceneUIContext()->GetActionHistory()->PushInteractionGuard();
    // The drop's undo gives back the ball's content (positions, triangles,
    // groups), as the drop tool's own window test checks it: the stored
    // record differs in the scratch flag the paste's loop search leaves on
    // the rim vertices.
    const auto BallState = [&]() { return fc::test::ObjectContentStates(*pScene).at(pBall->GetID()); };
    const std::string sBefore = BallState();
    // The frame sits at y = 1.5, above the top of the ball of radius 1, with its third axis
    // pointing up. The first two axes are chosen so that the three form a right-handed frame.
    const SC::Frame top({0, 1.5f, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0});

    // Without a selected mesh, and with a name the library lacks: the running
    // tool is cancelled, nothing is dropped.
    pScene->ClearSelection();
    SC none;
    // A tool is started first so that its cancelling can be seen: the insertion fails, and yet no
    // tool may be running afterwards. A result that reports failure is therefore not one without
    // any effect.
    none.AppendBeginTool("measure");
    const unsigned nNoMesh = none.AppendInsertPart(sPart, top, 0.3f, false);
    ASSERT_TRUE(Send(none));
    EXPECT_FALSE(none.IsResultOK(nNoMesh));
    EXPECT_EQ(none.At(nNoMesh).r.part.vIntList.nCount, 0);
    EXPECT_EQ(ActiveType(), 0);
    pScene->SelectObject(pBall, false, true);
    SC missing;
    missing.AppendBeginTool("select");
    const unsigned nMissing = missing.AppendInsertPart("noSuchPart", top, 0.3f, false);
    ASSERT_TRUE(Send(missing));
    EXPECT_FALSE(missing.IsResultOK(nMissing));
    EXPECT_EQ(missing.At(nMissing).r.part.vIntList.nCount, 0);
    EXPECT_EQ(ActiveType(), 0);
    EXPECT_EQ(BallState(), sBefore);
    EXPECT_EQ(pScene->GetObjects().size(), 1u) << "no decal is left behind";

    // Dropped at once: the part's groups come back and no tool runs.
    SC drop;
    const unsigned nDrop = drop.AppendInsertPart(sPart, top, 0.3f, false);
    ASSERT_TRUE(Send(drop));
    std::vector<int> vIDs;
    ASSERT_TRUE(drop.GetResultIDs(nDrop, vIDs));
    ASSERT_FALSE(vIDs.empty());
    EXPECT_TRUE(std::is_sorted(vIDs.begin(), vIDs.end()));
    EXPECT_EQ(ActiveType(), 0);
    const xgm::VFTriangleMesh& mesh = *pBall->GetSurface()->GetMesh();
    // The groups are gathered from the mesh itself, so the IDs that came back are checked against
    // what was really pasted and not just against each other.
    std::set<int> groups;
    for (auto it = mesh.BeginTriangles(); it != mesh.EndTriangles(); ++it) {
        groups.insert(static_cast<int>(mesh.GetTriangleGroup(*it)));
    }
    for (int nID : vIDs) {
        EXPECT_EQ(groups.count(nID), 1u) << "group " << nID << " is in the ball";
    }
    EXPECT_NE(BallState(), sBefore);
    Undo();
    EXPECT_EQ(BallState(), sBefore);

    // Kept for a move, then accepted.
    SC keep;
    // The last argument, true, leaves the drop tool running for later moves. The command succeeds
    // but gives no group IDs, since nothing has been pasted yet; they come with AppendAcceptPart.
    const unsigned nKeep = keep.AppendInsertPart(sPart, top, 0.3f, true);
    ASSERT_TRUE(Send(keep));
    EXPECT_TRUE(keep.IsResultOK(nKeep));
    EXPECT_EQ(keep.At(nKeep).r.part.vIntList.nCount, 0);
    ASSERT_EQ(ActiveType(), fc::ToolTypeId::DragDrop);
    const auto pDrop = std::dynamic_pointer_cast<fc::DropTool>(Tools()->GetActiveTool());
    ASSERT_NE(pDrop, nullptr);
    SC turn;
    // The first two axes are turned about the y axis by an angle with cosine 0.8 and sine 0.6,
    // about 37 degrees. With the last argument false the tool takes over the turn. The next
    // command sends the same axes with true, and the angle goes back to 0.
    const unsigned nTurn =
        turn.AppendMovePart(SC::Frame({0.3f, 1.5f, 0}, {0.8f, 0, 0.6f}, {0.6f, 0, -0.8f}, {0, 1, 0}), 0.25f, false);
    ASSERT_TRUE(Send(turn));
    EXPECT_TRUE(turn.IsResultOK(nTurn));
    EXPECT_GT(pDrop->GetAngle(), 0.1f);
    SC move;
    const unsigned nMove =
        move.AppendMovePart(SC::Frame({0.2f, 1.5f, 0}, {0.8f, 0, 0.6f}, {0.6f, 0, -0.8f}, {0, 1, 0}), 0.25f, true);
    ASSERT_TRUE(Send(move));
    EXPECT_TRUE(move.IsResultOK(nMove));
    EXPECT_EQ(pDrop->GetAngle(), 0.0f) << "aligned to the surface, not turned";
    EXPECT_NEAR(pDrop->GetRadius(), 0.25f, 1e-6f);
    EXPECT_EQ(ActiveType(), fc::ToolTypeId::DragDrop);
    EXPECT_EQ(BallState(), sBefore) << "nothing is pasted before the accept";
    SC accept;
    const unsigned nAccept = accept.AppendAcceptPart();
    ASSERT_TRUE(Send(accept));
    std::vector<int> vAccepted;
    ASSERT_TRUE(accept.GetResultIDs(nAccept, vAccepted));
    EXPECT_FALSE(vAccepted.empty());
    EXPECT_EQ(ActiveType(), 0);
    EXPECT_NE(BallState(), sBefore);
    Undo();
    EXPECT_EQ(BallState(), sBefore);

    // Accept and move with no drop tool running fail.
    SC late;
    // The accept has ended the drop tool, so a late move and a late accept have nothing to act on.
    // Both have to fail and leave the ball alone.
    const unsigned nLateMove = late.AppendMovePart(top, 0.3f, true);
    const unsigned nLateAccept = late.AppendAcceptPart();
    ASSERT_TRUE(Send(late));
    EXPECT_FALSE(late.IsResultOK(nLateMove));
    EXPECT_FALSE(late.IsResultOK(nLateAccept));
    EXPECT_EQ(BallState(), sBefore);
    // The library is not made anew for each case, so the part is taken out again at the end.
    pLibrary->RemovePart(hPart);
}

TEST_F(RemoteToolCommandsWindowTest, AStampPressedInAtAPointGivesItsNewGroup)
{
    REQUIRE_DISPLAY();
    StartWindow("[Options]\nEnableRemoteStoredCommandServer=true\n");
    CONNECT_CLIENT_OR_SKIP();
    // Replaces the stamp edit in the program's shared settings before the tool is started, so the
    // tool stamps with the test's edit. TearDown puts the default back, even when the case stops
    // early.
    fc::PersistentBrushSettingsManager::GetInstance()->SetStampEdit(std::make_shared<fc::test::CentreSplitEdit>());
    const std::shared_ptr<fc::MeshSO> pSphere = AddSelectedMesh(fc::test::MakeDenseSphere(24, 32));
    Window()->GetSceneUIContext()->GetActionHistory()->PushInteractionGuard();
    ReadViewFrame();
    SC place;
    place.AppendSetCameraLookAt({0, 0, 4}, {0, 0, 0}, {0, 1, 0});
    ASSERT_TRUE(Send(place));
    const std::vector<unsigned char> vBefore = fc::test::MeshRecord(*pSphere);
    const std::vector<unsigned char> vFrameBefore = ReadViewFrame();

    SC stamp;
    const unsigned nStamp = stamp.AppendInsertPolygonStamp(0.2f, 0.1f, 1.5f, 0.2f);
    ASSERT_TRUE(Send(stamp));
    ASSERT_TRUE(stamp.IsResultOK(nStamp));
    EXPECT_EQ(ActiveType(), fc::ToolTypeId::Stamp) << "the stamp tool stays";
    const auto pTool = std::dynamic_pointer_cast<fc::StampTool>(Tools()->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    // The stamp must add exactly one group, because the result has room for one number, which is
    // compared with the tool's own. The tool keeps running, so its list can be read after the
    // command.
    ASSERT_EQ(pTool->GetNewGroupIDs().size(), 1u);
    EXPECT_EQ(stamp.At(nStamp).r.stamp.nValue, static_cast<int>(pTool->GetNewGroupIDs().front()));
    EXPECT_NE(fc::test::MeshRecord(*pSphere), vBefore);
    EXPECT_NE(ReadViewFrame(), vFrameBefore) << "the stamp is drawn";
    Undo();
    EXPECT_EQ(fc::test::MeshRecord(*pSphere), vBefore);

    // A point that places nothing: no stamp, the tool stays for the next one.
    SC nowhere;
    // A coordinate that is not a number gives no place on the surface. The command fails and the
    // mesh stays as it is, while the stamp tool is kept, unlike a failed part insertion, which
    // leaves no tool running.
    const unsigned nNowhere = nowhere.AppendInsertPolygonStamp(std::nanf(""), 0, 1, 0.2f);
    ASSERT_TRUE(Send(nowhere));
    EXPECT_FALSE(nowhere.IsResultOK(nNowhere));
    EXPECT_EQ(ActiveType(), fc::ToolTypeId::Stamp);
    EXPECT_EQ(fc::test::MeshRecord(*pSphere), vBefore);

    // Another kind is reported and stamped as a polygon stamp.
    xgm::DebugOutputCapture debug(xgm::DebugOutputCapture::Threads::CallingThread);
    SC other;
    const unsigned nOther = other.AppendInsertPolygonStamp(0.2f, 0.1f, 1.5f, 0.2f);
    // The kind is changed after the record was made as a polygon stamp, so the arguments are still
    // good ones. The assertion is printed, the stamp is made all the same and the result says so;
    // the undo then shows that it was an ordinary single step.
    other.At(nOther).c.stamp.eType = 4;
    ASSERT_TRUE(Send(other));
    EXPECT_NE(debug.Text().find(kStampAssertion), std::string::npos) << debug.Text();
    EXPECT_TRUE(other.IsResultOK(nOther));
    Undo();
    EXPECT_EQ(fc::test::MeshRecord(*pSphere), vBefore);
}

}  // namespace
