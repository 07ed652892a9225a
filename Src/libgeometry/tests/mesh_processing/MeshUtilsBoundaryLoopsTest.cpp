// Boundary loops: which loops are found, in which direction and from where,
// long boundaries, and the vertex correspondence of coincident loops.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "VFTriangleMeshTestUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtils.h"
#include "platform/DebugOutput.h"

namespace {

using Loops = std::vector<std::vector<unsigned>>;
using xgm::VFTriangleMesh;

// Twice the signed area of a loop's projection on the xy plane.
float SignedArea(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop)
{
    // Sums the cross products of consecutive vertices, so the sign gives the direction: a unit
    // square walked counter-clockwise from the origin adds 0 + 1 + 1 + 0 = 2, the same square
    // walked clockwise gives -2. An empty loop gives 0.
    float fArea = 0.0f;
    for (size_t i = 0; i < vLoop.size(); ++i) {
        const Wm4::Vector3f& a = mesh.GetVertexRef(vLoop[i]);
        // The modulo joins the last vertex back to the first, since a loop does not repeat its
        // start vertex at the end.
        const Wm4::Vector3f& b = mesh.GetVertexRef(vLoop[(i + 1) % vLoop.size()]);
        fArea += a[0] * b[1] - b[0] * a[1];
    }
    return fArea;
}

// Every consecutive pair of a loop is a boundary edge, no edge is used twice,
// and the loop runs along its triangles: each step a -> b is the direction in
// which the edge's triangle runs.
::testing::AssertionResult LoopsFollowTriangles(const VFTriangleMesh& mesh, const Loops& loops)
{
    // Shared by all loops, so an edge that turns up in two different loops fails just like one
    // repeated inside a loop.
    std::set<unsigned> used;
    for (const std::vector<unsigned>& vLoop : loops) {
        for (size_t i = 0; i < vLoop.size(); ++i) {
            const unsigned a = vLoop[i];
            const unsigned b = vLoop[(i + 1) % vLoop.size()];
            const unsigned eID = mesh.FindEdge(a, b);
            unsigned x = 0, y = 0;
            // The edge id must be tested first; the short circuit keeps an invalid id out of
            // GetOrientedBoundaryEdge. That call fills x and y with the edge's ends in its
            // triangle's order, which FindEdge(a, b) alone does not tell.
            if (eID == xgm::IMesh::InvalidID || !mesh.GetOrientedBoundaryEdge(eID, x, y)) {
                return ::testing::AssertionFailure() << a << "-" << b << " is no boundary edge";
            }
            if (x != a || y != b) {
                return ::testing::AssertionFailure() << a << "-" << b << " runs against its triangle";
            }
            if (!used.insert(eID).second) {
                return ::testing::AssertionFailure() << "edge " << eID << " used twice";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// A tetrahedron: each of its six edges is run once in each direction by two triangles, so no edge
// is left on a boundary.
TEST(MeshUtilsBoundaryLoops, ClosedMeshHasNone)
{
    VFTriangleMesh mesh;
    const unsigned a = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    const unsigned b = mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
    const unsigned c = mesh.AppendVertex(Wm4::Vector3f(0, 1, 0));
    const unsigned d = mesh.AppendVertex(Wm4::Vector3f(0, 0, 1));
    mesh.AppendTriangle(a, c, b);
    mesh.AppendTriangle(a, b, d);
    mesh.AppendTriangle(b, c, d);
    mesh.AppendTriangle(c, a, d);
    // The entry put in beforehand must still be there afterwards: finding no loops leaves the
    // caller's list as it was rather than clearing it.
    Loops loops = {{7}};
    MeshUtils::FindBoundaryLoops(mesh, loops);
    EXPECT_EQ(loops, Loops({{7}}));
    std::vector<unsigned> vVertices;
    MeshUtils::GetBoundaryVertices(mesh, vVertices);
    EXPECT_TRUE(vVertices.empty());
}

TEST(MeshUtilsBoundaryLoops, SingleTriangleInWindingOrder)
{
    // Both windings are tried because the expected loop follows the triangle's own vertex order,
    // not the vertex ids or the positions.
    for (bool bReversed : {false, true}) {
        VFTriangleMesh mesh;
        const unsigned a = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
        const unsigned b = mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
        const unsigned c = mesh.AppendVertex(Wm4::Vector3f(0, 1, 0));
        if (bReversed) {
            mesh.AppendTriangle(a, c, b);
        } else {
            mesh.AppendTriangle(a, b, c);
        }
        Loops loops;
        MeshUtils::FindBoundaryLoops(mesh, loops);
        ASSERT_EQ(loops.size(), 1u);
        // Edge 0 is the triangle's first side; the loop starts at its first corner.
        const std::vector<unsigned> expected = bReversed ? std::vector<unsigned>{a, c, b} : std::vector<unsigned>{a, b, c};
        EXPECT_EQ(loops[0], expected);
        EXPECT_TRUE(LoopsFollowTriangles(mesh, loops));
    }
}

TEST(MeshUtilsBoundaryLoops, SquareWithSquareHoleRunsOppositeWays)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 3, 3);
    // Cells carry two triangles each, so the centre cell, number 4 of the nine, holds triangles 2
    // * 4 = 8 and 9. With four vertices in a row, its corners are 5, 6, 9 and 10.
    mesh.RemoveTriangle(8);  // the centre cell's two triangles
    mesh.RemoveTriangle(9);
    Loops loops;
    MeshUtils::FindBoundaryLoops(mesh, loops);
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_TRUE(LoopsFollowTriangles(mesh, loops));
    // The order of the two loops is not part of what is tested, so they are told apart by length:
    // 4 * 3 = 12 edges outside, 4 around the missing cell. The size checks that follow catch the
    // case where neither has 12.
    const std::vector<unsigned>& outer = loops[0].size() == 12 ? loops[0] : loops[1];
    const std::vector<unsigned>& inner = loops[0].size() == 12 ? loops[1] : loops[0];
    ASSERT_EQ(outer.size(), 12u);
    ASSERT_EQ(inner.size(), 4u);
    EXPECT_GT(SignedArea(mesh, outer), 0.0f);  // counter-clockwise, like the triangles
    // The triangles around the hole are counter-clockwise themselves, so their sides facing the
    // hole run clockwise around it.
    EXPECT_LT(SignedArea(mesh, inner), 0.0f);
    EXPECT_EQ(std::set<unsigned>(inner.begin(), inner.end()), std::set<unsigned>({5, 6, 9, 10}));
}

TEST(MeshUtilsBoundaryLoops, BoundaryOfMoreThanHundredThousandEdges)
{
    // A strip of 50001 cells: 2 x 50001 + 2 boundary edges.
    VFTriangleMesh mesh;
    const unsigned nCells = 50001;
    for (unsigned i = 0; i <= nCells; ++i) {
        // Column i has vertex 2i at the bottom and 2i + 1 at the top; the triangle indices below
        // rely on this numbering.
        mesh.AppendVertex(Wm4::Vector3f(float(i), 0, 0));
        mesh.AppendVertex(Wm4::Vector3f(float(i), 1, 0));
    }
    for (unsigned i = 0; i < nCells; ++i) {
        // Cell 0 becomes (0, 2, 3) and (0, 3, 1): both counter-clockwise and sharing the diagonal
        // 0-3, which is therefore inner. Only the bottom, the top and the two end sides stay on
        // the boundary.
        mesh.AppendTriangle(2 * i, 2 * i + 2, 2 * i + 3);
        mesh.AppendTriangle(2 * i, 2 * i + 3, 2 * i + 1);
    }
    Loops loops;
    MeshUtils::FindBoundaryLoops(mesh, loops);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0].size(), 2u * nCells + 2);
    EXPECT_TRUE(LoopsFollowTriangles(mesh, loops));
}

// Two triangles touch only at v, which has four boundary edges, so a walk reaching v has a choice
// of ways on. One loop of six or two loops of three are both accepted; only the total and the
// directions are checked.
TEST(MeshUtilsBoundaryLoops, BowTieUsesEveryEdgeOnce)
{
    VFTriangleMesh mesh;
    const unsigned v = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    const unsigned a = mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
    const unsigned b = mesh.AppendVertex(Wm4::Vector3f(1, 1, 0));
    const unsigned c = mesh.AppendVertex(Wm4::Vector3f(-1, 0, 0));
    const unsigned d = mesh.AppendVertex(Wm4::Vector3f(-1, -1, 0));
    mesh.AppendTriangle(v, a, b);
    mesh.AppendTriangle(v, c, d);
    Loops loops;
    MeshUtils::FindBoundaryLoops(mesh, loops);
    size_t nEdges = 0;
    for (const auto& vLoop : loops) {
        nEdges += vLoop.size();
    }
    EXPECT_EQ(nEdges, 6u);
    EXPECT_TRUE(LoopsFollowTriangles(mesh, loops));
}

TEST(MeshUtilsBoundaryLoops, UnclosableWalkIsReportedAndGivesNoLoop)
{
    // Three triangles on edge a-b leave a and b with three boundary edges each:
    // some walk must get stuck.
    VFTriangleMesh mesh;
    const unsigned a = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    const unsigned b = mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
    const unsigned c = mesh.AppendVertex(Wm4::Vector3f(0.5f, 1, 0));
    const unsigned d = mesh.AppendVertex(Wm4::Vector3f(0.5f, -1, 0));
    const unsigned e = mesh.AppendVertex(Wm4::Vector3f(0.5f, 0, 1));
    mesh.AppendTriangle(a, b, c);
    mesh.AppendTriangle(b, a, d);
    mesh.AppendTriangle(a, b, e);
    // Has to exist before the call, so that the message is written while the capture is active.
    xgm::DebugOutputCapture capture;
    Loops loops;
    MeshUtils::FindBoundaryLoops(mesh, loops);
    EXPECT_NE(capture.Text().find("[MeshUtils::FindBoundaryLoops] boundary walk"), std::string::npos);
    size_t nEdges = 0;
    for (const auto& vLoop : loops) {
        nEdges += vLoop.size();
    }
    // Along the triangles, a is entered from c and from e but left only towards d. The walk a, d,
    // b, c closes with four edges; b to e to a then has no way on. So the six boundary edges can't
    // all end up in loops.
    EXPECT_LT(nEdges, 6u);
}

TEST(MeshUtilsBoundaryLoops, BoundaryEdgesAndVerticesAreAppended)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 2, 1);  // six vertices, all on the boundary
    // A pair that is no edge of the mesh, there to show that results are added behind existing
    // entries: 1 + 6 boundary edges = 7.
    std::vector<std::pair<unsigned, unsigned>> vEdges = {{9, 9}};
    MeshUtils::GetBoundaryEdges(mesh, vEdges);
    ASSERT_EQ(vEdges.size(), 7u);
    EXPECT_EQ(vEdges[0], std::make_pair(9u, 9u));
    unsigned nPrevious = 0;
    for (size_t i = 1; i < vEdges.size(); ++i) {
        EXPECT_LT(vEdges[i].first, vEdges[i].second);
        EXPECT_TRUE(mesh.IsBoundaryEdge(vEdges[i].first, vEdges[i].second));
        const unsigned eID = mesh.FindEdge(vEdges[i].first, vEdges[i].second);
        // The first real edge is exempt because its id may be 0, which is not greater than the
        // starting value of nPrevious.
        EXPECT_TRUE(i == 1 || eID > nPrevious) << "edges in ascending id order";
        nPrevious = eID;
    }
    std::vector<unsigned> vVertices = {100};
    MeshUtils::GetBoundaryVertices(mesh, vVertices);
    EXPECT_EQ(vVertices, std::vector<unsigned>({100, 0, 1, 2, 3, 4, 5}));
}

