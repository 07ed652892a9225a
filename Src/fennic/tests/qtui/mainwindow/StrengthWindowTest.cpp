// The strength tool in the shown main window on a 1 mm rod standing on a
// block: the window's strength command starts it, the first frame computes
// once behind the progress window and paints the rod red and the block's far
// vertices light green; later frames and Show Sections compute nothing new;
// a press on the rod places the probe ball at the nearest weak section, a
// drag moves it and hides the arrows until the release; ending the tool
// gives back every vertex colour and the colour mode. On a million-triangle
// ball the progress window's Cancel ends the computation.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGLWidget>
#include <QTest>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AnalysisTools/StrengthTool.h"
#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "EventualAssert.h"
#include "FennicTestUtil.h"
#include "OverhangTestUtil.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SingleObjectWindowTest.h"
#include "WindowTestSupport.h"
#include "fabrication/MeshStrengthAnalysis.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/renderers/analysis/StrengthToolRenderer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "platform/DebugOutput.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QToolStatusText.h"
#include "sg/Renderer.h"
#include "sys/startup/fcSetup.h"
#include "sys/Config.h"

namespace {

using Wm4::Vector3f;
using Wm4::Vector4f;

std::set<overhangtest::Cell> RodOnBlockCells()
{
    std::set<overhangtest::Cell> cells;
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 3; ++y)
            for (int z = 0; z < 6; ++z) cells.insert({x, y, z});
    for (int y = 3; y < 23; ++y) cells.insert({2, y, 2});
    return cells;
}

size_t Count(const std::string& sText, const std::string& sWord)
{
    size_t n = 0;
    for (size_t p = sText.find(sWord); p != std::string::npos; p = sText.find(sWord, p + 1)) ++n;
    return n;
}

const char* const kDone = "[MeshStrengthAnalysis::ComputeStrength] done!";

class StrengthWindowTest : public fc::test::SingleObjectWindowTest
{
protected:
    std::shared_ptr<fc::StrengthTool> Start()
    {
        Window()->OnBeginStrengthAnalysis();
        return std::dynamic_pointer_cast<fc::StrengthTool>(m_pManager->GetActiveTool());
    }
    std::shared_ptr<fc::StrengthToolRenderer> ToolRenderer(const std::shared_ptr<fc::StrengthTool>& pTool)
    {
        return std::dynamic_pointer_cast<fc::StrengthToolRenderer>(m_pContext->GetSceneRenderer()->GetToolRenderer(pTool));
    }
    QPoint PixelOf(const Vector3f& p)
    {
        Wm4::Vector2f vScreen;
        Window()->GetGraphicsViewScene()->GetCamera()->WorldToScreen(p, vScreen);
        const int nHeight = Window()->GetGraphicsView()->viewport()->height();
        return QPoint(int(std::floor(vScreen[0])), nHeight - 1 - int(std::floor(vScreen[1])));
    }
    void LookAt(const Vector3f& vEye, const Vector3f& vTarget)
    {
        Window()->GetGraphicsViewScene()->SetCameraLookAt(vEye, vTarget, Vector3f(0, 1, 0));
        std::vector<unsigned char> last = ReadViewFrame();
        for (int i = 0; i < 50; ++i) {
            QTest::qWait(20);
            std::vector<unsigned char> next = ReadViewFrame();
            if (next == last) break;
            last.swap(next);
        }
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
};

TEST_F(StrengthWindowTest, RodOnBlockIsPaintedOnceProbedAndRestored)
{
    REQUIRE_DISPLAY();
    Prepare(overhangtest::MakeSurface(RodOnBlockCells(), 1.0f), true);
    xgm::VFTriangleMesh& mesh = *m_pObject->GetSurface()->GetMesh();
    // The object's own colours: a different one per vertex.
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        if (mesh.IsVertex(v)) mesh.SetVertexColor(v, Vector4f(0.01f * float(v % 50), 0.5f, 0.25f, 1.0f));
    }
    const std::vector<Vector4f> vOwn = Colours();
    Config::GetInstance()->SetMeshColorMode(1);
    LookAt(Vector3f(30, 12, 30), Vector3f(3, 10, 3));
    xgm::DebugOutputCapture capture;
    {
        // The test's resource root has no help pages: read the shipped ones.
        fc::test::ScopedEnvironment root("_HLVD_ROOT", FENNIC_SOURCE_ROOT);
        fc::RegisterToolHelpPages(*m_pContext->GetHelpDatabase());
    }

    auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(m_pManager->GetActiveToolType(), fc::ToolTypeId::Strength);
    EXPECT_EQ(pTool->GetTarget(), m_pObject);
    ASSERT_NE(Window()->GetToolStatusText(), nullptr);
    EXPECT_EQ(Window()->GetToolStatusText()->GetTitle(), QStringLiteral("Strength Analysis"));
    EXPECT_EQ(Window()->GetToolStatusText()->GetShortDescription(),
              QStringLiteral("Analyze an object to find structural weaknesses."));
    auto pRenderer = ToolRenderer(pTool);
    ASSERT_NE(pRenderer, nullptr);
    EXPECT_EQ(Config::GetInstance()->GetMeshColorMode(), 0u) << "vertex colours while the tool runs";
    const std::vector<unsigned char> vPlain = ReadViewFrame();
    ASSERT_TRUE(pTool->IsComputed());
    EXPECT_EQ(Count(capture.Text(), kDone), 1u);

    // Red on the rod, exactly light green far from every weak section.
    const auto pAnalysis = pTool->PeekAnalysis();
    ASSERT_FALSE(pAnalysis->GetSections().empty());
    const float fRadius = 0.05f * Vector3f(6.0f, 23.0f, 6.0f).Length();
    int nFar = 0, nRed = 0;
    const std::vector<Vector4f> vPainted = Colours();
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        if (!mesh.IsVertex(v)) continue;
        Vector3f p;
        mesh.GetVertex(v, p);
        float fNearest = FLT_MAX;
        for (const auto& s : pAnalysis->GetSections())
            for (const auto& q : s.contour) fNearest = std::min(fNearest, (q - p).Length());
        if (fNearest > 1.01f * fRadius) {
            ++nFar;
            EXPECT_EQ(vPainted[v], Vector4f(0.8f, 1.0f, 0.8f, 1.0f));
        }
        nRed += p.Y() > 4.0f && vPainted[v][0] > 0.95f && vPainted[v][1] < 0.5f;
    }
    EXPECT_GT(nFar, 0);
    EXPECT_GT(nRed, 0);

    // More frames and Show Sections draw, but compute nothing new; the view's
    // edge-highlight switches are as the user left them after each frame.
    fc::Renderer* pViewRenderer = Window()->GetGraphicsViewScene()->GetRenderer();
    ASSERT_NE(pViewRenderer, nullptr);
    pViewRenderer->m_bShowBoundaryEdges = pViewRenderer->m_bShowNonManifoldEdges = false;
    ReadViewFrame();
    EXPECT_FALSE(pViewRenderer->m_bShowBoundaryEdges);
    EXPECT_FALSE(pViewRenderer->m_bShowNonManifoldEdges);
    pViewRenderer->m_bShowBoundaryEdges = pViewRenderer->m_bShowNonManifoldEdges = true;
    ReadViewFrame();
    EXPECT_TRUE(pViewRenderer->m_bShowBoundaryEdges);
    EXPECT_TRUE(pViewRenderer->m_bShowNonManifoldEdges);
    // "Show Sections" is the panel's toggle box (a plain widget named by its label).
    QWidget* pShow = nullptr;
    FC_ASSERT_EVENTUALLY((pShow = ShownWidget(QStringLiteral("Show Sections"))) != nullptr, 5000);
    QTest::mouseClick(pShow, Qt::LeftButton, Qt::NoModifier, QPoint(6, pShow->height() / 2));
    EXPECT_TRUE(pTool->GetShowSections());
    const std::vector<unsigned char> vSections = ReadViewFrame();
    EXPECT_EQ(pRenderer->GetLastSectionLoopCount(), pAnalysis->GetSections().size());
    EXPECT_NE(vSections, vPlain);
    EXPECT_EQ(Count(capture.Text(), kDone), 1u);

    // A press on the rod probes; a drag along it moves the ball and hides the
    // arrows until the release.
    QWidget* pViewport = Window()->GetGraphicsView()->viewport();
    const Vector3f vLow(3.0f, 8.0f, 3.0f), vHigh(3.0f, 16.0f, 3.0f);
    QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, PixelOf(vLow));
    ReadViewFrame();
    MoveHeldInView(PixelOf(vHigh));
    ReadViewFrame();
    ASSERT_TRUE(pRenderer->IsSectionFound());
    EXPECT_FALSE(pRenderer->AreArrowsShown());
    const Vector3f vProbe = pRenderer->GetLastProbePoint();
    EXPECT_LT((vProbe - vHigh).Length(), 1.0f);
    ASSERT_EQ(pRenderer->GetProbeBall().m_Spheres.size(), 1u);
    const auto& ball = pRenderer->GetProbeBall().m_Spheres.front();
    const float h = Window()->GetGraphicsViewScene()->GetCamera()->PixelsToWorldLength(vProbe, 10.0f, false);
    EXPECT_NEAR(ball.fRadius, 1.5f * h, 1e-4f * h);
    // The ball sits on a weak section whose contour passes within the pick radius.
    float fNearest = FLT_MAX;
    for (const auto& s : pAnalysis->GetSections())
        for (const auto& q : s.contour) fNearest = std::min(fNearest, (q - vProbe).Length());
    EXPECT_LT(fNearest, h);
    QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, PixelOf(vHigh));
    ReadViewFrame();
    EXPECT_TRUE(pRenderer->AreArrowsShown());
    EXPECT_EQ(Count(capture.Text(), kDone), 1u);

    // Ending restores the object's own colours and the colour mode.
    m_pManager->CancelActiveTool();
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
    EXPECT_EQ(Colours(), vOwn);
    EXPECT_EQ(Config::GetInstance()->GetMeshColorMode(), 1u);
}

