// Convert to Stamp in the real main window: the builder and renderer the
// window registers at start-up, the "Convert to Stamp" action on a face
// selection, the preview drawn on top of the view, Accept handing the polygon
// to the current polygon library (made in the test's own folder), Undo and
// Redo by their keys, and the message a region without one boundary loop
// gives.

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QGLWidget>
#include <QGraphicsItem>
#include <QKeySequence>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "BackBufferTestUtil.h"
#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolRegistry.h"
#include "ShellTestKit.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libraries/LibraryManager.h"
#include "libraries/PolygonLibrary.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "sys/AbstractUI.h"
#include "sys/ModalBoxes.h"
#include "libgui/toolui/parts/MakePolygonTool.h"

namespace {

using fc::test::KeepBackBuffer;
using fc::MainWindow;
using Wm4::Vector3f;

// Holds one RGBA frame as glReadPixels delivers it, four bytes a pixel with the bottom row first.
// The helpers take window coordinates and check no bounds, so x must lie in 0 to nWidth - 1 and y
// in 0 to nHeight - 1.
struct Frame
{
    int nWidth = 0, nHeight = 0;
    std::vector<unsigned char> vBytes;
    // Row 0 at the top.
    const unsigned char* At(int x, int y) const
    {
        // Flips the row: with a height of 480, y = 0 reads stored row 479. The cast comes first so
        // that the product is computed in size_t rather than int.
        return &vBytes[(static_cast<size_t>(nHeight - 1 - y) * nWidth + x) * 4];
    }
    bool IsGreen(int x, int y) const
    {
        const unsigned char* p = At(x, y);
        // Green must lead both other channels by more than 60, so (100, 170, 100) counts and (100,
        // 160, 100) does not.
        return p[1] > p[0] + 60 && p[1] > p[2] + 60;
    }
    bool IsPanelGrey(int x, int y) const
    {
        const unsigned char* p = At(x, y);
        // Neighbouring channels may differ by at most 11 and red must lie in 101 to 159, which
        // leaves room for small colour shifts: (120, 131, 142) still passes.
        return std::abs(p[0] - p[1]) < 12 && std::abs(p[1] - p[2]) < 12 && p[0] > 100 && p[0] < 160;
    }
};

// Records the boxes instead of showing them.
class RecordingPresenter : public fc::IModalBoxPresenter
{
public:
    // Installs itself for its own lifetime and puts the former presenter back at the end, so
    // nested recorders have to go in reverse order of creation, as locals in a scope do.
    RecordingPresenter() : m_pPrevious(fc::SetModalBoxPresenter(this)) {}
    ~RecordingPresenter() override { fc::SetModalBoxPresenter(m_pPrevious); }
    int Run(const fc::ModalBoxRequest& request) override
    {
        // Stores a copy, so a test can examine the request after the code that raised the box has
        // returned.
        vRequests.push_back(request);
        return 0;
    }
    std::vector<fc::ModalBoxRequest> vRequests;

private:
    fc::IModalBoxPresenter* m_pPrevious;
};

// Each test calls Prepare after REQUIRE_DISPLAY and before the other helpers, because Prepare
// fills the members they use. SelectFaces then sets the region that the action converts.
class MakePolygonWindowTest : public fc::test::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The polygon library's folder, so that the window's library can store
        // what the tool hands it.
        QDir().mkpath(xgm::AbstractUI::GetDefaultPolygonsPath());
    }
    void TearDown() override
    {
        // A test can end before the window or its view exists. Where there is one, its GL context
        // is made current before the base class tears down.
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    void Prepare()
    {
        MainWindow* pWindow = Window();
        pWindow->BuildFullMenuBar();
        ShowAndActivate();
        pWindow->InitializeLibraries();
        // The current polygon library is the program's first, which an
        // earlier case may have made before the folder existed (it then has
        // no folder to store in): it reads its folder again.
        const auto pPolygons = fc::LibraryManager::GetInstance()->GetCurrentPolygonLibrary();
        ASSERT_NE(pPolygons, nullptr);
        ASSERT_TRUE(pPolygons->Initialize(xgm::AbstractUI::GetDefaultPolygonsPath()));
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        fc::ToolRegistry& registry = *m_pManager->GetToolRegistry();
        registry.ReserveID(fc::FaceSelectionTool::TypeID);
        ASSERT_TRUE(registry.RegisterBuilder(fc::FaceSelectionTool::TypeID,
                                             std::make_shared<fc::test::SelectionToolBuilder>()));
        // The box reaches up to z = 1, and TopDisc depends on that height to find the top face.
        m_pObject = fc::test::MakeGridBoxObject(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), 6);
        m_pObject->SetFilename("box.obj");
        m_pScene->AddSceneObject(m_pObject, false);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pObject, false, false);
        m_pContext->GetActionHistory()->PushInteractionGuard();
    }

    // The top face's triangles within the radius of its centre.
    std::set<unsigned> TopDisc(float fRadius) const
    {
        std::set<unsigned> disc;
        const xgm::VFTriangleMesh& mesh = *m_pObject->GetSurface()->GetMesh();
        for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
            // Triangle IDs may have gaps, so the loop runs to the ID limit and skips the unused
            // ones.
            if (!mesh.IsTriangle(t)) continue;
            unsigned tri[3];
            mesh.GetTriangle(t, tri);
            Vector3f c(0, 0, 0);
            for (unsigned k = 0; k < 3; ++k) {
                Vector3f p;
                mesh.GetVertex(tri[k], p);
                c += p / 3.0f;
            }
            // The centroid decides for the whole triangle, so corners may stick out past the
            // radius. The height test drops side triangles that only touch the top edge: corners
            // at z = 1, 1 and 0.9 average 0.967.
            if (c.Z() > 0.99f && std::hypot(c.X(), c.Y()) < fRadius) disc.insert(t);
        }
        return disc;
    }

    void SelectFaces(const std::set<unsigned>& triangles)
    {
        // The tool is started on the scene's current selection, so the object must still be
        // selected as Prepare left it.
        auto pTool = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->ActivateTool(
            fc::FaceSelectionTool::TypeID, m_pScene->GetSelection(), nullptr, nullptr, false));
        ASSERT_NE(pTool, nullptr);
        pTool->SetSelection(triangles, true, fc::FaceSelectionTool::ReplaceSelection);
        m_pContext->GetActionHistory()->PushInteractionGuard();
    }

    Frame Read()
    {
        // Items of the graphics scene would be painted over the 3D image and spoil the pixel
        // tests. They are not shown again afterwards.
        for (QGraphicsItem* pItem : Window()->GetGraphicsViewScene()->items()) {
            pItem->hide();
        }
        QGLWidget* pWidget = Window()->GetGraphicsView()->GetGLWidget();
        KeepBackBuffer(pWidget);
        // repaint() draws at once, where update() would only queue a paint, so the back buffer
        // holds the new frame when it is read below.
        Window()->GetGraphicsView()->viewport()->repaint();
        pWidget->makeCurrent();
        Frame frame;
        frame.nWidth = pWidget->width();
        frame.nHeight = pWidget->height();
        frame.vBytes.resize(static_cast<size_t>(frame.nWidth) * frame.nHeight * 4);
        glReadBuffer(GL_BACK);
        // Rows are packed without padding, which the buffer size and the index in At both assume.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, frame.nWidth, frame.nHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.vBytes.data());
        return frame;
    }

    size_t LibraryCount() const
    {
        const auto pLibrary = fc::LibraryManager::GetInstance()->GetCurrentPolygonLibrary();
        // Without a library the count is 0. Tests compare it before and after, since the library
        // may already hold stamps.
        return pLibrary ? pLibrary->GetHandles().size() : 0;
    }

    std::string State() const { return fc::test::SceneState(*m_pScene); }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::MeshSO> m_pObject;
};

