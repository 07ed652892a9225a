// The thickness tool in the shown main window. A 4 mm block with a 0.5 mm
// wall standing on it: the Analysis palette's Thickness row starts the tool
// (63) at a 1 mm minimum, the first frame computes once, the wall reads back
// in the thin colour and the block's far side in the thick one, the region
// is outlined in dark blue four pixels wide; a click on its marker ends the
// tool after the click returned and leaves face selection with exactly the
// region's triangles and no selection undo step, and the object's colours
// and the colour mode come back. A 12-triangle CAD plate 0.5 thick is thin all over with no outline.
// On a million-triangle ball the progress window's Cancel leaves no region.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "AnalysisTools/ThicknessAnalysisTool.h"
#include "Core/ActionHistory.h"
#include "Core/HistoryNode.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "EventualAssert.h"
#include "OverhangTestUtil.h"
#include "Operators/MeshThicknessAnalysis.h"
#include "Operators/ThicknessDefect.h"
#include "SceneGraph/Camera.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "SingleObjectWindowTest.h"
#include "WindowTestSupport.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/renderers/analysis/ThicknessAnalysisToolRenderer.h"
#include "libgui/toolui/analysis/ThicknessAnalysisToolUI.h"
#include "libgui/toolui/analysis/ThicknessRegionsSource.h"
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

// 8 x 8 x 8 cells of 0.5 mm, and a wall one cell thick, 8 high, on top.
std::set<overhangtest::Cell> BlockWithWallCells()
{
    std::set<overhangtest::Cell> cells;
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
            for (int z = 0; z < 8; ++z) cells.insert({x, y, z});
    for (int y = 8; y < 16; ++y)
        for (int z = 0; z < 8; ++z) cells.insert({3, y, z});
    return cells;
}

// A 12-triangle box, as CAD programs export it.
std::shared_ptr<xgm::GSurface> CadBox(const Vector3f& vSize)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    unsigned v[8];
    for (int i = 0; i < 8; ++i) {
        v[i] = mesh.AppendVertex(Vector3f((i & 1) ? vSize[0] : 0, (i & 2) ? vSize[1] : 0, (i & 4) ? vSize[2] : 0));
    }
    const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                              {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (const auto& f : faces) mesh.AppendTriangle(v[f[0]], v[f[1]], v[f[2]]);
    pSurface->UpdateSpatialStructures(false, true, false);
    return pSurface;
}

