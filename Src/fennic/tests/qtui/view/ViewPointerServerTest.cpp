// The 3D view takes the moves that a window manager's hold on a press merged
// away from the record of the pointer of the X server its window is on, and
// from no other. The program is started as a user starts it, with Qt's own
// arguments: `-display NAME` shows it on another server than the one DISPLAY
// names (ctest runs it so, and without -display). A window manager that
// raises the window at each left press holds the press while the server
// queues and merges the moves after it; here the test's own connection holds
// it (a passive synchronous grab, let through with ReplayPointer), so no
// window manager is needed.
//
// The program makes its own QApplication from its arguments (the shared
// view fixture's has none), so it is a program of its own.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGLWidget>
#include <QTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FennicTestUtil.h"
#include "ServerPointer.h"
#include "core/InputEvent.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SceneUIContextCollection.h"
#include "qtui/view/SinglePaneGraphicsView.h"

namespace {

using fc::test::ServerPointer;

// The server the program's windows are on (what -display named, or DISPLAY),
// and the one DISPLAY names; empty when there is none. Whether -display named
// one: the run that is to show the window on another server than DISPLAY's.
std::string g_sWindowServer;
std::string g_sDisplayServer;
bool g_bDisplayNamed = false;

// The tools as the view sees them: take every press and keep the drags'
// screen positions and the release.
class DragRecorder : public fc::ToolManagerInputHandler
{
public:
    explicit DragRecorder(const QWidget* pViewport) : m_pViewport(pViewport) {}
    fc::InteractionResult OnMouseDown(const fc::MouseEvent&) override
    {
        return fc::InteractionResult(fc::InteractionResult::Handled);
    }
    fc::InteractionResult OnMouseDrag(const fc::MouseEvent& event) override
    {
        vDrags.push_back(m_pViewport->mapToGlobal(
            QPoint(static_cast<int>(event.vPosition.X()), static_cast<int>(event.vPosition.Y()))));
        return fc::InteractionResult(fc::InteractionResult::Handled);
    }
    fc::InteractionResult OnMouseUp(const fc::MouseEvent&) override
    {
        bReleased = true;
        return fc::InteractionResult(fc::InteractionResult::Handled);
    }
    std::vector<QPoint> vDrags;
    bool bReleased = false;

private:
    const QWidget* m_pViewport;
};

std::string Text(const std::vector<QPoint>& v)
{
    std::string s;
    for (const QPoint& p : v) {
        s += " (" + std::to_string(p.x()) + ", " + std::to_string(p.y()) + ")";
    }
    return s.empty() ? " none" : s;
}

class ViewPointerServerTest : public ::testing::Test
{
protected:
    static constexpr int Width = 520;
    static constexpr int Height = 320;

    void SetUp() override
    {
        if (QApplication::instance() == nullptr) {
            GTEST_SKIP() << "needs a display (run under xvfb-run)";
        }
        if (g_bDisplayNamed && (g_sDisplayServer.empty() || g_sDisplayServer == g_sWindowServer)) {
            GTEST_SKIP() << "no second X server: -display names " << g_sWindowServer << " and DISPLAY "
                         << (g_sDisplayServer.empty() ? "is not set" : "names the same server")
                         << " (scripts/own-display.sh could not start a server of its own for DISPLAY)";
        }
        m_pContexts = std::make_shared<fc::SceneUIContextCollection>();
        m_pViewScene = std::make_unique<fc::GraphicsViewScene3D>(m_pContexts);
        m_pView = std::make_unique<fc::SinglePaneGraphicsView>(m_pViewScene.get(), nullptr);
        m_pView->resize(Width, Height);
        m_pView->move(0, 0);
        m_pView->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pView.get()));
        ASSERT_TRUE(m_pView->GetGLWidget()->isValid());
        // The first frame builds the shader programs from the source tree's
        // shader folder.
        fc::test::ScopedEnvironment root("_HLVD_ROOT", FENNIC_SOURCE_ROOT);
        m_pView->viewport()->repaint();
        m_pRecorder = std::make_shared<DragRecorder>(m_pView->viewport());
        m_pContexts->GetContext(fc::SceneUIContextCollection::MainContextName)->SetToolManagerInputHandler(m_pRecorder);
        m_pViewScene->SetNavigationMode(0);
    }

    void TearDown() override
    {
        if (m_pView != nullptr) {
            m_pView->GetGLWidget()->makeCurrent();
            m_pView->setScene(nullptr);
            m_pViewScene.reset();
            m_pView.reset();
        }
        m_pContexts.reset();
    }

    QPoint OnScreen(const QPoint& p) const { return m_pView->viewport()->mapToGlobal(p); }

    std::shared_ptr<fc::SceneUIContextCollection> m_pContexts;
    std::unique_ptr<fc::GraphicsViewScene3D> m_pViewScene;
    std::unique_ptr<fc::SinglePaneGraphicsView> m_pView;
    std::shared_ptr<DragRecorder> m_pRecorder;
};

