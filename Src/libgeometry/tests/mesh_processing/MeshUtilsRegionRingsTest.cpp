// Surroundings of regions: boundary spans, triangles below a plane, rings
// around a region and their fronts, farthest vertices, non-manifold edge
// chains, and the graph adaptors and id filters.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "RegionTestUtil.h"
#include "VFTriangleMeshTestUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtils.h"
#include "platform/DebugOutput.h"

namespace {

using meshtest::InspectableMesh;
using regiontest::GridBlock;
using regiontest::GridVertex;
using xgm::IMesh;

// Builds small grids, fans, tubes and walled grids whose answers can be counted by hand, runs the
// region queries on them and compares the results with those counts. No state passes between the
// tests, so they can run in any order. Where a result is compared as a vector without sorting, its
// order is part of what is checked; where start or direction is free, the test sorts it or accepts
// both directions. EdgeNeighbours works out an expected ring by brute force, and AddWalls makes
// the non-manifold edges for the chain tests. The ring tests with fronts also read the captured
// debug output, because an assertion there shows up as text.
TEST(RegionGraphAdaptors, ReadTheMesh)
{
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 2, 2);
    const unsigned vCentre = GridVertex(2, 1, 1);
    // The grid lies flat in z, so a normal along y can only be read back if it comes from the
    // stored vertex normal and not from the geometry.
    mesh.SetNormal(vCentre, Wm4::Vector3f(0, 1, 0));

    for (bool bOrdered : {false, true}) {
        xgm::MeshOneRingSource rings(&mesh, bOrdered);
        EXPECT_EQ(rings.IsOrdered(), bOrdered);
        EXPECT_EQ(rings.GetMaxID(), mesh.GetMaxVertexID());
        std::vector<unsigned> vRing = {99};  // replaced, not appended to
        rings.GetNeighbours(vCentre, vRing);
        std::vector<unsigned> vExpected;
        mesh.GetVertexOneRing(vCentre, vExpected, bOrdered);
        // The vectors are compared element by element, so the adaptor must return the same
        // sequence as GetVertexOneRing in both modes, not just the same set.
        EXPECT_EQ(vRing, vExpected);
        // An interior grid vertex has four neighbours along the axes and two across the cell
        // diagonals.
        EXPECT_EQ(vRing.size(), 6u);
    }

    xgm::MeshPositionSource positions(&mesh);
    EXPECT_EQ(positions.GetMaxID(), mesh.GetMaxVertexID());
    Wm4::Vector3f p;
    Wm4::Vector3f n;
    positions.GetPosition(vCentre, p, &n);
    EXPECT_EQ(p, Wm4::Vector3f(1, 1, 0));
    EXPECT_EQ(n, Wm4::Vector3f(0, 1, 0));
}

TEST(TriangleRecord, OtherCornersInCornerAndWindingOrder)
{
    xgm::VFTriangleMesh::Triangle tri;
    tri.nVertices[0] = 10;
    tri.nVertices[1] = 11;
    tri.nVertices[2] = 12;
    struct Case
    {
        unsigned a;
        unsigned nFirst, nSecond;              // corner order
        unsigned nCyclicFirst, nCyclicSecond;  // winding order after a
    };
    // Only the middle corner tells the two orders apart: for 11, corner order gives 10, 12, while
    // going round the triangle after 11 gives 12, 10. For 10 and 12 both orders agree.
    const Case cases[] = {{10, 11, 12, 11, 12}, {11, 10, 12, 12, 10}, {12, 10, 11, 10, 11}};
    for (const Case& c : cases) {
        unsigned p = 0;
        unsigned q = 0;
        EXPECT_TRUE(tri.GetOtherVertices(c.a, p, q));
        EXPECT_EQ(p, c.nFirst) << c.a;
        EXPECT_EQ(q, c.nSecond) << c.a;
        EXPECT_TRUE(tri.GetOtherVerticesCyclic(c.a, p, q));
        EXPECT_EQ(p, c.nCyclicFirst) << c.a;
        EXPECT_EQ(q, c.nCyclicSecond) << c.a;
    }
    unsigned p = 0;
    unsigned q = 0;
    // An id that is not a corner is reported by the return value alone; nothing is expected of p
    // and q then.
    EXPECT_FALSE(tri.GetOtherVertices(13, p, q));
    EXPECT_FALSE(tri.GetOtherVerticesCyclic(13, p, q));
}

