// Discard and Flip Normals in the real main window: the builders the window
// registers at start-up, the X key and the "Flip Normals" action on a face
// selection, and Undo / Redo by their keys. The test registers the kit's
// selection builder in place of the real one and selects the faces through
// the tool's selection API, as painting would (painting itself is tested in
// MainWindowFaceSelectionTest).

#include <gtest/gtest.h>

#include <QAction>
#include <QGLWidget>
#include <QGraphicsItem>
#include <QKeySequence>
#include <QTest>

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
#include "Core/ToolTypeIds.h"
#include "ShellTestKit.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"

namespace {

using fc::test::KeepBackBuffer;
using fc::MainWindow;

// The pixels whose colour differs by more than 3 in a channel.
size_t PixelsDiffering(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    size_t n = 0;
    for (size_t k = 0; k + 3 < a.size() && k + 3 < b.size(); k += 4) {
        for (size_t c = 0; c < 3; ++c) {
            if (std::abs(int(a[k + c]) - int(b[k + c])) > 3) {
                ++n;
                break;
            }
        }
    }
    return n;
}

class DiscardFlipWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    // A shown window with the full menu bar, one grid object selected and the
    // face-selection builder; the real discard and flip builders stay.
    void Prepare()
    {
        MainWindow* pWindow = Window();
        pWindow->BuildFullMenuBar();
        ShowAndActivate();
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        fc::ToolRegistry& registry = *m_pManager->GetToolRegistry();
        registry.ReserveID(fc::FaceSelectionTool::TypeID);
        ASSERT_TRUE(registry.RegisterBuilder(fc::FaceSelectionTool::TypeID,
                                             std::make_shared<fc::test::SelectionToolBuilder>()));
        m_pObject = fc::test::MakeGridObject(4);
        m_pScene->AddSceneObject(m_pObject, false);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pObject, false, false);
        m_pContext->GetActionHistory()->PushInteractionGuard();
    }

    // Face selection on the selected object with the triangles, one undo step.
    void SelectFaces(const std::set<unsigned>& triangles)
    {
        auto pTool = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->ActivateTool(
            fc::FaceSelectionTool::TypeID, m_pScene->GetSelection(), nullptr, nullptr, false));
        ASSERT_NE(pTool, nullptr);
        pTool->SetSelection(triangles, true, fc::FaceSelectionTool::ReplaceSelection);
        m_pContext->GetActionHistory()->PushInteractionGuard();
    }

    std::string State() const { return fc::test::SceneState(*m_pScene); }
    unsigned TriangleCount() const { return m_pObject->GetSurface()->GetMesh()->GetTriangleCount(); }
    void Draw() { Window()->GetGraphicsView()->viewport()->repaint(); }
    // The 3D drawing alone (the widgets laid over the view hidden), read back.
    std::vector<unsigned char> Frame()
    {
        for (QGraphicsItem* pItem : Window()->GetGraphicsViewScene()->items()) {
            pItem->hide();
        }
        QGLWidget* pWidget = Window()->GetGraphicsView()->GetGLWidget();
        KeepBackBuffer(pWidget);
        Draw();
        pWidget->makeCurrent();
        std::vector<unsigned char> vBytes(static_cast<size_t>(pWidget->width()) * pWidget->height() * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, pWidget->width(), pWidget->height(), GL_RGBA, GL_UNSIGNED_BYTE, vBytes.data());
        return vBytes;
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::MeshSO> m_pObject;
};

TEST_F(DiscardFlipWindowTest, TheWindowRegistersTheRealBuilders)
{
    REQUIRE_DISPLAY();
    Prepare();
    const fc::ToolRegistry& registry = *m_pManager->GetToolRegistry();
    EXPECT_NE(std::dynamic_pointer_cast<fc::DiscardToolBuilder>(registry.FindBuilder(fc::ToolTypeId::Discard)),
              nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<fc::FlipNormalsToolBuilder>(registry.FindBuilder(fc::ToolTypeId::FlipNormals)),
              nullptr);
    const QAction* pDiscard = Window()->GetAction(MainWindow::ActDiscard);
    EXPECT_EQ(pDiscard->text().toStdString(), "Discard");
    EXPECT_EQ(pDiscard->shortcut(), QKeySequence(Qt::Key_X));
    EXPECT_EQ(Window()->GetAction(MainWindow::ActFlipNormals)->text().toStdString(), "Flip Normals");
}

