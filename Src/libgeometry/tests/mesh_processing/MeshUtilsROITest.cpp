// Boundary loops of triangle regions: the loops, their orientation and
// classification, the boundary vertices, the face groups along the loops and
// the borders of extracted sub-meshes.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <vector>

#include "RegionTestUtil.h"
#include "VFTriangleMeshTestUtil.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtils.h"
#include "platform/DebugOutput.h"

namespace {

using meshtest::InspectableMesh;
using regiontest::FollowsRegionWinding;
using regiontest::GridBlock;
using regiontest::GridVertex;
using xgm::IMesh;

// The border vertices of cells [i0, i1] x [j0, j1] of a grid nx cells wide.
std::set<unsigned> BlockBorder(unsigned nx, unsigned i0, unsigned i1, unsigned j0, unsigned j1)
{
    // The cell ranges are inclusive, and a cell reaches to the next grid line, so the vertices run
    // from i0 to i1 + 1 and from j0 to j1 + 1. Cells 1 to 2 both ways span 3 x 3 vertices, of
    // which all but the middle one are border: 8. Corners are inserted by both loops, and the set
    // keeps them once.
    std::set<unsigned> border;
    for (unsigned i = i0; i <= i1 + 1; ++i) {
        border.insert(GridVertex(nx, i, j0));
        border.insert(GridVertex(nx, i, j1 + 1));
    }
    for (unsigned j = j0; j <= j1 + 1; ++j) {
        border.insert(GridVertex(nx, i0, j));
        border.insert(GridVertex(nx, i1 + 1, j));
    }
    return border;
}

TEST(FindROIBoundaryLoops, SingleTriangleOfClosedMeshGivesItsOwnWinding)
{
    InspectableMesh mesh;
    regiontest::AddOctahedron(mesh);
    // On a closed mesh all three edges of a lone triangle separate it from triangles outside the
    // region, so its outline is the whole loop.
    for (unsigned t = 0; t < 8; ++t) {
        std::vector<std::vector<unsigned>> vLoops;
        EXPECT_TRUE(MeshUtils::FindROIBoundaryLoops(mesh, std::set<unsigned>{t}, vLoops));
        ASSERT_EQ(vLoops.size(), 1u) << t;
        ASSERT_EQ(vLoops[0].size(), 3u) << t;
        const unsigned* tri = mesh.GetTriangle(t);
        // The same cyclic order as the triangle's corners.
        const auto it = std::find(tri, tri + 3, vLoops[0][0]);
        ASSERT_NE(it, tri + 3);
        const int k = static_cast<int>(it - tri);
        EXPECT_EQ(vLoops[0][1], tri[(k + 1) % 3]) << t;
        EXPECT_EQ(vLoops[0][2], tri[(k + 2) % 3]) << t;
    }
}

TEST(FindROIBoundaryLoops, WholeClosedMeshHasNoLoops)
{
    InspectableMesh mesh;
    regiontest::AddOctahedron(mesh);
    const std::set<unsigned> region = {0, 1, 2, 3, 4, 5, 6, 7};
    std::vector<std::vector<unsigned>> vLoops;
    // Every edge has a region triangle on both sides, so there is nothing to walk. That counts as
    // success with an empty result, not as a failure.
    EXPECT_TRUE(MeshUtils::FindROIBoundaryLoops(mesh, region, vLoops));
    EXPECT_TRUE(vLoops.empty());
}

// Loop counts and sizes of regions of a 5 x 5 grid, and that every loop runs
// along the region's winding.
struct LoopShapeCase
{
    const char* pName;
    unsigned i0, i1, j0, j1;   // block of cells
    bool bRemoveCentre;        // leave cell (2, 2) out (an annulus)
    // The test sorts the sizes it finds before comparing, so the values here must be ascending,
    // while the order in which loops are found stays open.
    std::vector<size_t> vSizes;  // sorted loop sizes
};

// GoogleTest finds this overload by argument type and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const LoopShapeCase& c, std::ostream* pStream)
{
    *pStream << c.pName;
}

class RegionLoopShapes : public ::testing::TestWithParam<LoopShapeCase>
{
};

TEST_P(RegionLoopShapes, LoopsFollowTheRegion)
{
    const LoopShapeCase& c = GetParam();
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 5, 5);
    std::set<unsigned> region = GridBlock(5, c.i0, c.i1, c.j0, c.j1);
    if (c.bRemoveCentre) {
        // Cells are numbered row by row with two triangles each, so cell (2, 2) of a grid 5 wide
        // owns triangles 2 * 12 = 24 and 25.
        region.erase(2 * (2 * 5 + 2));
        region.erase(2 * (2 * 5 + 2) + 1);
    }
    std::vector<std::vector<unsigned>> vLoops;
    EXPECT_TRUE(MeshUtils::FindROIBoundaryLoops(mesh, region, vLoops));
    std::vector<size_t> vSizes;
    for (const std::vector<unsigned>& vLoop : vLoops) {
        vSizes.push_back(vLoop.size());
        // The check also covers the inner loop of the annulus, which has to keep the region on the
        // same side as the outer loop does and so turns the other way round.
        EXPECT_TRUE(FollowsRegionWinding(mesh, region, vLoop));
    }
    std::sort(vSizes.begin(), vSizes.end());
    EXPECT_EQ(vSizes, c.vSizes);
}

