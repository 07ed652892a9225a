// Bridge and Attract To Target on coarse CAD models, as users bring them: a
// 12-triangle box opened from an STL file. Bridge (Ctrl+B) between two
// opposite faces painted one after the other would put the tube on the
// box's own side faces, back to back with them: Accept says why in the
// tool's box and writes nothing, and Escape leaves the box as it was. A box
// and a larger box around it in one file, separated (Shift+Y), the larger
// set as the target from the Actions menu: Attract To Target from the Edit
// menu, remeshing on, pulls the smaller, selected whole, onto the larger; every vertex lies
// on the target, the volume is the target's, and one Ctrl+Z gives the box
// back; with the target beside the box instead, Accept is refused with the
// volumes measured.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGLWidget>
#include <QKeySequence>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "EditTools/AttractToTargetTool.h"
#include "EditTools/BridgeTool.h"
#include "Operators/BoundaryBridge.h"
#include "FennicTestUtil.h"
#include "FileCommandTestUtil.h"
#include "MultiRegionTestUtil.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "UserModelMeshes.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "qtui/UIManager.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "wm4/Wm4DistVector3Triangle3.h"

namespace {

using fc::MainWindow;
using Wm4::Vector3f;

class CoarseModelWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    // The mesh written as a binary STL and opened as start-up opens a file;
    // the model picked by a click in the view and, when the file holds
    // several shells, split by Shift+Y.
    void Open(const xgm::VFTriangleMesh& mesh, size_t nShells)
    {
        const QString sPath = fc::test::NewTestFolder() + QStringLiteral("/model.stl");
        fc::test::WriteMeshSTL(sPath, mesh);
        MainWindow* pWindow = Window();
        pWindow->InitializeUI(false);
        ShowAndActivate();
        pWindow->BuildFullMenuBar();
        fc::UIManager::GetInstance()->RegisterStandardToolPanels();
        fc::UIManager::GetInstance()->EnableUI();
        ASSERT_EQ(pWindow->OpenFileAtStartup(sPath, false), 1);
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        m_pBoxes = std::make_shared<fc::test::RecordingErrorBoxes>();
        m_pContext->GetToolManagerInputHandler()->SetErrorBoxes(m_pBoxes);
        m_pScene->ClearSelection();
        Draw();
        QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, Viewport()->rect().center());
        QApplication::processEvents();
        ASSERT_EQ(m_pScene->GetSelection().size(), 1u) << "the click in the view picks the model";
        if (nShells > 1) {
            QTest::keyClick(Window(), Qt::Key_Y, Qt::ShiftModifier);
            QApplication::processEvents();
        }
        ASSERT_EQ(m_pScene->GetObjects().size(), nShells);
        m_vObjects.clear();
        for (const auto& pObject : m_pScene->GetObjects()) {
            m_vObjects.push_back(std::dynamic_pointer_cast<fc::MeshSO>(pObject));
            ASSERT_NE(m_vObjects.back(), nullptr);
        }
        m_pContext->GetActionHistory()->PushInteractionGuard();
        Draw();
    }

    void SelectObject(const std::shared_ptr<fc::MeshSO>& pObject)
    {
        m_pScene->ClearSelection();
        m_pScene->SelectObject(pObject, false, false);
        m_pContext->GetActionHistory()->PushInteractionGuard();
        QApplication::processEvents();
    }

    std::shared_ptr<fc::FaceSelectionTool> Selection() const
    {
        return std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
    }

    // One stroke of the face selection: the triangles added as one step.
    void Paint(const std::set<unsigned>& triangles, int nMode)
    {
        auto pSelection = Selection();
        ASSERT_NE(pSelection, nullptr);
        pSelection->SetSelection(triangles, true, nMode);
        m_pContext->GetActionHistory()->PushInteractionGuard();
        Draw();
    }

    std::string State() const { return fc::test::SceneState(*m_pScene); }
    QWidget* Viewport() { return Window()->GetGraphicsView()->viewport(); }
    void Draw() { Viewport()->repaint(); }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::test::RecordingErrorBoxes> m_pBoxes;
    std::vector<std::shared_ptr<fc::MeshSO>> m_vObjects;
};