TEST(RegionIDFilters, OutsideTheSetAndBoundaryEdges)
{
    const std::set<unsigned> region = {2, 5};
    // The filter accepts ids outside the set, so passing a region lets a search run through
    // everything but that region.
    InSetValidityFunction outside(&region);
    EXPECT_FALSE(outside.IsValid(2));
    EXPECT_TRUE(outside.IsValid(3));

    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 1, 1);
    // The one cell is cut along 0-3, so the diagonal has a triangle on both sides, while side 0-1
    // has one and counts as boundary.
    MU_IsBoundaryEdge boundary(&mesh);
    const unsigned eSide = mesh.FindEdge(0, 1);
    const unsigned eDiagonal = mesh.FindEdge(0, 3);
    EXPECT_TRUE(boundary.IsValid(eSide));
    EXPECT_FALSE(boundary.IsValid(eDiagonal));
}

// Spans of the 8-vertex boundary loop of a 2 x 2 grid, by marked loop positions.
struct SpanCase
{
    const char* pName;
    std::vector<size_t> vMarked;
    // Each span follows the loop's direction, so a run across the end of the list starts before
    // the wrap: marks 0, 3, 4, 7 give {3, 4} and {7, 0}.
    std::vector<std::vector<size_t>> vSpans;  // as loop positions
    // A fully marked loop has no gap to start a span at; it is returned among the whole loops and
    // adds no span.
    bool bWhole;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter, so it
// must stay in the same namespace as SpanCase.
void PrintTo(const SpanCase& c, std::ostream* pStream)
{
    *pStream << c.pName;
}

class BoundaryLoopSpans : public ::testing::TestWithParam<SpanCase>
{
};

TEST_P(BoundaryLoopSpans, RunsOfMarkedPositions)
{
    const SpanCase& c = GetParam();
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 2, 2);
    std::vector<std::vector<unsigned>> vLoops;
    MeshUtils::FindBoundaryLoops(mesh, vLoops);
    ASSERT_EQ(vLoops.size(), 1u);
    const std::vector<unsigned>& vLoop = vLoops[0];
    ASSERT_EQ(vLoop.size(), 8u);

    std::vector<unsigned> vVertices;
    // Cases name positions, not ids, and are translated through the loop just found, so they hold
    // whichever vertex FindBoundaryLoops starts from.
    for (size_t j : c.vMarked) {
        vVertices.push_back(vLoop[j]);
    }
    vVertices.push_back(GridVertex(2, 1, 1));  // an interior vertex changes nothing
    std::vector<std::vector<unsigned>> vSpans;
    std::vector<std::vector<unsigned>> vWhole;
    MeshUtils::GetBoundaryLoopSpans(mesh, vVertices, vSpans, vWhole);

    std::vector<std::vector<unsigned>> vExpected;
    for (const std::vector<size_t>& vPositions : c.vSpans) {
        std::vector<unsigned> vSpan;
        for (size_t j : vPositions) {
            vSpan.push_back(vLoop[j]);
        }
        vExpected.push_back(vSpan);
    }
    EXPECT_EQ(vSpans, vExpected);
    EXPECT_EQ(vWhole.size(), c.bWhole ? 1u : 0u);
    if (c.bWhole) {
        // The whole loop must also start at the same vertex and run in the same direction as
        // FindBoundaryLoops gives it.
        EXPECT_EQ(vWhole[0], vLoop);
    }
}

// The lambda turns pName into the test name, so each pName must be unique and use letters and
// digits only. In AllButOne position 4 is missing, so the single span starts at 5, passes from 7
// to 0 and ends at 3.
INSTANTIATE_TEST_SUITE_P(
    Spans, BoundaryLoopSpans,
    ::testing::Values(SpanCase{"WrapsAroundTheStart", {6, 7, 0, 1}, {{6, 7, 0, 1}}, false},
                      SpanCase{"TwoSingleVertices", {1, 3}, {{1}, {3}}, false},
                      SpanCase{"RunAndWrappedRun", {0, 3, 4, 7}, {{3, 4}, {7, 0}}, false},
                      SpanCase{"AllButOne", {0, 1, 2, 3, 5, 6, 7}, {{5, 6, 7, 0, 1, 2, 3}}, false},
                      SpanCase{"Whole", {0, 1, 2, 3, 4, 5, 6, 7}, {}, true},
                      SpanCase{"None", {}, {}, false}),
    [](const ::testing::TestParamInfo<SpanCase>& info) { return std::string(info.param.pName); });