// ---- Loop matching -------------------------------------------------------------------

// A square with a hole, and the loop of its hole.
struct HolePlate
{
    VFTriangleMesh mesh;
    std::vector<unsigned> vHole;

    explicit HolePlate(const Wm4::Vector3f& vOffset = Wm4::Vector3f(0, 0, 0))
    {
        meshtest::AddGrid(mesh, 3, 3);
        mesh.RemoveTriangle(8);
        mesh.RemoveTriangle(9);
        // Removing the two triangles leaves all vertices in use by neighbouring cells, so every id
        // up to the maximum can be moved. Ids do not depend on the offset, which lets loops of two
        // plates be compared by id.
        for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
            mesh.GetVertexRef(vID) += vOffset;
        }
        Loops loops;
        MeshUtils::FindBoundaryLoops(mesh, loops);
        // The plate has exactly two loops, and the outer one has 12 vertices, so length 4
        // identifies the hole.
        vHole = loops[0].size() == 4 ? loops[0] : loops[1];
    }
};

std::vector<unsigned> Rotated(const std::vector<unsigned>& v, size_t nShift)
{
    // Starts the same cycle nShift places later: {p, q, r, s} with a shift of 2 becomes {r, s, p,
    // q}. Direction and neighbours stay the same.
    std::vector<unsigned> r(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        r[i] = v[(i + nShift) % v.size()];
    }
    return r;
}

