#include "Operators/MeshPlaneCutRoutines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "UVLayerTestUtil.h"
#include "VFTriangleMeshEditTestUtil.h"
#include "VFTriangleMeshTestUtil.h"
#include "mesh/changes/FaceGroupChange.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/UVLayerMesh.h"

namespace xgm {
namespace {

// ---- FindNestedLoops ----------------------------------------------------------------------

typedef std::vector<Wm4::Vector2d> Loop;

// A counter-clockwise square of half-width h centred at (cx, cy).
Loop Square(double cx, double cy, double h)
{
    return {Wm4::Vector2d(cx - h, cy - h), Wm4::Vector2d(cx + h, cy - h), Wm4::Vector2d(cx + h, cy + h),
            Wm4::Vector2d(cx - h, cy + h)};
}

// A U open upwards: its notch spans 2 < x < 4, y > 2.
Loop UShape()
{
    return {Wm4::Vector2d(0, 0), Wm4::Vector2d(6, 0), Wm4::Vector2d(6, 6), Wm4::Vector2d(4, 6),
            Wm4::Vector2d(4, 2), Wm4::Vector2d(2, 2), Wm4::Vector2d(2, 6), Wm4::Vector2d(0, 6)};
}

struct ExpectedSet
{
    std::vector<int> vLoops;
    std::vector<std::vector<int>> vLayers;
};

struct NestingCase
{
    const char* pName;
    std::vector<Loop> vLoops;
    std::vector<ExpectedSet> vSets;
};

class FindNestedLoopsTest : public ::testing::TestWithParam<NestingCase>
{
};

TEST_P(FindNestedLoopsTest, SortsLoopsIntoLayeredSets)
{
    const NestingCase& c = GetParam();
    std::vector<NestedLoopSet> vSets;
    FindNestedLoops(c.vLoops, vSets);
    ASSERT_EQ(vSets.size(), c.vSets.size());
    for (size_t i = 0; i < vSets.size(); ++i) {
        EXPECT_EQ(vSets[i].vLoops, c.vSets[i].vLoops) << "set " << i;
        EXPECT_EQ(vSets[i].vLayers, c.vSets[i].vLayers) << "set " << i;
        // Every loop of the layers has its layer as its depth.
        std::map<int, int> mDepths;
        for (size_t k = 0; k < vSets[i].vLayers.size(); ++k) {
            for (int nLoop : vSets[i].vLayers[k]) {
                mDepths[nLoop] = static_cast<int>(k);
            }
        }
        EXPECT_EQ(vSets[i].mLoopDepth, mDepths) << "set " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Loops, FindNestedLoopsTest,
    ::testing::Values(
        NestingCase{"none", {}, {}},
        NestingCase{"one", {Square(0, 0, 1)}, {{{0}, {{0}}}}},
        NestingCase{"two disjoint squares", {Square(0, 0, 1), Square(5, 0, 1)}, {{{0}, {{0}}}, {{1}, {{1}}}}},
        NestingCase{"three nested squares",
                    {Square(0, 0, 3), Square(0, 0, 2), Square(0, 0, 1)},
                    {{{1, 2, 0}, {{0}, {1}, {2}}}}},
        NestingCase{"nested squares listed inside out",
                    {Square(0, 0, 1), Square(0, 0, 2), Square(0, 0, 3)},
                    {{{0, 1, 2}, {{2}, {1}, {0}}}}},
        NestingCase{"two holes, an island in the first",
                    {Square(0, 0, 10), Square(-4, 0, 3), Square(4, 0, 3), Square(-4, 0, 1)},
                    {{{1, 2, 3, 0}, {{0}, {1, 2}, {3}}}}},
        NestingCase{"two outer squares with a hole each",
                    {Square(0, 0, 2), Square(10, 0, 2), Square(10, 0, 1), Square(0, 0, 1)},
                    {{{3, 0}, {{0}, {3}}}, {{2, 1}, {{1}, {2}}}}},
        // Containment of every point is not transitive: a square across the
        // notch of a U lies inside the U, and a square inside it lies in the
        // notch, outside the U. With the U as the only outer loop the small
        // square still joins its set, untested; with a second outer loop it
        // is tested, fails, and ends up in no set.
        NestingCase{"a loop in the notch of the only outer loop",
                    {UShape(), Square(3, 4, 1.5), Square(3, 4, 0.5)},
                    {{{1, 2, 0}, {{0}, {1}, {2}}}}},
        NestingCase{"a loop in the notch with a second outer loop",
                    {UShape(), Square(3, 4, 1.5), Square(3, 4, 0.5), Square(20, 0, 1)},
                    {{{1, 0}, {{0}, {1}}}, {{3}, {{3}}}}},
        // Loops on top of each other do not contain each other's corners.
        NestingCase{"coincident loops", {Square(0, 0, 1), Square(0, 0, 1)}, {{{0}, {{0}}}, {{1}, {{1}}}}},
        NestingCase{"coincident loops inside an outer loop",
                    {Square(0, 0, 5), Square(0, 0, 1), Square(0, 0, 1)},
                    {{{1, 2, 0}, {{0}, {1, 2}}}}},
        // A loop without points lies inside every loop.
        NestingCase{"an empty loop", {Square(0, 0, 1), Loop()}, {{{1, 0}, {{0}, {1}}}}}),
    [](const ::testing::TestParamInfo<NestingCase>& info) {
        std::string sName = info.param.pName;
        std::replace_if(sName.begin(), sName.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return sName;
    });

// ---- RemapGroupsBehindPlane -----------------------------------------------------------------

// Four triangles in the plane x = 0 whose centroids lie at z = 1, 0, -1 and
// -2, in groups 1, 1, 2 and 3.
struct RegroupFixture
{
    RegroupFixture()
    {
        const float zs[4] = {1.0f, 0.0f, -1.0f, -2.0f};
        const unsigned groups[4] = {1, 1, 2, 3};
        for (int i = 0; i < 4; ++i) {
            const float y = 3.0f * static_cast<float>(i);
            const unsigned a = mesh.AppendVertex(Wm4::Vector3f(0.0f, y, zs[i] - 1.0f));
            const unsigned b = mesh.AppendVertex(Wm4::Vector3f(0.0f, y + 1.0f, zs[i]));
            const unsigned c = mesh.AppendVertex(Wm4::Vector3f(0.0f, y, zs[i] + 1.0f));
            mesh.AppendTriangleInGroup(a, b, c, groups[i], groups[i]);
        }
        // Groups 1 and 2 have new ids; group 3 has none.
        groupMap.SetMode(IDMap::Sparse);
        groupMap.SetMapping(1, 10);
        groupMap.SetMapping(2, 7);
    }

    std::vector<unsigned> Groups() const
    {
        std::vector<unsigned> v;
        for (unsigned t = 0; t < 4; ++t) {
            v.push_back(mesh.GetTriangleGroup(t));
        }
        return v;
    }

    VFTriangleMesh mesh;
    IDMap groupMap;
    Frame3f plane;  // origin at 0, Z up
};

TEST(RemapGroupsBehindPlaneTest, RecordsTheTrianglesNotInFrontWithoutApplyingThem)
{
    RegroupFixture f;
    auto pChange = std::make_shared<FaceGroupChange>();
    std::vector<GroupSide> vTargets = {{99, 5}};  // kept: the routine appends
    RemapGroupsBehindPlane(f.mesh, f.plane, f.groupMap, pChange, vTargets);

    // Triangle 0 is in front; 1 lies on the plane and moves; 3's group has no new id.
    ASSERT_EQ(pChange->GetEntries().size(), 2u);
    EXPECT_EQ(pChange->GetEntries()[0].tID, 1u);
    EXPECT_EQ(pChange->GetEntries()[0].nOldGroupID, 1);
    EXPECT_EQ(pChange->GetEntries()[0].nNewGroupID, 10);
    EXPECT_EQ(pChange->GetEntries()[1].tID, 2u);
    EXPECT_EQ(pChange->GetEntries()[1].nNewGroupID, 7);
    ASSERT_EQ(vTargets.size(), 3u);
    EXPECT_EQ(vTargets[1].nGroupID, 7);
    EXPECT_EQ(vTargets[1].nSide, 0);
    EXPECT_EQ(vTargets[2].nGroupID, 10);
    EXPECT_EQ(vTargets[2].nSide, 0);
    EXPECT_EQ(f.Groups(), (std::vector<unsigned>{1, 1, 2, 3}));

    // Applied and reverted, the groups come back as they were.
    pChange->Apply(f.mesh, true);
    EXPECT_EQ(f.Groups(), (std::vector<unsigned>{1, 10, 7, 3}));
    pChange->Apply(f.mesh, false);
    EXPECT_EQ(f.Groups(), (std::vector<unsigned>{1, 1, 2, 3}));
}

TEST(RemapGroupsBehindPlaneTest, FollowsThePlaneFrame)
{
    RegroupFixture f;
    // The plane z = -1.5 facing down: only triangle 3 (z = -2) is in front.
    f.plane.SetOrigin(Wm4::Vector3f(0.0f, 0.0f, -1.5f));
    f.plane.AlignZAxis(Wm4::Vector3f(0.0f, 0.0f, -1.0f));
    f.groupMap.SetMapping(3, 4);
    auto pChange = std::make_shared<FaceGroupChange>();
    std::vector<GroupSide> vTargets;
    RemapGroupsBehindPlane(f.mesh, f.plane, f.groupMap, pChange, vTargets);
    ASSERT_EQ(pChange->GetEntries().size(), 3u);
    EXPECT_EQ(pChange->GetEntries()[2].tID, 2u);
    ASSERT_EQ(vTargets.size(), 2u);
    EXPECT_EQ(vTargets[0].nGroupID, 7);
    EXPECT_EQ(vTargets[1].nGroupID, 10);
}

// ---- TryFlipCutEdge ---------------------------------------------------------------------------

// Two triangles (a, b, p1) and (b, a, p2) on the edge a-b; a is on the cut.
struct FlipFixture
{
    explicit FlipFixture(const Wm4::Vector3f& vP2 = Wm4::Vector3f(0.0f, -0.3f, 0.0f),
                         const Wm4::Vector3f& vP1 = Wm4::Vector3f(0.0f, 0.3f, 0.0f))
    {
        a = mesh.AppendVertex(Wm4::Vector3f(-1.0f, 0.0f, 0.0f));
        b = mesh.AppendVertex(Wm4::Vector3f(1.0f, 0.0f, 0.0f));
        p1 = mesh.AppendVertex(vP1);
        p2 = mesh.AppendVertex(vP2);
        mesh.AppendTriangle(a, b, p1);
        mesh.AppendTriangle(b, a, p2);
    }

        meshtest::InspectableMesh mesh;
    unsigned a, b, p1, p2;
    // The plane x = -1 through a.
    CutPlane plane{Wm4::Vector3f(1.0f, 0.0f, 0.0f), -1.0f};
};

TEST(TryFlipCutEdgeTest, FlipsAThinPairIntoAFatOne)
{
    FlipFixture f;
    EXPECT_TRUE(TryFlipCutEdge(f.mesh, nullptr, f.plane, {f.a}, f.a, f.b));
    EXPECT_EQ(f.mesh.FindEdge(f.a, f.b), IMesh::InvalidID);
    EXPECT_NE(f.mesh.FindEdge(f.p1, f.p2), IMesh::InvalidID);
    EXPECT_TRUE(meshtest::CheckMeshConsistency(f.mesh));
    EXPECT_TRUE(edittest::IsOrientedManifold(edittest::TriangleList(f.mesh), false));
}

struct RefusalCase
{
    const char* pName;
    Wm4::Vector3f vP1, vP2;
    std::function<void(FlipFixture&, std::vector<unsigned>& vCut, unsigned& vB)> setUp;
};

class TryFlipCutEdgeRefusalTest : public ::testing::TestWithParam<RefusalCase>
{
};

TEST_P(TryFlipCutEdgeRefusalTest, ChangesNothing)
{
    const RefusalCase& c = GetParam();
    FlipFixture f(c.vP2, c.vP1);
    std::vector<unsigned> vCut = {f.a};
    unsigned vB = f.b;
    c.setUp(f, vCut, vB);
    std::sort(vCut.begin(), vCut.end());
    const std::vector<edittest::Tri> vBefore = edittest::TriangleList(f.mesh);
    EXPECT_FALSE(TryFlipCutEdge(f.mesh, nullptr, f.plane, vCut, f.a, vB));
    EXPECT_EQ(edittest::TriangleList(f.mesh), vBefore);
}

const Wm4::Vector3f kThinP1(0.0f, 0.3f, 0.0f);
const Wm4::Vector3f kThinP2(0.0f, -0.3f, 0.0f);
void NoChange(FlipFixture&, std::vector<unsigned>&, unsigned&) {}

INSTANTIATE_TEST_SUITE_P(
    Rules, TryFlipCutEdgeRefusalTest,
    ::testing::Values(
        RefusalCase{"the neighbour is on the cut", kThinP1, kThinP2,
                    [](FlipFixture& f, std::vector<unsigned>& vCut, unsigned&) { vCut = {f.a, f.b}; }},
        RefusalCase{"no edge", kThinP1, kThinP2,
                    [](FlipFixture& f, std::vector<unsigned>&, unsigned& vB) {
                        vB = f.mesh.AppendVertex(Wm4::Vector3f(5.0f, 5.0f, 0.0f));
                    }},
        RefusalCase{"a boundary edge", kThinP1, kThinP2,
                    [](FlipFixture& f, std::vector<unsigned>&, unsigned& vB) { vB = f.p1; }},
        RefusalCase{"a non-manifold edge", kThinP1, kThinP2,
                    [](FlipFixture& f, std::vector<unsigned>&, unsigned&) {
                        const unsigned p3 = f.mesh.AppendVertex(Wm4::Vector3f(0.0f, 0.0f, 1.0f));
                        f.mesh.AppendTriangle(f.a, f.b, p3);
                    }},
        // p1 on the cut: the flip would join p2 to it, and p2 lies nearer the
        // plane x = 0 than b does.
        RefusalCase{"the joined vertex is nearer the plane", kThinP1, kThinP2,
                    [](FlipFixture& f, std::vector<unsigned>& vCut, unsigned&) {
                        vCut = {f.a, f.p1};
                        f.plane = CutPlane{Wm4::Vector3f(1.0f, 0.0f, 0.0f), 0.0f};
                    }},
        RefusalCase{"the shape gets worse", Wm4::Vector3f(0.0f, 2.0f, 0.0f), Wm4::Vector3f(0.0f, -2.0f, 0.0f),
                    NoChange},
        // The pair folds along a-b: flipped, its normals would turn about 41 degrees.
        RefusalCase{"the normals would turn too far", kThinP1, Wm4::Vector3f(0.0f, -0.3f, 0.5f), NoChange},
        // Two facets of a 16-sided cylinder meet at a-b, 22.5 degrees apart:
        // the normals would turn about 11 degrees, but the flip would cut the
        // crease's corner off.
        RefusalCase{"the pair meets at a crease", kThinP1, Wm4::Vector3f(0.0f, -0.27716f, 0.11481f), NoChange},
        // Two facets of a 64-sided cylinder, 5.625 degrees apart: the
        // coarsest crease a CAD model keeps.
        RefusalCase{"the pair meets at the crease of a 64 sided cylinder", kThinP1,
                    Wm4::Vector3f(0.0f, -0.298555f, 0.029405f), NoChange}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) {
        std::string sName = info.param.pName;
        std::replace(sName.begin(), sName.end(), ' ', '_');
        std::replace(sName.begin(), sName.end(), '-', '_');
        return sName;
    });

TEST(TryFlipCutEdgeTest, TheJoinedVertexMayLieAsFarFromThePlaneAsTheNeighbour)
{
    // As the refusal above, with the plane at x = 0.6: b lies 0.4 from it, p2 0.6.
    FlipFixture f;
    f.plane = CutPlane{Wm4::Vector3f(1.0f, 0.0f, 0.0f), 0.6f};
    std::vector<unsigned> vCut = {f.a, f.p1};
    std::sort(vCut.begin(), vCut.end());
    EXPECT_TRUE(TryFlipCutEdge(f.mesh, nullptr, f.plane, vCut, f.a, f.b));
}

// A sliver a millionth of the edge wide beside a crease: the flip moves the
// surface by no more than that, and takes the sliver away.
TEST(TryFlipCutEdgeTest, ASliverBesideACreaseFlips)
{
    FlipFixture f(Wm4::Vector3f(0.0f, -0.27716f, 0.11481f), Wm4::Vector3f(0.0f, 1e-6f, 0.0f));
    EXPECT_TRUE(TryFlipCutEdge(f.mesh, nullptr, f.plane, {f.a}, f.a, f.b));
    EXPECT_NE(f.mesh.FindEdge(f.p1, f.p2), IMesh::InvalidID);
}

// Neighbours of a dense curved surface (a 20k-triangle sphere's meet at 1.8
// to 3.6 degrees) flip as the normal rule lets them; the flip moves the
// surface by a hundredth of the edge.
TEST(TryFlipCutEdgeTest, APairOfACurvedSurfaceFlips)
{
    for (const float fDegrees : {0.5f, 1.8f, 3.6f, 4.4f}) {
        SCOPED_TRACE(fDegrees);
        const float t = fDegrees * 3.14159265f / 180.0f;
        FlipFixture f(Wm4::Vector3f(0.0f, -0.3f * std::cos(t), 0.3f * std::sin(t)));
        EXPECT_TRUE(TryFlipCutEdge(f.mesh, nullptr, f.plane, {f.a}, f.a, f.b));
        EXPECT_NE(f.mesh.FindEdge(f.p1, f.p2), IMesh::InvalidID);
    }
}

// A flat pair whose corners are off their plane by float rounding flips.
TEST(TryFlipCutEdgeTest, AFlatPairWithRoundedCornersFlips)
{
    FlipFixture f(Wm4::Vector3f(0.0f, -0.3f, 1e-7f), Wm4::Vector3f(0.0f, 0.3f, -1e-7f));
    EXPECT_TRUE(TryFlipCutEdge(f.mesh, nullptr, f.plane, {f.a}, f.a, f.b));
}

TEST(TryFlipCutEdgeTest, FlipsTheUVLayerAlong)
{
    FlipFixture f;
    uvtest::TestLayer layer;
    uvtest::BuildChartLayer(f.mesh, layer, {0, 0});
    ASSERT_TRUE(layer.CheckConsistency());
    EXPECT_TRUE(TryFlipCutEdge(f.mesh, &layer, f.plane, {f.a}, f.a, f.b));
    EXPECT_NE(f.mesh.FindEdge(f.p1, f.p2), IMesh::InvalidID);
    EXPECT_TRUE(layer.CheckConsistency());
}

TEST(TryFlipCutEdgeTest, ASeamInTheUVLayerAnswersTrueAndFlipsNothing)
{
    FlipFixture f;
    uvtest::TestLayer layer;
    uvtest::BuildChartLayer(f.mesh, layer, {0, 1});
    const std::vector<edittest::Tri> vBefore = edittest::TriangleList(f.mesh);
    EXPECT_TRUE(TryFlipCutEdge(f.mesh, &layer, f.plane, {f.a}, f.a, f.b));
    EXPECT_EQ(edittest::TriangleList(f.mesh), vBefore);
    EXPECT_TRUE(layer.CheckConsistency());
}

}  // namespace
}  // namespace xgm