// The sizes are perimeters counted in edges. A 2 x 2 block has 8, a 3 x 3 block has 12 with 4 more
// around its hole, the 5 x 1 row has 2 * (5 + 1) = 12, and the whole grid has 20. Edges on the
// mesh boundary count like those towards other triangles. The case names become part of the test
// names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Regions, RegionLoopShapes,
    ::testing::Values(LoopShapeCase{"InteriorPatch", 1, 2, 1, 2, false, {8}},
                      LoopShapeCase{"Annulus", 1, 3, 1, 3, true, {4, 12}},
                      LoopShapeCase{"ReachesBoundary", 0, 4, 0, 0, false, {12}},
                      LoopShapeCase{"WholeMesh", 0, 4, 0, 4, false, {20}}),
    [](const ::testing::TestParamInfo<LoopShapeCase>& info) { return std::string(info.param.pName); });

// A region's loops do not depend on how much of the mesh it covers: the search
// takes another path for a region of much of the mesh than for a small one, and
// both must give the same loops, in the same order and orientation. Each region
// is searched on the 5 x 5 grid alone (a large share of the mesh) and again
// with a large separate grid appended after it (a small share).
struct CoverageCase
{
    const char* pName;
    std::set<unsigned> region;
    bool bFin;  // a triangle on the grid's edge (0,0)-(1,0) makes that edge non-manifold
};

void PrintTo(const CoverageCase& c, std::ostream* pStream)
{
    *pStream << c.pName;
}

class RegionLoopCoverage : public ::testing::TestWithParam<CoverageCase>
{
};

TEST_P(RegionLoopCoverage, SameLoopsWhateverTheShareOfTheMesh)
{
    const CoverageCase& c = GetParam();
    // The order of the steps matters. The small grid and the fin come first, so their vertices and
    // triangles have the same ids in both meshes. Only then can one region set serve both, and the
    // loops be compared id by id. Appending the large grid earlier would shift all of them.
    auto Build = [&](InspectableMesh& mesh, bool bLargeRest) {
        meshtest::AddGrid(mesh, 5, 5);
        if (c.bFin) {
            const unsigned apex = mesh.AppendVertex(Wm4::Vector3f(0.5f, 0.0f, 1.0f));
            mesh.AppendTriangle(1, 0, apex);
        }
        if (bLargeRest) {
            meshtest::AddGrid(mesh, 20, 20);
        }
    };
    InspectableMesh alone, withRest;
    Build(alone, false);
    Build(withRest, true);
    // Guards the premise of the test: the region must hold at least a quarter of the triangles in
    // one mesh and less than a quarter in the other. The whole grid gives 200 against 50 and then
    // 200 against 850. A new case that is too small for the first check, under 13 triangles, stops
    // here instead of comparing two searches of the same kind.
    ASSERT_GE(c.region.size() * 4, static_cast<size_t>(alone.GetTriangleCount()));
    ASSERT_LT(c.region.size() * 4, static_cast<size_t>(withRest.GetTriangleCount()));

    std::vector<std::vector<unsigned>> vAlone, vWithRest;
    const bool bAlone = MeshUtils::FindROIBoundaryLoops(alone, c.region, vAlone);
    const bool bWithRest = MeshUtils::FindROIBoundaryLoops(withRest, c.region, vWithRest);
    EXPECT_EQ(bAlone, bWithRest);
    // Comparing the nested vectors is strict: the order of the loops, the start vertex of each and
    // its direction all have to agree.
    EXPECT_EQ(vAlone, vWithRest);

    // The record form is compared separately, because its flags are also set against the mesh
    // boundary, and the appended grid must not change them.
    std::vector<MeshUtils::ROIBoundaryLoop> vRecordsAlone, vRecordsWithRest;
    MeshUtils::FindROIBoundaryLoops(alone, c.region, vRecordsAlone);
    MeshUtils::FindROIBoundaryLoops(withRest, c.region, vRecordsWithRest);
    // Fatal on purpose, since the loop below indexes both lists with the same k.
    ASSERT_EQ(vRecordsAlone.size(), vRecordsWithRest.size());
    for (size_t k = 0; k < vRecordsAlone.size(); ++k) {
        EXPECT_EQ(vRecordsAlone[k].vLoop, vRecordsWithRest[k].vLoop) << k;
        EXPECT_EQ(vRecordsAlone[k].bManifold, vRecordsWithRest[k].bManifold) << k;
        EXPECT_EQ(vRecordsAlone[k].bHasMeshBoundaryEdge, vRecordsWithRest[k].bHasMeshBoundaryEdge) << k;
        EXPECT_EQ(vRecordsAlone[k].vOnMeshBoundary, vRecordsWithRest[k].vOnMeshBoundary) << k;
    }
}