Wm4::AxisAlignedBox3f Bounds(const xgm::VFTriangleMesh& mesh)
{
    Wm4::AxisAlignedBox3f box;
    mesh.GetBounds(box);
    return box;
}

// The triangles whose centroid lies on the box's face at the low (bHigh
// false) or high end of the axis.
std::set<unsigned> Face(const xgm::VFTriangleMesh& mesh, int nAxis, bool bHigh)
{
    const Wm4::AxisAlignedBox3f box = Bounds(mesh);
    const float fAt = bHigh ? box.Max[nAxis] : box.Min[nAxis];
    const float fTol = 1e-4f * (box.Max[nAxis] - box.Min[nAxis]);
    return mrtest::SelectWhere(mesh, [&](const Vector3f& c) { return std::fabs(c[nAxis] - fAt) < fTol; });
}

float DistanceToMesh(const xgm::VFTriangleMesh& mesh, const Vector3f& p)
{
    float fNearest = 1e30f;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Vector3f q[3];
        mesh.GetTriVertices(*it, q);
        Wm4::DistVector3Triangle3f dist(p, Wm4::Triangle3f(q[0], q[1], q[2]));
        fNearest = std::min(fNearest, dist.Get());
    }
    return fNearest;
}

// S, a side face painted, then the opposite face in a second stroke, Ctrl+B
// and Accept: the tube would lie on the four faces left, back to back with
// them. The tool's box says so and the tool stays; nothing is written.
// Escape ends the tool and the box is as it was: 12 triangles, its volume.
TEST_F(CoarseModelWindowTest, CtrlBBetweenOppositeFacesOfABoxIsRefusedAndLeavesTheBox)
{
    REQUIRE_DISPLAY();
    xgm::VFTriangleMesh file;
    usermodels::AddCoarseBox(file, Vector3f(0, 0, 0), Vector3f(10, 10, 10));
    ASSERT_NO_FATAL_FAILURE(Open(file, 1));
    const xgm::VFTriangleMesh& mesh = *m_vObjects[0]->GetSurface()->GetMesh();
    ASSERT_EQ(mesh.GetTriangleCount(), 12u);
    const double fVolume = usermodels::SignedVolume(mesh);
    ASSERT_GT(fVolume, 0.0);

    QTest::keyClick(Window(), Qt::Key_S);
    ASSERT_NE(Selection(), nullptr);
    ASSERT_NO_FATAL_FAILURE(Paint(Face(mesh, 0, false), fc::FaceSelectionTool::ReplaceSelection));
    ASSERT_NO_FATAL_FAILURE(Paint(Face(mesh, 0, true), fc::FaceSelectionTool::AddToSelection));
    ASSERT_EQ(Selection()->GetSelectedTriangles().size(), 4u);
    const std::string sBefore = State();

    QTest::keyClick(Window(), Qt::Key_B, Qt::ControlModifier);
    QApplication::processEvents();
    const auto pTool = std::dynamic_pointer_cast<fc::BridgeTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr) << "Ctrl+B starts the bridge";
    Draw();
    Window()->OnAccept();
    QApplication::processEvents();
    Draw();
    ASSERT_EQ(m_pBoxes->vShown.size(), 1u) << "Accept says why it is refused; triangles " << mesh.GetTriangleCount()
                                            << ", volume " << usermodels::SignedVolume(mesh) << " of " << fVolume << ": " << pTool->GetBridge()->GetError();
    EXPECT_NE(m_pBoxes->vShown[0].find("would lie on the model's own surface"), std::string::npos)
        << m_pBoxes->vShown[0];
    EXPECT_EQ(m_pBoxes->vShown[0].find("unknown"), std::string::npos) << m_pBoxes->vShown[0];
    EXPECT_EQ(m_pManager->GetActiveTool(), pTool) << "the tool stays";
    EXPECT_EQ(State(), sBefore) << "nothing written";

    QTest::keyClick(Viewport(), Qt::Key_Escape);
    QApplication::processEvents();
    Draw();
    EXPECT_NE(m_pManager->GetActiveTool(), pTool);
    EXPECT_EQ(State(), sBefore);
    EXPECT_EQ(mesh.GetTriangleCount(), 12u);
    EXPECT_NEAR(usermodels::SignedVolume(mesh), fVolume, 1e-6 * fVolume);
    const mrtest::MeshCounts counts = mrtest::CountEdges(mesh);
    EXPECT_EQ(counts.nBoundaryEdges, 0);
    EXPECT_EQ(counts.nNonManifoldEdges, 0);
}

