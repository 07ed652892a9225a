// The clearance and deviation tools in the shown main window on a sphere of
// radius 5 and one of radius 1, 0.4 apart: the analysis palette's Clearance row starts tool 67, the first
// frame computes behind the progress window, the first sphere reads back red
// by the contact and light green away from it with a marker per region, a
// click on a marker leaves face selection on the first sphere with exactly
// the region's triangles, the switch waiting until the widget's click has
// returned; an empty region does nothing; the reversed selection judges the
// other sphere; ending the tool gives back the first sphere's colours bit
// for bit and the colour mode. On a million-triangle sphere the progress
// window's Cancel stops the distances and leaves no region.

#include <gtest/gtest.h>

#include <QGLWidget>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "AnalysisTools/ClearanceAnalysisTool.h"
#include "AnalysisTools/DeviationAnalysisTool.h"
#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "EventualAssert.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "WindowTestSupport.h"
#include "fabrication/DeviationDefect.h"
#include "fabrication/MeshDeviationAnalysis.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/renderers/analysis/ClearanceAnalysisToolRenderer.h"
#include "libgui/toolui/analysis/ClearanceAnalysisToolUI.h"
#include "libgui/toolui/analysis/DistanceRegionsSource.h"
#include "libgui/widgets/RegionsActionWidget.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "qtui/UIManager.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "sys/Config.h"

namespace {

using Wm4::Vector3f;
using Wm4::Vector4f;

const Vector3f kSmallCentre(6.4f, 0.0f, 0.0f);

std::shared_ptr<xgm::GSurface> SphereAt(const Vector3f& c, float r, int nStacks, int nSlices)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = r;
    sphere.m_nStacks = nStacks;
    sphere.m_nSlices = nSlices;
    sphere.m_vOrigin = c;
    sphere.Generate(*pSurface->GetMesh());
    pSurface->UpdateSpatialStructures(false, true, false);
    return pSurface;
}

class DistanceAnalysisWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }
    void Prepare(std::shared_ptr<xgm::GSurface> pFirst, std::shared_ptr<xgm::GSurface> pSecond)
    {
        ShowForEditing(false);
        m_pContext = Window()->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        m_pA = std::make_shared<fc::MeshSO>();
        m_pA->SetSurface(pFirst);
        m_pB = std::make_shared<fc::MeshSO>();
        m_pB->SetSurface(pSecond);
        m_pScene->AddSceneObject(m_pA, false);
        m_pScene->AddSceneObject(m_pB, false);
        Select(m_pA, m_pB);
    }
    void Select(const std::shared_ptr<fc::MeshSO>& pFirst, const std::shared_ptr<fc::MeshSO>& pSecond)
    {
        m_pScene->ClearSelection();
        m_pScene->SelectObject(pFirst, false, false);
        m_pScene->SelectObject(pSecond, true, false);
        m_pContext->GetActionHistory()->PushInteractionGuard();
    }
    QPushButton* AnalysisRow(const QString& sText) { return fc::test::AnalysisPaletteRow(sText); }
    std::shared_ptr<fc::ClearanceAnalysisToolRenderer> ToolRenderer(const std::shared_ptr<fc::Tool>& pTool)
    {
        return std::dynamic_pointer_cast<fc::ClearanceAnalysisToolRenderer>(
            m_pContext->GetSceneRenderer()->GetToolRenderer(pTool));
    }
    QPoint PixelOf(const Vector3f& p)
    {
        Wm4::Vector2f vScreen;
        Window()->GetGraphicsViewScene()->GetCamera()->WorldToScreen(p, vScreen);
        const int nHeight = Window()->GetGraphicsView()->viewport()->height();
        return QPoint(int(std::floor(vScreen[0])), nHeight - 1 - int(std::floor(vScreen[1])));
    }
    // RGB of the frame (rows from the bottom) at a view pixel (origin top left).
    Vector3f FramePixel(const std::vector<unsigned char>& vFrame, const QPoint& q)
    {
        const int w = Window()->GetGraphicsView()->viewport()->width();
        const int h = Window()->GetGraphicsView()->viewport()->height();
        const size_t i = 4 * (size_t(h - 1 - q.y()) * size_t(w) + size_t(q.x()));
        return i + 2 < vFrame.size() ? Vector3f(vFrame[i], vFrame[i + 1], vFrame[i + 2]) : Vector3f(-1, -1, -1);
    }
    void LookAt(const Vector3f& vEye, const Vector3f& vTarget)
    {
        Window()->GetGraphicsViewScene()->SetCameraLookAt(vEye, vTarget, Vector3f(0, 1, 0));
        ReadViewFrame();
    }
    static std::vector<Vector4f> Colours(const std::shared_ptr<fc::MeshSO>& pObject)
    {
        const xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
        std::vector<Vector4f> v(mesh.GetMaxVertexID(), Vector4f(-1, -1, -1, -1));
        for (unsigned i = 0; i < mesh.GetMaxVertexID(); ++i) {
            if (mesh.IsVertex(i)) mesh.GetVertexColor(i, v[i]);
        }
        return v;
    }
    static void PaintOwn(const std::shared_ptr<fc::MeshSO>& pObject, float fBlue)
    {
        xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
        for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
            if (mesh.IsVertex(v)) mesh.SetVertexColor(v, Vector4f(0.01f * float(v % 50), 0.5f, fBlue, 1.0f));
        }
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::MeshSO> m_pA, m_pB;
};