// An octagon of 90 pixels about (c.x - 90, c.y), drawn from its corner at
// c: the press there, eight moves back round to it and the release there,
// sent at once, with the press held while the first nHeld moves come. While
// the press is held, the pointer of the server DISPLAY names (when that is
// not the window's) runs through the press's position and on to three far
// points, as a second screen's mouse may. The tools get the octagon's seven
// other corners as drags, in order (and the last move, back at the press,
// when it was not held), none of the other pointer's points.
TEST_F(ViewPointerServerTest, TheMovesHeldWithAPressComeFromTheRecordOfTheWindowsServerOnly)
{
    ServerPointer pointer(g_sWindowServer.c_str());
    ASSERT_TRUE(pointer.Usable()) << "the window's server " << g_sWindowServer << " has no test pointer (XTEST)";
    const bool bOtherServer = g_sDisplayServer != g_sWindowServer && !g_sDisplayServer.empty();
    SCOPED_TRACE(bOtherServer ? "shown on " + g_sWindowServer + ", DISPLAY " + g_sDisplayServer
                              : "shown on DISPLAY's server " + g_sWindowServer);
    std::unique_ptr<ServerPointer> pOther;
    if (bOtherServer) {
        pOther = std::make_unique<ServerPointer>(g_sDisplayServer.c_str());
        ASSERT_TRUE(pOther->Usable()) << "the server DISPLAY names has no test pointer (XTEST)";
    }
    struct Case
    {
        QPoint press;  // in the view
        int nHeld;
    };
    // The presses lie apart, so that no press after a release makes a double click.
    const Case cases[] = {{QPoint(250, 160), 8}, {QPoint(470, 160), 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nHeld) + " of the 8 moves held with the press");
        std::vector<QPoint> vCorners;
        for (int k = 0; k <= 8; ++k) {
            const double a = 3.14159265358979 * k / 4.0;
            vCorners.push_back(OnScreen(c.press + QPoint(static_cast<int>(std::lround(90.0 * std::cos(a) - 90.0)),
                                                         static_cast<int>(std::lround(90.0 * std::sin(a))))));
        }
        const QPoint press = vCorners.front();
        const std::vector<QPoint> vFar = {QPoint(700, 40), QPoint(30, 300), QPoint(640, 290)};

        pointer.MoveTo(press);
        pointer.Sync();
        const Wm4::Vector2f vAt(static_cast<float>(c.press.x()), static_cast<float>(c.press.y()));
        QTRY_VERIFY_WITH_TIMEOUT(m_pViewScene->GetClickEvent().vPosition == vAt, 10000);
        ASSERT_EQ(m_pViewScene->GetClickEvent().vPosition, vAt) << "the view never saw the pointer at the press";
        m_pRecorder->vDrags.clear();
        m_pRecorder->bReleased = false;

        pointer.HoldPressesIn(static_cast<uint32_t>(m_pView->winId()));
        pointer.LeftButton(true);
        pointer.Sync();
        if (pOther != nullptr) {
            pOther->MoveTo(press);
            for (const QPoint& p : vFar) {
                pOther->MoveTo(p);
            }
            pOther->Sync();
        }
        for (int k = 1; k <= 8; ++k) {
            if (k == c.nHeld + 1) {
                pointer.Sync();
                ASSERT_TRUE(pointer.LetThePressThrough()) << "the press was not held";
            }
            pointer.MoveTo(vCorners[static_cast<size_t>(k)]);
        }
        if (c.nHeld >= 8) {
            pointer.Sync();
            ASSERT_TRUE(pointer.LetThePressThrough()) << "the press was not held";
        }
        pointer.LeftButton(false);
        pointer.Sync();
        QTRY_VERIFY_WITH_TIMEOUT(m_pRecorder->bReleased, 10000);
        ASSERT_TRUE(m_pRecorder->bReleased) << "the release never reached the tools";

        std::vector<QPoint> vDrags;
        for (const QPoint& p : m_pRecorder->vDrags) {
            if (vDrags.empty() || vDrags.back() != p) {
                vDrags.push_back(p);
            }
        }
        std::vector<QPoint> vExpected(vCorners.begin() + 1, vCorners.end() - 1);
        if (vDrags.size() == vExpected.size() + 1) {
            vExpected.push_back(press);
        }
        EXPECT_EQ(Text(vDrags), Text(vExpected)) << "the drags the tools got";
        for (const QPoint& p : vFar) {
            EXPECT_EQ(std::count(vDrags.begin(), vDrags.end(), p), 0)
                << "a drag at (" << p.x() << ", " << p.y() << "), where the other server's pointer went";
        }
    }
}

// The application, made once the test environment has moved TMPDIR and HOME
// into the program's own folder (Qt makes its runtime folder in TMPDIR where
// XDG_RUNTIME_DIR is not set), and only when the window's server answers.
class ApplicationEnvironment : public ::testing::Environment
{
public:
    ApplicationEnvironment(int& argc, char** argv) : m_argc(argc), m_argv(argv) {}
    void SetUp() override
    {
        xcb_connection_t* pProbe = g_sWindowServer.empty() ? nullptr : xcb_connect(g_sWindowServer.c_str(), nullptr);
        if (pProbe != nullptr && xcb_connection_has_error(pProbe) == 0) {
            m_pApplication = std::make_unique<QApplication>(m_argc, m_argv);
        }
        if (pProbe != nullptr) {
            xcb_disconnect(pProbe);
        }
    }
    void TearDown() override { m_pApplication.reset(); }

private:
    int& m_argc;
    char** m_argv;
    std::unique_ptr<QApplication> m_pApplication;
};

}  // namespace

// Qt reads its own arguments (-display among them) from the command line, as
// in the program; GoogleTest's are taken out first.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const char* pDisplay = std::getenv("DISPLAY");
    g_sDisplayServer = pDisplay != nullptr ? pDisplay : "";
    g_sWindowServer = g_sDisplayServer;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-display") == 0 || std::strcmp(argv[i], "--display") == 0) {
            g_sWindowServer = argv[i + 1];
            g_bDisplayNamed = true;
        }
    }
    // After the test environment, which the support library registers first.
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment(argc, argv));
    return RUN_ALL_TESTS();
}
