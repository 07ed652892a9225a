// Join, Bridge and Smooth Boundary in the shown main window, and the refusals
// of Join and Weld Boundaries: two facing cups, S, their rims selected, J and
// Accept join them into one closed shell; two facing sheets bridged by
// Ctrl+B; on a flat patch B, a double click beside a loop vertex pins it and a
// drag of its handle reshapes the loop; each Ctrl+Z gives the mesh back byte
// for byte. On models as users bring them: J joins the facing rims of two
// coarse cups and refuses, with its reason, to join the two rims of a tube
// through the tube, Ctrl+B bridges two whole sheets and two tubes' rim strips, and Weld
// Boundaries from the Edit menu closes a crack 0.002 wide between two
// exported sphere halves, each without an open seam. One region for Join, three for Weld Boundaries: the tool's error
// box and the face selection stays as it was. Faces are selected through the
// face selection's own API, as painting would.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGLWidget>
#include <QKeySequence>
#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "EditTools/BridgeTool.h"
#include "EditTools/HandleTool.h"
#include "EditTools/StitchBoundaryTool.h"
#include "EditTools/JoinBoundaryTool.h"
#include "EditTools/SmoothBoundaryTool.h"
#include "EventualAssert.h"
#include "MultiRegionTestUtil.h"
#include "UserModelMeshes.h"
#include "Operators/EdgeLoopSmoother.h"
#include "Operators/RegionHandle.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "ShellTestKit.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/surface/HandleToolUI.h"
#include "libgui/toolui/surface/SmoothBoundaryToolUI.h"
#include "libgui/toolui/ToolErrorBoxes.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/widgets/HandleWidgetSet.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "qtui/UIManager.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"

namespace {

using fc::MainWindow;
using Wm4::Vector3f;

using RecordingBoxes = fc::test::RecordingErrorBoxes;

std::shared_ptr<xgm::GSurface> FacingCups()
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    mrtest::AddFacingCups(*pSurface->GetMesh(), 0.3f);
    mrtest::AddRoom(*pSurface->GetMesh());
    return pSurface;
}

std::shared_ptr<xgm::GSurface> FacingSheets()
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    mrtest::AddFacingSheets(*pSurface->GetMesh());
    mrtest::AddRoom(*pSurface->GetMesh());
    return pSurface;
}

// A flat 20 x 20 patch of unit cells about the origin in the XY plane.
std::shared_ptr<xgm::GSurface> FlatPatch()
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    mrtest::AddGrid(mesh, 20, 0.0f);
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        mesh.SetVertex(*it, mesh.GetVertexRef(*it) - Vector3f(10.0f, 10.0f, 0.0f));
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
    return pSurface;
}

class BoundaryToolsWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    void Prepare(std::shared_ptr<xgm::GSurface> pSurface)
    {
        MainWindow* pWindow = Window();
        ShowForEditing(false);
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        m_pBoxes = std::make_shared<RecordingBoxes>();
        m_pContext->GetToolManagerInputHandler()->SetErrorBoxes(m_pBoxes);
        m_pObject = std::make_shared<fc::MeshSO>();
        m_pObject->SetSurface(std::move(pSurface));
        m_pScene->AddSceneObject(m_pObject, false);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pObject, false, false);
        m_pContext->GetActionHistory()->PushInteractionGuard();
    }

    // S, then the triangles selected as one undo step.
    void Select(const std::set<unsigned>& sel)
    {
        QTest::keyClick(Window(), Qt::Key_S);
        auto pSelection = Selection();
        ASSERT_NE(pSelection, nullptr);
        pSelection->SetSelection(sel, true, fc::FaceSelectionTool::ReplaceSelection);
        m_pContext->GetActionHistory()->PushInteractionGuard();
    }

    // A torus in a room, S, both disks of its inner equator selected, the
    // scene state then, and Tube Handle from the Edit menu's slot.
    void StartTubeHandleOnTorusDisks(std::string& sBefore)
    {
        auto pSurface = std::make_shared<xgm::GSurface>();
        mrtest::AddTorus(*pSurface->GetMesh());
        mrtest::AddRoom(*pSurface->GetMesh());
        ASSERT_NO_FATAL_FAILURE(Prepare(pSurface));
        ASSERT_NO_FATAL_FAILURE(Select(mrtest::TorusInnerDisks()));
        sBefore = State();
        Window()->OnBeginHandle();
    }

    std::shared_ptr<fc::FaceSelectionTool> Selection() const
    {
        return std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
    }

    const xgm::VFTriangleMesh& Mesh() const { return *m_pObject->GetSurface()->GetMesh(); }
    std::string State() const { return fc::test::SceneState(*m_pScene); }
    QWidget* Viewport() { return Window()->GetGraphicsView()->viewport(); }
    void Draw() { Viewport()->repaint(); }

    void Undo(int n)
    {
        for (int i = 0; i < n; ++i) {
            QTest::keySequence(Window(), QKeySequence::Undo);
        }
        Draw();
    }

    QPoint Pixel(const Vector3f& p)
    {
        Wm4::Vector2f s;
        Window()->GetGraphicsViewScene()->GetCamera()->WorldToScreen(p, s);
        return QPoint(static_cast<int>(s[0]), Viewport()->height() - 1 - static_cast<int>(s[1]));
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::MeshSO> m_pObject;
    std::shared_ptr<RecordingBoxes> m_pBoxes;
};

