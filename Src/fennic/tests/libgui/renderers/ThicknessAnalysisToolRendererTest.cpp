// The thickness renderer and region source without a window: the colour of
// a thickness against the minimum (equal is thick, 0 thin, half the average,
// negatives by magnitude, no minimum all thick), the mismatch colour before
// a result, a change recoloured at the next frame and not before, the
// object's colours given back exactly (also after its mesh grew) with the
// colour mode read at construction, one dark-blue loop of width 4 per region
// boundary, and the region source's markers and repairs.

#include <gtest/gtest.h>

#include <cfloat>
#include <list>
#include <memory>
#include <vector>

#include "AnalysisTools/ThicknessAnalysisTool.h"
#include "Operators/MeshThicknessAnalysis.h"
#include "Operators/ThicknessDefect.h"
#include "RecordingGLTest.h"
#include "SceneGraph/MeshSO.h"
#include "StateRecordingRenderer.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/analysis/ThicknessAnalysisToolRenderer.h"
#include "libgui/toolui/analysis/ThicknessRegionsSource.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "sys/Config.h"

namespace fc {
namespace {

using Wm4::Vector3f;
using Wm4::Vector4f;
using R = ThicknessAnalysisToolRenderer;

// A 12-triangle box, as CAD programs export it.
std::shared_ptr<MeshSO> Box(const Vector3f& vSize)
{
    // Allocated raw and handed to the GSurface below; nothing in this function deletes it.
    auto* pMesh = new xgm::VFTriangleMesh();
    unsigned v[8];
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the corner: bit 0 is X, bit 1 is Y and bit 2 is Z. For example i =
        // 5 (binary 101) gives (x, 0, z). The face table relies on this numbering.
        v[i] = pMesh->AppendVertex(Vector3f((i & 1) ? vSize[0] : 0, (i & 2) ? vSize[1] : 0, (i & 4) ? vSize[2] : 0));
    }
    // Two triangles per side, wound so that the normals point outwards. The first, {0, 2, 1}, goes
    // from the origin along Y and then to X, which gives a normal along -Z, out of the bottom.
    // Swapping two indices in a row would turn that triangle inside out.
    const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                              {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (const auto& f : faces) pMesh->AppendTriangle(v[f[0]], v[f[1]], v[f[2]]);
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(std::make_shared<xgm::GSurface>(pMesh, nullptr, true));
    return pObject;
}

// Returns a copy of the vertex colours indexed by vertex ID, so a result taken earlier can be
// compared after the renderer has written new colours into the mesh.
std::vector<Vector4f> Colours(const std::shared_ptr<MeshSO>& pObject)
{
    const xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
    std::vector<Vector4f> v(mesh.GetMaxVertexID());
    for (unsigned i = 0; i < mesh.GetMaxVertexID(); ++i) mesh.GetVertexColor(i, v[i]);
    return v;
}

// Compares with a small tolerance, for colours that come from a blend. Where colours must come
// back unchanged the tests compare whole vectors with EXPECT_EQ instead.
void ExpectColour(const Vector4f& a, const Vector4f& b, const char* pWhat)
{
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(a[k], b[k], 1e-6f) << pWhat << ", component " << k;
}

// Runs the colour function on its own, without a tool or a mesh, through a table of thickness t
// and minimum m.
TEST(ThicknessColourTest, ThickAtTheMinimumThinAtZeroAndTheAverageHalfway)
{
    // The expected colour for t/m = 0.5, so the blend is linear between the two end colours. The
    // row with t = -0.5 expects the same, since its magnitude is 0.5.
    const Vector4f average = (R::ThickColor + R::ThinColor) * 0.5f;
    const struct {
        float t, m;
        Vector4f expected;
        const char* pWhat;
    } cases[] = {
        {1.0f, 1.0f, R::ThickColor, "equal"},    {2.0f, 1.0f, R::ThickColor, "thicker"},
        {0.0f, 1.0f, R::ThinColor, "zero"},      {0.5f, 1.0f, average, "halfway"},
        {-0.5f, 1.0f, average, "negative"},      {-3.0f, 1.0f, R::ThickColor, "negative, thick"},
        {0.0f, 0.0f, R::ThickColor, "m = 0"},    {0.2f, -1.0f, R::ThickColor, "m < 0"},
        {FLT_MAX, 1.0f, R::ThickColor, "unmeasured"},
    };
    for (const auto& c : cases) ExpectColour(R::ThicknessColor(c.t, c.m), c.expected, c.pWhat);
    // Alpha stays 1 for a blended colour as well, not just at the two ends.
    EXPECT_EQ(R::ThicknessColor(0.25f, 1.0f)[3], 1.0f);
    EXPECT_EQ(R::BorderColor, Vector4f(0.03f, 0.03f, 0.78f, 1.0f));
    EXPECT_EQ(R::BorderWidth, 4.0f);
}

// Follows one renderer through the tool's life: before a result, with a result, after a new
// minimum, after the mesh grew, and after deactivation.
TEST(ThicknessRendererTest, ColoursFollowTheAnalysisAndComeBackExactly)
{
    auto pPlate = Box(Vector3f(10, 10, 0.5f));
    xgm::VFTriangleMesh& mesh = *pPlate->GetSurface()->GetMesh();
    for (unsigned i = 0; i < mesh.GetMaxVertexID(); ++i) {
        // Red rises by 0.05 per vertex, from 0 to 0.35, so colours given back to the wrong
        // vertices would not compare equal.
        mesh.SetVertexColor(i, Vector4f(0.05f * float(i), 0.25f, 0.5f, 1.0f));
    }
    const std::vector<Vector4f> vOwn = Colours(pPlate);
    // The mode is 1 when the renderer is built and 2 when the tool is activated. Getting 1 back at
    // the end therefore shows which of the two moments counts.
    Config::GetInstance()->SetMeshColorMode(1);
    auto pTool = std::make_shared<ThicknessAnalysisTool>();
    pTool->SetTarget(pPlate);
    ThicknessAnalysisToolRenderer renderer(pTool, nullptr);
    EXPECT_EQ(renderer.GetSavedColorMode(), 1u);
    EXPECT_FALSE(renderer.NeedsRedraw());
    Config::GetInstance()->SetMeshColorMode(2);
    pTool->Activate();
    // While the tool is active the mode is 0, whatever it was before.
    EXPECT_EQ(Config::GetInstance()->GetMeshColorMode(), 0u);

    const Vector4f mismatch(0.8f, 0.4f, 0.4f, 1.0f);
    // There is no result yet, so every vertex gets the colour passed in.
    renderer.UpdateThicknessColors(mismatch);
    for (const Vector4f& c : Colours(pPlate)) ExpectColour(c, mismatch, "before the analysis");
    pTool->UpdateAnalysis();
    EXPECT_FALSE(renderer.AreColorsValid()) << "a new result makes the colours stale";
    renderer.UpdateThicknessColors(mismatch);
    const std::vector<float>& vT = pTool->GetThicknessAnalysis()->GetVertexThickness();
    for (unsigned i = 0; i < mesh.GetMaxVertexID(); ++i) {
        // No minimum has been set so far, so this also pins the tool's starting value of 1. A
        // vertex measured at 0.5 would get the halfway colour.
        ExpectColour(Colours(pPlate)[i], R::ThicknessColor(vT[i], 1.0f), "1 mm minimum");
        EXPECT_LT(Colours(pPlate)[i][1], 0.6f) << "the 0.5 plate is thin";
    }
    // A change of the minimum recolours at the next frame, not at once.
    const std::vector<Vector4f> vBefore = Colours(pPlate);
    // 0.1 lies below the plate's 0.5, so every vertex must turn thick at the next update. Until
    // then the setter just marks the colours stale.
    pTool->SetMinThickness(0.1f);
    EXPECT_FALSE(renderer.AreColorsValid());
    EXPECT_EQ(Colours(pPlate), vBefore);
    // The counter tells a real recolouring from a call that found nothing to do, which the colours
    // alone would not show.
    const int nRecolors = renderer.GetRecolorCount();
    renderer.UpdateThicknessColors(mismatch);
    EXPECT_EQ(renderer.GetRecolorCount(), nRecolors + 1);
    for (const Vector4f& c : Colours(pPlate)) ExpectColour(c, R::ThickColor, "0.1 minimum");
    renderer.UpdateThicknessColors(mismatch);
    EXPECT_EQ(renderer.GetRecolorCount(), nRecolors + 1) << "valid colours are not rebuilt";

    // The mesh grows while the tool runs: the new vertex keeps its colour.
    const unsigned vNew = mesh.AppendVertex(Vector3f(0, 0, 5));
    const Vector4f cNew(0.2f, 0.3f, 0.4f, 1.0f);
    mesh.SetVertexColor(vNew, cNew);
    // Changing the minimum makes the colours stale again; with valid colours the next call would
    // do nothing.
    pTool->SetMinThickness(1.0f);
    renderer.UpdateThicknessColors(mismatch);
    EXPECT_EQ(Colours(pPlate)[vNew], mismatch) << "the analysis no longer fits the mesh";
    // The mismatch colour has just overwritten this vertex, so its colour is set again. The
    // renderer's saved colours date from before the vertex existed, and restoring them must leave
    // it alone.
    mesh.SetVertexColor(vNew, cNew);
    // The test makes no call on the renderer here: deactivating the tool is what brings the
    // object's colours and the colour mode back.
    pTool->Deactivate();
    std::vector<Vector4f> vAfter = Colours(pPlate);
    EXPECT_EQ(vAfter.back(), cNew);
    // Removes the added vertex, which has no counterpart in vOwn, so that the original eight can
    // be compared as a whole.
    vAfter.pop_back();
    EXPECT_EQ(vAfter, vOwn) << "bit-identical";
    EXPECT_EQ(Config::GetInstance()->GetMeshColorMode(), 1u) << "the mode read at construction";
    pTool->Shutdown();
}

// A region whose repair succeeds, recording an empty nested change.
class RepairableDefect final : public xgm::ThicknessDefect
{
public:
    virtual ~RepairableDefect() = default;
    // The same type as the generic region whose repair fails in the test below, so the outcome of
    // a repair has to come from TryRepair and not from the type.
    int GetType() const override { return GenericThinRegion; }
    void AppendToGeometryBuffer(xgm::GeometryBuffer*) override {}
    // A fixed point that the test can recognise in the region source's answer. The second output
    // is left unwritten.
    void GetLocation(Vector3f& v, Vector3f*) override { v = Vector3f(1, 2, 3); }
    void GetTriangles(std::vector<unsigned>& v) override { v = {0}; }
    bool TryRepair(const std::shared_ptr<xgm::SurfaceChange>& pChange) override
    {
        // The nested change is empty: the repair counts as done although no mesh data is altered.
        pChange->AddChange(std::make_shared<xgm::SurfaceChange>());
        return true;
    }
};

// Takes the source from no regions to one found by the analysis and then to a second one added by
// hand, counting the signals it sends on the way.
TEST(ThicknessRegionsSourceTest, OneMarkerPerRegionAndARepairIsAnnounced)
{
    auto pPlate = Box(Vector3f(10, 10, 0.5f));
    auto pTool = std::make_shared<ThicknessAnalysisTool>();
    pTool->SetTarget(pPlate);
    ThicknessRegionsSource source(pTool);
    int nChanged = 0;
    std::vector<std::shared_ptr<IRegionOfInterest>> vRemoved;
    // The handlers write to local variables by reference. Those locals are declared after the
    // source and so are destroyed before it, which is why both connections are cut at the end of
    // the test.
    auto c1 = source.m_signalRegionsChanged.Connect([&] { ++nChanged; });
    auto c2 = source.m_signalRegion.Connect([&](std::shared_ptr<IRegionOfInterest> p) { vRemoved.push_back(p); });
    std::list<std::shared_ptr<IRegionOfInterest>> lRegions;
    source.GetRegions(lRegions);
    EXPECT_TRUE(lRegions.empty()) << "nothing before the first result";
    pTool->Activate();
    pTool->UpdateAnalysis();
    // Activating and analysing together announce the regions once, not once per step.
    EXPECT_EQ(nChanged, 1);
    source.GetRegions(lRegions);
    // The whole plate is thinner than the minimum, so it forms a single region.
    ASSERT_EQ(lRegions.size(), 1u);
    const auto pRegion = lRegions.front();
    EXPECT_EQ(source.GetRegionColour(pRegion), Vector4f(0.43f, 0.43f, 0.78f, 1.0f));
    EXPECT_EQ(source.GetRegionLayer(pRegion), 0);
    EXPECT_EQ(source.GetRegionLocation(pRegion), pTool->GetThicknessAnalysis()->GetDefects()[0]->GetCenter());
    EXPECT_FALSE(source.RepairRegion(pRegion)) << "a generic region has no repair";
    // A failed repair must not announce a removal; listeners would otherwise drop a region that is
    // still there.
    EXPECT_TRUE(vRemoved.empty());

    auto pRepairable = std::make_shared<RepairableDefect>();
    pTool->GetThicknessAnalysis()->AppendDefect(pRepairable);
    // AppendDefect is followed by an explicit notice, after which the source lists the added
    // region too.
    pTool->GetThicknessAnalysis()->NotifyDefectsChanged();
    // The list still holds the earlier entry. A size of 2 and not 3 shows that GetRegions replaces
    // the contents instead of appending to them.
    source.GetRegions(lRegions);
    ASSERT_EQ(lRegions.size(), 2u);
    EXPECT_EQ(source.GetRegionLocation(lRegions.back()), Vector3f(1, 2, 3));
    EXPECT_TRUE(source.RepairRegion(lRegions.back()));
    ASSERT_EQ(vRemoved.size(), 1u);
    // The signal carries the same object that the source listed, so a listener can find its entry
    // by comparing pointers.
    EXPECT_EQ(vRemoved[0], lRegions.back());
    source.GetRegions(lRegions);
    EXPECT_EQ(lRegions.size(), 2u) << "listed until the next rebuild";
    c1.Disconnect();
    c2.Disconnect();
    pTool->Deactivate();
    pTool->Shutdown();
}

// Records whether boundary edges are highlighted when the object is drawn.
class HighlightLogger : public MeshSORenderer
{
public:
    // Stands in for the object's renderer and draws nothing. The log is borrowed, so it must
    // outlive this renderer; the test passes the fixture's vector.
    HighlightLogger(const std::shared_ptr<MeshSO>& pObject, std::vector<bool>* pLog)
        : MeshSORenderer(pObject), m_pLog(pLog)
    {
    }
    void Render(Renderer* pRenderer, const SORenderFlags*) override
    {
        // One entry per draw, true if either kind of edge highlight is on, so a false entry means
        // that both were off.
        m_pLog->push_back(pRenderer->GetShowBoundaryEdges() || pRenderer->GetShowNonManifoldEdges());
    }

private:
    std::vector<bool>* m_pLog;
};

class ThicknessRendererPassTest : public test::RecordingGLTest
{
protected:
    // Keeps the state that the pass switches, so that a test can set it beforehand and read it
    // back afterwards.
    test::StateRecordingRenderer m_Renderer{std::make_shared<xgm::Camera>()};
    std::vector<bool> m_vDraws;
};

// Runs a whole frame through Render and RenderOverlay, where the colour test above calls the
// recolouring directly.
TEST_F(ThicknessRendererPassTest, TheFrameComputesDrawsPlainlyAndOutlinesEveryRegionLoop)
{
    auto pPlate = Box(Vector3f(10, 10, 0.5f));
    auto pTool = std::make_shared<ThicknessAnalysisTool>();
    pTool->SetTarget(pPlate);
    ThicknessAnalysisToolRenderer renderer(pTool, std::make_shared<HighlightLogger>(pPlate, &m_vDraws));
    pTool->Activate();
    // Both highlights are on before the pass. The log must then show them off during the draw, and
    // the checks after it show them on again.
    m_Renderer.SetShowBoundaryEdges(true);
    m_Renderer.SetShowNonManifoldEdges(true);
    // UpdateAnalysis has not been called, so the result checked below can come from nothing but
    // this pass.
    renderer.Render(&m_Renderer);
    ASSERT_EQ(m_vDraws.size(), 1u);
    EXPECT_FALSE(m_vDraws[0]);
    EXPECT_TRUE(m_Renderer.GetShowBoundaryEdges());
    EXPECT_TRUE(m_Renderer.GetShowNonManifoldEdges());
    EXPECT_TRUE(pTool->IsAnalysisCurrent()) << "the pass ran the analysis";
    EXPECT_TRUE(renderer.AreColorsValid());
    // The whole closed plate is one region without a boundary.
    renderer.RenderOverlay(&m_Renderer);
    EXPECT_EQ(renderer.GetLastLoopCount(), 0u);
    // Two regions of a few triangles each: one loop apiece.
    const auto& pAnalysis = pTool->GetThicknessAnalysis();
    // Triangles 0 and 1 are the two halves of the bottom and share an edge, so their outline is
    // one square. Triangle 2 is half of the top and touches neither. With the closed region adding
    // nothing, that makes two loops.
    for (std::vector<unsigned> vTris : {std::vector<unsigned>{0, 1}, std::vector<unsigned>{2}}) {
        auto pDefect = std::make_shared<xgm::GenericThinRegionDefect>();
        pDefect->Initialize(pPlate->GetSurface(), vTris);
        // No change notice follows, so the overlay has to read the analysis' regions when it
        // draws.
        pAnalysis->AppendDefect(pDefect);
    }
    renderer.RenderOverlay(&m_Renderer);
    EXPECT_EQ(renderer.GetLastLoopCount(), 2u);
    pTool->Deactivate();
    pTool->Shutdown();
}

}  // namespace
}  // namespace fc