// A box 0..10 and a box -3..13 about it in one file, separated; the larger
// set as the target (Actions menu), the smaller selected whole (S and one
// stroke over all of it) and Attract To Target from the Edit menu with its
// defaults ("Enable Remeshing" on), then Accept: no box, every vertex of the result on
// the target, closed, and the volume the target's (16^3 for the file's
// units) within 3 percent. One Ctrl+Z gives the box back.
TEST_F(CoarseModelWindowTest, AttractToTargetPullsABoxOntoTheBoxAroundIt)
{
    REQUIRE_DISPLAY();
    xgm::VFTriangleMesh file;
    usermodels::AddCoarseBox(file, Vector3f(-3, -3, -3), Vector3f(13, 13, 13));
    usermodels::AddCoarseBox(file, Vector3f(0, 0, 0), Vector3f(10, 10, 10));
    ASSERT_NO_FATAL_FAILURE(Open(file, 2));
    std::shared_ptr<fc::MeshSO> pBox = m_vObjects[0], pTarget = m_vObjects[1];
    if (usermodels::SignedVolume(*pBox->GetSurface()->GetMesh()) >
        usermodels::SignedVolume(*pTarget->GetSurface()->GetMesh())) {
        std::swap(pBox, pTarget);
    }
    const xgm::VFTriangleMesh& target = *pTarget->GetSurface()->GetMesh();
    const xgm::VFTriangleMesh& mesh = *pBox->GetSurface()->GetMesh();
    ASSERT_EQ(mesh.GetTriangleCount(), 12u);
    const double fTargetVolume = usermodels::SignedVolume(target);
    const float fSize = Bounds(target).Max[0] - Bounds(target).Min[0];

    SelectObject(pTarget);
    Window()->GetAction(MainWindow::ActSetTarget)->trigger();
    QApplication::processEvents();
    ASSERT_EQ(m_pScene->GetTargetSO(), pTarget);
    SelectObject(pBox);
    QTest::keyClick(Window(), Qt::Key_S);
    ASSERT_NO_FATAL_FAILURE(Paint(mrtest::SelectWhere(mesh, [](const Vector3f&) { return true; }),
                                  fc::FaceSelectionTool::ReplaceSelection));
    const std::string sBefore = State();

    Window()->GetAction(MainWindow::ActAttractToTarget)->trigger();
    QApplication::processEvents();
    const auto pTool = std::dynamic_pointer_cast<fc::AttractToTargetTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    // The panel's "Enable Remeshing" on, as it starts (the tool's panel
    // restores what an earlier use left).
    pTool->GetParameterSet()->SetBooleanValue(fc::IAttractToTarget::kEnableRefinement, true);
    ASSERT_TRUE(pTool->GetEnableRefinement());
    Draw();
    Window()->OnAccept();
    QApplication::processEvents();
    Draw();
    EXPECT_TRUE(m_pBoxes->vShown.empty()) << m_pBoxes->vShown.front();

    const mrtest::MeshCounts counts = mrtest::CountEdges(mesh);
    EXPECT_EQ(counts.nBoundaryEdges, 0);
    EXPECT_EQ(counts.nNonManifoldEdges, 0);
    EXPECT_GT(mesh.GetTriangleCount(), 12u);
    EXPECT_NEAR(usermodels::SignedVolume(mesh), fTargetVolume, 0.03 * fTargetVolume);
    float fFarthest = 0.0f;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        fFarthest = std::max(fFarthest, DistanceToMesh(target, mesh.GetVertexRef(*it)));
    }
    // Within the tool's tolerance: a thousandth of the target's size.
    EXPECT_LT(fFarthest, 1e-3f * fSize) << "a vertex lies off the target";

    QTest::keySequence(Window(), QKeySequence::Undo);
    QApplication::processEvents();
    Draw();
    EXPECT_EQ(State(), sBefore) << "one step";
    EXPECT_EQ(mesh.GetTriangleCount(), 12u);
}

