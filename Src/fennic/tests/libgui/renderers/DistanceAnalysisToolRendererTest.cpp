// The deviation and clearance renderers and region sources without a window:
// both ramps at c = 1, the colour for a distance field that does not cover
// the mesh, live recolouring below 200,000 triangles only, the first
// object's colours given back exactly (also after its mesh grew) with the
// colour mode read at construction, the second object never recoloured, and
// the region source's list, colour, layer and location; the 3D pass draws
// the first object plainly and the second under the x-ray program, with the
// boundary highlights off for both and back afterwards.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "AnalysisTools/ClearanceAnalysisTool.h"
#include "RecordingGLTest.h"
#include "StateRecordingRenderer.h"
#include "AnalysisTools/DeviationAnalysisTool.h"
#include "SceneGraph/MeshSO.h"
#include "fabrication/DeviationDefect.h"
#include "fabrication/MeshDeviationAnalysis.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/analysis/ClearanceAnalysisToolRenderer.h"
#include "libgui/renderers/analysis/DeviationAnalysisToolRenderer.h"
#include "libgui/toolui/analysis/DistanceRegionsSource.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "sys/Config.h"

namespace fc {
namespace {

using Wm4::Vector3f;
using Wm4::Vector4f;

// Compares component by component within 1e-5, since ramp colours are computed in floating point.
// The value d takes no part in the comparison; it only tells which table row or distance failed.
void ExpectColour(const Vector4f& a, const Vector4f& b, const char* pWhat, float d)
{
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(a[k], b[k], 1e-5f) << pWhat << " at " << d << ", component " << k;
    }
}

// A strip of n triangles along x, 1 wide, at height fZ.
std::shared_ptr<MeshSO> Strip(unsigned n, float fZ)
{
    auto* pMesh = new xgm::VFTriangleMesh();
    // A strip of n triangles needs n + 2 vertices. k / 2 is an integer division, so vertices come
    // in pairs that share an x: k = 4 gives (1, 0) and k = 5 gives (1, 1).
    for (unsigned k = 0; k < n + 2; ++k) {
        pMesh->AppendVertex(Vector3f(0.5f * float(k / 2), float(k % 2), fZ));
    }
    // Consecutive triangles share two vertices, so the order of the first two is swapped on odd
    // ones to keep all normals on the same side. Triangle 0 is (0, 1, 2) and triangle 1 is (2, 1,
    // 3); both face down the z axis.
    for (unsigned i = 0; i < n; ++i) {
        if (i % 2 == 0) {
            pMesh->AppendTriangle(i, i + 1, i + 2);
        } else {
            pMesh->AppendTriangle(i + 1, i, i + 2);
        }
    }
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(std::make_shared<xgm::GSurface>(pMesh, nullptr, true));
    return pObject;
}

// Returns a copy indexed by vertex id, so a snapshot taken before a tool runs can be compared with
// the mesh afterwards.
std::vector<Vector4f> Colours(const std::shared_ptr<MeshSO>& pObject)
{
    const xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
    std::vector<Vector4f> v(mesh.GetMaxVertexID());
    for (unsigned i = 0; i < mesh.GetMaxVertexID(); ++i) mesh.GetVertexColor(i, v[i]);
    return v;
}

// The red component changes with the vertex id, so a colour given back to the wrong vertex is
// noticed. With seed 0.1, vertex 0 gets 0.1 and vertex 40 gets 0.52 + 0.1 = 0.62; fmod keeps the
// value below 1. The seed also fills the blue component, which tells the two objects apart.
void PaintOwn(const std::shared_ptr<MeshSO>& pObject, float fSeed)
{
    xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
    for (unsigned i = 0; i < mesh.GetMaxVertexID(); ++i) {
        mesh.SetVertexColor(i, Vector4f(std::fmod(0.013f * float(i) + fSeed, 1.0f), 0.25f, fSeed, 1.0f));
    }
}

TEST(DistanceAnalysisRampTest, ClearanceAndDeviationColoursAtOneUnit)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    // The midpoint of base and orange, for example (0.9 + 0.87451) / 2 = 0.887255 in red and (0.9
    // + 0) / 2 = 0.45 in blue.
    const Vector4f half(0.887255f, 0.743137f, 0.45f, 1.0f);
    const Vector4f base(0.9f, 1.0f, 0.9f, 1.0f), orange(0.87451f, 0.486275f, 0.0f, 1.0f),
        red(0.83f, 0.07f, 0.07f, 1.0f);
    // The ramps run in opposite directions. Clearance is red below the threshold, orange at 1,
    // half faded at 1.5 and base from 2 on. Deviation is base up to 0.5, half tinted at 0.75 and
    // red from 1 on. NaN gives base in both, whereas FLT_MAX counts as a very large distance: base
    // for clearance, red for deviation.
    const struct {
        float d;
        Vector4f clearance, deviation;
    } cases[] = {
        {0.0f, red, base},   {0.5f, red, base},       {0.75f, red, half},      {1.0f, orange, red},
        {1.5f, half, red},   {2.0f, base, red},       {30.0f, base, red},      {fNaN, base, base},
        {FLT_MAX, base, red},
    };
    for (const auto& c : cases) {
        ExpectColour(ClearanceAnalysisToolRenderer::ClearanceColor(c.d, 1.0f), c.clearance, "clearance", c.d);
        ExpectColour(DeviationAnalysisToolRenderer::DeviationColor(c.d, 1.0f), c.deviation, "deviation", c.d);
    }
}

