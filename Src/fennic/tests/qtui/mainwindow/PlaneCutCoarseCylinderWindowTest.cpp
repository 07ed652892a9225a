// Plane Cut's "Slice (Keep Both)" on a coarse cylinder as a CAD program
// exports it, turned: 16 sides of radius 5 and height 20 (1530.734, each
// half 765.367), turned 30 degrees about X and 20 about Y, written as one
// binary STL and opened as start-up opens a file (which scales it to the
// scene), picked in the view, the
// Edit palette's Plane Cut with "Slice (Keep Both)" and each offered fill,
// Accept at the plane the tool starts with (through the middle of the
// model's box, which is the cylinder's centre): two closed pieces, each
// holding half the cylinder, every side triangle still on one of the
// cylinder's facets; one Ctrl+Z gives the model back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGLWidget>
#include <QKeySequence>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "EditTools/SimpleCutSOTool.h"
#include "FileCommandTestUtil.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "ShellTestKit.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "qtui/UIManager.h"
#include "qtui/panels/fcStandardToolProperties.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QCustomCombobox.h"
#include "wm4/Wm4Matrix3.h"

namespace {

using fc::MainWindow;
using Wm4::Vector3d;
using Wm4::Vector3f;

constexpr int kSides = 16;
constexpr double kRadius = 5.0;
constexpr double kHeight = 20.0;

// The cylinder's turn: 30 degrees about X, then 20 about Y.
Wm4::Matrix3d Turn()
{
    const Wm4::Matrix3d mx(Vector3d::UNIT_X, 30.0 * M_PI / 180.0);
    const Wm4::Matrix3d my(Vector3d::UNIT_Y, 20.0 * M_PI / 180.0);
    return my * mx;
}

// The cylinder as CAD programs write it: each side one quad of two long
// triangles from rim to rim, each end a fan about its centre, wound
// outwards; centred on the origin, then turned.
void AddTurnedCylinder(xgm::VFTriangleMesh& mesh)
{
    const Wm4::Matrix3d turn = Turn();
    auto vertex = [&](double x, double y, double z) {
        const Vector3d p = turn * Vector3d(x, y, z);
        return mesh.AppendVertex(
            Vector3f(static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z())));
    };
    std::vector<unsigned> vLow, vHigh;
    for (int k = 0; k < kSides; ++k) {
        const double t = 2.0 * M_PI * k / kSides;
        vLow.push_back(vertex(kRadius * std::cos(t), kRadius * std::sin(t), -0.5 * kHeight));
        vHigh.push_back(vertex(kRadius * std::cos(t), kRadius * std::sin(t), 0.5 * kHeight));
    }
    const unsigned cLow = vertex(0, 0, -0.5 * kHeight), cHigh = vertex(0, 0, 0.5 * kHeight);
    for (int k = 0; k < kSides; ++k) {
        const int k1 = (k + 1) % kSides;
        mesh.AppendTriangle(vLow[k], vLow[k1], vHigh[k1]);
        mesh.AppendTriangle(vLow[k], vHigh[k1], vHigh[k]);
        mesh.AppendTriangle(cLow, vLow[k1], vLow[k]);
        mesh.AppendTriangle(cHigh, vHigh[k], vHigh[k1]);
    }
}

struct Shell
{
    double dVolume = 0.0;
    std::vector<unsigned> vTriangles;
};

// The mesh's shells (triangles joined across edges), each with its volume.
std::vector<Shell> Shells(const xgm::VFTriangleMesh& mesh)
{
    std::vector<bool> vSeen(mesh.GetMaxTriangleID(), false);
    std::vector<Shell> vShells;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        if (vSeen[*it]) {
            continue;
        }
        vShells.emplace_back();
        Shell& shell = vShells.back();
        std::vector<unsigned> vStack{*it};
        vSeen[*it] = true;
        while (!vStack.empty()) {
            const unsigned t = vStack.back();
            vStack.pop_back();
            shell.vTriangles.push_back(t);
            Vector3d p[3];
            mesh.GetTriVertices(t, p);
            shell.dVolume += p[0].Dot(p[1].Cross(p[2])) / 6.0;
            unsigned nNbrs[3];
            mesh.GetTriNeighbourTris(t, nNbrs);
            for (unsigned u : nNbrs) {
                if (u != xgm::IMesh::InvalidID && !vSeen[u]) {
                    vSeen[u] = true;
                    vStack.push_back(u);
                }
            }
        }
    }
    return vShells;
}

double Volume(const xgm::VFTriangleMesh& mesh)
{
    double dVolume = 0.0;
    for (const Shell& shell : Shells(mesh)) {
        dVolume += shell.dVolume;
    }
    return dVolume;
}

int BoundaryEdges(const xgm::VFTriangleMesh& mesh)
{
    int nBoundary = 0;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        nBoundary += mesh.IsBoundaryEdge(*it) ? 1 : 0;
    }
    return nBoundary;
}

class PlaneCutCoarseCylinderWindowTest : public fc::test::WindowTest, public ::testing::WithParamInterface<int>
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
    QWidget* Viewport() const { return m_pWindow->GetGraphicsView()->viewport(); }
    void Draw() { Viewport()->repaint(); }
    std::string State() const { return fc::test::SceneState(*m_pScene); }

    // The mesh written as one binary STL, opened as start-up opens a file and
    // picked in the view.
    void Open(const xgm::VFTriangleMesh& mesh)
    {
        const QString sPath = fc::test::NewTestFolder() + QStringLiteral("/cylinder.stl");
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
        m_pObject = std::dynamic_pointer_cast<fc::MeshSO>(m_pScene->GetObjects().front());
        ASSERT_NE(m_pObject, nullptr);
        m_pScene->ClearSelection();
        Draw();
        QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, Viewport()->rect().center());
        QApplication::processEvents();
        ASSERT_EQ(m_pScene->GetSelection().size(), 1u) << "the click in the view picks the model";
        m_pContext->GetActionHistory()->PushInteractionGuard();
        Draw();
    }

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

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::MeshSO> m_pObject;
    std::shared_ptr<fc::test::RecordingErrorBoxes> m_pBoxes;
};

