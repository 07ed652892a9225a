// Edit tools on models as users bring them: one STL file holding several
// shells, opened as start-up opens it and split by Separate Shells (Shift+Y)
// into objects. Attract To Target pulls a selected sphere onto a larger one
// set as the target; Bridge (Ctrl+B) joins two painted patches and two rim
// strips; Plane Cut's "Slice (Keep Both)" leaves two closed pieces; Offset
// (Ctrl+D) with "Connected" on keeps a closed model closed; Make
// Solid of an open box, accepted and undone, gives back an object every
// palette works on. Each result is checked for closedness and size, and one
// Ctrl+Z gives the scene back.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGLWidget>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "EditTools/AttractToTargetTool.h"
#include "EditTools/BridgeTool.h"
#include "EditTools/FacePlanarCutTool.h"
#include "EditTools/JoinBoundaryTool.h"
#include "EditTools/MakeSolidTool.h"
#include "EditTools/OffsetTool.h"
#include "EditTools/SimpleCutSOTool.h"
#include "EditTools/WeldCracksTool.h"
#include "tools/UnitsTool.h"
#include "FennicTestUtil.h"
#include "FileCommandTestUtil.h"
#include "MultiRegionTestUtil.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "ShellTestKit.h"
#include "UserModelMeshes.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/renderers/surface/FaceSelectionEditToolRenderer.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "qtui/UIManager.h"
#include "qtui/dialogs/QCustomMessageBox.h"
#include "qtui/dialogs/QMarketplaceManager.h"
#include "qtui/panels/fcStandardToolProperties.h"
#include "qtui/widgets/QToggleBox.h"
#include "qtui/widgets/QToolTip.h"
#include "qtui/widgets/QToolbarButton.h"
#include "qtui/widgets/QCustomCombobox.h"
#include "sys/Config.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "wm4/Wm4DistVector3Triangle3.h"

namespace {

using fc::MainWindow;
using Wm4::Vector3f;

class SeparatedShellsEditWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    static fc::UIManager* UI() { return fc::UIManager::GetInstance(); }

    // The mesh written as one binary STL, opened as start-up opens a file and,
    // when it holds several shells, split by Shift+Y. The objects in the
    // order Separate Shells gives them.
    void OpenAndSeparate(const xgm::VFTriangleMesh& mesh, size_t nShells)
    {
        const QString sPath = fc::test::NewTestFolder() + QStringLiteral("/model.stl");
        fc::test::WriteMeshSTL(sPath, mesh);
        MainWindow* pWindow = Window();
        pWindow->InitializeUI(false);
        ShowAndActivate();
        pWindow->BuildFullMenuBar();
        UI()->RegisterStandardToolPanels();
        UI()->EnableUI();
        ASSERT_EQ(pWindow->OpenFileAtStartup(sPath, false), 1);
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        m_pBoxes = std::make_shared<fc::test::RecordingErrorBoxes>();
        m_pContext->GetToolManagerInputHandler()->SetErrorBoxes(m_pBoxes);
        ASSERT_EQ(m_pScene->GetObjects().size(), 1u);
        // The object picked in the view, as the user picks it (the view opens
        // with the model in its middle).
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

    // The object alone selected, one step.
    void SelectObject(const std::shared_ptr<fc::MeshSO>& pObject)
    {
        m_pScene->ClearSelection();
        m_pScene->SelectObject(pObject, false, false);
        m_pContext->GetActionHistory()->PushInteractionGuard();
        QApplication::processEvents();
    }

    // S on the selected object, then the triangles given selected as one step.
    void SelectFaces(const std::set<unsigned>& triangles)
    {
        QTest::keyClick(Window(), Qt::Key_S);
        auto pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
        ASSERT_NE(pSelection, nullptr);
        pSelection->SetSelection(triangles, true, fc::FaceSelectionTool::ReplaceSelection);
        m_pContext->GetActionHistory()->PushInteractionGuard();
    }

    static std::set<unsigned> AllTriangles(const xgm::VFTriangleMesh& mesh)
    {
        std::set<unsigned> all;
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            all.insert(*it);
        }
        return all;
    }