TEST(DistanceAnalysisRendererTest, LiveRecolouringStopsAtTwoHundredThousandTriangles)
{
    // The two counts lie on either side of the limit: 199,999 is still recoloured live and 200,000
    // no longer is. Only the first object varies in size; the second keeps four triangles.
    for (unsigned n : {199999u, 200000u}) {
        auto pTool = std::make_shared<ClearanceAnalysisTool>();
        pTool->SetObjects(Strip(n, 0.0f), Strip(4, 0.5f));
        ClearanceAnalysisToolRenderer renderer(pTool, {});
        pTool->Activate();
        EXPECT_EQ(renderer.IsLiveRecolor(), n < 200000u) << n;
        // The colours have to be valid before the parameter moves, otherwise finding them invalid
        // afterwards would say nothing about the drag step.
        renderer.UpdateColors(Vector4f(0.8f, 0.4f, 0.4f, 1.0f));
        ASSERT_TRUE(renderer.AreColorsValid());
        pTool->SetMinClearance(0.25f);  // a drag step
        // The small mesh loses its colours at once, so the next update repaints it. The large one
        // keeps the old colours while the drag goes on.
        EXPECT_EQ(renderer.AreColorsValid(), n >= 200000u) << n << " triangles recoloured live";
        // Repaints the small mesh, whose colours the drag step had dropped, so that both sizes
        // enter the end of the edit with valid colours and both must lose them there.
        renderer.UpdateColors(Vector4f(0.8f, 0.4f, 0.4f, 1.0f));
        renderer.OnParameterEditEnded();
        EXPECT_FALSE(renderer.AreColorsValid()) << n << " triangles recoloured when the edit ends";
        pTool->Deactivate();
        pTool->Shutdown();
    }
}