TEST(MeshUtilsBoundaryLoops, MatchesShiftedAndReversedCopies)
{
    const HolePlate first, second;
    const std::vector<unsigned>& vHole = first.vHole;
    std::vector<unsigned> vReversed(vHole.rbegin(), vHole.rend());
    const Loops loops1 = {vHole};
    // The five-vertex entry cannot match a loop of four. It moves the real candidates to positions
    // 1 and 2, so the reported indices are shown to be list positions and not a count of matches.
    const Loops loops2 = {std::vector<unsigned>(5, 0), Rotated(vHole, 2), vReversed};
    std::vector<MeshUtils::BoundaryLoopMap> vMaps;
    MeshUtils::GetBoundaryLoopMaps(first.mesh, loops1, second.mesh, loops2, vMaps, 1e-3f);
    ASSERT_EQ(vMaps.size(), 2u);
    for (const MeshUtils::BoundaryLoopMap& map : vMaps) {
        EXPECT_EQ(map.nLoopIndex1, 0u);
        EXPECT_EQ(map.vLoop1, vHole);
        // The copy has the same ids at the same places, so the correspondence
        // gives back the first loop in both cases.
        EXPECT_EQ(map.vLoop2, vHole) << "loop " << map.nLoopIndex2;
    }
    EXPECT_EQ(vMaps[0].nLoopIndex2, 1u);
    EXPECT_EQ(vMaps[1].nLoopIndex2, 2u);
}