// Takes the region by value, so the caller's set stays as it was and calls can be nested inside
// the case table. Ids that are not in the region are ignored.
std::set<unsigned> Without(std::set<unsigned> region, std::initializer_list<unsigned> ids)
{
    for (unsigned t : ids) {
        region.erase(t);
    }
    return region;
}

// The grid width is fixed at 5 to match the mesh these cases run on. With another width the same
// cell would map to other triangle ids.
std::set<unsigned> WithCell(std::set<unsigned> region, unsigned i, unsigned j)
{
    regiontest::AddGridCell(region, 5, i, j);
    return region;
}

// Triangles 24 and 25 are cell (2, 2), the hole of the annulus. In TwoPieces the block ends at
// vertex row 3 and the extra cell starts at row 4, so the two share no vertex. In BowTie the block
// and cell (3, 3) meet only in vertex (3, 3), where a walk has more than one way to go on.
INSTANTIATE_TEST_SUITE_P(
    Regions, RegionLoopCoverage,
    ::testing::Values(CoverageCase{"WholeGrid", GridBlock(5, 0, 4, 0, 4), false},
                      CoverageCase{"Annulus", Without(GridBlock(5, 1, 4, 1, 4), {24, 25}), false},
                      CoverageCase{"TwoPieces", WithCell(GridBlock(5, 0, 4, 0, 2), 2, 4), false},
                      CoverageCase{"BowTie", WithCell(GridBlock(5, 0, 2, 0, 2), 3, 3), false},
                      CoverageCase{"FinOutside", GridBlock(5, 0, 4, 0, 3), true},
                      CoverageCase{"FinInside", [] {
                                       std::set<unsigned> region = GridBlock(5, 0, 4, 0, 3);
                                       // The 5 x 5 grid uses triangle ids 0 to 49, so the fin,
                                       // appended straight after it, is number 50.
                                       region.insert(50);  // the fin itself
                                       return region;
                                   }(),
                                   true}),
    [](const ::testing::TestParamInfo<CoverageCase>& info) { return std::string(info.param.pName); });

TEST(FindROIBoundaryLoops, LoopLongerThanAnyFixedStepCapStillCloses)
{
    // The border of a strip 50000 cells long has 100002 vertices: more steps
    // than a walk capped at 100000 could take.
    InspectableMesh mesh;
    // One row of cells has no interior vertices: both rows of 50001 vertices lie on the border,
    // hence 100002.
    meshtest::AddGrid(mesh, 50000, 1);
    std::set<unsigned> region;
    // The maximum id is an exclusive bound. Nothing was removed from this new mesh, so each id
    // below it is a live triangle and the region is the whole strip.
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        region.insert(t);
    }
    std::vector<std::vector<unsigned>> vLoops;
    EXPECT_TRUE(MeshUtils::FindROIBoundaryLoops(mesh, region, vLoops));
    ASSERT_EQ(vLoops.size(), 1u);
    EXPECT_EQ(vLoops[0].size(), 100002u);
}

