// The support solid mesher: grid layout and field values of a single column,
// the shape of feet and caps probed through the field, the bounded grid, and
// the closed, outward, correctly sized mesh it makes.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MeasuresTestUtil.h"
#include "SupportForestTestUtil.h"
#include "base/ProgressMonitor.h"
#include "fabrication/SupportMesher.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "platform/DebugOutput.h"

namespace {

using xgm::SupportMesher;
using xgm::SupportPostGraph;
using V3f = Wm4::Vector3f;
using NodeHandle = SupportPostGraph::NodeHandle;
using Grid = SupportMesher::Grid;

// A graph with world Y up (the default base frame has Z up, so heights
// would not follow Y).
std::shared_ptr<SupportPostGraph> MakeGraph()
{
    auto pGraph = std::make_shared<SupportPostGraph>();
    pGraph->BaseFrame = xgm::Frame3f(V3f(0, 0, 0), V3f(1, 0, 0), V3f(0, 0, -1), V3f(0, 1, 0));
    return pGraph;
}

NodeHandle AddLinked(SupportPostGraph& graph, NodeHandle hUpper, const V3f& p, float r)
{
    NodeHandle h = graph.AddNode(p, r);
    graph.AddEdge(hUpper, h, false);
    graph.Link(hUpper, h);
    return h;
}

// (0, 10, 0) radius 1 down to (0, 0, 0) radius 1, neither end special.
struct SingleColumn
{
    std::shared_ptr<SupportPostGraph> pGraph = MakeGraph();
    NodeHandle hTop, hBottom;
    SingleColumn()
    {
        hTop = pGraph->AddNode(V3f(0, 10, 0), 1.0f);
        hBottom = AddLinked(*pGraph, hTop, V3f(0, 0, 0), 1.0f);
    }
};

struct CountingMonitor : public xgm::ProgressMonitor
{
    void SetStepCount(unsigned) override {}
    void SetCurrentStep(unsigned) override {}
    void SetTextArgs(const std::vector<std::string>&) override {}
    void SetTextArgs(unsigned, unsigned) override { ++nArgs; }
    void SetText(const std::string& s) override { vTexts.push_back(s); }
    int nArgs = 0;
    std::vector<std::string> vTexts;
};

TEST(SupportMesherTest, SingleColumnGridLayoutAndCellValues)
{
    SingleColumn scene;
    SupportMesher mesher(scene.pGraph.get(), 1.0f);
    mesher.SetCellSize(0.5f);
    Grid grid;
    CountingMonitor monitor;
    ASSERT_TRUE(mesher.GenerateSolid(grid, &monitor));

    EXPECT_EQ(V3f(mesher.Bounds.Min[0], mesher.Bounds.Min[1], mesher.Bounds.Min[2]), V3f(-2, -2, -2));
    EXPECT_EQ(V3f(mesher.Bounds.Max[0], mesher.Bounds.Max[1], mesher.Bounds.Max[2]), V3f(2, 12, 2));
    EXPECT_EQ(mesher.fMinRadius, 1.0f);
    ASSERT_EQ(grid.GetCountX(), 14u);
    ASSERT_EQ(grid.GetCountY(), 34u);
    ASSERT_EQ(grid.GetCountZ(), 14u);
    EXPECT_EQ(grid.GetOrigin(), V3f(-3.5f, -3.5f, -3.5f));
    EXPECT_EQ(grid.GetCellSize(), 0.5f);

    // Reached cells: the index box of the ends grown by radius + 2 cells.
    int nReached = 0, nFar = 0;
    for (int k = 0; k < 14; ++k) {
        for (int j = 0; j < 34; ++j) {
            for (int i = 0; i < 14; ++i) {
                const V3f c = grid.GetCellCenter(i, j, k);
                const float v = *grid.GetValuePtr(i, j, k);
                const bool bReached = i >= 3 && i <= 11 && k >= 3 && k <= 11 && j >= 3 && j <= 31;
                if (!bReached) {
                    EXPECT_EQ(v, SupportMesher::FarValue) << i << "," << j << "," << k;
                    ++nFar;
                    continue;
                }
                const double rho = std::hypot(double(c.X()), double(c.Z()));
                const double y = c.Y();
                const double expected = std::max(rho - 1.0, std::max(-0.0025 - y, y - 10.0025));
                EXPECT_NEAR(v, expected, 1e-5) << i << "," << j << "," << k;
                ++nReached;
            }
        }
    }
    EXPECT_GT(nReached, 0);
    EXPECT_GT(nFar, 0);
    EXPECT_EQ(monitor.nArgs, 1);  // edge 0 of 1
}

TEST(SupportMesherTest, SingleColumnMeshIsClosedOutwardAndSized)
{
    SingleColumn scene;
    SupportMesher mesher(scene.pGraph.get(), 1.0f);
    mesher.SetCellSize(0.125f);
    Grid grid;
    xgm::GSurface surface;
    ASSERT_TRUE(mesher.GenerateSolid(grid, nullptr));
    mesher.MeshGrid(grid, surface, nullptr);
    const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    ASSERT_GT(mesh.GetTriangleCount(), 0u);
    EXPECT_TRUE(supportforesttest::IsClosedManifold(mesh));
    const double dVolume = measuretest::SignedVolume(mesh);
    EXPECT_GT(dVolume, 0.0);
    EXPECT_NEAR(dVolume, M_PI * 10.0, 0.05 * M_PI * 10.0);
}

TEST(SupportMesherTest, ReductionTargets)
{
    EXPECT_EQ(SupportMesher::ReductionTarget(100000), 25000u);
    EXPECT_EQ(SupportMesher::ReductionTarget(99999), 49999u);
    EXPECT_EQ(SupportMesher::ReductionTarget(400000), 100000u);
}

TEST(SupportMesherTest, JobMeshesThenReducesKeepingTheSolidClosed)
{
    SingleColumn scene;
    SupportMesher mesher(scene.pGraph.get(), 1.0f);
    mesher.SetCellSize(0.125f);
    Grid grid;
    SupportMesher::Job job;
    job.pMesher = &mesher;
    job.pGrid = &grid;
    job.pTarget = std::make_shared<xgm::GSurface>();
    ASSERT_TRUE(SupportMesher::RunJob(job, nullptr));
    const unsigned nBefore = job.pTarget->GetMesh()->GetTriangleCount();
    const double dBefore = measuretest::SignedVolume(*job.pTarget->GetMesh());
    job.bReduce = true;
    CountingMonitor monitor;
    ASSERT_TRUE(SupportMesher::RunJob(job, &monitor));
    const xgm::VFTriangleMesh& mesh = *job.pTarget->GetMesh();
    EXPECT_LE(mesh.GetTriangleCount(), SupportMesher::ReductionTarget(nBefore));
    EXPECT_TRUE(supportforesttest::IsClosedManifold(mesh));
    EXPECT_NEAR(measuretest::SignedVolume(mesh), dBefore, 0.03 * dBefore);
    ASSERT_FALSE(monitor.vTexts.empty());
    EXPECT_EQ(monitor.vTexts.front(), "Reducing...");
}

// The radius of the column at height y: where the field crosses zero along
// +X from the axis point (ax, az) (bisection over [0, 10]).
float RadiusAt(const SupportMesher& mesher, const SupportPostGraph::Edge& edge, float y, float ax, float az)
{
    float lo = 0.0f, hi = 10.0f;
    if (mesher.SegmentValue(edge, V3f(ax, y, az)) >= 0.0f) {
        return 0.0f;
    }
    for (int n = 0; n < 60; ++n) {
        const float mid = 0.5f * (lo + hi);
        (mesher.SegmentValue(edge, V3f(ax + mid, y, az)) < 0.0f ? lo : hi) = mid;
    }
    return lo;
}

// A foot: ground node (0, 0, 0) radius 2 below a post node (0, 10, 0)
// radius 1 without parents, so its top moves to (0, 11, 0); unit scale 1.
TEST(SupportMesherTest, FootKeepsItsBaseRadiusThenFlares)
{
    auto pGraph = MakeGraph();
    NodeHandle hTop = pGraph->AddNode(V3f(0, 10, 0), 1.0f);
    NodeHandle hGround = AddLinked(*pGraph, hTop, V3f(0, 0, 0), 2.0f);
    hGround->bIsGround = true;
    SupportMesher mesher(pGraph.get(), 1.0f);
    const SupportPostGraph::Edge edge = pGraph->vEdges.front();
    const float B = 2.0f, U = 1.0f, H = 11.0f;

    struct Case
    {
        float t;
        float fExpected;
    };
    const auto flare = [&](float t) {
        const float w = std::sqrt((t - 0.3f) / 0.7f);
        return (1.0f - w) * B + w * U;
    };
    const Case cases[] = {
        {0.02f, B},  // the first half millimetre
        {0.2f, B},
        {0.3f, B},  // no step where the flare starts
        {0.31f, flare(0.31f)},
        {0.65f, flare(0.65f)},
        {0.99f, flare(0.99f)},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(RadiusAt(mesher, edge, c.t * H, 0, 0), c.fExpected, 2e-3) << "t " << c.t;
    }
    // The top overshoots by 0.0025 U; the ground end does not.
    EXPECT_LT(mesher.SegmentValue(edge, V3f(0, H + 0.002f, 0)), 0.0f);
    EXPECT_GT(mesher.SegmentValue(edge, V3f(0, H + 0.003f, 0)), 0.0f);
    EXPECT_GT(mesher.SegmentValue(edge, V3f(0, -0.0001f, 0)), 0.0f);
}

// A foot less than half a millimetre tall (unit scale 10: a scene unit is
// 10 mm) is a vertical cylinder of the ground node's radius over the ground
// node, however its top leans.
TEST(SupportMesherTest, ShortFootIsAStraightCylinder)
{
    auto pGraph = MakeGraph();
    NodeHandle hTop = pGraph->AddNode(V3f(0.01f, 0.02f, 0), 0.01f);
    NodeHandle hGround = AddLinked(*pGraph, hTop, V3f(0, 0, 0), 0.2f);
    hGround->bIsGround = true;
    SupportMesher mesher(pGraph.get(), 10.0f);
    const SupportPostGraph::Edge edge = pGraph->vEdges.front();
    for (float y : {0.002f, 0.015f, 0.025f}) {
        EXPECT_NEAR(RadiusAt(mesher, edge, y, 0, 0), 0.2f, 1e-4) << y;
        EXPECT_NEAR(mesher.SegmentValue(edge, V3f(0, y, 0.2f)), 0.0f, 1e-5) << y;
    }
}

// A foot whose post continues up and sideways: its top lies along the post
// above, |p1 - p0| + U from the ground node.
TEST(SupportMesherTest, FootTopFollowsThePostAbove)
{
    auto pGraph = MakeGraph();
    NodeHandle hAbove = pGraph->AddNode(V3f(6, 18, 0), 1.0f);
    NodeHandle hTop = AddLinked(*pGraph, hAbove, V3f(0, 10, 0), 1.0f);
    NodeHandle hGround = AddLinked(*pGraph, hTop, V3f(0, 0, 0), 2.0f);
    hGround->bIsGround = true;
    SupportMesher mesher(pGraph.get(), 1.0f);
    const SupportPostGraph::Edge edge = pGraph->vEdges.back();
    // Direction (6, 8, 0) / 10; top = (0.6, 0.8, 0) * 11 = (6.6, 8.8, 0).
    const V3f vTop(6.6f, 8.8f, 0.0f);
    // At 90 % of its height the column is centred on the moved axis.
    const float y = 0.9f * vTop.Y();
    const float ax = 0.9f * vTop.X();
    const float w = std::sqrt(0.6f / 0.7f);
    EXPECT_LT(mesher.SegmentValue(edge, V3f(ax, y, 0)), -0.8f);
    EXPECT_NEAR(RadiusAt(mesher, edge, y, ax, 0), (1.0f - w) * 2.0f + w * 1.0f, 1e-3);
    EXPECT_GT(mesher.SegmentValue(edge, V3f(0, 8.7f, 0)), 0.0f);  // the old, straight top is outside
}

TEST(SupportMesherTest, CapsOvershootExceptAtGroundObjectAndTip)
{
    struct Case
    {
        const char* pName;
        bool bLowerGround, bLowerObject, bUpperTip;
        float fUnitScale;
        float fLowerCap, fUpperCap;
    };
    // Radii: lower 1, upper 0.5; the segment runs from y 2 to y 6 (a slant
    // keeps it off the foot rule unless the lower end is ground).
    const Case cases[] = {
        {"plain", false, false, false, 1.0f, 2.0f - 0.0025f, 6.0f + 0.00125f},
        {"plain, unit scale 10", false, false, false, 10.0f, 2.0f - 0.025f, 6.0f + 0.0125f},
        {"object below", false, true, false, 1.0f, 2.0f, 6.0f + 0.00125f},
        {"tip above", false, false, true, 1.0f, 2.0f - 0.0025f, 6.0f},
        {"ground below, tip above", true, false, true, 1.0f, 2.0f, 6.0f},
    };
    for (const Case& c : cases) {
        auto pGraph = MakeGraph();
        NodeHandle hUpper = pGraph->AddNode(V3f(0, 6, 0), 0.5f);
        NodeHandle hLower = AddLinked(*pGraph, hUpper, V3f(0, 2, 0), 1.0f);
        hLower->bIsGround = c.bLowerGround;
        hLower->bIsObject = c.bLowerObject;
        hUpper->bIsTip = c.bUpperTip;
        SupportMesher mesher(pGraph.get(), c.fUnitScale);
        const SupportPostGraph::Edge edge = pGraph->vEdges.front();
        const float d = 1e-4f;
        EXPECT_GT(mesher.SegmentValue(edge, V3f(0, c.fLowerCap - d, 0)), 0.0f) << c.pName;
        EXPECT_LT(mesher.SegmentValue(edge, V3f(0, c.fLowerCap + d, 0)), 0.0f) << c.pName;
        EXPECT_LT(mesher.SegmentValue(edge, V3f(0, c.fUpperCap - d, 0)), 0.0f) << c.pName;
        EXPECT_GT(mesher.SegmentValue(edge, V3f(0, c.fUpperCap + d, 0)), 0.0f) << c.pName;
    }
}

TEST(SupportMesherTest, LevelSegmentIsADiscOfTheMeanRadius)
{
    auto pGraph = MakeGraph();
    NodeHandle hA = pGraph->AddNode(V3f(0, 3, 0), 1.0f);
    AddLinked(*pGraph, hA, V3f(4, 3, 0), 2.0f);
    SupportMesher mesher(pGraph.get(), 1.0f);
    const SupportPostGraph::Edge edge = pGraph->vEdges.front();
    // Axis point at the middle (2, 3, 0), radius 1.5, between the caps.
    EXPECT_NEAR(RadiusAt(mesher, edge, 3.0f, 2.0f, 0.0f), 1.5f, 1e-4);
    EXPECT_GT(mesher.SegmentValue(edge, V3f(2, 3.01f, 0)), 0.0f);
}

TEST(SupportMesherTest, WideGraphsAreCappedAcrossAndInTotal)
{
    // 8000 units across with cell 0.5 would need 16000 cells: the cell
    // becomes the extent / 2048.
    auto pGraph = MakeGraph();
    NodeHandle hA = pGraph->AddNode(V3f(0, 1, 0), 1.0f);
    AddLinked(*pGraph, hA, V3f(7996, 0, 0), 1.0f);
    SupportMesher wide(pGraph.get(), 1.0f);
    wide.SetCellSize(0.5f);
    Grid grid;
    ASSERT_TRUE(wide.GenerateSolid(grid, nullptr));
    EXPECT_FLOAT_EQ(grid.GetCellSize(), 8000.0f / 2048.0f);
    EXPECT_EQ(grid.GetCountX(), 2048u + 6u);

    // A tall column at a fine cell would need 14 x 400006 x 14 cells: the
    // total is bounded by growing the cell.
    auto pTall = MakeGraph();
    NodeHandle hTop = pTall->AddNode(V3f(0, 100000, 0), 1.0f);
    AddLinked(*pTall, hTop, V3f(0, 0, 0), 1.0f);
    SupportMesher tall(pTall.get(), 1.0f);
    tall.SetCellSize(0.25f);
    tall.SetMaxCellCount(1000000);
    ASSERT_TRUE(tall.GenerateSolid(grid, nullptr));
    const uint64_t nTotal = uint64_t(grid.GetCountX()) * grid.GetCountY() * grid.GetCountZ();
    EXPECT_LE(nTotal, 1000000u);
    EXPECT_GT(grid.GetCellSize(), 0.25f);
    EXPECT_EQ(grid.GetValues().size(), nTotal);
}

TEST(SupportMesherTest, InputWithoutAGridEndsWithAMessageAndAnEmptyMesh)
{
    struct Case
    {
        const char* pName;
        std::function<void(SupportPostGraph&)> fBuild;
        float fCellSize;
    };
    const Case cases[] = {
        {"no segment", [](SupportPostGraph&) {}, 0.5f},
        {"zero radius with the automatic cell",
         [](SupportPostGraph& g) {
             NodeHandle h = g.AddNode(V3f(0, 1, 0), 0.0f);
             AddLinked(g, h, V3f(0, 0, 0), 1.0f);
         },
         -1.0f},
        {"a node height that is not finite",
         [](SupportPostGraph& g) {
             NodeHandle h = g.AddNode(V3f(0, INFINITY, 0), 1.0f);
             AddLinked(g, h, V3f(0, 0, 0), 1.0f);
         },
         0.5f},
    };
    for (const Case& c : cases) {
        auto pGraph = MakeGraph();
        c.fBuild(*pGraph);
        SupportMesher mesher(pGraph.get(), 1.0f);
        mesher.SetCellSize(c.fCellSize);
        SupportMesher::Job job;
        Grid grid;
        job.pMesher = &mesher;
        job.pGrid = &grid;
        job.pTarget = std::make_shared<xgm::GSurface>();
        // The target held a mesh before: it is replaced by an empty one.
        voxeltest::AppendBox(*job.pTarget->GetMesh(), V3f(0, 0, 0), V3f(1, 1, 1), false);
        xgm::DebugOutputCapture capture;
        EXPECT_FALSE(SupportMesher::RunJob(job, nullptr)) << c.pName;
        EXPECT_FALSE(mesher.GetLastError().empty()) << c.pName;
        EXPECT_NE(capture.Text().find(mesher.GetLastError()), std::string::npos) << c.pName;
        EXPECT_TRUE(grid.GetValues().empty()) << c.pName;
        EXPECT_EQ(job.pTarget->GetMesh()->GetTriangleCount(), 0u) << c.pName;
        job.bReduce = true;
        EXPECT_TRUE(SupportMesher::RunJob(job, nullptr)) << c.pName;
        EXPECT_EQ(job.pTarget->GetMesh()->GetTriangleCount(), 0u) << c.pName;
    }
}

// Feet, posts and a tip of a small tree mesh into one closed outward solid.
TEST(SupportMesherTest, TreeOfPostsMeshesIntoOneClosedSolid)
{
    auto pGraph = MakeGraph();
    NodeHandle hTipA = pGraph->AddNode(V3f(-3, 20, 0), 0.3f);
    hTipA->bIsTip = true;
    NodeHandle hTipB = pGraph->AddNode(V3f(3, 20, 1), 0.3f);
    hTipB->bIsTip = true;
    NodeHandle hA = AddLinked(*pGraph, hTipA, V3f(-3, 18, 0), 1.0f);
    NodeHandle hB = AddLinked(*pGraph, hTipB, V3f(3, 18, 1), 1.0f);
    NodeHandle hJoin = AddLinked(*pGraph, hA, V3f(0, 12, 0.5f), 1.0f);
    pGraph->AddEdge(hB, hJoin, false);
    pGraph->Link(hB, hJoin);
    NodeHandle hFootTop = AddLinked(*pGraph, hJoin, V3f(0, 1, 0.5f), 1.0f);
    NodeHandle hGround = AddLinked(*pGraph, hFootTop, V3f(0, 0, 0.5f), 2.5f);
    hGround->bIsGround = true;

    std::vector<SupportPostGraph::NodeChain> vChains;
    pGraph->ExtractNodeChains(vChains);
    std::vector<SupportPostGraph::Edge> vEdges;
    for (const auto& chain : vChains) {
        for (size_t k = 0; k + 1 < chain.size(); ++k) {
            vEdges.push_back(SupportPostGraph::Edge{chain[k], chain[k + 1], -1, 0});
        }
    }
    SupportMesher mesher(pGraph.get(), 1.0f);
    mesher.SetEdges(vEdges);
    mesher.SetCellSize(0.25f);
    Grid grid;
    xgm::GSurface surface;
    ASSERT_TRUE(mesher.GenerateSolid(grid, nullptr));
    mesher.MeshGrid(grid, surface, nullptr);
    const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    EXPECT_TRUE(supportforesttest::IsClosedManifold(mesh));
    EXPECT_GT(measuretest::SignedVolume(mesh), 0.0);
    // Its base is the foot's disc, standing on the plate.
    const Wm4::AxisAlignedBox3f box = mesh.GetBounds();
    EXPECT_NEAR(box.Min[1], 0.0f, 0.25f);
    EXPECT_NEAR(box.Max[0] - box.Min[0], 8.0f, 0.6f);
}

}  // namespace