TEST(MeshUtilsBoundaryLoops, MatchingNeedsEqualLengthAndTolerance)
{
    const HolePlate first;
    const HolePlate moved(Wm4::Vector3f(0.01f, 0, 0));
    std::vector<MeshUtils::BoundaryLoopMap> vMaps;
    // Tolerance 0 never matches (the test is strict); 0.01 is not below 0.01
    // either, but 0.02 is.
    for (float fTolerance : {0.0f, 0.005f}) {
        MeshUtils::GetBoundaryLoopMaps(first.mesh, {first.vHole}, moved.mesh, {moved.vHole}, vMaps, fTolerance);
    }
    EXPECT_TRUE(vMaps.empty());
    MeshUtils::GetBoundaryLoopMaps(first.mesh, {first.vHole}, moved.mesh, {moved.vHole}, vMaps, 0.02f);
    EXPECT_EQ(vMaps.size(), 1u);

    // Loops of 8 and 9 vertices are never compared.
    VFTriangleMesh fans;
    std::vector<unsigned> rim8, rim9;
    meshtest::AddFan(fans, 8, true, &rim8);
    meshtest::AddFan(fans, 9, true, &rim9);
    // Drops the match found above, so that an entry seen below can only come from the next call.
    vMaps.clear();
    // The empty loop pushes rim9 to position 1. Within one mesh, loops at equal positions are
    // skipped, so without it the pair would be passed over before its lengths mattered and the
    // check would prove nothing.
    MeshUtils::GetBoundaryLoopMaps(fans, {rim8}, fans, {{}, rim9}, vMaps, 10.0f);
    EXPECT_TRUE(vMaps.empty());
    MeshUtils::GetBoundaryLoopMaps(fans, {rim9}, fans, {{}, rim9}, vMaps, 10.0f);  // equal lengths do match
    EXPECT_EQ(vMaps.size(), 1u);
}

TEST(MeshUtilsBoundaryLoops, SameListGivesBothOrders)
{
    VFTriangleMesh mesh;
    std::vector<unsigned> rimA, rimB;
    meshtest::AddFan(mesh, 6, true, &rimA);
    meshtest::AddFan(mesh, 6, true, &rimB);  // the same place, other vertices
    const Loops loops = {rimA, rimB};
    std::vector<MeshUtils::BoundaryLoopMap> vMaps;
    // Of the four pairs, (0, 0) and (1, 1) are a loop with itself and are left out; (0, 1) and (1,
    // 0) are both reported, each with the partner's vertices in vLoop2.
    MeshUtils::GetBoundaryLoopMaps(mesh, loops, mesh, loops, vMaps, 1e-4f);
    ASSERT_EQ(vMaps.size(), 2u);
    EXPECT_EQ(vMaps[0].nLoopIndex1, 0u);
    EXPECT_EQ(vMaps[0].nLoopIndex2, 1u);
    EXPECT_EQ(vMaps[0].vLoop2, rimB);
    EXPECT_EQ(vMaps[1].nLoopIndex1, 1u);
    EXPECT_EQ(vMaps[1].vLoop2, rimA);
}

TEST(MeshUtilsBoundaryLoops, NeighbourMismatchIsReported)
{
    VFTriangleMesh mesh;
    std::vector<unsigned> rimA, rimB;
    meshtest::AddFan(mesh, 6, true, &rimA);
    meshtest::AddFan(mesh, 6, true, &rimB);
    // After both swaps rimB holds its old entries in the order 0, 3, 5, 1, 4, 2. Next to entry 0
    // now stand 3 and 2 where rimA has 1 and 5, so neither walking direction fits after the first
    // vertex has matched.
    std::swap(rimB[1], rimB[3]);  // vertex 0 matches, neither neighbour does
    std::swap(rimB[5], rimB[2]);
    xgm::DebugOutputCapture capture;
    std::vector<MeshUtils::BoundaryLoopMap> vMaps;
    // (On one mesh the pair of equal list positions is skipped, so rimB goes second.)
    MeshUtils::GetBoundaryLoopMaps(mesh, {rimA}, mesh, {{}, rimB}, vMaps, 1e-4f);
    EXPECT_TRUE(vMaps.empty());
    EXPECT_NE(capture.Text().find("Correspondence search failed in MeshUtils::GetBoundaryLoopMaps\n"),
              std::string::npos);
}

}  // namespace
