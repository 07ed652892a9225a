// Another program driving the real window over loopback UDP, as a client
// built on the stored command sets does it: the window's start-up step starts
// the command server only when the setting says "true"; a client then reads
// the view's camera, places it and sees the drawn box move where the camera
// says; it switches shaders by name, clicks a box to select it, waits while
// the render loop is frozen; it starts the union tool by name on two coarse
// boxes, sets and reads the tool's values and cancels it; and every name of
// the tool-name table runs a command the window has.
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
#include <QCursor>
#include <QDir>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGLWidget>
#include <QHostAddress>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>
#include <functional>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "EditTools/BooleanTool.h"
#include "EditTools/IBoolean.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "ShellTestKit.h"
#include "WindowTestSupport.h"
#include "base/BinarySerializer.h"
#include "core/OpenGLManager.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libraries/LibraryManager.h"
#include "libraries/ShaderLibrary.h"
#include "qtui/mainwindow/MainWindowCommandContext.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "sg/RemoteStoredCommandServer.h"
#include "sg/StoredCommands.h"
#include "sg/ToolCommandNames.h"
#include "sys/AbstractUI.h"
#include "sys/Config.h"
#include "sys/fcLog.h"

namespace {

using fc::MainWindow;
using fc::RemoteStoredCommandServer;
using SC = fc::StoredCommands;

constexpr int kAnswerWaitMs = 10000;

// Processes events until the condition holds; false after the bound.
bool WaitFor(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > kAnswerWaitMs) {
            return false;
        }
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
        return m_Socket.bind(QHostAddress(QHostAddress::LocalHost), RemoteStoredCommandServer::ReplyPort,
                             QUdpSocket::DontShareAddress);
    }

    // Sends the set and reads its answer back into it; false when no answer
    // came within the bound or it did not fit the set.
    bool Run(SC& set) { return Send(set) && Receive(set); }

    bool Send(const SC& set)
    {
        xgm::BinarySerializer s;
        set.Store(s);
        const QByteArray bytes(reinterpret_cast<const char*>(s.GetBuffer().data()), static_cast<int>(s.GetSize()));
        return m_Socket.writeDatagram(bytes, QHostAddress(QHostAddress::LocalHost),
                                      RemoteStoredCommandServer::ReceivePort) == bytes.size();
    }

    bool HasAnswer() { return m_Socket.hasPendingDatagrams(); }

    // The next answer, read into the set it answers.
    bool Receive(SC& set)
    {
        if (!WaitFor([this] { return m_Socket.hasPendingDatagrams(); })) {
            return false;
        }
        QByteArray answer(static_cast<int>(m_Socket.pendingDatagramSize()), '\0');
        if (m_Socket.readDatagram(answer.data(), answer.size()) != answer.size()) {
            return false;
        }
        return set.RestoreResultsFromBuffer(answer.constData(), static_cast<size_t>(answer.size()));
    }

private:
    QUdpSocket m_Socket;
};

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
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
        EXPECT_FALSE(RemoteStoredCommandServer::GetInstance().HasContext()) << "the server outlived its window";
    }

    // The settings as the user left them, then the window's interface set up
    // as start-up does, shown with the full menu bar.
    void StartWindow(const std::string& sSettings)
    {
        fc::test::WriteTextFile(m_sSettingsFile, sSettings);
        Config::GetInstance()->RestoreConfig();
        Window()->InitializeUI(false);
        ShowForEditing(false);
    }

    // The window's server and a client on the reply port; false (the case
    // skipped with the reason) when another program holds either port.
    bool ConnectClient()
    {
        RemoteStoredCommandServer& server = RemoteStoredCommandServer::GetInstance();
        EXPECT_NE(server.GetContext(), nullptr);
        EXPECT_EQ(server.GetContext(), fc::MainWindowCommandContext::Find(Window()));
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

    Client m_Client;
    std::string m_sSkip;
};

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
    const bool bListening = RemoteStoredCommandServer::GetInstance().IsUdpListening();
    // As after the scene was emptied.
    Window()->InitializeUI(false);
    EXPECT_EQ(fc::MainWindowCommandContext::Find(Window()), pContext);
    EXPECT_EQ(RemoteStoredCommandServer::GetInstance().GetContext(), pContext);
    EXPECT_EQ(RemoteStoredCommandServer::GetInstance().IsUdpListening(), bListening);
    EXPECT_EQ(Window()->findChildren<fc::MainWindowCommandContext*>().size(), 1);
}

// ---- the camera ----------------------------------------------------------------------------