TEST(GetTrianglesBelowPlane, StrictlyBelowOnly)
{
    // Triangle 0 lies in the plane z = 0, triangle 1 dips below it, triangle 2 rises above.
    InspectableMesh mesh;
    const unsigned a = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    const unsigned b = mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
    const unsigned c = mesh.AppendVertex(Wm4::Vector3f(0, 1, 0));
    const unsigned d = mesh.AppendVertex(Wm4::Vector3f(1, 1, -1));
    const unsigned e = mesh.AppendVertex(Wm4::Vector3f(-1, -1, 1));
    // The append order sets the triangle ids 0, 1 and 2 that the expected lists below refer to.
    mesh.AppendTriangle(a, b, c);
    mesh.AppendTriangle(b, d, c);
    mesh.AppendTriangle(a, c, e);

    struct Case
    {
        Wm4::Vector3f vOrigin;
        Wm4::Vector3f vNormal;
        // Flipping selects the other side of the plane, which gives the same triangle as negating
        // the normal. Triangle 0, lying in the plane, is selected on neither side.
        bool bFlip;
        std::vector<unsigned> vExpected;
    };
    const Case cases[] = {
        {Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(0, 0, 1), false, {1}},
        {Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(0, 0, 1), true, {2}},
        {Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(0, 0, -1), false, {2}},
        {Wm4::Vector3f(0, 0, 5), Wm4::Vector3f(0, 0, 1), false, {0, 1, 2}},
        {Wm4::Vector3f(0, 0, -5), Wm4::Vector3f(0, 0, 1), false, {}},
    };
    for (const Case& k : cases) {
        std::vector<unsigned> vTris = {77};  // appended to
        MeshUtils::GetTrianglesBelowPlane(mesh, k.vOrigin, k.vNormal, vTris, k.bFlip);
        std::vector<unsigned> vExpected = {77};
        vExpected.insert(vExpected.end(), k.vExpected.begin(), k.vExpected.end());
        EXPECT_EQ(vTris, vExpected) << k.vOrigin[2] << " " << k.vNormal[2] << " " << k.bFlip;
    }
}

// The triangles sharing an edge (two vertices) with a region triangle, outside the region.
std::set<unsigned> EdgeNeighbours(const xgm::VFTriangleMesh& mesh, const std::set<unsigned>& region)
{
    // Every outside triangle is compared with every region triangle by vertex ids alone. No edge
    // lookup is used, so the expected ring does not rest on the mesh's edge tables.
    std::set<unsigned> result;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        if (region.count(*it) != 0) {
            continue;
        }
        const unsigned* t = mesh.GetTriangle(*it);
        for (unsigned r : region) {
            const unsigned* s = mesh.GetTriangle(r);
            const auto nShared = std::count_if(t, t + 3, [&](unsigned v) { return std::find(s, s + 3, v) != s + 3; });
            // One shared vertex is only a touch at a corner; two mean a common edge. The set keeps
            // a triangle once even if it borders several region triangles.
            if (nShared == 2) {
                result.insert(*it);
            }
        }
    }
    return result;
}

TEST(GetROIOuterRing, ZeroStepsGivesTheEdgeNeighbours)
{
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 7, 7);
    const std::set<unsigned> region = GridBlock(7, 3, 4, 3, 3);
    std::vector<unsigned> vRing;
    MeshUtils::GetROIOuterRing(mesh, region, vRing, 0);
    const std::set<unsigned> expected = EdgeNeighbours(mesh, region);
    // The expected ids come out of a std::set, so the ring must be in ascending order too. The
    // two-cell region has six border edges and thus six neighbours.
    EXPECT_EQ(vRing, std::vector<unsigned>(expected.begin(), expected.end()));
}