TEST(DistanceAnalysisRendererTest, ColoursAndModeComeBackExactlyAndTheSecondObjectIsNeverPainted)
{
    auto pFirst = Strip(40, 0.0f);
    auto pSecond = Strip(40, 0.6f);
    PaintOwn(pFirst, 0.1f);
    PaintOwn(pSecond, 0.7f);
    // Snapshots from before the tool exists; everything given back later is compared with these
    // for exact equality.
    const std::vector<Vector4f> vFirst = Colours(pFirst), vSecond = Colours(pSecond);
    // Three different modes keep the sources apart: 1 is set when the renderer is constructed, 2
    // just before activation, and 0 is in force while the tool runs. Getting 1 back at the end
    // therefore proves that the mode was not read on activation.
    Config::GetInstance()->SetMeshColorMode(1);
    auto pTool = std::make_shared<DeviationAnalysisTool>();
    pTool->SetObjects(pFirst, pSecond);
    DeviationAnalysisToolRenderer renderer(pTool, {});
    EXPECT_EQ(renderer.GetSavedColorMode(), 1u);
    Config::GetInstance()->SetMeshColorMode(2);
    pTool->Activate();
    EXPECT_EQ(Config::GetInstance()->GetMeshColorMode(), 0u);

    // No distances yet: every vertex gets the no-data colour.
    const Vector4f noData(0.8f, 0.4f, 0.4f, 1.0f);
    renderer.UpdateColors(noData);
    for (const Vector4f& c : Colours(pFirst)) ExpectColour(c, noData, "before the analysis", 0.0f);
    // 0.6 apart at a 1.0 threshold: orange-tinted, never red.
    pTool->UpdateAnalysis();
    // Ending the edit drops the no-data colours just painted, so the following update paints
    // again, this time from the computed distances.
    renderer.OnParameterEditEnded();
    renderer.UpdateColors(noData);
    // Both strips have the same outline and differ only in height, so each vertex of the first is
    // 0.6 from the second. That lies between 0.5, where the tint begins, and the threshold 1,
    // where red begins.
    for (const Vector4f& c : Colours(pFirst)) {
        ExpectColour(c, DeviationAnalysisToolRenderer::DeviationColor(0.6f, 1.0f), "0.6 from the second", 0.6f);
    }
    EXPECT_EQ(Colours(pSecond), vSecond);

    // The mesh grows while the tool runs: the new vertex keeps its colour.
    xgm::VFTriangleMesh& mesh = *pFirst->GetSurface()->GetMesh();
    // The strip of 40 triangles has 42 vertices, ids 0 to 41, so the new one gets id 42 and has no
    // counterpart among the colours saved earlier.
    const unsigned vNew = mesh.AppendVertex(Vector3f(0.0f, 5.0f, 0.0f));
    const Vector4f cNew(0.2f, 0.3f, 0.4f, 1.0f);
    mesh.SetVertexColor(vNew, cNew);
    // Leaving the tool gives back the saved colours and the colour mode. The mesh is now longer
    // than the saved list, so the restoration must stop at the list's end and leave the last
    // vertex alone.
    pTool->Deactivate();
    std::vector<Vector4f> vAfter = Colours(pFirst);
    EXPECT_EQ(vAfter.back(), cNew);
    // With the appended vertex removed, the list has its old length again and can be compared
    // whole with the first snapshot.
    vAfter.pop_back();
    EXPECT_EQ(vAfter, vFirst) << "bit-identical";
    EXPECT_EQ(Colours(pSecond), vSecond);
    EXPECT_EQ(Config::GetInstance()->GetMeshColorMode(), 1u) << "the mode read at construction";
    pTool->Shutdown();
}

TEST(DistanceRegionsSourceTest, OneMarkerPerDefectAtItsSeedTriangle)
{
    // Two strips side by side 0.2 apart; at 0.5 clearance the whole first strip is one region.
    auto pFirst = Strip(6, 0.0f);
    // The gap lies along z and the outlines match, so every point of the first strip is 0.2 from
    // the second. That is above the clearance of 0.05 and below 0.5, the two values tried here.
    auto pSecond = Strip(6, 0.2f);
    auto pTool = std::make_shared<ClearanceAnalysisTool>();
    pTool->SetObjects(pFirst, pSecond);
    ClearanceRegionsSource source(pTool);
    int nChanged = 0;
    // Counts the notifications, so the test can tell that a result was announced even when it
    // contains no region.
    auto connection = source.m_signalRegionsChanged.Connect([&] { ++nChanged; });
    std::list<std::shared_ptr<IRegionOfInterest>> lRegions;
    source.GetRegions(lRegions);
    EXPECT_TRUE(lRegions.empty()) << "nothing before the first result";

    pTool->Activate();
    // A clearance of 0.05 is below the 0.2 gap. The analysis still finishes and signals once, but
    // with an empty list.
    pTool->SetMinClearance(0.05f);
    pTool->UpdateAnalysis();
    EXPECT_EQ(nChanged, 1);
    source.GetRegions(lRegions);
    EXPECT_TRUE(lRegions.empty()) << "no region at 0.05";

    pTool->SetMinClearance(0.5f);
    // Here the analysis is driven directly instead of through the tool's update: the old result is
    // dropped, the new clearance handed over, then the computation run. These steps together must
    // add exactly one notification.
    pTool->GetAnalysis()->Invalidate();
    pTool->GetAnalysis()->SetMinClearance(0.5f);
    pTool->GetAnalysis()->Compute();
    EXPECT_EQ(nChanged, 2);
    source.GetRegions(lRegions);
    // Asserted rather than expected because front() on an empty list is undefined.
    ASSERT_EQ(lRegions.size(), 1u);
    const auto& pRegion = lRegions.front();
    EXPECT_EQ(source.GetRegionColour(pRegion), Vector4f(0.43f, 0.43f, 0.78f, 1.0f));
    EXPECT_EQ(source.GetRegionLayer(pRegion), 0);
    // These regions are only shown: the source declines to repair one and says so by returning
    // false.
    EXPECT_FALSE(source.RepairRegion(pRegion));
    Vector3f vCenter;
    // The marker's place is read from the defect itself, so the region and the analysis must agree
    // exactly.
    pTool->GetAnalysis()->GetDefects()[0]->GetCenter(vCenter);
    EXPECT_EQ(source.GetRegionLocation(pRegion), vCenter);
    std::vector<unsigned> vTris;
    pTool->GetAnalysis()->GetDefects()[0]->GetTriangles(vTris);
    EXPECT_EQ(vTris.size(), 6u);
    // Disconnected before the tool is taken down, so nothing that happens during the teardown
    // reaches the counter.
    connection.Disconnect();
    pTool->Deactivate();
    pTool->Shutdown();
}