    // The shown palettes' enabled button with the text, or null.
    static QPushButton* ShownPaletteButton(const QString& sText)
    {
        for (QWidget* pPanel : UI()->GetPanelWidgets()) {
            for (QPushButton* pButton : pPanel->findChildren<QPushButton*>()) {
                if (pButton->text() == sText && pButton->isVisible() && pButton->isEnabled()) {
                    return pButton;
                }
            }
        }
        return nullptr;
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

// The distance from p to the nearest triangle of the mesh.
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

// ---- Attract To Target ----------------------------------------------------------------------------

// A sphere of radius 10 and one of radius 12 about it, written in one STL
// as exporters write spheres (latitude-longitude, thin triangles at the
// poles) and separated. The larger is set as the target from the Actions
// menu, the smaller selected whole and attracted from the Edit menu with the
// tool's settings as it starts: every vertex of the result lies on the
// target, the result stays closed and manifold; one Ctrl+Z gives the sphere
// back.
struct AttractCase
{
    const char* pName;
    unsigned nLat, nLon;              // the attracted sphere
    unsigned nTargetLat, nTargetLon;  // the target
    bool bTargetFirst;                // the target is the file's first shell
};

void PrintTo(const AttractCase& c, std::ostream* pOut) { *pOut << c.pName; }

class AttractSeparatedShellsWindowTest : public SeparatedShellsEditWindowTest,
                                         public ::testing::WithParamInterface<AttractCase>
{
};

TEST_P(AttractSeparatedShellsWindowTest, PullsTheSelectedSphereOntoTheTarget)
{
    REQUIRE_DISPLAY();
    const AttractCase c = GetParam();
    xgm::VFTriangleMesh file;
    if (c.bTargetFirst) {
        usermodels::AddLatLongSphere(file, c.nTargetLat, c.nTargetLon, 12.0f);
    }
    usermodels::AddLatLongSphere(file, c.nLat, c.nLon, 10.0f);
    if (!c.bTargetFirst) {
        usermodels::AddLatLongSphere(file, c.nTargetLat, c.nTargetLon, 12.0f);
    }
    OpenAndSeparate(file, 2);
    // The objects by size: the file's units may scale both.
    std::shared_ptr<fc::MeshSO> pSphere = m_vObjects[0], pTarget = m_vObjects[1];
    if (usermodels::SignedVolume(*pSphere->GetSurface()->GetMesh()) >
        usermodels::SignedVolume(*pTarget->GetSurface()->GetMesh())) {
        std::swap(pSphere, pTarget);
    }
    const xgm::VFTriangleMesh& target = *pTarget->GetSurface()->GetMesh();
    Wm4::AxisAlignedBox3f box;
    target.GetBounds(box);
    const float fTargetRadius = 0.5f * (box.Max[0] - box.Min[0]);

    // Actions > Set as Target on the larger sphere.
    SelectObject(pTarget);
    Window()->GetAction(MainWindow::ActSetTarget)->trigger();
    QApplication::processEvents();
    ASSERT_EQ(m_pScene->GetTargetSO(), pTarget);
    SelectObject(pSphere);
    const xgm::VFTriangleMesh& mesh = *pSphere->GetSurface()->GetMesh();
    SelectFaces(AllTriangles(mesh));
    const std::string sBefore = State();
    const double dVolume = usermodels::SignedVolume(mesh);

    Window()->GetAction(MainWindow::ActAttractToTarget)->trigger();
    QApplication::processEvents();
    const auto pTool = std::dynamic_pointer_cast<fc::AttractToTargetTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    Draw();
    Window()->OnAccept();
    QApplication::processEvents();
    Draw();
    EXPECT_TRUE(m_pBoxes->vShown.empty()) << m_pBoxes->vShown.front();

    const mrtest::MeshCounts counts = mrtest::CountEdges(mesh);
    EXPECT_EQ(counts.nBoundaryEdges, 0);
    EXPECT_EQ(counts.nNonManifoldEdges, 0);
    EXPECT_GT(usermodels::SignedVolume(mesh), 1.4 * dVolume) << "the sphere grew onto the target (1.728 times)";
    // On the target within the tool's tolerance: a thousandth of its size.
    // (A dense target's facets lie within a millionth of its sphere: the
    // distance to the sphere stands for the distance to them.)
    const bool bDense = target.GetTriangleCount() > 100000;
    const Vector3f vCentre(0.5f * (box.Min[0] + box.Max[0]), 0.5f * (box.Min[1] + box.Max[1]),
                           0.5f * (box.Min[2] + box.Max[2]));
    float fFarthest = 0.0f;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const Vector3f p = mesh.GetVertexRef(*it);
        fFarthest = std::max(fFarthest, bDense ? std::fabs((p - vCentre).Length() - fTargetRadius)
                                               : DistanceToMesh(target, p));
    }
    EXPECT_LT(fFarthest, 1e-3f * fTargetRadius) << "a vertex lies off the target";

    QTest::keySequence(Window(), QKeySequence::Undo);
    QApplication::processEvents();
    Draw();
    EXPECT_EQ(State(), sBefore) << "one step";
}

INSTANTIATE_TEST_SUITE_P(UserModels, AttractSeparatedShellsWindowTest,
                         ::testing::Values(AttractCase{"coarse", 16, 24, 16, 24, false},
                                           AttractCase{"coarse_target_first", 16, 24, 16, 24, true},
                                           AttractCase{"coarse_onto_fine", 16, 24, 60, 90, true},
                                           // A million-triangle target.
                                           AttractCase{"coarse_onto_dense", 16, 24, 500, 1000, false}),
                         [](const ::testing::TestParamInfo<AttractCase>& info) { return std::string(info.param.pName); });


// ---- Bridge -------------------------------------------------------------------------------------

// The Euler characteristic V - E + F of the mesh: 2 for a sphere, 0 once a
// handle joins two of its patches.
int EulerCharacteristic(const xgm::VFTriangleMesh& mesh)
{
    int nEdges = 0;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        ++nEdges;
    }
    return static_cast<int>(mesh.GetVertexCount()) - nEdges + static_cast<int>(mesh.GetTriangleCount());
}

// Two patches painted on a sphere with a round brush, on opposite sides, as
// the user paints them after S; Ctrl+B bridges them and Accept keeps a
// closed, manifold surface with a tunnel through it (Euler characteristic
// 0); one Ctrl+Z gives the sphere back. Two strips along the rims of a
// cracked sphere (two open halves a gap apart, as a broken download has
// them) bridged close the crack into one closed surface.
enum class BridgeModel
{
    SpherePatches,
    CrackRimStrips
};

struct BridgeCase
{
    const char* pName;
    BridgeModel eModel;
    unsigned nLat, nLon;
};

void PrintTo(const BridgeCase& c, std::ostream* pOut) { *pOut << c.pName; }

class BridgeSeparatedShellsWindowTest : public SeparatedShellsEditWindowTest,
                                        public ::testing::WithParamInterface<BridgeCase>
{
};

TEST_P(BridgeSeparatedShellsWindowTest, CtrlBJoinsTheTwoPaintedAreas)
{
    REQUIRE_DISPLAY();
    const BridgeCase c = GetParam();
    xgm::VFTriangleMesh file;
    if (c.eModel == BridgeModel::SpherePatches) {
        usermodels::AddLatLongSphere(file, c.nLat, c.nLon, 10.0f);
    } else {
        usermodels::AddCrackedSphere(file, 1.0f);
    }
    // A cracked sphere is one object of two open shells, as its file gives
    // it: the bridge joins them in that object.
    OpenAndSeparate(file, 1);
    const std::shared_ptr<fc::MeshSO> pObject = m_vObjects[0];
    const xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
    Wm4::AxisAlignedBox3f box;
    mesh.GetBounds(box);
    const float fRadius = 0.5f * (box.Max[0] - box.Min[0]);
    const Vector3f vCentre(0.5f * (box.Min[0] + box.Max[0]), 0.5f * (box.Min[1] + box.Max[1]),
                           0.5f * (box.Min[2] + box.Max[2]));
    std::set<unsigned> painted;
    if (c.eModel == BridgeModel::SpherePatches) {
        // Brushes of a quarter of the radius on the sphere's two sides along x.
        for (float fSide : {-1.0f, 1.0f}) {
            const std::vector<unsigned> vDisc = usermodels::PaintedDisc(
                mesh, vCentre + Vector3f(fSide * fRadius, 0.0f, 0.0f), 0.25f * fRadius);
            painted.insert(vDisc.begin(), vDisc.end());
        }
    } else {
        // The triangles touching each half's rim.
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            const unsigned* t = mesh.GetTriangle(*it);
            for (int k = 0; k < 3; ++k) {
                if (mesh.IsBoundaryVertex(t[k])) {
                    painted.insert(*it);
                }
            }
        }
    }
    ASSERT_GT(painted.size(), 6u);
    SelectFaces(painted);
    const std::string sBefore = State();
    const int nEulerBefore = EulerCharacteristic(mesh);
    const double dVolumeBefore = usermodels::SignedVolume(mesh);

    QTest::keyClick(Window(), Qt::Key_B, Qt::ControlModifier);
    QApplication::processEvents();
    const auto pTool = std::dynamic_pointer_cast<fc::BridgeTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr) << "Ctrl+B starts the bridge";
    Draw();
    Window()->OnAccept();
    QApplication::processEvents();
    Draw();
    EXPECT_TRUE(m_pBoxes->vShown.empty()) << m_pBoxes->vShown.front();

    const mrtest::MeshCounts counts = mrtest::CountEdges(mesh);
    EXPECT_EQ(counts.nBoundaryEdges, 0);
    EXPECT_EQ(counts.nNonManifoldEdges, 0);
    EXPECT_EQ(usermodels::CountShells(mesh), 1);
    if (c.eModel == BridgeModel::SpherePatches) {
        EXPECT_EQ(EulerCharacteristic(mesh), nEulerBefore - 2) << "a tunnel through the sphere";
        // The tunnel's wall faces into the tunnel: it takes volume away.
        EXPECT_LT(usermodels::SignedVolume(mesh), dVolumeBefore);
    } else {
        EXPECT_EQ(EulerCharacteristic(mesh), 2) << "one closed sphere";
    }
    EXPECT_GT(usermodels::SignedVolume(mesh), 0.0);

    QTest::keySequence(Window(), QKeySequence::Undo);
    QApplication::processEvents();
    Draw();
    EXPECT_EQ(State(), sBefore) << "one step";
}