std::set<unsigned> CupRims(const xgm::VFTriangleMesh& mesh) { return mrtest::CupRimRows(mesh, 0.3f); }

TEST_F(BoundaryToolsWindowTest, JThenAcceptJoinsTheRimsAndCtrlZGivesTheMeshBack)
{
    REQUIRE_DISPLAY();
    Prepare(FacingCups());
    ASSERT_EQ(mrtest::CountEdges(Mesh()).nBoundaryEdges, 32);
    Select(CupRims(Mesh()));
    const std::string sBefore = State();

    QTest::keyClick(Window(), Qt::Key_J);
    const auto pJoin = std::dynamic_pointer_cast<fc::JoinBoundaryTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pJoin, nullptr);
    Draw();
    EXPECT_EQ(State(), sBefore) << "nothing written before accept";
    Window()->OnAccept();
    Draw();
    EXPECT_EQ(mrtest::CountEdges(Mesh()).nBoundaryEdges, 0);
    EXPECT_EQ(mrtest::CountEdges(Mesh()).nNonManifoldEdges, 0);
    ASSERT_NE(Selection(), nullptr);
    EXPECT_FALSE(Selection()->GetSelectedTriangles().empty());
    const std::string sAfter = State();

    // The restored face selection is the step after the join.
    Undo(2);
    EXPECT_EQ(State(), sBefore);
    QTest::keySequence(Window(), QKeySequence::Redo);
    QTest::keySequence(Window(), QKeySequence::Redo);
    Draw();
    EXPECT_EQ(State(), sAfter);
}

TEST_F(BoundaryToolsWindowTest, CtrlBBridgesTwoFacingSheets)
{
    REQUIRE_DISPLAY();
    Prepare(FacingSheets());
    const int nOpen = mrtest::CountEdges(Mesh()).nBoundaryEdges;
    const unsigned nTriangles = Mesh().GetTriangleCount();
    Select(mrtest::Union(mrtest::SheetBlock(0, 1, 2, 3, 3), mrtest::SheetBlock(1, 1, 2, 0, 0)));
    const std::string sBefore = State();

    QTest::keySequence(Window(), QKeySequence(Qt::CTRL + Qt::Key_B));
    const auto pBridge = std::dynamic_pointer_cast<fc::BridgeTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pBridge, nullptr);
    Window()->OnAccept();
    Draw();
    // The two facing stretches (two edges each) closed, the gap's sides open.
    EXPECT_EQ(mrtest::CountEdges(Mesh()).nBoundaryEdges, nOpen - 4 + 2);
    ASSERT_NE(Selection(), nullptr);
    const std::set<unsigned> band = Selection()->GetSelectedTriangles();
    EXPECT_FALSE(band.empty());
    EXPECT_EQ(Mesh().GetTriangleCount(), nTriangles + band.size());
    Undo(2);
    EXPECT_EQ(State(), sBefore);
}