TEST_F(StrengthWindowTest, CancelInTheProgressWindowOfAMillionTriangleBallEndsTheComputation)
{
    REQUIRE_DISPLAY();
    const std::shared_ptr<xgm::GSurface> pSurface = MillionTriangleBall();
    ASSERT_GE(pSurface->GetMesh()->GetTriangleCount(), 990000u);
    Prepare(pSurface);
    xgm::DebugOutputCapture capture;
    auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    {
        // Three quarters of the way through the directions.
        fc::test::ProgressWindowCanceller canceller(0.75);
        ReadViewFrame();
        ASSERT_TRUE(canceller.Pressed()) << "the progress window showed with a Cancel button";
        EXPECT_TRUE(canceller.PressedPartWay());
    }
    EXPECT_FALSE(fc::test::ProgressWindowCanceller::ProgressWindowShown());
    EXPECT_TRUE(pTool->IsComputed());
    EXPECT_EQ(Count(capture.Text(), kDone), 1u);
    // The sweep stopped where Cancel was pressed: fewer than the 13
    // directions wrote their "direction weak-cut-count" line.
    int nDirections = 0;
    std::istringstream lines(capture.Text());
    for (std::string sLine; std::getline(lines, sLine);) {
        unsigned a = 0, b = 0;
        char extra = 0;
        nDirections += std::sscanf(sLine.c_str(), "%u %u%c", &a, &b, &extra) == 2;
    }
    EXPECT_LT(nDirections, 13);
    m_pManager->CancelActiveTool();
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
}

}  // namespace