// One entry for each draw, holding the renderer's state at the moment of that draw. The pass puts
// the state back afterwards, so it cannot be read once the pass has ended.
struct DistanceObjectDraw
{
    std::shared_ptr<MeshSO> pObject;
    bool bXRay;
    bool bBoundaryHighlight;
};

// Records which object each draw shows, whether the x-ray program is on top
// and whether boundary edges are highlighted.
class DistanceDrawLogger : public MeshSORenderer
{
public:
    DistanceDrawLogger(const std::shared_ptr<MeshSO>& pObject, std::vector<DistanceObjectDraw>* pLog)
        : MeshSORenderer(pObject), m_pObject(pObject), m_pLog(pLog)
    {
    }
    // Nothing is drawn and the base class is not called. The cast is unchecked, so this logger may
    // only be used with a StateRecordingRenderer, which the fixture below provides. Either kind of
    // edge highlight sets the single flag.
    void Render(Renderer* pRenderer, const SORenderFlags*) override
    {
        auto* pState = static_cast<test::StateRecordingRenderer*>(pRenderer);
        m_pLog->push_back({m_pObject, pState->Capture().bXRayOnTop,
                           pRenderer->GetShowBoundaryEdges() || pRenderer->GetShowNonManifoldEdges()});
    }

private:
    std::shared_ptr<MeshSO> m_pObject;
    // Borrowed from the fixture, which has to outlive the logger.
    std::vector<DistanceObjectDraw>* m_pLog;
};

class DistanceAnalysisRendererPassTest : public test::RecordingGLTest
{
protected:
    test::StateRecordingRenderer m_Renderer{std::make_shared<xgm::Camera>()};
    std::vector<DistanceObjectDraw> m_vDraws;
};

TEST_F(DistanceAnalysisRendererPassTest, TheSecondObjectIsDrawnOnceMoreUnderXRay)
{
    auto pFirst = Strip(8, 0.0f);
    auto pSecond = Strip(8, 0.3f);
    auto pTool = std::make_shared<ClearanceAnalysisTool>();
    pTool->SetObjects(pFirst, pSecond);
    // The loggers stand in for the objects' own renderers, given in the same order as the objects,
    // so the log shows which one the pass called and when.
    ClearanceAnalysisToolRenderer renderer(pTool, {std::make_shared<DistanceDrawLogger>(pFirst, &m_vDraws),
                                                   std::make_shared<DistanceDrawLogger>(pSecond, &m_vDraws)});
    pTool->Activate();
    // Both highlights start switched on. Only then do the off state during the draws and the on
    // state afterwards show that the pass changed them and put them back.
    m_Renderer.SetShowBoundaryEdges(true);
    m_Renderer.SetShowNonManifoldEdges(true);
    // No analysis was run beforehand. This single pass has to compute the distances, paint the
    // first object and make both draws.
    renderer.Render(&m_Renderer);
    ASSERT_EQ(m_vDraws.size(), 2u);
    EXPECT_EQ(m_vDraws[0].pObject, pFirst);
    EXPECT_FALSE(m_vDraws[0].bXRay);
    EXPECT_EQ(m_vDraws[1].pObject, pSecond);
    EXPECT_TRUE(m_vDraws[1].bXRay);
    EXPECT_FALSE(m_vDraws[0].bBoundaryHighlight || m_vDraws[1].bBoundaryHighlight);
    // The x-ray program put on for the second object has been taken off again, so later drawing is
    // not affected by it.
    EXPECT_EQ(m_Renderer.OverrideStackDepth(), 0u);
    EXPECT_TRUE(m_Renderer.GetShowBoundaryEdges());
    EXPECT_TRUE(m_Renderer.GetShowNonManifoldEdges());
    EXPECT_TRUE(pTool->IsAnalysisCurrent()) << "the pass ran the analysis";
    EXPECT_TRUE(renderer.AreColorsValid());
    pTool->Deactivate();
    pTool->Shutdown();
}

}  // namespace
}  // namespace fc