INSTANTIATE_TEST_SUITE_P(UserModels, BridgeSeparatedShellsWindowTest,
                         ::testing::Values(BridgeCase{"coarse_sphere", BridgeModel::SpherePatches, 16, 24},
                                           BridgeCase{"dense_sphere", BridgeModel::SpherePatches, 100, 100},
                                           BridgeCase{"crack_rim_strips", BridgeModel::CrackRimStrips, 0, 0}),
                         [](const ::testing::TestParamInfo<BridgeCase>& info) { return std::string(info.param.pName); });

// ---- Plane Cut, Slice (Keep Both) ------------------------------------------------------------------

// A model as CAD programs export it (a 12-triangle box, a coarse cylinder of
// long thin side triangles, or two boxes in one file split by Separate
// Shells), its object selected, the Edit palette's Plane Cut (or S, every
// face selected and the Edit menu's Plane Cut) with "Slice (Keep Both)" and
// a fill, Accept at the plane the tool starts with: two
// closed, manifold pieces whose volumes add up to the model's; one Ctrl+Z
// gives the model back.
enum class CutModel
{
    CoarseBox,
    TwoBoxesSeparated,
    CoarseCylinder
};

struct KeepBothCase
{
    const char* pName;
    CutModel eModel;
    int nFillItem;  // the fill list's row: 1 "Minimal Fill", 2 "Remeshed Fill"
    bool bFaces;    // S, every face selected and Edit > Plane Cut, not the palette's
};

void PrintTo(const KeepBothCase& c, std::ostream* pOut) { *pOut << c.pName; }

class KeepBothSeparatedShellsWindowTest : public SeparatedShellsEditWindowTest,
                                          public ::testing::WithParamInterface<KeepBothCase>
{
protected:
    static fcStandardToolProperties* Panel(const QString& sTitle)
    {
        QWidget* pSection = UI()->GetToolPropertiesWidget();
        if (pSection == nullptr) {
            return nullptr;
        }
        for (fcStandardToolProperties* pPanel : pSection->findChildren<fcStandardToolProperties*>()) {
            if (pPanel->GetTitle() == sTitle) {
                return pPanel;
            }
        }
        return nullptr;
    }
};