class ThicknessWindowTest : public fc::test::SingleObjectWindowTest
{
protected:
    QPushButton* AnalysisRow(const QString& sText) { return fc::test::AnalysisPaletteRow(sText); }
    std::shared_ptr<fc::ThicknessAnalysisTool> StartFromPalette()
    {
        QPushButton* pRow = AnalysisRow(QStringLiteral("Thickness"));
        EXPECT_NE(pRow, nullptr) << "the Thickness row shows for one selected mesh";
        if (pRow == nullptr) return nullptr;
        EXPECT_TRUE(pRow->isEnabled());
        QTest::mouseClick(pRow, Qt::LeftButton);
        return std::dynamic_pointer_cast<fc::ThicknessAnalysisTool>(m_pManager->GetActiveTool());
    }
    std::shared_ptr<fc::ThicknessAnalysisToolRenderer> ToolRenderer(const std::shared_ptr<fc::Tool>& pTool)
    {
        return std::dynamic_pointer_cast<fc::ThicknessAnalysisToolRenderer>(
            m_pContext->GetSceneRenderer()->GetToolRenderer(pTool));
    }
    QPoint PixelOf(const Vector3f& p)
    {
        Wm4::Vector2f vScreen;
        Window()->GetGraphicsViewScene()->GetCamera()->WorldToScreen(p, vScreen);
        const int nHeight = Window()->GetGraphicsView()->viewport()->height();
        return QPoint(int(std::floor(vScreen[0])), nHeight - 1 - int(std::floor(vScreen[1])));
    }
    int Width() { return Window()->GetGraphicsView()->viewport()->width(); }
    int Height() { return Window()->GetGraphicsView()->viewport()->height(); }
    // RGB of the frame (rows from the bottom) at a view pixel (origin top left).
    Vector3f FramePixel(const std::vector<unsigned char>& vFrame, int x, int y)
    {
        const size_t i = 4 * (size_t(Height() - 1 - y) * size_t(Width()) + size_t(x));
        return i + 2 < vFrame.size() ? Vector3f(vFrame[i], vFrame[i + 1], vFrame[i + 2]) : Vector3f(-1, -1, -1);
    }
    Vector3f FramePixel(const std::vector<unsigned char>& vFrame, const QPoint& q)
    {
        return FramePixel(vFrame, q.x(), q.y());
    }
    bool IsBorderBlue(const std::vector<unsigned char>& vFrame, int x, int y)
    {
        if (x < 0 || y < 0 || x >= Width() || y >= Height()) return false;
        const Vector3f c = FramePixel(vFrame, x, y);
        return c[2] > 100.0f && c[2] > c[0] + 70.0f && c[2] > c[1] + 70.0f;
    }
    // How wide the outlines are: for each dark-blue pixel the shorter of its
    // horizontal and vertical runs, the median of those (corners, where both
    // runs are long, are few).
    int OutlineWidth(const std::vector<unsigned char>& vFrame, int* pCount)
    {
        std::vector<int> vWidths;
        for (int y = 0; y < Height(); ++y) {
            for (int x = 0; x < Width(); ++x) {
                if (!IsBorderBlue(vFrame, x, y)) continue;
                int h = 1, v = 1;
                for (int d = 1; IsBorderBlue(vFrame, x + d, y); ++d) ++h;
                for (int d = 1; IsBorderBlue(vFrame, x - d, y); ++d) ++h;
                for (int d = 1; IsBorderBlue(vFrame, x, y + d); ++d) ++v;
                for (int d = 1; IsBorderBlue(vFrame, x, y - d); ++d) ++v;
                vWidths.push_back(std::min(h, v));
            }
        }
        if (pCount != nullptr) *pCount = static_cast<int>(vWidths.size());
        if (vWidths.empty()) return 0;
        std::nth_element(vWidths.begin(), vWidths.begin() + vWidths.size() / 2, vWidths.end());
        return vWidths[vWidths.size() / 2];
    }
    void LookAt(const Vector3f& vEye, const Vector3f& vTarget)
    {
        Window()->GetGraphicsViewScene()->SetCameraLookAt(vEye, vTarget, Vector3f(0, 1, 0));
        ReadViewFrame();
    }
    std::vector<Vector4f> Colours() const
    {
        const xgm::VFTriangleMesh& mesh = *m_pObject->GetSurface()->GetMesh();
        std::vector<Vector4f> v(mesh.GetMaxVertexID(), Vector4f(-1, -1, -1, -1));
        for (unsigned i = 0; i < mesh.GetMaxVertexID(); ++i) {
            if (mesh.IsVertex(i)) mesh.GetVertexColor(i, v[i]);
        }
        return v;
    }
    void PaintOwn()
    {
        xgm::VFTriangleMesh& mesh = *m_pObject->GetSurface()->GetMesh();
        for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
            if (mesh.IsVertex(v)) mesh.SetVertexColor(v, Vector4f(0.01f * float(v % 50), 0.5f, 0.25f, 1.0f));
        }
    }
    // Clicks the region's marker ball and waits for face selection.
    void ClickMarker(const std::shared_ptr<fc::RegionsActionWidget>& pWidget,
                     const std::shared_ptr<fc::IRegionOfInterest>& pRegion)
    {
        const auto placement = pWidget->GetPlacements().find(pRegion);
        ASSERT_NE(placement, pWidget->GetPlacements().end());
        const QPoint ball = PixelOf(placement->second.vBall);
        QWidget* pViewport = Window()->GetGraphicsView()->viewport();
        QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, ball);
        QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, ball);
        FC_ASSERT_EVENTUALLY(m_pManager->GetActiveToolType() == fc::ToolTypeId::FaceSelection, 5000);
    }
};