// Classification of the records.
struct RecordCase
{
    const char* pName;
    unsigned i0, i1, j0, j1;
    // The three flags are independent facts about one loop: an edge on the mesh boundary, at least
    // a vertex on it, and an edge with a mesh triangle beyond it. A loop can have both kinds of
    // edge, as the bottom row does.
    bool bHasMeshBoundaryEdge;
    bool bTouchesMeshBoundary;
    bool bHasInteriorEdge;
};

void PrintTo(const RecordCase& c, std::ostream* pStream)
{
    *pStream << c.pName;
}

class RegionLoopRecords : public ::testing::TestWithParam<RecordCase>
{
};

TEST_P(RegionLoopRecords, ClassifyAgainstTheMeshBoundary)
{
    const RecordCase& c = GetParam();
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 4, 4);
    const std::set<unsigned> region = GridBlock(4, c.i0, c.i1, c.j0, c.j1);
    std::vector<MeshUtils::ROIBoundaryLoop> vRecords;
    EXPECT_TRUE(MeshUtils::FindROIBoundaryLoops(mesh, region, vRecords));
    ASSERT_EQ(vRecords.size(), 1u);
    const MeshUtils::ROIBoundaryLoop& r = vRecords[0];
    EXPECT_EQ(r.bHasMeshBoundaryEdge, c.bHasMeshBoundaryEdge);
    EXPECT_EQ(r.bTouchesMeshBoundary, c.bTouchesMeshBoundary);
    EXPECT_EQ(r.bHasInteriorEdge, c.bHasInteriorEdge);
    // This flag is the exact opposite of having an interior edge, so the case table does not list
    // it.
    EXPECT_EQ(r.bOnlyMeshBoundaryEdges, !c.bHasInteriorEdge);
    EXPECT_TRUE(r.bManifold);
    // The flags run parallel to the loop, one for each vertex. The checks below index both with j,
    // so a length mismatch has to stop the test here.
    ASSERT_EQ(r.vOnMeshBoundary.size(), r.vLoop.size());
    const size_t n = r.vLoop.size();
    // Edge j runs from vertex j to vertex j + 1, and the modulo adds the closing edge from the
    // last vertex back to the first.
    for (size_t j = 0; j < n; ++j) {
        // Both ends of a mesh boundary edge are flagged; a flagged vertex lies on the boundary.
        if (mesh.IsBoundaryEdge(r.vLoop[j], r.vLoop[(j + 1) % n])) {
            EXPECT_TRUE(r.vOnMeshBoundary[j]) << j;
            EXPECT_TRUE(r.vOnMeshBoundary[(j + 1) % n]) << j;
        }
        if (r.vOnMeshBoundary[j]) {
            EXPECT_TRUE(mesh.IsBoundaryVertex(r.vLoop[j])) << j;
        }
    }
}

// In the bottom row, 4 + 1 + 1 of the 10 loop edges lie on the mesh boundary and the 4 upper ones
// are interior. The corner cell has two of each. For the whole mesh all 16 edges are on the
// boundary, so it alone has no interior edge.
INSTANTIATE_TEST_SUITE_P(
    Regions, RegionLoopRecords,
    ::testing::Values(RecordCase{"Interior", 1, 2, 1, 2, false, false, true},
                      RecordCase{"BottomRow", 0, 3, 0, 0, true, true, true},
                      RecordCase{"CornerCell", 0, 0, 0, 0, true, true, true},
                      RecordCase{"WholeOpenMesh", 0, 3, 0, 3, true, true, false}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.pName); });

TEST(FindROIBoundaryLoops, TouchingAtAVertexOnly)
{
    // The upper triangle of cell (1, 0) of a 3 x 3 grid: (1,0), (2,1), (1,1).
    // Its three edges are interior; its corner (1, 0) lies on the mesh boundary.
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 3, 3);
    const unsigned vTouch = GridVertex(3, 1, 0);
    std::vector<MeshUtils::ROIBoundaryLoop> vRecords;
    // Cell (1, 0) is the second cell of the first row, so it owns triangles 2 and 3, and 3 is the
    // upper one.
    EXPECT_TRUE(MeshUtils::FindROIBoundaryLoops(mesh, std::set<unsigned>{3}, vRecords));
    ASSERT_EQ(vRecords.size(), 1u);
    const MeshUtils::ROIBoundaryLoop& r = vRecords[0];
    // Touching is decided by vertices, not edges: one corner on the mesh boundary is enough,
    // although none of the three edges lies there.
    EXPECT_TRUE(r.bTouchesMeshBoundary);
    EXPECT_FALSE(r.bHasMeshBoundaryEdge);
    EXPECT_TRUE(r.bHasInteriorEdge);
    ASSERT_EQ(r.vLoop.size(), 3u);
    for (size_t j = 0; j < 3; ++j) {
        // The other two corners, (1, 1) and (2, 1), are interior vertices of the 3 x 3 grid, so
        // exactly one flag may be set.
        EXPECT_EQ(r.vOnMeshBoundary[j], r.vLoop[j] == vTouch) << j;
    }
}