TEST_F(DistanceAnalysisWindowTest, ClearanceOfTwoSpheresColoursMarksAndSelectsARegion)
{
    REQUIRE_DISPLAY();
    Prepare(SphereAt(Vector3f(0, 0, 0), 5.0f, 24, 48), SphereAt(kSmallCentre, 1.0f, 16, 32));
    PaintOwn(m_pA, 0.25f);
    PaintOwn(m_pB, 0.75f);
    const std::vector<Vector4f> vOwnA = Colours(m_pA), vOwnB = Colours(m_pB);
    Config::GetInstance()->SetMeshColorMode(1);
    // Looking at the contact from 60 degrees off its normal, past the small sphere.
    LookAt(Vector3f(25, 0, 34.64f), Vector3f(5, 0, 0));

    QPushButton* pRow = AnalysisRow(QStringLiteral("Clearance"));
    ASSERT_NE(pRow, nullptr) << "the Clearance row shows for two selected meshes";
    ASSERT_TRUE(pRow->isEnabled());
    QTest::mouseClick(pRow, Qt::LeftButton);
    auto pTool = std::dynamic_pointer_cast<fc::ClearanceAnalysisTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(m_pManager->GetActiveToolType(), fc::ToolTypeId::ClearanceAnalysis);
    EXPECT_EQ(pTool->GetFirstSO(), m_pA);
    EXPECT_EQ(pTool->GetSecondSO(), m_pB);
    EXPECT_FLOAT_EQ(pTool->GetMinClearance(), m_pManager->MillimetersToScene(1.0f));
    auto pRenderer = ToolRenderer(pTool);
    ASSERT_NE(pRenderer, nullptr);
    EXPECT_EQ(Config::GetInstance()->GetMeshColorMode(), 0u);

    const std::vector<unsigned char> vFrame = ReadViewFrame();
    ASSERT_TRUE(pTool->IsAnalysisCurrent());
    const auto& vDefects = pTool->GetAnalysis()->GetDefects();
    ASSERT_FALSE(vDefects.empty());
    // Red at the contact (0.4 from the small sphere), light green far from it (7.1).
    const Vector3f cNear = FramePixel(vFrame, PixelOf(Vector3f(5.0f, 0.0f, 0.0f)));
    const Vector3f cFar = FramePixel(vFrame, PixelOf(Vector3f(0.0f, 3.0f, 4.0f)));
    EXPECT_GT(cNear[0], 1.8f * cNear[1]) << cNear[0] << " " << cNear[1] << " " << cNear[2];
    EXPECT_GT(cNear[0], 1.8f * cNear[2]);
    EXPECT_GE(cFar[1], cFar[0]) << cFar[0] << " " << cFar[1] << " " << cFar[2];
    EXPECT_GE(cFar[1], cFar[2]);
    EXPECT_GT(cFar[1], 100.0f);
    EXPECT_EQ(Colours(m_pB), vOwnB) << "the second sphere keeps its colours";
    // One display list per result, replayed by later frames.
    ReadViewFrame();
    EXPECT_EQ(pRenderer->GetRegionRecordCount(), 1);
    EXPECT_EQ(pRenderer->GetRecolorCount(), 1);

    // A marker per region.
    auto pUI = std::dynamic_pointer_cast<fc::ClearanceAnalysisToolUI>(pRenderer->GetToolUI());
    ASSERT_NE(pUI, nullptr);
    auto pWidget = pUI->GetRegionsWidget();
    ASSERT_NE(pWidget, nullptr);
    ASSERT_EQ(pWidget->GetMarkers().size(), vDefects.size());

    // An empty region does nothing.
    pUI->OnRegionClicked(std::make_shared<fc::DeviationDefectRegion>(std::make_shared<xgm::GenericDeviationDefect>()));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_pManager->GetActiveTool(), pTool);

    // The widget's own click signal: the switch waits for the event queue.
    const auto marker = *pWidget->GetMarkers().begin();
    const auto pRegion = std::dynamic_pointer_cast<fc::DeviationDefectRegion>(marker.second);
    ASSERT_NE(pRegion, nullptr);
    std::vector<unsigned> vRegion;
    pRegion->GetDefect()->GetTriangles(vRegion);
    ASSERT_FALSE(vRegion.empty());
    const auto placement = pWidget->GetPlacements().find(marker.second);
    ASSERT_NE(placement, pWidget->GetPlacements().end());
    const QPoint ball = PixelOf(placement->second.vBall);
    QWidget* pViewport = Window()->GetGraphicsView()->viewport();
    const uint32_t nHistory = m_pContext->GetActionHistory()->GetSize();
    QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, ball);
    QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, ball);
    FC_ASSERT_EVENTUALLY(m_pManager->GetActiveToolType() == fc::ToolTypeId::FaceSelection, 5000);
    auto pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pSelection, nullptr);
    EXPECT_EQ(pSelection->GetSelectedTriangles(), std::set<unsigned>(vRegion.begin(), vRegion.end()));
    ASSERT_EQ(m_pScene->GetSelection().size(), 1u);
    EXPECT_EQ(m_pScene->GetSelection()[0], m_pA);
    EXPECT_GT(m_pContext->GetActionHistory()->GetSize(), nHistory) << "the tool switch is recorded";
    // Ending the analysis gave back the colours bit for bit and the colour mode.
    EXPECT_EQ(Colours(m_pA), vOwnA);
    EXPECT_EQ(Colours(m_pB), vOwnB);
    EXPECT_EQ(Config::GetInstance()->GetMeshColorMode(), 1u);
    m_pManager->CancelActiveTool();
}