// Weld Boundaries from the Edit menu's slot: two cups whose rims coincide are
// welded into one closed shell; no tool follows, and Ctrl+Z gives the mesh back.
TEST_F(BoundaryToolsWindowTest, WeldBoundariesClosesCoincidentRimsAndUndoes)
{
    REQUIRE_DISPLAY();
    auto pSurface = std::make_shared<xgm::GSurface>();
    mrtest::AddFacingCups(*pSurface->GetMesh(), 0.0f);
    mrtest::AddRoom(*pSurface->GetMesh());
    Prepare(pSurface);
    Select(mrtest::CupRimRows(Mesh(), 0.0f));
    const std::string sBefore = State();
    const unsigned nVertices = Mesh().GetVertexCount();
    Window()->OnBeginStitchBoundary();
    ASSERT_NE(std::dynamic_pointer_cast<fc::StitchBoundaryTool>(m_pManager->GetActiveTool()), nullptr);
    Window()->OnAccept();
    Draw();
    EXPECT_EQ(mrtest::CountEdges(Mesh()).nBoundaryEdges, 0);
    EXPECT_EQ(Mesh().GetVertexCount(), nVertices - 16);
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
    Undo(1);
    EXPECT_EQ(State(), sBefore);
}

// A coarse open tube (16 sides, four rows), S, the rows along both rims,
// J and Accept: the two rims face each other through the tube, and a surface
// joining them would run through it (slicers refuse such a shell). The
// tool's box says why, the tool stays open and the tube is as it was;
// Escape closes the tool without a change.
TEST_F(BoundaryToolsWindowTest, JRefusesToJoinTheRimsOfACoarseOpenTubeThroughIt)
{
    REQUIRE_DISPLAY();
    auto pSurface = std::make_shared<xgm::GSurface>();
    usermodels::AddOpenTube(*pSurface->GetMesh(), 5.0f, 20.0f, 16, 4);
    Prepare(pSurface);
    ASSERT_EQ(mrtest::CountEdges(Mesh()).nBoundaryEdges, 32);
    Select(mrtest::SelectWhere(Mesh(), [](const Vector3f& c) { return c.Z() < 5.0f || c.Z() > 15.0f; }));
    const std::string sBefore = State();
    QTest::keyClick(Window(), Qt::Key_J);
    ASSERT_NE(std::dynamic_pointer_cast<fc::JoinBoundaryTool>(m_pManager->GetActiveTool()), nullptr);
    Draw();
    Window()->OnAccept();
    Draw();
    ASSERT_EQ(m_pBoxes->vShown.size(), 1u);
    EXPECT_NE(m_pBoxes->vShown[0].find("pass through itself"), std::string::npos) << m_pBoxes->vShown[0];
    EXPECT_NE(std::dynamic_pointer_cast<fc::JoinBoundaryTool>(m_pManager->GetActiveTool()), nullptr);
    EXPECT_EQ(State(), sBefore);
    QTest::keyClick(Window()->GetGraphicsView()->viewport(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(std::dynamic_pointer_cast<fc::JoinBoundaryTool>(m_pManager->GetActiveTool()), nullptr);
    EXPECT_EQ(State(), sBefore);
}

// Two cups, open ends 4 apart and facing, S, the rows along the two rims, J
// and Accept: the rims are joined into one closed shell without the tool's
// error box, and two Ctrl+Z (the face selection, then the join) give the
// cups back.
TEST_F(BoundaryToolsWindowTest, JJoinsTheFacingRimsOfTwoCups)
{
    REQUIRE_DISPLAY();
    auto pSurface = std::make_shared<xgm::GSurface>();
    usermodels::AddCup(*pSurface->GetMesh(), 5.0f, 8.0f, 16, 4, 0.0f, true);
    usermodels::AddCup(*pSurface->GetMesh(), 5.0f, 8.0f, 16, 4, 12.0f, false);
    Prepare(pSurface);
    ASSERT_EQ(mrtest::CountEdges(Mesh()).nBoundaryEdges, 32);
    Select(mrtest::SelectWhere(Mesh(), [](const Vector3f& c) { return c.Z() > 6.0f && c.Z() < 14.0f; }));
    const std::string sBefore = State();
    QTest::keyClick(Window(), Qt::Key_J);
    ASSERT_NE(std::dynamic_pointer_cast<fc::JoinBoundaryTool>(m_pManager->GetActiveTool()), nullptr);
    Draw();
    Window()->OnAccept();
    Draw();
    EXPECT_TRUE(m_pBoxes->vShown.empty());
    const mrtest::MeshCounts counts = mrtest::CountEdges(Mesh());
    EXPECT_EQ(counts.nBoundaryEdges, 0);
    EXPECT_EQ(counts.nNonManifoldEdges, 0);
    EXPECT_EQ(m_pScene->GetObjects().size(), 1u);
    Undo(2);
    EXPECT_EQ(State(), sBefore);
}

// The open tube as exporters write it (48 sides, one row of triangles from
// rim to rim), S, Ctrl+A, J and Accept: the whole tube is one region, and
// joining its two rims would fold it onto itself: the box says why, the
// tool stays and the tube is as it was.
TEST_F(BoundaryToolsWindowTest, CtrlAThenJRefusesToFoldAWholeExportedTube)
{
    REQUIRE_DISPLAY();
    auto pSurface = std::make_shared<xgm::GSurface>();
    usermodels::AddOpenTube(*pSurface->GetMesh(), 5.0f, 20.0f, 48, 1);
    Prepare(pSurface);
    QTest::keyClick(Window(), Qt::Key_S);
    ASSERT_NE(Selection(), nullptr);
    QTest::keyClick(Window(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(Selection()->GetSelectedTriangles().size(), 96u);
    m_pContext->GetActionHistory()->PushInteractionGuard();
    const std::string sBefore = State();
    QTest::keyClick(Window(), Qt::Key_J);
    ASSERT_NE(std::dynamic_pointer_cast<fc::JoinBoundaryTool>(m_pManager->GetActiveTool()), nullptr);
    Draw();
    Window()->OnAccept();
    Draw();
    ASSERT_EQ(m_pBoxes->vShown.size(), 1u);
    EXPECT_NE(m_pBoxes->vShown[0].find("pass through itself"), std::string::npos) << m_pBoxes->vShown[0];
    EXPECT_NE(std::dynamic_pointer_cast<fc::JoinBoundaryTool>(m_pManager->GetActiveTool()), nullptr);
    EXPECT_EQ(State(), sBefore);
}

struct UserBridgeRow
{
    const char* pName;
    void (*build)(xgm::VFTriangleMesh&);
    std::set<unsigned> (*select)(const xgm::VFTriangleMesh&);
    int nOpenAfter;
};

void StackedSheets(xgm::VFTriangleMesh& mesh)
{
    usermodels::AddPatch(mesh, 0, 0, 0, 10, 2, false);
    usermodels::AddPatch(mesh, 0, 0, 5, 10, 2, true);
}

void FacingTubes(xgm::VFTriangleMesh& mesh)
{
    usermodels::AddOpenTube(mesh, 5.0f, 10.0f, 12, 3, 0.0f);
    usermodels::AddOpenTube(mesh, 5.0f, 10.0f, 12, 3, 14.0f);
}

std::set<unsigned> Everything(const xgm::VFTriangleMesh& mesh)
{
    return mrtest::SelectWhere(mesh, [](const Vector3f&) { return true; });
}

std::set<unsigned> FacingRimRows(const xgm::VFTriangleMesh& mesh)
{
    return mrtest::SelectWhere(
        mesh, [](const Vector3f& c) { return (c.Z() > 6.7f && c.Z() < 10.0f) || (c.Z() > 14.0f && c.Z() < 17.3f); });
}

class UserBridgeWindowTest : public BoundaryToolsWindowTest, public ::testing::WithParamInterface<UserBridgeRow>
{
};

// Ctrl+B and Accept: the two regions are bridged without the tool's error
// box and without an open seam (only the edges named stay open), and two
// Ctrl+Z give the mesh back.
TEST_P(UserBridgeWindowTest, CtrlBBridgesWithoutAnOpenSeam)
{
    REQUIRE_DISPLAY();
    auto pSurface = std::make_shared<xgm::GSurface>();
    GetParam().build(*pSurface->GetMesh());
    Prepare(pSurface);
    Select(GetParam().select(Mesh()));
    const std::string sBefore = State();
    QTest::keySequence(Window(), QKeySequence(Qt::CTRL + Qt::Key_B));
    ASSERT_NE(std::dynamic_pointer_cast<fc::BridgeTool>(m_pManager->GetActiveTool()), nullptr);
    Draw();
    Window()->OnAccept();
    Draw();
    EXPECT_TRUE(m_pBoxes->vShown.empty());
    const mrtest::MeshCounts counts = mrtest::CountEdges(Mesh());
    EXPECT_EQ(counts.nBoundaryEdges, GetParam().nOpenAfter);
    EXPECT_EQ(counts.nNonManifoldEdges, 0);
    ASSERT_NE(Selection(), nullptr);
    EXPECT_FALSE(Selection()->GetSelectedTriangles().empty());
    Undo(2);
    EXPECT_EQ(State(), sBefore);
}

const UserBridgeRow kUserBridges[] = {
    // Two whole sheets one above the other close into a box.
    {"stacked_sheets", StackedSheets, Everything, 0},
    // Two tubes' facing rim rows: only the far rims stay open.
    {"rim_strips", FacingTubes, FacingRimRows, 24},
};

INSTANTIATE_TEST_SUITE_P(Models, UserBridgeWindowTest, ::testing::ValuesIn(kUserBridges),
                         [](const ::testing::TestParamInfo<UserBridgeRow>& info) { return info.param.pName; });

// Two sphere halves exported 0.002 apart (120 open edges), S, the bands along
// the crack, Edit > Weld Boundaries and Accept: one closed shell with the
// same triangles and 60 vertices fewer; no tool follows, and one Ctrl+Z
// gives the two halves back.
TEST_F(BoundaryToolsWindowTest, WeldBoundariesClosesACrackBetweenExportedHalves)
{
    REQUIRE_DISPLAY();
    auto pSurface = std::make_shared<xgm::GSurface>();
    usermodels::AddCrackedSphere(*pSurface->GetMesh(), 0.002f);
    Prepare(pSurface);
    ASSERT_EQ(mrtest::CountEdges(Mesh()).nBoundaryEdges, 120);
    Select(mrtest::SelectWhere(Mesh(), [](const Vector3f& c) { return std::fabs(c.Z()) < 2.0f; }));
    const std::string sBefore = State();
    const unsigned nTriangles = Mesh().GetTriangleCount();
    const unsigned nVertices = Mesh().GetVertexCount();
    Window()->GetAction(MainWindow::ActWeldBoundaries)->trigger();
    ASSERT_NE(std::dynamic_pointer_cast<fc::StitchBoundaryTool>(m_pManager->GetActiveTool()), nullptr);
    Draw();
    Window()->OnAccept();
    Draw();
    EXPECT_TRUE(m_pBoxes->vShown.empty());
    const mrtest::MeshCounts counts = mrtest::CountEdges(Mesh());
    EXPECT_EQ(counts.nBoundaryEdges, 0);
    EXPECT_EQ(counts.nNonManifoldEdges, 0);
    EXPECT_EQ(Mesh().GetTriangleCount(), nTriangles);
    EXPECT_EQ(Mesh().GetVertexCount(), nVertices - 60);
    Undo(1);
    EXPECT_EQ(State(), sBefore);
}

// Tube Handle from the Edit menu's slot: two disks on a torus's inner
// equator become a tube; the new faces come back selected.
TEST_F(BoundaryToolsWindowTest, TubeHandleJoinsTwoDisksAndUndoes)
{
    REQUIRE_DISPLAY();
    std::string sBefore;
    ASSERT_NO_FATAL_FAILURE(StartTubeHandleOnTorusDisks(sBefore));
    ASSERT_NE(std::dynamic_pointer_cast<fc::HandleTool>(m_pManager->GetActiveTool()), nullptr);
    Window()->OnAccept();
    Draw();
    EXPECT_EQ(mrtest::CountEdges(Mesh()).nBoundaryEdges, 0);
    ASSERT_NE(Selection(), nullptr);
    EXPECT_FALSE(Selection()->GetSelectedTriangles().empty());
    EXPECT_NE(State(), sBefore);
    Undo(2);
    EXPECT_EQ(State(), sBefore);
}

// Tube Handle with its UI: three Ctrl+wheel notches over the view (in the
// default navigation mode the plain wheel zooms) raise "refine"
// by 0.075 as one pending change, Accept builds that handle, and the two
// Ctrl+Z of Accept give the mesh back byte for byte.
TEST_F(BoundaryToolsWindowTest, TubeHandleWheelRaisesRefineThenAcceptAndUndo)
{
    REQUIRE_DISPLAY();
    std::string sBefore;
    ASSERT_NO_FATAL_FAILURE(StartTubeHandleOnTorusDisks(sBefore));
    const auto pTool = std::dynamic_pointer_cast<fc::HandleTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    ASSERT_NE(std::dynamic_pointer_cast<fc::HandleToolUI>(
                  m_pContext->GetToolManagerInputHandler()->FindActiveToolUI(pTool)),
              nullptr);
    const float fStart = pTool->GetRefine();
    for (int i = 0; i < 3; ++i) {
        WheelOverView(120, Qt::ControlModifier);
    }
    FC_ASSERT_EVENTUALLY(std::fabs(pTool->GetRefine() - (fStart + 0.075f)) < 1e-5f, 5000);
    EXPECT_TRUE(pTool->IsAsyncChangePending(fc::HandleToolUI::WheelChange));
    EXPECT_NEAR(pTool->GetHandle()->GetRefine(), fStart + 0.075f, 1e-5f);
    Window()->OnAccept();
    Draw();
    EXPECT_EQ(mrtest::CountEdges(Mesh()).nBoundaryEdges, 0);
    EXPECT_NE(State(), sBefore);
    Undo(2);
    EXPECT_EQ(State(), sBefore);
}

struct RefusalRow
{
    const char* pName;
    bool bJoin;
    std::set<unsigned> (*select)(const xgm::VFTriangleMesh&);
};

std::set<unsigned> OneRim(const xgm::VFTriangleMesh& mesh)
{
    return mrtest::SelectWhere(mesh, [](const Vector3f& c) { return c.Y() > 1.0f - 1.0f / 6.0f && c.Y() < 1.0f; });
}

std::set<unsigned> ThreeRegions(const xgm::VFTriangleMesh& mesh)
{
    std::set<unsigned> sel = CupRims(mesh);
    for (unsigned t : mrtest::SelectWhere(
             mesh, [](const Vector3f& c) { return c.Y() > 0.3f && c.Y() < 0.3f + 1.0f / 6.0f && c.X() > 0.5f; })) {
        sel.insert(t);
    }
    return sel;
}

class BoundaryToolsRefusalWindowTest : public BoundaryToolsWindowTest,
                                       public ::testing::WithParamInterface<RefusalRow>
{
};

TEST_P(BoundaryToolsRefusalWindowTest, ShowsTheErrorAndKeepsTheFaceSelection)
{
    REQUIRE_DISPLAY();
    Prepare(FacingCups());
    const std::set<unsigned> sel = GetParam().select(Mesh());
    Select(sel);
    const std::string sBefore = State();
    if (GetParam().bJoin) {
        QTest::keyClick(Window(), Qt::Key_J);
    } else {
        Window()->OnBeginStitchBoundary();
    }
    Draw();
    EXPECT_EQ(m_pBoxes->vShown,
              std::vector<std::string>{"Error / An unknown fatal error has ocurred in the current Tool. Aborting."});
    ASSERT_NE(Selection(), nullptr);
    EXPECT_EQ(Selection()->GetSelectedTriangles(), sel);
    EXPECT_EQ(State(), sBefore);
}

const RefusalRow kRefusals[] = {
    {"join_one_region", true, OneRim},
    {"weld_three_regions", false, ThreeRegions},
};

INSTANTIATE_TEST_SUITE_P(Selections, BoundaryToolsRefusalWindowTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalRow>& info) { return info.param.pName; });

TEST_F(BoundaryToolsWindowTest, BPinsALoopVertexByDoubleClickAndItsHandleDragReshapesTheLoop)
{
    REQUIRE_DISPLAY();
    Prepare(FlatPatch());
    // The centre 8 x 8 cells: the loop runs on |x| = 4 or |y| = 4.
    const std::set<unsigned> centre = mrtest::SelectWhere(
        Mesh(), [](const Vector3f& c) { return std::fabs(c.X()) < 4.0f && std::fabs(c.Y()) < 4.0f; });
    Select(centre);
    const std::string sBefore = State();

    QTest::keyClick(Window(), Qt::Key_B);
    const auto pTool = std::dynamic_pointer_cast<fc::SmoothBoundaryTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    std::shared_ptr<fc::SmoothBoundaryToolUI> pUI;
    for (const auto& p : m_pContext->GetToolManagerInputHandler()->GetActiveToolUIs()) {
        if (auto pSmoothUI = std::dynamic_pointer_cast<fc::SmoothBoundaryToolUI>(p)) {
            pUI = pSmoothUI;
        }
    }
    ASSERT_NE(pUI, nullptr);
    Draw();

    // A double click 3 pixels beside the loop vertex (4, 0) pins it there.
    const unsigned v = mrtest::GridVertex(20, 14, 10);
    ASSERT_EQ(Mesh().GetVertexRef(v), Vector3f(4.0f, 0.0f, 0.0f));
    const QPoint vAt = Pixel(Vector3f(4.0f, 0.0f, 0.0f)) + QPoint(3, 0);
    QTest::mouseDClick(Viewport(), Qt::LeftButton, Qt::NoModifier, vAt);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, vAt);
    ASSERT_TRUE(pTool->HasConstraint(v));
    ASSERT_EQ(pUI->GetHandleSet()->GetHandles().size(), 1u);
    Draw();

    // A second pin at (-4, 0), and a double click on its handle takes it away.
    const unsigned w = mrtest::GridVertex(20, 6, 10);
    const QPoint vOther = Pixel(Mesh().GetVertexRef(w));
    QTest::mouseDClick(Viewport(), Qt::LeftButton, Qt::NoModifier, vOther + QPoint(0, 2));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, vOther + QPoint(0, 2));
    ASSERT_TRUE(pTool->HasConstraint(w));
    Draw();
    QTest::mouseDClick(Viewport(), Qt::LeftButton, Qt::NoModifier, vOther);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, vOther);
    EXPECT_FALSE(pTool->HasConstraint(w));
    EXPECT_EQ(pUI->GetHandleSet()->GetHandles().size(), 1u);
    Draw();

    // A press and release on the handle that moves nothing records nothing.
    const QPoint vFrom = Pixel(Vector3f(4.0f, 0.0f, 0.0f));
    const uint32_t nSteps = m_pContext->GetActionHistory()->GetSize();
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, vFrom);
    EXPECT_EQ(pUI->GetDragHandleID(), v);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, vFrom);
    EXPECT_EQ(pUI->GetDragHandleID(), xgm::IMesh::InvalidID);
    EXPECT_EQ(m_pContext->GetActionHistory()->GetSize(), nSteps);

    // Pressing the handle and dragging it moves the pin over the patch.
    const QPoint vTo = Pixel(Vector3f(4.6f, 0.7f, 0.0f));
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, vFrom);
    ASSERT_EQ(pUI->GetDragHandleID(), v);
    for (int k = 1; k <= 4; ++k) {
        const QPoint p = vFrom + (vTo - vFrom) * k / 4;
        QMouseEvent move(QEvent::MouseMove, p, Viewport()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &move);
    }
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, vTo);
    Wm4::Vector3f vPin;
    ASSERT_TRUE(pTool->GetSmoother()->GetVertexConstraint(v, vPin));
    EXPECT_NEAR(vPin.X(), 4.6f, 0.1f);
    EXPECT_NEAR(vPin.Y(), 0.7f, 0.1f);
    Draw();

    Window()->OnAccept();
    Draw();
    EXPECT_NE(State(), sBefore);
    // The pinned loop vertex went to its pin.
    EXPECT_NEAR(Mesh().GetVertexRef(v).X(), vPin.X(), 1e-3f);
    EXPECT_NEAR(Mesh().GetVertexRef(v).Y(), vPin.Y(), 1e-3f);
    ASSERT_NE(Selection(), nullptr);
    Undo(2);
    EXPECT_EQ(State(), sBefore);
}

}  // namespace