TEST_F(MakePolygonWindowTest, ConvertToStampPreviewsAcceptsIntoTheLibraryAndUndoes)
{
    REQUIRE_DISPLAY();
    // Set up before Prepare, so a box raised at any point up to Accept is recorded and fails the
    // check after it.
    RecordingPresenter boxes;
    Prepare();
    ASSERT_NE(fc::LibraryManager::GetInstance()->GetCurrentPolygonLibrary(), nullptr);
    QAction* pAction = Window()->GetAction(MainWindow::ActConvertToStamp);
    ASSERT_NE(pAction, nullptr);
    EXPECT_EQ(pAction->text().toStdString(), "Convert to Stamp");
    SelectFaces(TopDisc(0.7f));
    const std::string sBefore = State();
    EXPECT_TRUE(pAction->isEnabled());

    pAction->trigger();
    ASSERT_EQ(m_pManager->GetActiveToolType(), int32_t{fc::MakePolygonTool::TypeID});
    const auto pTool = std::dynamic_pointer_cast<fc::MakePolygonTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    ASSERT_TRUE(pTool->IsFlattened());

    const Frame frame = Read();
    const int W = frame.nWidth, H = frame.nHeight;
    ASSERT_GT(std::min(W, H), 300);
    // The panel, inset 40 pixels.
    EXPECT_TRUE(frame.IsPanelGrey(45, 45));
    EXPECT_TRUE(frame.IsPanelGrey(W - 45, H - 45));
    // Five pixels outside the inset the panel must be absent. The check fails only if both sides
    // are grey, so one grey side is tolerated.
    EXPECT_FALSE(frame.IsPanelGrey(35, H / 2) && frame.IsPanelGrey(W - 35, H / 2));
    // The polygon across the middle row spans min(W, H) - 200 pixels.
    int nFirst = -1, nLast = -1;
    // Keeps the outermost green pixels of the row; gaps between them do not matter. If none is
    // green, nFirst stays -1 and the assertion below stops the test.
    for (int x = 0; x < W; ++x) {
        if (frame.IsGreen(x, H / 2)) {
            if (nFirst < 0) nFirst = x;
            nLast = x;
        }
    }
    ASSERT_GE(nFirst, 0);
    const float fBoxSide = std::max(pTool->GetBounds().Max[0] - pTool->GetBounds().Min[0],
                                    pTool->GetBounds().Max[1] - pTool->GetBounds().Min[1]);
    const float fWidth = pTool->GetBounds().Max[0] - pTool->GetBounds().Min[0];
    // The longer side of the bounds fills the 200-pixel-reduced space and the width scales with
    // it: in an 800 by 600 view, bounds 1.2 wide and 1.5 high give 400 * 1.2 / 1.5 = 320 pixels.
    const float fExpected = (std::min(W, H) - 200) * fWidth / fBoxSide;
    // Both end pixels count, hence the + 1: green from 240 to 559 is 320 wide.
    EXPECT_NEAR(nLast - nFirst + 1, fExpected, 8.0f);
    EXPECT_NEAR((nFirst + nLast) / 2.0f, W / 2.0f, 6.0f);

    const size_t nParts = LibraryCount();
    Window()->OnAccept();
    // The streamed text is evaluated only when the expectation fails, so front() is never called
    // on an empty list.
    EXPECT_TRUE(boxes.vRequests.empty()) << boxes.vRequests.front().sText.toStdString();
    EXPECT_EQ(LibraryCount(), nParts + 1);
    EXPECT_NE(m_pManager->GetActiveToolType(), int32_t{fc::MakePolygonTool::TypeID});
    EXPECT_EQ(State(), sBefore);  // the object is not touched

    // One undo goes back to the face selection from before the tool.
    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(State(), sBefore);
    const auto pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pSelection, nullptr);
    // The disc can be computed afresh for the comparison because the mesh, and with it the
    // triangle IDs, has not changed.
    EXPECT_EQ(pSelection->GetSelectedTriangles(), TopDisc(0.7f));
    QTest::keySequence(Window(), QKeySequence::Redo);
    EXPECT_NE(m_pManager->GetActiveToolType(), int32_t{fc::MakePolygonTool::TypeID});
    EXPECT_EQ(State(), sBefore);
    EXPECT_EQ(LibraryCount(), nParts + 1);  // the stored stamp stays one
}