TEST(FindROIBoundaryLoops, BowTieIsNotManifold)
{
    // Cells (1, 1) and (2, 2) share only the vertex (2, 2).
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 4, 4);
    std::set<unsigned> region = GridBlock(4, 1, 1, 1, 1);
    regiontest::AddGridCell(region, 4, 2, 2);
    std::vector<MeshUtils::ROIBoundaryLoop> vRecords;
    EXPECT_TRUE(MeshUtils::FindROIBoundaryLoops(mesh, region, vRecords));
    ASSERT_FALSE(vRecords.empty());
    // At the shared vertex the walk may go straight through or turn back into its own cell, which
    // gives one loop of 8 or two loops of 4. The test leaves that open and only asks that some
    // record is marked as not manifold.
    EXPECT_TRUE(std::any_of(vRecords.begin(), vRecords.end(),
                            [](const MeshUtils::ROIBoundaryLoop& r) { return !r.bManifold; }));
    size_t nPositions = 0;
    for (const MeshUtils::ROIBoundaryLoop& r : vRecords) {
        nPositions += r.vLoop.size();
    }
    // Either way each of the 2 * 4 outline edges is walked once, so the positions add up to 8
    // although there are only 7 distinct vertices.
    EXPECT_EQ(nPositions, 8u);  // the shared vertex twice
}

TEST(FindROIBoundaryLoops, WalkIntoADeadEndIsDroppedAndReported)
{
    // Three triangles on the edge a-b, all in the region: a and b each end
    // three region boundary edges, so one walk cannot close.
    InspectableMesh mesh;
    const unsigned a = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    const unsigned b = mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
    const unsigned c = mesh.AppendVertex(Wm4::Vector3f(0.5f, 1, 0));
    const unsigned d = mesh.AppendVertex(Wm4::Vector3f(0.5f, -1, 0));
    const unsigned x = mesh.AppendVertex(Wm4::Vector3f(0.5f, 0, 1));
    // The edge a-b has three triangles and is shared within the region. The six edges from a and b
    // to c, d and x have one triangle each. A closed loop uses the edges at a vertex in pairs, so
    // one of the three at a, and one at b, is left over.
    mesh.AppendTriangle(a, b, c);
    mesh.AppendTriangle(b, a, d);
    mesh.AppendTriangle(a, b, x);
    // The capture has to exist before the search runs, otherwise the message would be printed
    // before anything is listening.
    xgm::DebugOutputCapture capture;
    std::vector<std::vector<unsigned>> vLoops;
    // A false result does not mean an empty one: the loop that did close is still returned, and
    // only the open walk is dropped and reported.
    EXPECT_FALSE(MeshUtils::FindROIBoundaryLoops(mesh, std::set<unsigned>{0, 1, 2}, vLoops));
    EXPECT_EQ(vLoops.size(), 1u);
    EXPECT_NE(capture.Text().find("did not close"), std::string::npos);
}

TEST(FindROIBoundaryLoops, RecordFormReleasesItsFlagBit)
{
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 3, 3);
    std::vector<MeshUtils::ROIBoundaryLoop> vRecords;
    MeshUtils::FindROIBoundaryLoops(mesh, GridBlock(3, 1, 1, 1, 1), vRecords);
    // Bit 8 has to be free again once the search has returned. A search that left it taken would
    // make later users of the same bit on this mesh fail.
    EXPECT_TRUE(mesh.AcquireVertexFlagBit(8));
    mesh.ReleaseVertexFlagBit(8);
}