// The pixels that show the box (those that differ from the frame drawn with
// the box hidden, one pixel inside the region so found): how many, and the
// rectangle they fill, in window pixels with y up.
struct Silhouette
{
    size_t nPixels = 0;
    float fMinX = 1e9f, fMinY = 1e9f, fMaxX = -1e9f, fMaxY = -1e9f;
};

TEST_F(RemoteCommandsWindowTest, ClientReadsTheViewsCameraAndMovesTheDrawnBoxWithLookAt)
{
    REQUIRE_DISPLAY();
    StartWindow("[Options]\nEnableRemoteStoredCommandServer=true\n");
    CONNECT_CLIENT_OR_SKIP();
    // A coarse CAD box away from the origin.
    const Wm4::Vector3f vMin(1, 0, 0), vMax(2, 1, 1);
    const std::shared_ptr<fc::MeshSO> pBox = fc::test::MakeBoxObject(vMin, vMax);
    GetScene()->AddSceneObject(pBox, false);
    ReadViewFrame();  // the first frame sets the camera's viewport up

    fc::GraphicsViewScene3D* pView = Window()->GetGraphicsViewScene();
    const std::shared_ptr<xgm::Camera> pCamera = pView->GetCamera();
    QGLWidget* pWidget = Window()->GetGraphicsView()->GetGLWidget();
    const int nWidth = pWidget->width(), nHeight = pWidget->height();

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
    const LookAtCase kCases[] = {
        {"looking at the origin from the front", {0, 0, 14}, {0, 0, 0}, {0, 1, 0}, false},
        {"looking at the box from the front", {1.5f, 0.5f, 8.5f}, {1.5f, 0.5f, 0.5f}, {0, 1, 0}, true},
        {"looking at the box from above, up leaning", {1.5f, 7.5f, 0.5f}, {1.5f, 0.5f, 0.5f}, {0, 0.3f, -1}, true},
    };
    for (const LookAtCase& c : kCases) {
        SCOPED_TRACE(c.pName);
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
        ASSERT_GT(s.nPixels, 1000u) << "the box is not drawn";
        EXPECT_NEAR(s.fMinX, r.fMinX, 3.0f);
        EXPECT_NEAR(s.fMaxX, r.fMaxX, 3.0f);
        EXPECT_NEAR(s.fMinY, r.fMinY, 3.0f);
        EXPECT_NEAR(s.fMaxY, r.fMaxY, 3.0f);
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
    const ShaderCase kCases[] = {
        {20, "//XRAY"},     {24, "//OVERHANG"},        {23, "//UVCHECKER"},
        {21, "//TEXTURED"}, {22, "//TEXTURED_UNLIT"}, {19, "//PHONG"},
    };
    const std::shared_ptr<fc::ShaderLibrary> pShaders = fc::LibraryManager::GetInstance()->GetCurrentShaderLibrary();
    ASSERT_NE(pShaders, nullptr);
    ASSERT_TRUE(pShaders->IsValidShader(pShaders->FindShader(QStringLiteral("//XRAY"))))
        << "the shader library was made without its built-in programs";
    for (const ShaderCase& c : kCases) {
        SCOPED_TRACE(c.pName);
        SC set;
        set.AppendUsePhongShader();
        set.At(0).c.camera.eType = c.eType;
        ASSERT_TRUE(m_Client.Run(set));
        EXPECT_EQ(Config::GetInstance()->GetActiveShaderName().toStdString(), c.pName);
        // The next frame draws the box's surface with it (the programs
        // themselves are the renderer's; here they may fall back to the
        // fixed pipeline, so the pixels do not tell).
        std::string sBefore;
        fcLog::GetHistory(sBefore);
        ReadViewFrame();
        std::string sAfter;
        fcLog::GetHistory(sAfter);
        EXPECT_NE(sAfter.find(std::string("enabling shader ") + c.pName, sBefore.size()), std::string::npos);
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
    const auto pLeft = fc::test::MakeBoxObject(Wm4::Vector3f(-2.5f, -0.5f, -0.5f), Wm4::Vector3f(-1.5f, 0.5f, 0.5f));
    const auto pRight = fc::test::MakeBoxObject(Wm4::Vector3f(1.5f, -0.5f, -0.5f), Wm4::Vector3f(2.5f, 0.5f, 0.5f));
    pScene->AddSceneObject(pLeft, false);
    pScene->AddSceneObject(pRight, false);
    SC place;
    place.AppendSetCameraLookAt({0, 0, 10}, {0, 0, 0}, {0, 1, 0});
    ASSERT_TRUE(m_Client.Run(place));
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
        pScene->ClearSelection();
        // The cursor rests over the view, as a user's would.
        QCursor::setPos(pWidget->mapToGlobal(QPoint(pWidget->width() / 2, pWidget->height() / 2)));
        const QPoint widgetPoint = pointOver(c.pBox);
        const QPoint point = c.bAbsolute ? pWidget->mapToGlobal(widgetPoint) : pWidget->mapTo(Window(), widgetPoint);
        const bool bAll = std::string(c.pName).find("all buttons") != std::string::npos;
        SC set;
        set.AppendMousePress(true, bAll, bAll, static_cast<float>(point.x()), static_cast<float>(point.y()),
                             c.bAbsolute);
        set.AppendMouseUp(true, bAll, bAll, static_cast<float>(point.x()), static_cast<float>(point.y()),
                          c.bAbsolute);
        ASSERT_TRUE(m_Client.Run(set));
        // The view took the click at the point asked for.
        const Wm4::Vector2f vClicked = Window()->GetGraphicsViewScene()->GetClickEvent().vPosition;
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
    m_Client.Send(set);
    ASSERT_TRUE(WaitFor([&] { return server.QueuedCount() == 1; }));
    // Several of the server's ticks go by: a timer of the same interval fires five times.
    QTimer ticks;
    int nTicks = 0;
    QObject::connect(&ticks, &QTimer::timeout, [&] { ++nTicks; });
    ticks.start(RemoteStoredCommandServer::TickMilliseconds);
    ASSERT_TRUE(WaitFor([&] { return nTicks >= 5; }));
    EXPECT_EQ(server.QueuedCount(), 1u) << "the set ran while the render loop was frozen";
    EXPECT_FALSE(m_Client.HasAnswer());

    freeze.Thaw();
    EXPECT_FALSE(server.IsViewBusy());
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
    const unsigned int nOperation = set.AppendGetToolParameter(fc::IBoolean::kOperationType);
    set.AppendSetToolParameter(fc::IBoolean::kTargetLengthScale, 0.75f);
    const unsigned int nScale = set.AppendGetToolParameter(fc::IBoolean::kTargetLengthScale);
    const unsigned int nReduce = set.AppendGetToolParameter(fc::IBoolean::kPostReduce);
    const unsigned int nMissing = set.AppendGetToolParameter("noSuchValue");
    set.AppendCompleteTool("Accept");  // not the text "accept": nothing
    ASSERT_TRUE(m_Client.Run(set));

    const auto pTool = std::dynamic_pointer_cast<fc::BooleanTool>(pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr) << "union started no boolean tool";
    EXPECT_EQ(pTool->GetType(), 39);
    EXPECT_EQ(pTool->GetOperationType(), fc::IBoolean::Union);
    EXPECT_EQ(pTool->GetTargetLengthScale(), 0.75f);

    SC::ToolParameterValue value;
    ASSERT_TRUE(set.GetToolParameterValue(nOperation, value));
    EXPECT_EQ(set.At(nOperation).r.toolParam.eValueType, SC::IntValue);
    EXPECT_EQ(value.nValue, 0);
    ASSERT_TRUE(set.GetToolParameterValue(nScale, value));
    EXPECT_EQ(set.At(nScale).r.toolParam.eValueType, SC::FloatValue);
    EXPECT_EQ(value.fValue, 0.75f);
    ASSERT_TRUE(set.GetToolParameterValue(nReduce, value));
    EXPECT_EQ(set.At(nReduce).r.toolParam.eValueType, SC::BoolValue);
    EXPECT_EQ(value.bValue, pTool->GetPostReduce());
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
    // The Make Slices command is not built yet: its palette row names the
    // same missing slot.
    const std::vector<std::string> kNotBuilt = {"OnBeginMake"};
    size_t nCount = 0;
    const fc::ToolCommandName* pRows = fc::ToolCommandNames(nCount);
    for (size_t i = 0; i < nCount; ++i) {
        const std::string sSignature = std::string(pRows[i].sSlot) + "()";
        const bool bHas = MainWindow::staticMetaObject.indexOfSlot(sSignature.c_str()) >= 0;
        const bool bNotBuilt = std::find(kNotBuilt.begin(), kNotBuilt.end(), pRows[i].sSlot) != kNotBuilt.end();
        EXPECT_EQ(bHas, !bNotBuilt) << pRows[i].sName << " runs " << pRows[i].sSlot;
    }
}

}  // namespace