TEST(GetROIOuterRing, GrowthAndFronts)
{
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 7, 7);
    const std::set<unsigned> region = GridBlock(7, 3, 3, 3, 3);
    // The capture has to exist before the call, or the assertion text looked for at the end could
    // not be in it.
    xgm::DebugOutputCapture capture;
    std::vector<unsigned> vRing;
    std::vector<unsigned> vInner;
    std::vector<unsigned> vOuter;
    MeshUtils::GetROIOuterRing(mesh, region, vRing, 1, &vInner, &vOuter);

    // One growth step covers every triangle around the cell's corners, so the
    // inner front is exactly those corners, and the outer front lies on the
    // ring's far side.
    const std::vector<unsigned> vCorners = {GridVertex(7, 3, 3), GridVertex(7, 4, 3), GridVertex(7, 3, 4),
                                            GridVertex(7, 4, 4)};
    // The order of the front is left open. vCorners is written in ascending id order, row 3 before
    // row 4, so sorting this side is enough.
    std::vector<unsigned> vSortedInner = vInner;
    std::sort(vSortedInner.begin(), vSortedInner.end());
    EXPECT_EQ(vSortedInner, vCorners);
    EXPECT_FALSE(vOuter.empty());
    const std::set<unsigned> ring(vRing.begin(), vRing.end());
    for (unsigned v : vOuter) {
        std::vector<unsigned> vTris;
        mesh.GetVertexTriangles(v, vTris, false);
        // Region triangles are not in the ring either, so this check alone could be met by one of
        // them. The next check rules that out, which leaves a triangle beyond the ring.
        EXPECT_TRUE(std::any_of(vTris.begin(), vTris.end(), [&](unsigned t) { return ring.count(t) == 0; })) << v;
        EXPECT_TRUE(std::none_of(vTris.begin(), vTris.end(), [&](unsigned t) { return region.count(t) != 0; }))
            << v;
    }
    for (unsigned t : vRing) {
        EXPECT_EQ(region.count(t), 0u);
    }
    EXPECT_EQ(capture.Text().find("lgASSERT"), std::string::npos);
}

TEST(GetROIOuterRing, VertexTouchingBothSidesIsReportedAndFiledInner)
{
    // Without growth the ring does not cover the corners' fans.
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 7, 7);
    const std::set<unsigned> region = GridBlock(7, 3, 3, 3, 3);
    xgm::DebugOutputCapture capture;
    std::vector<unsigned> vRing;
    std::vector<unsigned> vInner;
    std::vector<unsigned> vOuter;
    // With no growth the ring is just the four triangles across the cell's sides. Each cell corner
    // then touches the region and also triangles in neither region nor ring, so it qualifies for
    // both fronts.
    MeshUtils::GetROIOuterRing(mesh, region, vRing, 0, &vInner, &vOuter);
    // This matches the wording of the asserted condition, so renaming those variables in
    // GetROIOuterRing means changing this string as well.
    EXPECT_NE(capture.Text().find("! (bIsBoundary && bIsFront)"), std::string::npos);
    EXPECT_EQ(vInner.size(), 4u);
    for (unsigned v : vInner) {
        EXPECT_EQ(std::count(vOuter.begin(), vOuter.end(), v), 0) << v;
    }
}

TEST(FindFarthestVertex, DiscCentreFromItsRim)
{
    InspectableMesh mesh;
    const unsigned vCentre = meshtest::AddFan(mesh, 12, true);
    float fDistance = -1.0f;
    EXPECT_EQ(MeshUtils::FindFarthestVertexFromBoundary(mesh, &fDistance), vCentre);
    EXPECT_NEAR(fDistance, 1.0f, 1e-5f);
}

TEST(FindFarthestVertex, TwoBoundaryLoopsGiveNoAnswer)
{
    InspectableMesh mesh;
    regiontest::AddTube(mesh, 6, 0.0f, 1.0f);
    float fDistance = -1.0f;
    EXPECT_EQ(MeshUtils::FindFarthestVertexFromBoundary(mesh, &fDistance), IMesh::InvalidID);
    // The distance keeps its starting value here, whereas an empty loop returns the same InvalidID
    // but writes FLT_MAX. Callers should therefore judge success by the returned id, not by the
    // distance.
    EXPECT_EQ(fDistance, -1.0f);
}