TEST_F(DiscardFlipWindowTest, XDiscardsTheSelectedFacesAndUndoBringsThemBack)
{
    REQUIRE_DISPLAY();
    Prepare();
    const unsigned nTriangles = TriangleCount();
    SelectFaces({2, 3, 8});
    const std::string sBefore = State();

    QTest::keyClick(Window(), Qt::Key_X);
    Draw();
    EXPECT_EQ(TriangleCount(), nTriangles - 3);
    EXPECT_FALSE(m_pObject->GetSurface()->GetMesh()->IsTriangle(3));
    EXPECT_FALSE(m_pObject->GetSurface()->GetUVLayer(1, false)->IsTriangle(3));
    // The face selection comes back, empty, for the next edit.
    EXPECT_EQ(m_pManager->GetActiveToolType(), int32_t{fc::FaceSelectionTool::TypeID});
    const std::string sAfter = State();

    // The discard and the new face selection after it are one user action:
    // one Ctrl+Z brings the faces back with the selection they had.
    QTest::keySequence(Window(), QKeySequence::Undo);
    Draw();
    EXPECT_EQ(State(), sBefore);
    EXPECT_EQ(TriangleCount(), nTriangles);
    const auto pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pSelection, nullptr);
    EXPECT_EQ(pSelection->GetSelectedTriangles(), (std::set<unsigned>{2, 3, 8}));
    QTest::keySequence(Window(), QKeySequence::Redo);
    EXPECT_EQ(State(), sAfter);
}

TEST_F(DiscardFlipWindowTest, XOnEveryFaceRemovesTheObjectAndUndoBringsItBack)
{
    REQUIRE_DISPLAY();
    Prepare();
    std::set<unsigned> all;
    for (unsigned t = 0; t < TriangleCount(); ++t) {
        all.insert(t);
    }
    SelectFaces(all);
    const std::string sBefore = State();
    const size_t nObjects = m_pScene->GetObjects().size();

    const std::vector<unsigned char> vShown = Frame();

    QTest::keyClick(Window(), Qt::Key_X);
    EXPECT_EQ(m_pScene->GetObjects().size(), nObjects - 1);
    const std::vector<unsigned char> vGone = Frame();
    const size_t nDrawn = PixelsDiffering(vGone, vShown);
    EXPECT_GT(nDrawn, 100u);  // the object is no longer drawn
    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(m_pScene->GetObjects().size(), nObjects);
    EXPECT_EQ(State(), sBefore);
    const std::vector<unsigned char> vBack = Frame();
    // Drawn again where it was (the selection's highlight may differ).
    EXPECT_GT(PixelsDiffering(vBack, vGone), nDrawn * 9 / 10);
}

TEST_F(DiscardFlipWindowTest, FlipNormalsReversesTheSelectedFacesAndUndoRedoRepeatIt)
{
    REQUIRE_DISPLAY();
    Prepare();
    SelectFaces({0, 5});
    const xgm::VFTriangleMesh& mesh = *m_pObject->GetSurface()->GetMesh();
    const unsigned* p = mesh.GetTriangle(5);
    const unsigned vBefore[3] = {p[0], p[1], p[2]};
    const std::string sBefore = State();

    Window()->GetAction(MainWindow::ActFlipNormals)->trigger();
    Draw();
    const std::string sAfter = State();
    EXPECT_NE(sAfter, sBefore);
    p = mesh.GetTriangle(5);
    EXPECT_EQ(std::set<unsigned>(p, p + 3), std::set<unsigned>(vBefore, vBefore + 3));
    EXPECT_FALSE(p[0] == vBefore[0] && p[1] == vBefore[1] && p[2] == vBefore[2]);
    // Nothing of the tool stays: the selection session goes on, with the
    // flipped faces selected.
    EXPECT_EQ(m_pManager->GetActiveToolType(), int32_t{fc::FaceSelectionTool::TypeID});

    QTest::keySequence(Window(), QKeySequence::Undo);
    Draw();
    EXPECT_EQ(State(), sBefore);
    QTest::keySequence(Window(), QKeySequence::Redo);
    EXPECT_EQ(State(), sAfter);
}

TEST_F(DiscardFlipWindowTest, WithoutSelectedFacesNeitherCommandChangesAnything)
{
    REQUIRE_DISPLAY();
    Prepare();
    SelectFaces({});
    const std::string sBefore = State();
    QTest::keyClick(Window(), Qt::Key_X);
    Window()->GetAction(MainWindow::ActFlipNormals)->trigger();
    Draw();
    EXPECT_EQ(State(), sBefore);
}

}  // namespace