TEST_F(MakePolygonWindowTest, ARingSelectionIsRefusedWithTheMessage)
{
    REQUIRE_DISPLAY();
    Prepare();
    std::set<unsigned> ring = TopDisc(0.9f);
    // Leaves the triangles with centroids from 0.4 up to 0.9, a band with an outer and an inner
    // rim, where the tool needs a single loop.
    for (unsigned t : TopDisc(0.4f)) ring.erase(t);
    SelectFaces(ring);
    // Created only now, so the count of one below covers just the box that the action raises.
    RecordingPresenter presenter;
    Window()->GetAction(MainWindow::ActConvertToStamp)->trigger();
    ASSERT_EQ(presenter.vRequests.size(), 1u);
    EXPECT_EQ(presenter.vRequests[0].sHeading.toStdString(), "Fennic");
    EXPECT_EQ(presenter.vRequests[0].vCaptions, QStringList{QStringLiteral("Ok")});
    EXPECT_EQ(presenter.vRequests[0].sText.toStdString(),
              "Make Stamp failed to initialize. Most likely your selection does not have any suitable boundary "
              "loops.");
    // The refusal must leave the user in the face selection, free to choose another region.
    EXPECT_EQ(m_pManager->GetActiveToolType(), int32_t{fc::FaceSelectionTool::TypeID});
}

}  // namespace