TEST(FindFarthestVertex, EmptyLoopAndSeveralLoops)
{
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 4, 1);
    float fDistance = 0.0f;
    EXPECT_EQ(MeshUtils::FindFarthestVertexFromLoop(mesh, {}, &fDistance), IMesh::InvalidID);
    EXPECT_EQ(fDistance, FLT_MAX);

    // Seeds at both ends of a 4 x 1 strip: the middle column is farthest, 2 away.
    const std::vector<std::vector<unsigned>> vLoops = {{GridVertex(4, 0, 0), GridVertex(4, 0, 1)},
                                                       {GridVertex(4, 4, 0), GridVertex(4, 4, 1)}};
    const unsigned v = MeshUtils::FindFarthestVertexFromLoops(mesh, vLoops, &fDistance);
    EXPECT_NEAR(fDistance, 2.0f, 1e-5f);
    ASSERT_TRUE(mesh.IsVertex(v));
    // Both vertices of the middle column are 2 away from the seeds, so either may be returned and
    // only x is checked.
    EXPECT_EQ(mesh.GetVertexRef(v)[0], 2.0f);
}

// A flat 4 x 2 grid (the region) with walls standing on some of its edges: each
// wall triangle makes its base edge non-manifold. Returns the region.
std::set<unsigned> AddWalls(InspectableMesh& mesh, unsigned nx, unsigned ny,
                            const std::vector<std::pair<unsigned, unsigned>>& vBase, unsigned nWallGroup)
{
    meshtest::AddGrid(mesh, nx, ny);
    std::set<unsigned> region;
    // This must run before the walls are appended: at this point the ids cover the grid alone, so
    // no wall triangle gets into the region.
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        region.insert(t);
    }
    for (const auto& base : vBase) {
        const Wm4::Vector3f p = (mesh.GetVertexRef(base.first) + mesh.GetVertexRef(base.second)) * 0.5f;
        const unsigned top = mesh.AppendVertex(p + Wm4::Vector3f(0, 0, 1));
        // The base edges used by the tests are interior and already have two grid triangles; the
        // wall is the third, which makes the edge non-manifold.
        const unsigned t = mesh.AppendTriangle(base.first, base.second, top);
        mesh.SetTriangleGroup(t, nWallGroup);
    }
    return region;
}

TEST(FindNonManifoldEdgeChains, OpenChainAlongAWall)
{
    InspectableMesh mesh;
    std::vector<unsigned> vLine;
    std::vector<std::pair<unsigned, unsigned>> vBase;
    for (unsigned i = 0; i <= 4; ++i) {
        vLine.push_back(GridVertex(4, i, 1));
    }
    for (unsigned i = 0; i < 4; ++i) {
        vBase.emplace_back(vLine[i], vLine[i + 1]);
    }
    const std::set<unsigned> region = AddWalls(mesh, 4, 2, vBase, 7);

    std::vector<std::vector<unsigned>> vChains;
    std::vector<std::vector<std::pair<unsigned, unsigned>>> vGroups;
    std::vector<bool> vClosed;
    MeshUtils::FindNonManifoldEdgeChains(mesh, region, vChains, vGroups, vClosed);
    ASSERT_EQ(vChains.size(), 1u);
    // The chain may be walked from either end, so both directions are accepted.
    std::vector<unsigned> vReversed(vLine.rbegin(), vLine.rend());
    EXPECT_TRUE(vChains[0] == vLine || vChains[0] == vReversed);
    EXPECT_EQ(vClosed, std::vector<bool>{false});
    ASSERT_EQ(vGroups.size(), 1u);
    using GroupPairs = std::vector<std::pair<unsigned, unsigned>>;
    // There is one entry per edge, so five vertices give four. Only the wall triangle lies outside
    // the region at each edge: its group 7 fills the first slot and the second stays InvalidID.
    EXPECT_EQ(vGroups[0], GroupPairs(4, {7u, IMesh::InvalidID}));
}