// The same box with the target beside it, 20 away: every vertex goes to the
// one face of the target nearest it and the box folds flat there. Accept
// is refused with what was measured (the volume before and after, the
// triangles left), the tool stays and nothing is written.
TEST_F(CoarseModelWindowTest, AttractToTargetBesideTheBoxSaysWhatItMeasured)
{
    REQUIRE_DISPLAY();
    xgm::VFTriangleMesh file;
    usermodels::AddCoarseBox(file, Vector3f(30, -3, -3), Vector3f(46, 13, 13));
    usermodels::AddCoarseBox(file, Vector3f(0, 0, 0), Vector3f(10, 10, 10));
    ASSERT_NO_FATAL_FAILURE(Open(file, 2));
    std::shared_ptr<fc::MeshSO> pBox = m_vObjects[0], pTarget = m_vObjects[1];
    if (usermodels::SignedVolume(*pBox->GetSurface()->GetMesh()) >
        usermodels::SignedVolume(*pTarget->GetSurface()->GetMesh())) {
        std::swap(pBox, pTarget);
    }
    const xgm::VFTriangleMesh& mesh = *pBox->GetSurface()->GetMesh();
    SelectObject(pTarget);
    Window()->GetAction(MainWindow::ActSetTarget)->trigger();
    QApplication::processEvents();
    SelectObject(pBox);
    QTest::keyClick(Window(), Qt::Key_S);
    ASSERT_NO_FATAL_FAILURE(Paint(mrtest::SelectWhere(mesh, [](const Vector3f&) { return true; }),
                                  fc::FaceSelectionTool::ReplaceSelection));
    const std::string sBefore = State();

    Window()->GetAction(MainWindow::ActAttractToTarget)->trigger();
    QApplication::processEvents();
    const auto pTool = std::dynamic_pointer_cast<fc::AttractToTargetTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    // The panel's "Enable Remeshing" on, as it starts (the tool's panel
    // restores what an earlier use left).
    pTool->GetParameterSet()->SetBooleanValue(fc::IAttractToTarget::kEnableRefinement, true);
    ASSERT_TRUE(pTool->GetEnableRefinement());
    Window()->OnAccept();
    QApplication::processEvents();
    Draw();
    ASSERT_EQ(m_pBoxes->vShown.size(), 1u) << "refinement " << pTool->GetEnableRefinement() << ", triangles "
                                            << mesh.GetTriangleCount() << ", volume " << usermodels::SignedVolume(mesh)
                                            << ", tool " << (m_pManager->GetActiveTool() == pTool);
    const std::string& sText = m_pBoxes->vShown[0];
    EXPECT_NE(sText.find("fold onto itself"), std::string::npos) << sText;
    EXPECT_NE(sText.find("would fall from"), std::string::npos) << sText;
    EXPECT_NE(sText.find("triangles left"), std::string::npos) << sText;
    EXPECT_EQ(sText.find("beside"), std::string::npos) << "only what was measured: " << sText;
    EXPECT_EQ(m_pManager->GetActiveTool(), pTool) << "the tool stays";
    EXPECT_EQ(State(), sBefore);
    QTest::keyClick(Viewport(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(State(), sBefore);
    EXPECT_EQ(mesh.GetTriangleCount(), 12u);
}

}  // namespace