TEST(GetROIBoundaryVertices, AllFormsGiveTheBorder)
{
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 4, 4);
    const std::set<unsigned> region = GridBlock(4, 1, 2, 1, 2);
    const std::vector<unsigned> vRegion(region.begin(), region.end());
    const std::set<unsigned> expected = BlockBorder(4, 1, 2, 1, 2);
    // Copied from a set, so it is ascending and free of duplicates. Comparing the vectors for
    // equality therefore also requires that order from the forms that fill a vector.
    const std::vector<unsigned> vExpected(expected.begin(), expected.end());

    std::set<unsigned> fromSet;
    MeshUtils::GetROIBoundaryVertices(mesh, region, fromSet);
    EXPECT_EQ(fromSet, expected);
    std::vector<unsigned> vFromSet;
    MeshUtils::GetROIBoundaryVertices(mesh, region, vFromSet);
    EXPECT_EQ(vFromSet, vExpected);
    std::vector<unsigned> vFromVector;
    MeshUtils::GetROIBoundaryVertices(mesh, vRegion, vFromVector);
    EXPECT_EQ(vFromVector, vExpected);
    // All four combinations of set or vector in and set or vector out are run on the same block
    // and must agree on its 8 border vertices.
    std::set<unsigned> fromVector;
    MeshUtils::GetROIBoundaryVertices(mesh, vRegion, fromVector);
    EXPECT_EQ(fromVector, expected);
}

TEST(GetLoopEdgeGroups, InsideAndOutsideGroups)
{
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 4, 4);
    const std::set<unsigned> region = GridBlock(4, 1, 2, 1, 2);
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        const bool bIn = region.count(t) != 0;
        // The two sides get different values in both group layers, so a returned pair shows which
        // side it was read from, and a mix such as (3, 50) would be noticed.
        mesh.SetTriangleGroup(t, bIn ? 3 : 5);
        mesh.SetTriangleSecondaryGroup(t, bIn ? 30 : 50);
    }
    std::vector<std::vector<unsigned>> vLoops;
    ASSERT_TRUE(MeshUtils::FindROIBoundaryLoops(mesh, region, vLoops));
    // The same loops are used both times. Only the flag selects whether the groups come from the
    // region triangle at each loop edge or from the one across it.
    for (bool bInside : {true, false}) {
        std::vector<std::vector<std::pair<unsigned, unsigned>>> vGroups;
        MeshUtils::GetLoopEdgeGroups(vLoops, mesh, region, vGroups, bInside);
        ASSERT_EQ(vGroups.size(), 1u);
        const std::pair<unsigned, unsigned> expected = bInside ? std::make_pair(3u, 30u) : std::make_pair(5u, 50u);
        using GroupPairs = std::vector<std::pair<unsigned, unsigned>>;
        // Expects one pair for each loop edge, repeated ones included: 8 equal pairs here, not a
        // single merged entry.
        EXPECT_EQ(vGroups[0], GroupPairs(vLoops[0].size(), expected));
    }
}

TEST(GetLoopEdgeGroups, MissingSideTripsTheSizeCheck)
{
    // The loop of a whole open mesh has no triangle outside it.
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 2, 2);
    const std::set<unsigned> region = GridBlock(2, 0, 1, 0, 1);
    std::vector<std::vector<unsigned>> vLoops;
    ASSERT_TRUE(MeshUtils::FindROIBoundaryLoops(mesh, region, vLoops));
    xgm::DebugOutputCapture capture;
    std::vector<std::vector<std::pair<unsigned, unsigned>>> vGroups;
    // All 8 loop edges lie on the mesh boundary, so asking for the outer side finds no triangle
    // and collects nothing. The mismatch of 0 groups to 8 vertices is reported as debug text, and
    // execution goes on.
    MeshUtils::GetLoopEdgeGroups(vLoops, mesh, region, vGroups, false);
    // The loop still gets its own entry, though an empty one, so the result stays parallel to the
    // list of loops.
    ASSERT_EQ(vGroups.size(), 1u);
    EXPECT_TRUE(vGroups[0].empty());
    EXPECT_NE(capture.Text().find("currentGroupIDs.size() == boundaryLoop.size()"), std::string::npos);
}

// Which loops of an extracted sub-mesh are new border (not the source's own boundary).
struct MappedLoopCase
{
    const char* pName;
    unsigned i0, i1, j0, j1;
    // Only makes sense for a block that contains cell (0, 0), because the test passes grid vertex
    // (0, 0).
    bool bSpecialOnBoundary;  // pass a source boundary vertex of the loop as the special vertex
    size_t nExpected;
};

void PrintTo(const MappedLoopCase& c, std::ostream* pStream)
{
    *pStream << c.pName;
}