TEST_F(ThicknessWindowTest, AThinWallIsPaintedOutlinedAndItsMarkerSelectsIt)
{
    REQUIRE_DISPLAY();
    Prepare(overhangtest::MakeSurface(BlockWithWallCells(), 0.5f));
    PaintOwn();
    const std::vector<Vector4f> vOwn = Colours();
    Config::GetInstance()->SetMeshColorMode(1);
    LookAt(Vector3f(14, 12, 16), Vector3f(2, 4, 2));
    int nBlueBefore = 0;
    OutlineWidth(ReadViewFrame(), &nBlueBefore);

    auto pTool = StartFromPalette();
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(m_pManager->GetActiveToolType(), fc::ToolTypeId::ThicknessAnalysis);
    EXPECT_EQ(pTool->GetTargetSO(), m_pObject);
    EXPECT_FLOAT_EQ(pTool->GetMinThickness(), m_pManager->MillimetersToScene(1.0f));
    auto pRenderer = ToolRenderer(pTool);
    ASSERT_NE(pRenderer, nullptr);
    EXPECT_EQ(Config::GetInstance()->GetMeshColorMode(), 0u) << "vertex colours while the tool runs";

    const std::vector<unsigned char> vFrame = ReadViewFrame();
    ASSERT_TRUE(pTool->IsAnalysisCurrent());
    const auto& vDefects = pTool->GetThicknessAnalysis()->GetDefects();
    ASSERT_EQ(vDefects.size(), 1u) << "the wall is one thin region";
    // The wall's face towards the eye half way to the thin colour (0.5 of
    // 1 mm), the block's near corner, far from the wall, in the thick one.
    const Vector3f cWall = FramePixel(vFrame, PixelOf(Vector3f(2.0f, 6.0f, 2.0f)));
    const Vector3f cBlock = FramePixel(vFrame, PixelOf(Vector3f(4.0f, 0.5f, 3.5f)));
    EXPECT_GT(cWall[0], 1.3f * cWall[1]) << cWall[0] << " " << cWall[1] << " " << cWall[2];
    EXPECT_GT(cWall[0], 1.3f * cWall[2]);
    EXPECT_GE(cBlock[1], cBlock[0]) << cBlock[0] << " " << cBlock[1] << " " << cBlock[2];
    EXPECT_GE(cBlock[1], cBlock[2]);
    // The outline where the region meets the block top: dark blue, 4 wide.
    EXPECT_GT(pRenderer->GetLastLoopCount(), 0u);
    int nBlue = 0;
    const int nWidth = OutlineWidth(vFrame, &nBlue);
    EXPECT_GT(nBlue, nBlueBefore + 20);
    // GL widens a line across its minor axis: a run of four pixels.
    EXPECT_EQ(nWidth, 4) << "lines four pixels wide";
    // The part of the loop behind the wall stays hidden: nothing of it on
    // the wall's face towards the eye, just above the block top.
    for (const float y : {4.25f, 4.4f, 4.55f}) {
        for (float z = 0.5f; z <= 3.5f; z += 0.25f) {
            const QPoint q = PixelOf(Vector3f(2.0f, y, z));
            EXPECT_FALSE(IsBorderBlue(vFrame, q.x(), q.y())) << "the loop seen through the wall at " << y << " " << z;
        }
    }
    ReadViewFrame();
    EXPECT_EQ(pRenderer->GetRecolorCount(), 1) << "later frames recolour nothing";

    // One marker, in the region colour; a click selects exactly its triangles.
    auto pUI = std::dynamic_pointer_cast<fc::ThicknessAnalysisToolUI>(pRenderer->GetToolUI());
    ASSERT_NE(pUI, nullptr);
    auto pWidget = pUI->GetRegionsWidget();
    ASSERT_NE(pWidget, nullptr);
    ASSERT_EQ(pWidget->GetMarkers().size(), 1u);
    const auto pRegion = pWidget->GetMarkers().begin()->second;
    const auto pDefectRegion = std::dynamic_pointer_cast<fc::ThicknessDefectRegion>(pRegion);
    ASSERT_NE(pDefectRegion, nullptr);
    std::vector<unsigned> vRegion;
    pDefectRegion->GetDefect()->GetTriangles(vRegion);
    ASSERT_FALSE(vRegion.empty());
    const std::shared_ptr<fc::ActionHistory> pHistory = m_pContext->GetActionHistory();
    const uint32_t nHistoryBefore = pHistory->GetSize();
    ClickMarker(pWidget, pRegion);
    // The selection it makes is no undo step of its own: the history gained
    // no selection change that undo would stop at.
    for (uint32_t i = nHistoryBefore; i < pHistory->GetSize(); ++i) {
        const auto pEntry = pHistory->GetEntry(i);
        ASSERT_NE(pEntry, nullptr);
        ASSERT_NE(pEntry->GetNode(), nullptr);
        EXPECT_NE(pEntry->GetNode()->Describe(), "[FaceSelectionTool - SelectionChanged]") << "entry " << i;
    }
    auto pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pSelection, nullptr);
    EXPECT_EQ(pSelection->GetSelectedTriangles(), std::set<unsigned>(vRegion.begin(), vRegion.end()));
    ASSERT_EQ(m_pScene->GetSelection().size(), 1u);
    EXPECT_EQ(m_pScene->GetSelection()[0], m_pObject);
    EXPECT_EQ(pUI->GetRegionsWidget(), nullptr) << "the UI was shut down";
    // Ending the analysis gave back the colours bit for bit and the colour mode.
    EXPECT_EQ(Colours(), vOwn);
    EXPECT_EQ(Config::GetInstance()->GetMeshColorMode(), 1u);
    m_pManager->CancelActiveTool();
}