TEST_P(KeepBothSeparatedShellsWindowTest, LeavesTwoClosedPiecesOfTheModelsVolume)
{
    REQUIRE_DISPLAY();
    const KeepBothCase c = GetParam();
    xgm::VFTriangleMesh file;
    size_t nShells = 1;
    if (c.eModel == CutModel::CoarseCylinder) {
        // 24 sides, one row: long thin side triangles, capped by fans.
        usermodels::AddOpenTube(file, 5.0f, 20.0f, 24, 1, 0.0f);
        // The caps as fans about their centres.
        const unsigned nRing = 24;
        for (int nEnd = 0; nEnd < 2; ++nEnd) {
            const float z = nEnd == 0 ? 0.0f : 20.0f;
            const unsigned vCentre = file.AppendVertex(Vector3f(0.0f, 0.0f, z));
            std::vector<unsigned> vRing;
            for (auto it = file.VerticesBegin(); it != file.VerticesEnd(); ++it) {
                if (*it != vCentre && std::fabs(file.GetVertexRef(*it).Z() - z) < 1e-4f) {
                    vRing.push_back(*it);
                }
            }
            ASSERT_EQ(vRing.size(), nRing);
            std::sort(vRing.begin(), vRing.end(), [&](unsigned a, unsigned b) {
                const Vector3f& p = file.GetVertexRef(a);
                const Vector3f& q = file.GetVertexRef(b);
                return std::atan2(p.Y(), p.X()) < std::atan2(q.Y(), q.X());
            });
            for (unsigned k = 0; k < nRing; ++k) {
                const unsigned a = vRing[k], b = vRing[(k + 1) % nRing];
                if (nEnd == 0) {
                    file.AppendTriangle(vCentre, b, a);
                } else {
                    file.AppendTriangle(vCentre, a, b);
                }
            }
        }
        if (usermodels::SignedVolume(file) < 0.0) {
            file.ReverseOrientation(true);
        }
    } else {
        usermodels::AddCoarseBox(file, Vector3f(0, 0, 0), Vector3f(10, 10, 10));
        if (c.eModel == CutModel::TwoBoxesSeparated) {
            usermodels::AddCoarseBox(file, Vector3f(20, 0, 0), Vector3f(30, 10, 10));
            nShells = 2;
        }
    }
    ASSERT_EQ(mrtest::CountEdges(file).nBoundaryEdges, 0) << "the model is closed";
    OpenAndSeparate(file, nShells);
    const std::shared_ptr<fc::MeshSO> pObject = m_vObjects[0];
    const xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
    SelectObject(pObject);
    std::string sBefore = State();
    const double dVolume = usermodels::SignedVolume(mesh);
    ASSERT_GT(dVolume, 0.0);

    if (c.bFaces) {
        SelectFaces(AllTriangles(mesh));
        sBefore = State();
        Window()->GetAction(MainWindow::ActPlaneCut)->trigger();
        QApplication::processEvents();
        ASSERT_NE(std::dynamic_pointer_cast<fc::FacePlanarCutTool>(m_pManager->GetActiveTool()), nullptr);
    } else {
        QPushButton* pButton = EditPaletteButton(QStringLiteral("Plane Cut"));
        ASSERT_NE(pButton, nullptr);
        QTest::mouseClick(pButton, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_NE(std::dynamic_pointer_cast<fc::SimpleCutSOTool>(m_pManager->GetActiveTool()), nullptr);
    }
    fcStandardToolProperties* pPanel = Panel(QStringLiteral("Plane Cut"));
    ASSERT_NE(pPanel, nullptr);
    const QList<QCustomCombobox*> combos = pPanel->findChildren<QCustomCombobox*>();
    ASSERT_EQ(combos.size(), 2);
    QCustomCombobox* pCut = combos[0]->count() == 3 ? combos[0] : combos[1];
    QCustomCombobox* pFill = pCut == combos[0] ? combos[1] : combos[0];
    pCut->setCurrentIndex(1);
    EXPECT_EQ(pCut->text(), QStringLiteral("Slice (Keep Both)"));
    pFill->setCurrentIndex(c.nFillItem);
    Draw();
    Window()->OnAccept();
    QApplication::processEvents();
    Draw();
    EXPECT_TRUE(m_pBoxes->vShown.empty()) << m_pBoxes->vShown.front();

    // The pieces: the object's shells, and any object the cut added.
    double dPieces = 0.0;
    int nPieces = 0;
    for (const auto& pSceneObject : m_pScene->GetObjects()) {
        const auto pMeshObject = std::dynamic_pointer_cast<fc::MeshSO>(pSceneObject);
        if (pMeshObject == nullptr || std::find(m_vObjects.begin() + 1, m_vObjects.end(), pMeshObject) !=
                                          m_vObjects.end()) {
            continue;
        }
        const xgm::VFTriangleMesh& piece = *pMeshObject->GetSurface()->GetMesh();
        const mrtest::MeshCounts counts = mrtest::CountEdges(piece);
        EXPECT_EQ(counts.nBoundaryEdges, 0) << "a piece is open";
        EXPECT_EQ(counts.nNonManifoldEdges, 0) << "the pieces are glued";
        nPieces += usermodels::CountShells(piece);
        dPieces += usermodels::SignedVolume(piece);
    }
    EXPECT_EQ(nPieces, 2);
    EXPECT_NEAR(dPieces, dVolume, 1e-3 * dVolume) << "the pieces hold the model's volume";

    QTest::keySequence(Window(), QKeySequence::Undo);
    QApplication::processEvents();
    Draw();
    EXPECT_EQ(State(), sBefore) << "one step";
}

INSTANTIATE_TEST_SUITE_P(
    UserModels, KeepBothSeparatedShellsWindowTest,
    ::testing::Values(KeepBothCase{"coarse_box_remeshed", CutModel::CoarseBox, 2, false},
                      KeepBothCase{"coarse_box_minimal", CutModel::CoarseBox, 1, false},
                      KeepBothCase{"separated_box_remeshed", CutModel::TwoBoxesSeparated, 2, false},
                      KeepBothCase{"coarse_cylinder_remeshed", CutModel::CoarseCylinder, 2, false},
                      KeepBothCase{"coarse_box_faces_remeshed", CutModel::CoarseBox, 2, true},
                      KeepBothCase{"coarse_box_faces_minimal", CutModel::CoarseBox, 1, true},
                      KeepBothCase{"separated_box_faces_remeshed", CutModel::TwoBoxesSeparated, 2, true},
                      KeepBothCase{"coarse_cylinder_faces_remeshed", CutModel::CoarseCylinder, 2, true}),
    [](const ::testing::TestParamInfo<KeepBothCase>& info) { return std::string(info.param.pName); });

// ---- Undo of Make Solid ---------------------------------------------------------------------------

// The button of the widget's children with the text or object name.
QPushButton* ChildButton(QWidget* pParent, const QString& sTextOrName)
{
    for (QPushButton* pButton : pParent->findChildren<QPushButton*>()) {
        if (pButton->text() == sTextOrName || pButton->objectName() == sTextOrName) {
            return pButton;
        }
    }
    return nullptr;
}

// A CAD box with one face missing (an open download), its object selected,
// the Edit palette's Make Solid, Update and Accept: a closed solid takes the
// box's place. One Ctrl+Z gives the box back, shown and selected, and the
// palettes work on it as before the tool: the Edit and Analysis buttons are
// live, the Edit palette's Plane Cut starts on it with no "Please select"
// notice.
TEST_F(SeparatedShellsEditWindowTest, AfterUndoOfMakeSolidThePalettesWorkOnTheRestoredObject)
{
    REQUIRE_DISPLAY();
    xgm::VFTriangleMesh file;
    usermodels::AddCoarseBox(file, Vector3f(0, 0, 0), Vector3f(10, 10, 10));
    // The two triangles of the top face taken out.
    std::vector<unsigned> vTop;
    for (auto it = file.TrianglesBegin(); it != file.TrianglesEnd(); ++it) {
        Vector3f p[3];
        file.GetTriVertices(*it, p);
        if (p[0].Z() > 9.99f && p[1].Z() > 9.99f && p[2].Z() > 9.99f) {
            vTop.push_back(*it);
        }
    }
    ASSERT_EQ(vTop.size(), 2u);
    for (unsigned tID : vTop) {
        file.RemoveTriangle(tID);
    }
    OpenAndSeparate(file, 1);
    const std::shared_ptr<fc::MeshSO> pBox = m_vObjects[0];
    SelectObject(pBox);
    fc::UIManager* pUI = UI();
    pUI->updateActionBarForActiveSelection();
    ASSERT_TRUE(pUI->GetEditButton()->IsActive());
    const std::string sBefore = State();

    QTest::mouseClick(pUI->GetEditButton(), Qt::LeftButton);
    const QList<QWidget*> vPalette = pUI->GetPanelWidgets();
    ASSERT_FALSE(vPalette.isEmpty());
    QPushButton* pRow = ChildButton(vPalette.back(), QStringLiteral("Make Solid"));
    ASSERT_NE(pRow, nullptr);
    QTest::mouseClick(pRow, Qt::LeftButton);
    const auto pTool = std::dynamic_pointer_cast<fc::MakeSolidTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    pTool->GetParameterSet()->SetIntValue(fc::MakeSolidTool::kSolidResolution, 32);
    pTool->GetParameterSet()->SetIntValue(fc::MakeSolidTool::kMeshResolution, 32);
    QWidget* pProperties = pUI->GetToolPropertiesWidget();
    ASSERT_NE(pProperties, nullptr);
    QPushButton* pUpdate = ChildButton(pProperties, QStringLiteral("Update"));
    QPushButton* pAccept = ChildButton(pProperties, QStringLiteral("AcceptButton"));
    ASSERT_NE(pUpdate, nullptr);
    ASSERT_NE(pAccept, nullptr);
    QTest::mouseClick(pUpdate, Qt::LeftButton);
    Draw();
    QTest::mouseClick(pAccept, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(m_pManager->GetActiveTool(), nullptr);
    ASSERT_EQ(m_pScene->GetObjects().size(), 2u);
    EXPECT_FALSE(pBox->IsVisible());

    QTest::keySequence(Window(), QKeySequence::Undo);
    QApplication::processEvents();
    Draw();
    EXPECT_EQ(State(), sBefore) << "one step";
    ASSERT_EQ(m_pScene->GetObjects().size(), 1u);
    EXPECT_TRUE(pBox->IsVisible());
    ASSERT_EQ(m_pScene->GetSelection().size(), 1u);
    EXPECT_EQ(m_pScene->GetSelection().front(), pBox);

    // The palettes as for any shown, selected object.
    EXPECT_TRUE(pUI->GetEditButton()->IsActive()) << "the Edit palette refuses the restored box";
    EXPECT_TRUE(pUI->GetAnalysisButton()->IsActive()) << "the Analysis palette refuses the restored box";
    QTest::mouseClick(pUI->GetEditButton(), Qt::LeftButton);
    QApplication::processEvents();
    QPushButton* pCutRow = nullptr;
    for (QWidget* pPanel : pUI->GetPanelWidgets()) {
        if (QPushButton* pButton = ChildButton(pPanel, QStringLiteral("Plane Cut"))) {
            pCutRow = pButton;
        }
    }
    ASSERT_NE(pCutRow, nullptr) << "the Edit palette shows its tools";
    ASSERT_TRUE(pCutRow->isEnabled());
    QTest::mouseClick(pCutRow, Qt::LeftButton);
    QApplication::processEvents();
    const auto pCut = std::dynamic_pointer_cast<fc::SimpleCutSOTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pCut, nullptr) << "Plane Cut starts on the restored box";
    EXPECT_EQ(pCut->GetTargetObject(), pBox);
    Window()->OnCancel();
    QApplication::processEvents();
    EXPECT_EQ(State(), sBefore);
}

// ---- Start-up messages -------------------------------------------------------------------------

std::vector<std::string>& QtMessages()
{
    static std::vector<std::string> s_vMessages;
    return s_vMessages;
}

void RecordQtMessage(QtMsgType, const QMessageLogContext&, const QString& sText)
{
    QtMessages().push_back(sText.toStdString());
}

// The window built as start-up builds it, a model opened, and the panels of
// the Edit palette's Make Solid and Plane Cut shown (their rows of two texts
// take a smaller font): Qt is never asked for a font of no size.
TEST_F(SeparatedShellsEditWindowTest, StartUpAndToolPanelsAskForNoFontOfNoSize)
{
    REQUIRE_DISPLAY();
    QtMessages().clear();
    const QtMessageHandler previous = qInstallMessageHandler(&RecordQtMessage);
    xgm::VFTriangleMesh file;
    usermodels::AddCoarseBox(file, Vector3f(0, 0, 0), Vector3f(10, 10, 10));
    OpenAndSeparate(file, 1);
    SelectObject(m_vObjects[0]);
    for (const char* pRow : {"Make Solid", "Plane Cut"}) {
        QPushButton* pButton = EditPaletteButton(QString::fromLatin1(pRow));
        if (pButton != nullptr && pButton->isEnabled()) {
            QTest::mouseClick(pButton, Qt::LeftButton);
            QApplication::processEvents();
            Draw();
            Window()->OnCancel();
            QApplication::processEvents();
        }
    }
    qInstallMessageHandler(previous);
    size_t nFontMessages = 0;
    for (const std::string& sMessage : QtMessages()) {
        if (sMessage.find("Point size <= 0") != std::string::npos ||
            sMessage.find("Pixel size <= 0") != std::string::npos) {
            ++nFontMessages;
            ADD_FAILURE() << sMessage;
        }
    }
    EXPECT_EQ(nFontMessages, 0u);
}

// ---- Close Cracks ---------------------------------------------------------------------------------

// The text of the program's tip box, or an empty text when none is shown.
QString ShownTip()
{
    fc::UIManager* pUI = fc::UIManager::GetInstance();
    QWidget* pTip = pUI->GetToolTip();
    if (pTip == nullptr) {
        return QString();
    }
    const QList<QLabel*> vLabels = pTip->findChildren<QLabel*>();
    return vLabels.isEmpty() ? QString() : vLabels.front()->text();
}

// Close Cracks from the Edit palette on a closed CAD box: there is no crack
// to close. The user is told so, no tool is left running, the palette's
// fly-out closes and the box is as it was.
TEST_F(SeparatedShellsEditWindowTest, CloseCracksOnAClosedMeshSaysSoAndClosesTheFlyOut)
{
    REQUIRE_DISPLAY();
    xgm::VFTriangleMesh file;
    usermodels::AddCoarseBox(file, Vector3f(0, 0, 0), Vector3f(10, 10, 10));
    OpenAndSeparate(file, 1);
    SelectObject(m_vObjects[0]);
    fc::test::RecordingModalBoxes boxes;
    const std::string sBefore = State();
    fc::UIManager* pUI = UI();
    pUI->updateActionBarForActiveSelection();
    QTest::mouseClick(pUI->GetEditButton(), Qt::LeftButton);
    QApplication::processEvents();
    QPushButton* pRow = nullptr;
    for (QWidget* pPanel : pUI->GetPanelWidgets()) {
        if (QPushButton* pButton = ChildButton(pPanel, QStringLiteral("Close Cracks"))) {
            pRow = pButton;
        }
    }
    ASSERT_NE(pRow, nullptr);
    ASSERT_TRUE(pRow->isVisible());
    QTest::mouseClick(pRow, Qt::LeftButton);
    QApplication::processEvents();
    Draw();

    const QString sTip = ShownTip();
    std::string sSaid = sTip.toStdString();
    for (const std::string& sBox : boxes.vShown) {
        sSaid += " | " + sBox;
    }
    EXPECT_TRUE(sSaid.find("no crack") != std::string::npos || sSaid.find("No crack") != std::string::npos)
        << "said: " << sSaid;
    EXPECT_FALSE(m_pManager->HasActiveTool()) << "no tool is left running";
    EXPECT_FALSE(pRow->isVisible()) << "the fly-out closes";
    EXPECT_EQ(State(), sBefore);
}

// ---- The Join message box ------------------------------------------------------------------------

// A coarse open tube as a download gives it, S, the rows along both rims,
// J and Accept: the rims cannot be joined through the tube, and the
// program's message box says so. Return closes it, as Escape does, and the
// tube is as it was.
TEST_F(SeparatedShellsEditWindowTest, ReturnClosesTheJoinMessageBox)
{
    REQUIRE_DISPLAY();
    xgm::VFTriangleMesh file;
    usermodels::AddOpenTube(file, 5.0f, 20.0f, 16, 4);
    OpenAndSeparate(file, 1);
    // The program's own boxes, not the recording ones.
    m_pContext->GetToolManagerInputHandler()->SetErrorBoxes(nullptr);
    const xgm::VFTriangleMesh& mesh = *m_vObjects[0]->GetSurface()->GetMesh();
    Wm4::AxisAlignedBox3f box;
    mesh.GetBounds(box);
    // The rows along the rims: the triangles in the lowest and highest
    // quarter along the tube's axis, whichever axis the file's came in as.
    int nAxis = 0;
    for (int k = 1; k < 3; ++k) {
        if (box.Max[k] - box.Min[k] > box.Max[nAxis] - box.Min[nAxis]) {
            nAxis = k;
        }
    }
    const float fQuarter = 0.25f * (box.Max[nAxis] - box.Min[nAxis]);
    std::set<unsigned> rims;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Vector3f p[3];
        mesh.GetTriVertices(*it, p);
        const float c = (p[0][nAxis] + p[1][nAxis] + p[2][nAxis]) / 3.0f;
        if (c < box.Min[nAxis] + fQuarter || c > box.Max[nAxis] - fQuarter) {
            rims.insert(*it);
        }
    }
    SelectFaces(rims);
    const std::string sBefore = State();
    QTest::keyClick(Window(), Qt::Key_J);
    ASSERT_NE(std::dynamic_pointer_cast<fc::JoinBoundaryTool>(m_pManager->GetActiveTool()), nullptr);
    Draw();

    // Once the box is up: Return, then (should it still be open) Escape.
    bool bShown = false, bClosedByReturn = false;
    QString sText;
    std::function<void()> answer;
    answer = [&] {
        auto* pBox = qobject_cast<QCustomMessageBox*>(QApplication::activeModalWidget());
        if (pBox == nullptr) {
            QTimer::singleShot(10, answer);
            return;
        }
        bShown = true;
        for (QLabel* pLabel : pBox->findChildren<QLabel*>()) {
            sText += pLabel->text() + QLatin1Char(' ');
        }
        QPointer<QCustomMessageBox> pWatched(pBox);
        QTest::keyClick(pBox, Qt::Key_Return);
        QApplication::processEvents();
        bClosedByReturn = pWatched.isNull() || !pWatched->isVisible();
        if (!bClosedByReturn) {
            QTest::keyClick(pWatched, Qt::Key_Escape);
        }
    };
    QTimer::singleShot(0, answer);
    Window()->OnAccept();
    QApplication::processEvents();
    Draw();
    ASSERT_TRUE(bShown) << "the join's refusal is shown";
    EXPECT_TRUE(sText.contains(QStringLiteral("pass through itself"))) << sText.toStdString();
    EXPECT_TRUE(bClosedByReturn) << "Return leaves the box open";
    EXPECT_EQ(State(), sBefore);
    QTest::keyClick(Viewport(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(State(), sBefore);
}

// ---- Go Premium without a browser ----------------------------------------------------------------

// My Account > Go Premium with the network up but no program on the desktop
// to open a web page (no xdg-open or browser on the path): the user is told
// so in a box naming the page, as the Help links tell it.
TEST_F(SeparatedShellsEditWindowTest, GoPremiumWithNoBrowserSaysSo)
{
    REQUIRE_DISPLAY();
    xgm::VFTriangleMesh file;
    usermodels::AddCoarseBox(file, Vector3f(0, 0, 0), Vector3f(10, 10, 10));
    OpenAndSeparate(file, 1);
    kelGA::QMarketplaceManager::GetInstance()->SetNetworkAvailabilityCheck([] { return true; });
    const QString sEmpty = fc::test::NewTestFolder();
    const QByteArray path = sEmpty.toLocal8Bit();
    fc::test::ScopedEnvironment noPath("PATH", path.constData());
    fc::test::ScopedEnvironment noBrowser("BROWSER", nullptr);
    fc::test::ScopedEnvironment noDefault("DEFAULT_BROWSER", nullptr);
    fc::test::ScriptedBoxes boxes;
    Window()->GetAction(MainWindow::ActGoPremium)->trigger();
    QApplication::processEvents();
    kelGA::QMarketplaceManager::GetInstance()->SetNetworkAvailabilityCheck({});
    ASSERT_EQ(boxes.vAsked.size(), 1u) << "the user is told";
    EXPECT_TRUE(boxes.vAsked[0].sText.startsWith(QStringLiteral("No program was found to open")))
        << boxes.vAsked[0].sText.toStdString();
    EXPECT_TRUE(boxes.vAsked[0].sText.contains(QStringLiteral("gopremium"))) << boxes.vAsked[0].sText.toStdString();
}

// ---- Offset, Connected ------------------------------------------------------------------------------

// A model opened from its file (a latitude-longitude sphere, a CAD box, or a
// box separated from a second one in the same file), S, a patch painted or
// every face selected, Ctrl+D, the panel's "Connected" ticked and Accept:
// the offset part stays joined to the rest, so a patch's model is still one
// closed, manifold shell with more volume, and a closed selection becomes a
// closed wall (the offset surface outside, the model's surface turned in
// inside it). With the
// default ("Connected" off) the offset is a sheet of its own beside the
// untouched model. One Ctrl+Z gives the model back.
enum class OffsetModel
{
    SpherePatch,
    SphereWhole,
    BoxFace,
    SeparatedBoxWhole
};

struct OffsetCase
{
    const char* pName;
    OffsetModel eModel;
    bool bConnected;
};

void PrintTo(const OffsetCase& c, std::ostream* pOut) { *pOut << c.pName; }

class OffsetSeparatedShellsWindowTest : public SeparatedShellsEditWindowTest,
                                        public ::testing::WithParamInterface<OffsetCase>
{
protected:
    void SetUp() override
    {
        SeparatedShellsEditWindowTest::SetUp();
        // The settings store keeps in memory what an earlier case's tool
        // stored ("Connected" among them), and a fresh settings file is read
        // over that: the tool starts from its defaults, as on a new install.
        Config::GetInstance()->SetToolSettingInt(fc::Tool::TypeToString(fc::OffsetTool::TypeID), "SettingsVersion",
                                                 0);
    }
};

TEST_P(OffsetSeparatedShellsWindowTest, ConnectedKeepsTheModelClosed)
{
    REQUIRE_DISPLAY();
    const OffsetCase c = GetParam();
    xgm::VFTriangleMesh file;
    size_t nShells = 1;
    const bool bSphere = c.eModel == OffsetModel::SpherePatch || c.eModel == OffsetModel::SphereWhole;
    if (bSphere) {
        usermodels::AddLatLongSphere(file, 24, 36, 10.0f);
    } else {
        usermodels::AddCoarseBox(file, Vector3f(0, 0, 0), Vector3f(10, 10, 10));
        if (c.eModel == OffsetModel::SeparatedBoxWhole) {
            usermodels::AddCoarseBox(file, Vector3f(20, 0, 0), Vector3f(30, 10, 10));
            nShells = 2;
        }
    }
    OpenAndSeparate(file, nShells);
    const std::shared_ptr<fc::MeshSO> pObject = m_vObjects[0];
    const xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
    SelectObject(pObject);
    Wm4::AxisAlignedBox3f box;
    mesh.GetBounds(box);
    const Vector3f vCentre(0.5f * (box.Min[0] + box.Max[0]), 0.5f * (box.Min[1] + box.Max[1]),
                           0.5f * (box.Min[2] + box.Max[2]));
    const float fSize = box.Max[0] - box.Min[0];
    std::set<unsigned> selected;
    if (c.eModel == OffsetModel::SpherePatch) {
        const std::vector<unsigned> vDisc =
            usermodels::PaintedDisc(mesh, vCentre + Vector3f(0.5f * fSize, 0.0f, 0.0f), 0.25f * fSize);
        selected.insert(vDisc.begin(), vDisc.end());
    } else if (c.eModel == OffsetModel::BoxFace) {
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            if (mesh.GetTriNormal(*it).X() > 0.99f) {
                selected.insert(*it);
            }
        }
    } else {
        selected = AllTriangles(mesh);
    }
    ASSERT_GE(selected.size(), 2u);
    SelectFaces(selected);
    const std::string sBefore = State();
    const double dVolume = usermodels::SignedVolume(mesh);
    const int nShellsBefore = usermodels::CountShells(mesh);

    QTest::keyClick(Window(), Qt::Key_D, Qt::ControlModifier);
    QApplication::processEvents();
    const auto pTool = std::dynamic_pointer_cast<fc::OffsetTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    // The panel as the tool shows it once its first preview is drawn.
    const auto pRenderer = std::dynamic_pointer_cast<fc::FaceSelectionEditToolRenderer>(
        m_pContext->GetSceneRenderer()->GetToolRenderer(pTool));
    ASSERT_NE(pRenderer, nullptr);
    Draw();
    QTRY_VERIFY_WITH_TIMEOUT((Draw(), !pRenderer->GetPreview().empty()), 60000);
    if (c.bConnected) {
        QWidget* pSection = UI()->GetToolPropertiesWidget();
        ASSERT_NE(pSection, nullptr);
        QToggleBox* pConnected = nullptr;
        for (QToggleBox* pBox : pSection->findChildren<QToggleBox*>()) {
            if (pBox->text() == QStringLiteral("Connected") && pBox->isVisible()) {
                pConnected = pBox;
            }
        }
        ASSERT_NE(pConnected, nullptr) << "the panel's Connected";
        // Clicked once the panel has laid it out; while a preview of the whole
        // model is still being computed the window takes no clicks, so the
        // box is clicked again until it shows the tick.
        QTRY_VERIFY_WITH_TIMEOUT(pConnected->width() > 8 && pConnected->height() > 8, 10000);
        auto clickUntilTicked = [&] {
            if (!pConnected->isChecked()) {
                QTest::mouseClick(pConnected, Qt::LeftButton, Qt::NoModifier, pConnected->rect().center());
            }
            return pConnected->isChecked();
        };
        QTRY_VERIFY_WITH_TIMEOUT(clickUntilTicked(), 30000);
        QApplication::processEvents();
    }
    EXPECT_EQ(pTool->GetConnected(), c.bConnected);
    const float fOffset = pTool->GetOffset();
    ASSERT_GT(fOffset, 0.0f);
    Draw();
    Window()->OnAccept();
    QApplication::processEvents();
    Draw();
    EXPECT_TRUE(m_pBoxes->vShown.empty()) << m_pBoxes->vShown.front();
    EXPECT_NE(State(), sBefore) << "the offset is made";

    const mrtest::MeshCounts counts = mrtest::CountEdges(mesh);
    EXPECT_EQ(counts.nNonManifoldEdges, 0);
    const bool bWhole = c.eModel == OffsetModel::SphereWhole || c.eModel == OffsetModel::SeparatedBoxWhole;
    if (c.bConnected && bWhole) {
        // A closed selection: the model becomes a closed wall of the offset's
        // thickness, the offset surface outside and the model's own surface,
        // turned inwards, inside it.
        EXPECT_EQ(counts.nBoundaryEdges, 0) << "the connected offset leaves the model open";
        EXPECT_EQ(usermodels::CountShells(mesh), 2 * nShellsBefore);
        EXPECT_GT(usermodels::SignedVolume(mesh), 0.0) << "a wall faces out";
    } else if (c.bConnected) {
        EXPECT_EQ(counts.nBoundaryEdges, 0) << "the connected offset leaves the model open";
        EXPECT_EQ(usermodels::CountShells(mesh), nShellsBefore);
        EXPECT_GT(usermodels::SignedVolume(mesh), dVolume) << "an outward offset adds volume";
    } else {
        // The model as it was and a sheet of its own beside it.
        EXPECT_EQ(usermodels::CountShells(mesh), nShellsBefore + 1);
        EXPECT_GT(counts.nBoundaryEdges, 0);
    }

    QTest::keySequence(Window(), QKeySequence::Undo);
    QApplication::processEvents();
    Draw();
    EXPECT_EQ(State(), sBefore) << "one step";
}

INSTANTIATE_TEST_SUITE_P(
    UserModels, OffsetSeparatedShellsWindowTest,
    ::testing::Values(OffsetCase{"sphere_patch_default", OffsetModel::SpherePatch, false},
                      OffsetCase{"box_face_default", OffsetModel::BoxFace, false},
                      OffsetCase{"sphere_patch_connected", OffsetModel::SpherePatch, true},
                      OffsetCase{"sphere_whole_connected", OffsetModel::SphereWhole, true},
                      OffsetCase{"box_face_connected", OffsetModel::BoxFace, true},
                      OffsetCase{"separated_box_whole_connected", OffsetModel::SeparatedBoxWhole, true}),
    [](const ::testing::TestParamInfo<OffsetCase>& info) { return std::string(info.param.pName); });

// ---- Units/Dimensions -----------------------------------------------------------------------------

// A CAD box opened from its file, the Analysis palette's Units/Dimensions,
// a new X size typed into the panel and Return: the model is scaled to it
// and the panel stays. The first Ctrl+Z, pressed right after, takes the
// scaling back (not only the field's text) and leaves the tool and its
// panel up (the Analysis fly-out does not open in its place).
TEST_F(SeparatedShellsEditWindowTest, UnitsDimensionsTakesReturnAndItsFirstUndoTakesTheSizeBack)
{
    REQUIRE_DISPLAY();
    xgm::VFTriangleMesh file;
    usermodels::AddCoarseBox(file, Vector3f(0, 0, 0), Vector3f(10, 10, 10));
    OpenAndSeparate(file, 1);
    SelectObject(m_vObjects[0]);
    fc::UIManager* pUI = UI();
    pUI->updateActionBarForActiveSelection();
    QPushButton* pRow = fc::test::AnalysisPaletteRow(QStringLiteral("Units/Dimensions"));
    ASSERT_NE(pRow, nullptr);
    QTest::mouseClick(pRow, Qt::LeftButton);
    QApplication::processEvents();
    const auto pTool = std::dynamic_pointer_cast<fc::UnitsTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    QWidget* pBar = nullptr;
    for (QWidget* pPanel : pUI->GetPanelWidgets()) {
        if (QWidget* pFound = pPanel->findChild<QWidget*>(QStringLiteral("UnitsConfigBar"))) {
            pBar = pFound;
        }
    }
    ASSERT_NE(pBar, nullptr) << "the Units/Dimensions panel";
    const QList<QLineEdit*> vEdits = pBar->findChildren<QLineEdit*>();
    ASSERT_GE(vEdits.size(), 3);
    QLineEdit* pX = vEdits[0];
    const float fX = pTool->GetWorldDimension(0);
    ASSERT_GT(fX, 0.0f);
    const std::string sBefore = State();

    // The X size typed as twice what it shows, then Return, as the user
    // types them: a click on the field where the view shows the panel, the
    // keys to the window's focus.
    QWidget* pTop = pX;
    while (pTop->parentWidget() != nullptr && pTop->graphicsProxyWidget() == nullptr) {
        pTop = pTop->parentWidget();
    }
    QPoint vAt = Viewport()->mapFromGlobal(pX->mapToGlobal(pX->rect().center()));
    if (QGraphicsProxyWidget* pProxy = pTop->graphicsProxyWidget()) {
        const QPointF vInTop = pX->mapTo(pTop, pX->rect().center());
        vAt = Window()->GetGraphicsView()->mapFromScene(pProxy->mapToScene(vInTop));
    }
    const double dShown = pX->text().toDouble();
    ASSERT_GT(dShown, 0.0) << pX->text().toStdString();
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, vAt);
    QApplication::processEvents();
    ASSERT_TRUE(pX->hasFocus()) << "the click reaches the field";
    pX->selectAll();
    QWidget* pFocus = QApplication::focusWidget();
    ASSERT_NE(pFocus, nullptr);
    QTest::keyClicks(pFocus, QString::number(2.0 * dShown));
    QTest::keyClick(pFocus, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_NEAR(pTool->GetWorldDimension(0), 2.0f * fX, 1e-3f * fX) << "Return sets the size";
    EXPECT_EQ(m_pManager->GetActiveTool(), pTool);

    // The first Ctrl+Z: the size back, the tool still there.
    QTest::keySequence(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : Window(),
                       QKeySequence::Undo);
    QApplication::processEvents();
    EXPECT_NEAR(pTool->GetWorldDimension(0), fX, 1e-3f * fX) << "the first Ctrl+Z takes the size back";
    EXPECT_EQ(m_pManager->GetActiveTool(), pTool) << "the first Ctrl+Z ends the tool";
    bool bUnitsPanel = false;
    for (QWidget* pPanel : pUI->GetPanelWidgets()) {
        bUnitsPanel = bUnitsPanel || pPanel->objectName() == QStringLiteral("UnitsPanel") ||
                      pPanel->findChild<QWidget*>(QStringLiteral("UnitsPanel")) != nullptr;
    }
    EXPECT_TRUE(bUnitsPanel) << "the Analysis fly-out took the Units/Dimensions panel's place";
    EXPECT_EQ(State(), sBefore);
}

// ---- A prism with an n-gon read from OBJ ----------------------------------------------------------

// A prism whose caps are single concave n-gon faces (an L-shaped plate, a
// notched plate) in an OBJ file as CAD programs write one, opened as the
// user opens it: every triangle of the model faces out of it, and every
// vertex normal leans the way of the triangles around it, so no face is
// drawn dark.
TEST_F(SeparatedShellsEditWindowTest, AConcaveNGonCapReadFromOBJFacesOut)
{
    REQUIRE_DISPLAY();
    // Corners counter-clockwise seen from +z, the list starting where a fan
    // from the first corner folds over the face.
    const std::vector<std::array<float, 2>> vOutline = {{0, 4}, {0, 0}, {6, 0}, {6, 4}, {4, 4},
                                                        {4, 2}, {2, 2}, {2, 4}};
    const size_t n = vOutline.size();
    const float fHeight = 3.0f;
    std::string sText = "o plate\n";
    for (float z : {0.0f, fHeight}) {
        for (const auto& p : vOutline) {
            sText += "v " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(z) + "\n";
        }
    }
    sText += "f";
    for (size_t k = n; k-- > 0;) {
        sText += " " + std::to_string(k + 1);
    }
    sText += "\nf";
    for (size_t k = 0; k < n; ++k) {
        sText += " " + std::to_string(n + k + 1);
    }
    sText += "\n";
    for (size_t k = 0; k < n; ++k) {
        const size_t a = k + 1, b = (k + 1) % n + 1;
        sText += "f " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(n + b) + " " +
                 std::to_string(n + a) + "\n";
    }
    const QString sPath = fc::test::NewTestFolder() + QStringLiteral("/notched_plate.obj");
    fc::test::WriteTextFile(sPath, sText);

    MainWindow* pWindow = Window();
    pWindow->InitializeUI(false);
    ShowAndActivate();
    pWindow->BuildFullMenuBar();
    UI()->RegisterStandardToolPanels();
    UI()->EnableUI();
    ASSERT_EQ(pWindow->OpenFileAtStartup(sPath, false), 1);
    m_pContext = pWindow->GetSceneUIContext();
    ASSERT_NE(m_pContext, nullptr);
    m_pScene = m_pContext->GetScene();
    ASSERT_EQ(m_pScene->GetObjects().size(), 1u);
    const auto pPlate = std::dynamic_pointer_cast<fc::MeshSO>(m_pScene->GetObjects().front());
    ASSERT_NE(pPlate, nullptr);
    Draw();
    const xgm::VFTriangleMesh& mesh = *pPlate->GetSurface()->GetMesh();
    EXPECT_EQ(mesh.GetTriangleCount(), 2 * (n - 2) + 2 * n);
    EXPECT_EQ(mesh.CountOpenEdges(), 0u);
    EXPECT_GT(usermodels::SignedVolume(mesh), 0.0);
    // Whatever axes and units the file was opened in: a triangle faces out
    // when the two triangles across each of its edges agree with its
    // winding, and the mesh as a whole faces out (positive volume).
    size_t nAgainst = 0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* t = mesh.GetTriangle(*it);
        for (int k = 0; k < 3; ++k) {
            const unsigned a = t[k], b = t[(k + 1) % 3];
            std::vector<unsigned> vAcross;
            mesh.GetEdgeTriangles(mesh.FindEdge(a, b), vAcross);
            for (unsigned tOther : vAcross) {
                if (tOther == *it || tOther == xgm::IMesh::InvalidID) {
                    continue;
                }
                const unsigned* o = mesh.GetTriangle(tOther);
                bool bOpposite = false;
                for (int j = 0; j < 3; ++j) {
                    bOpposite = bOpposite || (o[j] == b && o[(j + 1) % 3] == a);
                }
                nAgainst += bOpposite ? 0 : 1;
            }
        }
        // No sliver of no area (its normal would be none at all).
        EXPECT_GT(mesh.GetTriNormal(*it).Length(), 0.5f) << "triangle " << *it;
    }
    EXPECT_EQ(nAgainst, 0u) << "triangles wound against their neighbours";
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        Vector3f p, vNormal;
        mesh.GetVertex(*it, p, &vNormal);
        std::vector<unsigned> vTriangles;
        mesh.GetVertexTriangles(*it, vTriangles, false);
        Vector3f vSum(0, 0, 0);
        for (unsigned tID : vTriangles) {
            vSum += mesh.GetTriNormal(tID);
        }
        EXPECT_GT(vNormal.Dot(vSum), 0.0f) << "vertex " << *it << " is shaded from inside";
    }
}

}  // namespace