class MappedBoundaryLoops : public ::testing::TestWithParam<MappedLoopCase>
{
};

TEST_P(MappedBoundaryLoops, KeepsLoopsOffTheSourceBoundary)
{
    const MappedLoopCase& c = GetParam();
    InspectableMesh source;
    meshtest::AddGrid(source, 4, 4);
    const std::set<unsigned> region = GridBlock(4, c.i0, c.i1, c.j0, c.j1);
    xgm::VFTriangleMesh sub;
    xgm::IDMap vertexMap;
    // Fills the map from source to sub-mesh vertices that the loop search needs afterwards. The
    // triangle map is not used here, so none is requested.
    MeshUtils::GetSubMesh(source, sub, std::vector<unsigned>(region.begin(), region.end()), &vertexMap, nullptr,
                          false);
    // The special vertex is given as a source id, and the invalid id stands for having none.
    const unsigned vSpecial = c.bSpecialOnBoundary ? GridVertex(4, 0, 0) : IMesh::InvalidID;
    std::vector<std::vector<unsigned>> vLoops;
    MeshUtils::GetMappedBoundaryLoops(source, sub, vertexMap, vLoops, vSpecial);
    ASSERT_EQ(vLoops.size(), c.nExpected);
    for (const std::vector<unsigned>& vLoop : vLoops) {
        EXPECT_TRUE(sub.IsValidBoundaryLoop(vLoop));  // in sub-mesh ids
    }
}

// The bottom row is kept although most of its loop lies on the source boundary, because its upper
// edges are new border. The loop of the whole source runs entirely along the old boundary and is
// dropped, unless it passes through the special vertex, which brings the count from 0 to 1.
INSTANTIATE_TEST_SUITE_P(
    Regions, MappedBoundaryLoops,
    ::testing::Values(MappedLoopCase{"InteriorPatch", 1, 2, 1, 2, false, 1},
                      MappedLoopCase{"BottomRow", 0, 3, 0, 0, false, 1},
                      MappedLoopCase{"WholeSource", 0, 3, 0, 3, false, 0},
                      MappedLoopCase{"WholeSourceWithSpecialVertex", 0, 3, 0, 3, true, 1}),
    [](const ::testing::TestParamInfo<MappedLoopCase>& info) { return std::string(info.param.pName); });

TEST(GetSubMeshBorderVertices, VerticesSharedWithTheRest)
{
    InspectableMesh source;
    meshtest::AddGrid(source, 4, 4);
    const std::set<unsigned> region = GridBlock(4, 1, 2, 1, 2);
    xgm::VFTriangleMesh sub;
    xgm::IDMap vertexMap;
    xgm::IDMap triangleMap;
    MeshUtils::GetSubMesh(source, sub, std::vector<unsigned>(region.begin(), region.end()), &vertexMap,
                          &triangleMap, false);
    std::set<unsigned> border;
    // The triangle map comes before the vertex map here, while GetSubMesh takes them the other way
    // round. Both have the same type, so swapping them would still compile.
    MeshUtils::GetSubMeshBorderVertices(source, sub, triangleMap, vertexMap, border);
    std::set<unsigned> expected;
    for (unsigned vID : BlockBorder(4, 1, 2, 1, 2)) {
        // The border is reported in sub-mesh ids, so the expected vertices, computed on the source
        // grid, have to go through the vertex map first.
        expected.insert(vertexMap.GetNew(vID));
    }
    EXPECT_EQ(border, expected);
}

TEST(GetSubMeshBorderVertices, WholeMeshHasNoBorder)
{
    InspectableMesh source;
    meshtest::AddGrid(source, 2, 2);
    const std::set<unsigned> region = GridBlock(2, 0, 1, 0, 1);
    xgm::VFTriangleMesh sub;
    xgm::IDMap vertexMap;
    xgm::IDMap triangleMap;
    MeshUtils::GetSubMesh(source, sub, std::vector<unsigned>(region.begin(), region.end()), &vertexMap,
                          &triangleMap, false);
    std::set<unsigned> border;
    MeshUtils::GetSubMeshBorderVertices(source, sub, triangleMap, vertexMap, border);
    // Lying on the source's own boundary is not enough to be a border vertex. With every triangle
    // extracted there is no remainder to share a vertex with, so the set stays empty.
    EXPECT_TRUE(border.empty());
}

}  // namespace