TEST_F(ThicknessWindowTest, ACoarseCadPlateIsThinAllOverWithoutAnOutline)
{
    REQUIRE_DISPLAY();
    Prepare(CadBox(Vector3f(10, 10, 0.5f)));
    LookAt(Vector3f(25, 20, 20), Vector3f(5, 5, 0));
    Window()->OnBeginThicknessAnalysis();
    auto pTool = std::dynamic_pointer_cast<fc::ThicknessAnalysisTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    const std::vector<unsigned char> vFrame = ReadViewFrame();
    auto pRenderer = ToolRenderer(pTool);
    ASSERT_NE(pRenderer, nullptr);
    ASSERT_EQ(pTool->GetThicknessAnalysis()->GetDefects().size(), 1u);
    EXPECT_EQ(pRenderer->GetLastLoopCount(), 0u) << "the region is the whole closed plate";
    const Vector3f c = FramePixel(vFrame, PixelOf(Vector3f(5, 5, 0.5f)));
    EXPECT_GT(c[0], 1.3f * c[1]) << c[0] << " " << c[1] << " " << c[2];
    auto pUI = std::dynamic_pointer_cast<fc::ThicknessAnalysisToolUI>(pRenderer->GetToolUI());
    ASSERT_NE(pUI, nullptr);
    auto pWidget = pUI->GetRegionsWidget();
    ASSERT_EQ(pWidget->GetMarkers().size(), 1u);
    // The widget's own click signal: the switch waits for the event queue.
    pWidget->m_signalRegionSelected.Emit(pWidget->GetMarkers().begin()->second);
    EXPECT_EQ(m_pManager->GetActiveTool(), pTool) << "still running while the widget's signal returns";
    FC_ASSERT_EVENTUALLY(m_pManager->GetActiveToolType() == fc::ToolTypeId::FaceSelection, 5000);
    auto pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pSelection, nullptr);
    EXPECT_EQ(pSelection->GetSelectedTriangles().size(), 12u);
    m_pManager->CancelActiveTool();
}

TEST_F(ThicknessWindowTest, CancelInTheProgressWindowOfAMillionTriangleBallLeavesNoRegion)
{
    REQUIRE_DISPLAY();
    const std::shared_ptr<xgm::GSurface> pSurface = MillionTriangleBall();
    ASSERT_GE(pSurface->GetMesh()->GetTriangleCount(), 990000u);
    Prepare(pSurface);
    Window()->OnBeginThicknessAnalysis();
    auto pTool = std::dynamic_pointer_cast<fc::ThicknessAnalysisTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(m_pManager->GetActiveToolType(), fc::ToolTypeId::ThicknessAnalysis);
    {
        // A quarter of the way through the ball's vertices.
        fc::test::ProgressWindowCanceller canceller(0.25);
        ReadViewFrame();
        ASSERT_TRUE(canceller.Pressed()) << "the progress window showed with a Cancel button";
        EXPECT_TRUE(canceller.PressedPartWay());
    }
    EXPECT_FALSE(fc::test::ProgressWindowCanceller::ProgressWindowShown());
    EXPECT_TRUE(pTool->IsAnalysisCurrent()) << "not run again on every frame";
    EXPECT_TRUE(pTool->GetThicknessAnalysis()->GetDefects().empty());
    EXPECT_TRUE(pTool->GetThicknessAnalysis()->GetVertexThickness().empty());
    ReadViewFrame();
    EXPECT_TRUE(pTool->GetThicknessAnalysis()->GetDefects().empty());
    m_pManager->CancelActiveTool();
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
}

}  // namespace