// The parameter is the fill list's row: 1 "Minimal Fill", 2 "Remeshed Fill".
TEST_P(PlaneCutCoarseCylinderWindowTest, KeepBothLeavesTwoClosedHalvesOnTheFacetsAndOneCtrlZUndoes)
{
    REQUIRE_DISPLAY();
    xgm::VFTriangleMesh file;
    AddTurnedCylinder(file);
    Open(file);
    const xgm::VFTriangleMesh& mesh = *m_pObject->GetSurface()->GetMesh();
    const std::string sBefore = State();
    // Opening scales the model to the scene's size; halves are halves still,
    // the cylinder being symmetric about its centre.
    const double dExact = kSides / 2.0 * kRadius * kRadius * std::sin(2.0 * M_PI / kSides) * kHeight;
    ASSERT_NEAR(dExact / 2.0, 765.367, 1e-3);
    const double dWhole = Volume(mesh);
    ASSERT_GT(dWhole, 0.0);
    const double dScale = std::cbrt(dWhole / dExact);
    // The facet planes of the model as opened, read from its own triangles.
    std::vector<std::pair<Vector3d, Vector3d>> vFacets;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Vector3d p[3];
        mesh.GetTriVertices(*it, p);
        Vector3d n = (p[1] - p[0]).Cross(p[2] - p[0]);
        n.Normalize();
        vFacets.emplace_back(p[0], n);
    }

    QPushButton* pButton = EditPaletteButton(QStringLiteral("Plane Cut"));
    ASSERT_NE(pButton, nullptr);
    QTest::mouseClick(pButton, Qt::LeftButton);
    QApplication::processEvents();
    const auto pTool = std::dynamic_pointer_cast<fc::SimpleCutSOTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    fcStandardToolProperties* pPanel = Panel(QStringLiteral("Plane Cut"));
    ASSERT_NE(pPanel, nullptr);
    const QList<QCustomCombobox*> combos = pPanel->findChildren<QCustomCombobox*>();
    ASSERT_EQ(combos.size(), 2);
    QCustomCombobox* pCut = combos[0]->count() == 3 ? combos[0] : combos[1];
    QCustomCombobox* pFill = pCut == combos[0] ? combos[1] : combos[0];
    pCut->setCurrentIndex(1);
    EXPECT_EQ(pCut->text(), QStringLiteral("Slice (Keep Both)"));
    pFill->setCurrentIndex(GetParam());
    const xgm::Frame3f plane = pTool->ITransformable_GetFrame();
    Draw();
    Window()->OnAccept();
    QApplication::processEvents();
    Draw();
    EXPECT_TRUE(m_pBoxes->vShown.empty()) << m_pBoxes->vShown.front();
    EXPECT_NE(m_pManager->GetActiveTool(), pTool);

    ASSERT_EQ(m_pScene->GetObjects().size(), 1u);
    EXPECT_EQ(BoundaryEdges(mesh), 0) << "both pieces are closed";
    const std::vector<Shell> vPieces = Shells(mesh);
    ASSERT_EQ(vPieces.size(), 2u);
    double dSum = 0.0;
    for (const Shell& piece : vPieces) {
        dSum += piece.dVolume;
        EXPECT_NEAR(piece.dVolume, 0.5 * dWhole, 1e-4 * 0.5 * dWhole) << "each piece is half the cylinder";
    }
    EXPECT_NEAR(dSum, dWhole, 1e-4 * dWhole) << "the pieces add up to the cylinder";

    // Every triangle lies on a facet of the cylinder or in the cut plane.
    const Vector3d o(plane.GetOrigin().X(), plane.GetOrigin().Y(), plane.GetOrigin().Z());
    const Vector3d n(plane.GetZAxis().X(), plane.GetZAxis().Y(), plane.GetZAxis().Z());
    vFacets.emplace_back(o, n);
    int nOff = 0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Vector3d p[3];
        mesh.GetTriVertices(*it, p);
        bool bOn = false;
        for (const auto& facet : vFacets) {
            bool bAll = true;
            for (const Vector3d& q : p) {
                bAll = bAll && std::fabs(facet.second.Dot(q - facet.first)) < 2e-4 + 1e-5 * kHeight * dScale;
            }
            bOn = bOn || bAll;
        }
        nOff += bOn ? 0 : 1;
    }
    EXPECT_EQ(nOff, 0) << "triangles off the cylinder's facets: corners cut off";
    std::cout << "whole " << dWhole / (dScale * dScale * dScale) << ", pieces";
    for (const Shell& piece : vPieces) {
        std::cout << " " << piece.dVolume / (dScale * dScale * dScale);
    }
    std::cout << " at the size written\n";

    QTest::keySequence(Window(), QKeySequence::Undo);
    QApplication::processEvents();
    Draw();
    EXPECT_EQ(State(), sBefore) << "one step";
}

INSTANTIATE_TEST_SUITE_P(Fills, PlaneCutCoarseCylinderWindowTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 1 ? "MinimalFill" : "RemeshedFill");
                         });

}  // namespace