TEST_F(DistanceAnalysisWindowTest, TheSwitchWaitsForTheClickToReturnAndTheReversedSelectionSwapsRoles)
{
    REQUIRE_DISPLAY();
    Prepare(SphereAt(Vector3f(0, 0, 0), 5.0f, 16, 32), SphereAt(kSmallCentre, 1.0f, 16, 32));
    LookAt(Vector3f(25, 0, 34.64f), Vector3f(5, 0, 0));
    Select(m_pB, m_pA);
    Window()->OnBeginClearanceAnalysis();
    auto pTool = std::dynamic_pointer_cast<fc::ClearanceAnalysisTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetFirstSO(), m_pB);
    ReadViewFrame();
    ASSERT_FALSE(pTool->GetAnalysis()->GetDefects().empty());
    for (const auto& pDefect : pTool->GetAnalysis()->GetDefects()) {
        Vector3f c;
        pDefect->GetCenter(c);
        EXPECT_NEAR((c - kSmallCentre).Length(), 1.0f, 0.05f) << "a region of the small sphere";
        EXPECT_LT(c[0], 6.2f) << "on the side facing the big sphere";
    }
    auto pUI = std::dynamic_pointer_cast<fc::ClearanceAnalysisToolUI>(ToolRenderer(pTool)->GetToolUI());
    ASSERT_NE(pUI, nullptr);
    auto pWidget = pUI->GetRegionsWidget();
    ASSERT_FALSE(pWidget->GetMarkers().empty());
    pWidget->m_signalRegionSelected.Emit(pWidget->GetMarkers().begin()->second);
    EXPECT_EQ(m_pManager->GetActiveTool(), pTool) << "still running while the widget's signal returns";
    EXPECT_NE(pUI->GetRegionsWidget(), nullptr);
    FC_ASSERT_EVENTUALLY(m_pManager->GetActiveToolType() == fc::ToolTypeId::FaceSelection, 5000);
    ASSERT_EQ(m_pScene->GetSelection().size(), 1u);
    EXPECT_EQ(m_pScene->GetSelection()[0], m_pB);
    EXPECT_EQ(pUI->GetRegionsWidget(), nullptr) << "the UI was shut down";
    m_pManager->CancelActiveTool();
}

// The analysis steps through the sphere's vertices: as many steps on a dense
// sphere of a quarter of a million triangles as it has vertices.
TEST_F(DistanceAnalysisWindowTest, CancelInTheProgressWindowOfADenseSphereLeavesNoRegion)
{
    REQUIRE_DISPLAY();
    auto pBig = SphereAt(Vector3f(0, 0, 0), 20.0f, 250, 500);
    ASSERT_GE(pBig->GetMesh()->GetTriangleCount(), 240000u);
    Prepare(pBig, SphereAt(Vector3f(40.5f, 0, 0), 20.0f, 200, 400));
    Window()->OnBeginDeviationAnalysis();
    auto pTool = std::dynamic_pointer_cast<fc::DeviationAnalysisTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(m_pManager->GetActiveToolType(), fc::ToolTypeId::DeviationAnalysis);
    {
        // A quarter of the way through the sphere's vertices.
        fc::test::ProgressWindowCanceller canceller(0.25);
        ReadViewFrame();
        ASSERT_TRUE(canceller.Pressed()) << "the progress window showed with a Cancel button";
        EXPECT_TRUE(canceller.PressedPartWay());
    }
    EXPECT_FALSE(fc::test::ProgressWindowCanceller::ProgressWindowShown());
    EXPECT_TRUE(pTool->IsAnalysisCurrent()) << "not run again on every frame";
    EXPECT_FALSE(pTool->GetAnalysis()->IsValid());
    EXPECT_TRUE(pTool->GetAnalysis()->GetDefects().empty());
    ReadViewFrame();
    EXPECT_TRUE(pTool->GetAnalysis()->GetDefects().empty());
    m_pManager->CancelActiveTool();
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
}

}  // namespace