TEST(FindNonManifoldEdgeChains, ClosedChainDoesNotRepeatItsStart)
{
    // A wall around the 2 x 2 cell block in the middle of a 4 x 4 grid.
    InspectableMesh mesh;
    const std::vector<unsigned> vSquare = {GridVertex(4, 1, 1), GridVertex(4, 2, 1), GridVertex(4, 3, 1),
                                           GridVertex(4, 3, 2), GridVertex(4, 3, 3), GridVertex(4, 2, 3),
                                           GridVertex(4, 1, 3), GridVertex(4, 1, 2)};
    std::vector<std::pair<unsigned, unsigned>> vBase;
    // The modulo joins the last vertex to the first, giving eight base edges for eight vertices.
    for (size_t k = 0; k < vSquare.size(); ++k) {
        vBase.emplace_back(vSquare[k], vSquare[(k + 1) % vSquare.size()]);
    }
    const std::set<unsigned> region = AddWalls(mesh, 4, 4, vBase, 7);

    std::vector<std::vector<unsigned>> vChains;
    std::vector<std::vector<std::pair<unsigned, unsigned>>> vGroups;
    std::vector<bool> vClosed;
    MeshUtils::FindNonManifoldEdgeChains(mesh, region, vChains, vGroups, vClosed);
    ASSERT_EQ(vChains.size(), 1u);
    EXPECT_EQ(vClosed, std::vector<bool>{true});
    // A closed chain has as many group entries as vertices, because the edge from last back to
    // first has one too.
    EXPECT_EQ(vGroups[0].size(), 8u);
    std::vector<unsigned> vSorted = vChains[0];
    std::sort(vSorted.begin(), vSorted.end());
    std::vector<unsigned> vExpected = vSquare;
    std::sort(vExpected.begin(), vExpected.end());
    // Sorting removes the free choice of start and direction. A repeated start vertex would make
    // nine entries and fail here.
    EXPECT_EQ(vSorted, vExpected);
    // Consecutive chain vertices are joined by wall edges.
    for (size_t k = 0; k < vChains[0].size(); ++k) {
        const unsigned eID = mesh.FindEdge(vChains[0][k], vChains[0][(k + 1) % vChains[0].size()]);
        // Sorting lost the order, so each step, including the closing one, is looked up in the
        // mesh. The assert stops the test before an invalid id reaches IsNonManifold.
        ASSERT_NE(eID, IMesh::InvalidID) << k;
        EXPECT_TRUE(mesh.IsNonManifold(eID)) << k;
    }
}

TEST(FindNonManifoldEdgeChains, SingleEdgeMakesNoChain)
{
    InspectableMesh mesh;
    const std::set<unsigned> region = AddWalls(mesh, 2, 2, {{GridVertex(2, 1, 0), GridVertex(2, 1, 1)}}, 7);
    std::vector<std::vector<unsigned>> vChains;
    std::vector<std::vector<std::pair<unsigned, unsigned>>> vGroups;
    std::vector<bool> vClosed;
    MeshUtils::FindNonManifoldEdgeChains(mesh, region, vChains, vGroups, vClosed);
    // One non-manifold edge on its own is left out of all three outputs, so an empty result does
    // not mean that the region has no such edge.
    EXPECT_TRUE(vChains.empty());
    EXPECT_TRUE(vGroups.empty());
    EXPECT_TRUE(vClosed.empty());
}

TEST(EdgeNeighbourEdges, EdgesOfBothEnds)
{
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 2, 2);
    const unsigned a = GridVertex(2, 1, 1);
    const unsigned b = GridVertex(2, 2, 1);
    const unsigned eID = mesh.FindEdge(a, b);
    std::set<unsigned> neighbours;
    MeshUtils::GetEdgeNeighbourEdges(eID, neighbours, mesh);
    // The edge is counted at both of its ends but is not its own neighbour, hence minus 2. Here
    // the centre has 6 edges and the border vertex 4, giving 8.
    EXPECT_EQ(neighbours.size(), mesh.GetEdgeCount(a) + mesh.GetEdgeCount(b) - 2);
    EXPECT_EQ(neighbours.count(eID), 0u);

    // Of these four only the second and third count: the first is the edge itself, and the last
    // touches neither end.
    std::set<unsigned> pool = {eID, mesh.FindEdge(a, GridVertex(2, 0, 1)), mesh.FindEdge(b, GridVertex(2, 2, 2)),
                               mesh.FindEdge(GridVertex(2, 0, 0), GridVertex(2, 1, 0))};
    EXPECT_EQ(MeshUtils::CountEdgeNeighboursInSet(eID, pool, mesh), 2);
}

}  // namespace
