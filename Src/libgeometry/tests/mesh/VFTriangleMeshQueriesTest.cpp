// Read-only queries of VFTriangleMesh: edges and triangle neighbours, vertex
// walks and one-rings, boundaries and compactness, and the geometric queries.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "VFTriangleMeshTestUtil.h"
#include "platform/DebugOutput.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using meshtest::InspectableMesh;
using xgm::IMesh;
using xgm::VFTriangleMesh;

// Builds the tail of a failed-assertion report: closing bracket, dash, condition text and newline.
// The tests look for it with HasSubstr, so whatever precedes the bracket does not matter, while
// the condition must match to its last character.
std::string AssertionLine(const std::string& sCondition)
{
    return "] - " + sCondition + "\n";
}

// Compares component by component with an absolute tolerance, so a failure names the axis that is
// off. The checks are non-fatal and the calling test carries on.
void ExpectNear(const Wm4::Vector3f& a, const Wm4::Vector3f& b, float fTolerance = 1e-5f)
{
    EXPECT_NEAR(a[0], b[0], fTolerance);
    EXPECT_NEAR(a[1], b[1], fTolerance);
    EXPECT_NEAR(a[2], b[2], fTolerance);
}

// Appends three new vertices on every call, even at positions already in use, so triangles made by
// two calls share no vertex or edge. On an empty mesh the corners get ids 0, 1 and 2, which
// several tests rely on.
unsigned AddTriangle(VFTriangleMesh& mesh, const Wm4::Vector3f& a, const Wm4::Vector3f& b, const Wm4::Vector3f& c)
{
    const unsigned va = mesh.AppendVertex(a);
    const unsigned vb = mesh.AppendVertex(b);
    const unsigned vc = mesh.AppendVertex(c);
    return mesh.AppendTriangle(va, vb, vc);
}

// ---- Boundaries and one-rings ---------------------------------------------------------

TEST(VFTriangleMeshQueriesTest, SingleTriangleIsBoundaryEverywhere)
{
    VFTriangleMesh mesh;
    const unsigned tID = AddTriangle(mesh, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 0, 0), Wm4::Vector3f(0, 1, 0));
    EXPECT_TRUE(mesh.IsBoundaryTriangle(tID));
    for (unsigned vID = 0; vID < 3; ++vID) {
        EXPECT_TRUE(mesh.IsBoundaryVertex(vID));
        // The qualified call runs the base class version instead of the one VFTriangleMesh offers.
        // Both must give the same answer, although they reach it in different ways.
        EXPECT_TRUE(mesh.IMesh::IsBoundaryVertex(vID));
        EXPECT_TRUE(mesh.HasSimpleBoundary(vID));
        EXPECT_FALSE(mesh.IsIsolatedVertex(vID));
    }
    for (unsigned eID = 0; eID < 3; ++eID) {
        EXPECT_TRUE(mesh.IsBoundaryEdge(eID));
    }
    // The vertices are passed in descending order on purpose: looking up an edge by its ends must
    // not depend on their order.
    EXPECT_TRUE(mesh.IsBoundaryEdge(2, 1));
    EXPECT_FALSE(mesh.IsBoundaryEdge(0, 0 + 5));  // no such edge

    std::vector<unsigned> ring;
    // Preset to the opposite of the expected answer, so the check below also proves that the flag
    // was written.
    bool bClosed = true;
    ASSERT_TRUE(mesh.GetVertexOneRing(0, ring, true, &bClosed));
    EXPECT_THAT(ring, ElementsAre(1u, 2u));
    EXPECT_FALSE(bClosed);
    ASSERT_TRUE(mesh.GetVertexOneRing(0, ring, false));
    EXPECT_THAT(ring, ElementsAre(1u, 2u));

    // Boundary edges read in the direction their triangle runs along them.
    struct
    {
        unsigned a, b;
        unsigned nFrom, nTo;
    } sides[] = {{0, 1, 0, 1}, {1, 2, 1, 2}, {2, 0, 2, 0}};
    // The third side separates direction from id order: its triangle runs from 2 to 0, so an
    // answer that merely sorted the two ids would give 0, 2 and fail.
    for (const auto& side : sides) {
        // No vertex has id 99, so an output left unwritten cannot pass for a result.
        unsigned a = 99;
        unsigned b = 99;
        ASSERT_TRUE(mesh.GetOrientedBoundaryEdge(mesh.FindEdge(side.a, side.b), a, b));
        EXPECT_EQ(a, side.nFrom);
        EXPECT_EQ(b, side.nTo);
    }
    // Edge 1-2 faces corner 0 of its one triangle. There is no triangle on the other side, so the
    // second entry must be InvalidID.
    unsigned nOpposing[2];
    mesh.GetEdgeOpposingVertices(mesh.FindEdge(1, 2), nOpposing);
    EXPECT_EQ(nOpposing[0], 0u);
    EXPECT_EQ(nOpposing[1], IMesh::InvalidID);
}

TEST(VFTriangleMeshQueriesTest, OrderedOneRingOfAClosedFanIsClosedAndOrdered)
{
    VFTriangleMesh mesh;
    std::vector<unsigned> rim;
    const unsigned nCenter = meshtest::AddFan(mesh, 6, true, &rim);
    std::vector<unsigned> ring;
    bool bClosed = false;
    ASSERT_TRUE(mesh.GetVertexOneRing(nCenter, ring, true, &bClosed));
    EXPECT_TRUE(bClosed);
    ASSERT_EQ(ring.size(), 6u);
    // Compared as sets because a closed ring has no natural start or direction. The loop that
    // follows checks the order.
    EXPECT_EQ(std::set<unsigned>(ring.begin(), ring.end()), std::set<unsigned>(rim.begin(), rim.end()));
    // Consecutive entries (the last with the first) span a triangle with the centre.
    for (size_t k = 0; k < ring.size(); ++k) {
        EXPECT_NE(mesh.FindTriangle(nCenter, ring[k], ring[(k + 1) % ring.size()]), IMesh::InvalidID) << k;
    }
    std::vector<unsigned> edges;
    ASSERT_TRUE(mesh.GetVertexEdges(nCenter, edges, true, &bClosed));
    ASSERT_EQ(edges.size(), 6u);
    // The edge walk and the vertex walk must start at the same spoke and turn the same way, so
    // entry k of one belongs to entry k of the other.
    for (size_t k = 0; k < ring.size(); ++k) {
        EXPECT_EQ(edges[k], mesh.FindEdge(nCenter, ring[k]));
    }
    EXPECT_FALSE(mesh.IsBoundaryVertex(nCenter));
    EXPECT_FALSE(mesh.IMesh::IsBoundaryVertex(nCenter));

    // A rim vertex: the walk starts at a boundary edge and passes the centre.
    ASSERT_TRUE(mesh.GetVertexOneRing(rim[0], ring, true, &bClosed));
    EXPECT_FALSE(bClosed);
    ASSERT_EQ(ring.size(), 3u);
    // The two triangles at rim[0] share the spoke to the centre, so the centre lies between the
    // two rim neighbours. Which of rim[1] and rim[5] comes first is left open by the set
    // comparison.
    EXPECT_EQ(ring[1], nCenter);
    EXPECT_EQ(std::set<unsigned>(ring.begin(), ring.end()), std::set<unsigned>({rim[1], nCenter, rim[5]}));
}

TEST(VFTriangleMeshQueriesTest, OrderedOneRingOfAnOpenFanRunsEndToEnd)
{
    VFTriangleMesh mesh;
    std::vector<unsigned> rim;
    const unsigned nCenter = meshtest::AddFan(mesh, 4, false, &rim);
    std::vector<unsigned> ring;
    bool bClosed = true;
    ASSERT_TRUE(mesh.GetVertexOneRing(nCenter, ring, true, &bClosed));
    EXPECT_FALSE(bClosed);
    // It starts at the smaller boundary edge id, the one to rim[0].
    EXPECT_EQ(ring, rim);
    EXPECT_TRUE(mesh.IsBoundaryVertex(nCenter));
    EXPECT_TRUE(mesh.IMesh::IsBoundaryVertex(nCenter));
}

TEST(VFTriangleMeshQueriesTest, OrderedOneRingRefusesTouchingFans)
{
    VFTriangleMesh mesh;
    const unsigned c = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    // Each pass adds one triangle that shares nothing but c with the other: vertices 1 and 2 on
    // the right, 3 and 4 on the left. Each triangle gives c two boundary edges, four in all, so no
    // single walk can cover both fans.
    for (float fSide : {1.0f, -1.0f}) {
        const unsigned a = mesh.AppendVertex(Wm4::Vector3f(fSide, 0, 0));
        const unsigned b = mesh.AppendVertex(Wm4::Vector3f(fSide, fSide, 0));
        mesh.AppendTriangle(c, a, b);
    }
    // The 77 is a marker: a refused query must leave the caller's list as it was.
    std::vector<unsigned> ring = {77};
    xgm::DebugOutputCapture capture;
    EXPECT_FALSE(mesh.GetVertexOneRing(c, ring, true));
    // Compares the whole captured text, so a second report from the same call would fail too. The
    // edge query below comes after this check, and its own output is not compared.
    EXPECT_EQ(capture.Text(), "Vertex 0 has 4 boundary edges - cannot find proper one-ring");
    EXPECT_THAT(ring, ElementsAre(77u));
    std::vector<unsigned> edges;
    EXPECT_FALSE(mesh.GetVertexEdges(c, edges, true));
    // Vertex 1 lies in one triangle and has two boundary edges, which counts as simple; c has four
    // and does not.
    EXPECT_TRUE(mesh.HasSimpleBoundary(1));
    EXPECT_FALSE(mesh.HasSimpleBoundary(c));
}

TEST(VFTriangleMeshQueriesTest, NonManifoldEdgeIsNeitherBoundaryNorManifold)
{
    InspectableMesh mesh;
    // The positions merely have to exist. The test is about connectivity, with three triangles
    // hung on edge 0-1.
    for (int i = 0; i < 5; ++i) {
        mesh.AppendVertex(meshtest::CirclePoint(i, 5));
    }
    const unsigned t0 = mesh.AppendTriangle(0, 1, 2);
    // Runs along the shared edge from 1 to 0, against the direction of the other two triangles.
    const unsigned t1 = mesh.AppendTriangle(1, 0, 3);
    const unsigned t2 = mesh.AppendTriangle(0, 1, 4);
    const unsigned eID = mesh.FindEdge(0, 1);
    EXPECT_FALSE(mesh.IsBoundaryEdge(eID));
    EXPECT_TRUE(mesh.IsNonManifold(eID));
    std::vector<unsigned> tris;
    mesh.GetEdgeTriangles(eID, tris);
    // The expected order is t0, t2, t1, not the order of appending. The slot checks below depend
    // on it, since the first two entries are the ones the two-slot forms report.
    EXPECT_THAT(tris, ElementsAre(t0, t2, t1));

    // The vector form reports every other triangle of each side, the three-slot
    // form only the slot partner.
    std::vector<unsigned> nbrs;
    mesh.GetTriNeighbourTris(t0, nbrs);
    EXPECT_THAT(nbrs, ElementsAre(t2, t1));
    unsigned nSlots[3];
    mesh.GetTriNeighbourTris(t0, nSlots);
    // Slot k belongs to the side from corner k to corner k+1. Side 0-1 of t0 is the shared one;
    // sides 1-2 and 2-0 have no other triangle.
    EXPECT_EQ(nSlots[0], t2);
    EXPECT_EQ(nSlots[1], IMesh::InvalidID);
    EXPECT_EQ(nSlots[2], IMesh::InvalidID);
    mesh.GetTriNeighbourTris(t1, nSlots);
    // Slot partners need not be mutual on a non-manifold edge: t1 names t0, while t0 names t2.
    EXPECT_EQ(nSlots[0], t0);

    unsigned v[2];
    // The existing 42 must survive, because this overload of GetEdge appends to the list instead
    // of clearing it.
    std::vector<unsigned> appended = {42};
    mesh.GetEdge(eID, v, appended);
    EXPECT_THAT(appended, ElementsAre(42u, t0, t2, t1));
    // The array overload has room for two triangles, so t1, the third one on this edge, does not
    // show up here.
    unsigned t[2];
    mesh.GetEdge(eID, v, t);
    EXPECT_EQ(v[0], 0u);
    EXPECT_EQ(v[1], 1u);
    EXPECT_EQ(t[0], t0);
    EXPECT_EQ(t[1], t2);
}

TEST(VFTriangleMeshQueriesTest, TriangleNeighboursOnAGrid)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 2, 2);  // cell (i, j) holds triangles 2(2j+i) and 2(2j+i)+1
    // Triangle 1 = (0, 4, 3): sides 0-4 (triangle 0), 4-3 (triangle 4 above), 3-0 (boundary).
    unsigned nNbrs[3];
    mesh.GetTriNeighbourTris(1, nNbrs);
    EXPECT_EQ(nNbrs[0], 0u);
    EXPECT_EQ(nNbrs[1], 4u);
    EXPECT_EQ(nNbrs[2], IMesh::InvalidID);
    std::vector<unsigned> vNbrs;
    mesh.GetTriNeighbourTris(1, vNbrs);
    // The vector form leaves out the side without a neighbour, so its positions do not tell which
    // side an entry belongs to; the array form above keeps that link.
    EXPECT_THAT(vNbrs, ElementsAre(0u, 4u));
    unsigned nEdges[3];
    ASSERT_TRUE(mesh.GetTriEdges(1, nEdges));
    EXPECT_EQ(nEdges[0], mesh.FindEdge(0, 4));
    EXPECT_EQ(nEdges[1], mesh.FindEdge(4, 3));
    EXPECT_EQ(nEdges[2], mesh.FindEdge(3, 0));
    EXPECT_TRUE(mesh.IsBoundaryTriangle(1));
    // Its sides lead to triangle 2 across 1-5, triangle 6 across 5-4 and triangle 0 across 4-1, so
    // none of them is open.
    EXPECT_FALSE(mesh.IsBoundaryTriangle(3));  // (1, 5, 4) lies inside
    EXPECT_TRUE(mesh.CheckTriangleVertices());

    // The IMesh fan walk agrees with the edge-based test on every vertex.
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        EXPECT_EQ(mesh.IMesh::IsBoundaryVertex(vID), mesh.IsBoundaryVertex(vID)) << vID;
    }
    // Vertex 4 is the middle of the 3 x 3 vertices and the single one off the rim. Without this
    // check the loop above would also pass if both tests called every vertex a boundary.
    EXPECT_FALSE(mesh.IsBoundaryVertex(4));
}

// ---- Vertex walks -----------------------------------------------------------------------

class RecordingCallback : public IMesh::NeighborTriCallback
{
public:
    // Begin and end go into the same list as the ids, as -1 and -2, so one vector shows both the
    // order of the calls and their content. The small ids used here stay non-negative after the
    // cast.
    void OnBegin() override { m_vEvents.push_back(-1); }
    void OnItem(unsigned nID) override { m_vEvents.push_back(static_cast<int>(nID)); }
    void OnEnd() override { m_vEvents.push_back(-2); }
    std::vector<int> m_vEvents;
};

TEST(VFTriangleMeshQueriesTest, VertexWalksFollowListOrderPastSevenEntries)
{
    VFTriangleMesh mesh;
    std::vector<unsigned> rim;
    const unsigned nCenter = meshtest::AddFan(mesh, 10, true, &rim);
    mesh.RemoveTriangle(mesh.FindTriangle(nCenter, rim[1], rim[2]));  // a hole in the middle of the lists

    // The list queries with ordering switched off serve as the reference; the iterator and
    // callback walks must repeat them entry for entry.
    std::vector<unsigned> expectedTris;
    std::vector<unsigned> expectedEdges;
    std::vector<unsigned> expectedNbrs;
    mesh.GetVertexTriangles(nCenter, expectedTris, false);
    mesh.GetVertexEdges(nCenter, expectedEdges, false);
    mesh.GetVertexOneRing(nCenter, expectedNbrs, false);
    // Removing one triangle of ten leaves nine, but all ten spokes survive: those to rim[1] and
    // rim[2] each still belong to the triangle on their other side.
    ASSERT_EQ(expectedTris.size(), 9u);
    ASSERT_EQ(expectedEdges.size(), 10u);

    std::vector<unsigned> walked;
    IMesh::VtxNbrIterator it;
    // The caller sets the vertex before the Begin call, then steps until InvalidID comes back.
    it.vID = nCenter;
    mesh.BeginVtxTriangles(it);
    for (unsigned tID = mesh.GetNextVtxTriangle(it); tID != IMesh::InvalidID; tID = mesh.GetNextVtxTriangle(it)) {
        walked.push_back(tID);
    }
    EXPECT_EQ(walked, expectedTris);
    EXPECT_EQ(mesh.GetNextVtxTriangle(it), IMesh::InvalidID);  // stays over

    walked.clear();
    // A fresh iterator keeps any state of the finished walk out of the next one.
    it = IMesh::VtxNbrIterator();
    it.vID = nCenter;
    mesh.BeginVtxEdges(it);
    for (unsigned eID = mesh.GetNextVtxEdge(it); eID != IMesh::InvalidID; eID = mesh.GetNextVtxEdge(it)) {
        walked.push_back(eID);
    }
    EXPECT_EQ(walked, expectedEdges);

    walked.clear();
    it = IMesh::VtxNbrIterator();
    it.vID = nCenter;
    mesh.BeginVtxEdges(it);
    // Neighbour steps run on an edge walk, so they need BeginVtxEdges, and each step yields the
    // far end of the next edge.
    for (unsigned vID = mesh.GetNextVtxNeighbour(it); vID != IMesh::InvalidID; vID = mesh.GetNextVtxNeighbour(it)) {
        walked.push_back(vID);
    }
    EXPECT_EQ(walked, expectedNbrs);

    RecordingCallback triangles;
    mesh.ForEachVertexTriangle(nCenter, triangles);
    // Two more events than triangles: one for OnBegin and one for OnEnd.
    ASSERT_EQ(triangles.m_vEvents.size(), expectedTris.size() + 2);
    EXPECT_EQ(triangles.m_vEvents.front(), -1);
    EXPECT_EQ(triangles.m_vEvents.back(), -2);
    EXPECT_EQ(triangles.m_vEvents[1], static_cast<int>(expectedTris[0]));
    RecordingCallback edges;
    mesh.ForEachVertexEdge(nCenter, edges);
    EXPECT_EQ(edges.m_vEvents.size(), expectedEdges.size() + 2);
    // Event 0 is the begin marker, so the tenth edge, index 9, sits at index 10.
    EXPECT_EQ(edges.m_vEvents[10], static_cast<int>(expectedEdges[9]));
}

TEST(VFTriangleMeshQueriesTest, WalksAroundDeadVerticesYieldNothing)
{
    VFTriangleMesh mesh;
    meshtest::AddFan(mesh, 3, true);
    const unsigned nLone = mesh.AppendVertex(Wm4::Vector3f(5, 5, 5));
    xgm::DebugOutputCapture capture;

    IMesh::VtxNbrIterator it;
    // No vertex 99 was ever appended. Beginning such a walk leaves a report, and the first step
    // already yields InvalidID, so a caller's loop ends without a special case.
    it.vID = 99;
    mesh.BeginVtxTriangles(it);
    EXPECT_EQ(mesh.GetNextVtxTriangle(it), IMesh::InvalidID);
    EXPECT_THAT(capture.Text(), HasSubstr(AssertionLine("false")));
    // Clearing between the walks matters: otherwise the next check could be met by text left over
    // from the previous one.
    capture.Clear();
    it = IMesh::VtxNbrIterator();
    it.vID = 99;
    mesh.BeginVtxEdges(it);
    EXPECT_EQ(mesh.GetNextVtxNeighbour(it), IMesh::InvalidID);
    EXPECT_THAT(capture.Text(), HasSubstr(AssertionLine("m_vVertices.isValid(v.vID)")));

    // A live vertex without triangles: an empty walk, no report.
    capture.Clear();
    it = IMesh::VtxNbrIterator();
    it.vID = nLone;
    mesh.BeginVtxTriangles(it);
    EXPECT_EQ(mesh.GetNextVtxTriangle(it), IMesh::InvalidID);
    EXPECT_EQ(capture.Text(), "");
    EXPECT_TRUE(mesh.IsIsolatedVertex(nLone));

    std::vector<unsigned> tris = {5};
    EXPECT_FALSE(mesh.GetVertexTriangles(99, tris, false));
    EXPECT_FALSE(mesh.GetVertexTriangles(0, tris, true));  // ordered rings are not offered
}

// ---- Small record queries -------------------------------------------------------------------

TEST(VFTriangleMeshQueriesTest, OtherVertexAndEdgeMatching)
{
    VFTriangleMesh::Triangle t;
    t.nVertices[0] = 5;
    t.nVertices[1] = 6;
    t.nVertices[2] = 7;
    EXPECT_EQ(t.GetOtherVertex(5, 6), 7u);
    EXPECT_EQ(t.GetOtherVertex(7, 6), 5u);
    EXPECT_EQ(t.GetOtherVertex(6, 9), 5u);  // b need not be a corner
    {
        xgm::DebugOutputCapture capture;
        // The first argument must be a corner. With 9 there is no answer, although 5 is a corner,
        // and the call reports an assertion.
        EXPECT_EQ(t.GetOtherVertex(9, 5), IMesh::InvalidID);
        EXPECT_THAT(capture.Text(), HasSubstr(AssertionLine("false")));
    }

    VFTriangleMesh mesh;
    const unsigned tID = AddTriangle(mesh, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 0, 0), Wm4::Vector3f(0, 1, 0));
    EXPECT_EQ(mesh.GetOtherTriVertex(tID, 0, 1), 2u);
    EXPECT_EQ(mesh.GetOtherTriVertex(tID, 1, 7), 0u);
    {
        xgm::DebugOutputCapture capture;
        // Passing the same corner twice is accepted without a report; the result is the first
        // corner that differs from it, here 1.
        EXPECT_EQ(mesh.GetOtherTriVertex(tID, 0, 0), 1u);
        EXPECT_EQ(capture.Text(), "");
    }

    // The table fixes the count for edge (2, 5). The edge itself in either order gives 2, a pair
    // holding just its first vertex 2 gives 1, and a pair holding just its second vertex 5 gives
    // 0, even when 5 is given twice.
    VFTriangleMesh::Edge e;
    e.nVertices[0] = 2;
    e.nVertices[1] = 5;
    struct
    {
        unsigned a, b;
        int nExpected;
    } cases[] = {{2, 5, 2}, {5, 2, 2}, {2, 9, 1}, {9, 2, 1}, {5, 9, 0}, {9, 8, 0}, {5, 5, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(VFTriangleMesh::MatchEdgeVertices(e, c.a, c.b), c.nExpected) << c.a << ", " << c.b;
    }
}

TEST(VFTriangleMeshQueriesTest, IsCompactNeedsDenseIdsAndUsedVertices)
{
    struct
    {
        const char* pName;
        // Plain function pointers suffice because the lambdas capture nothing; each gets its own
        // fresh 2 x 2 grid with vertices 0 to 8 and triangles 0 to 7. Triangle 7 is (4, 8, 7), and
        // its corners are used by other triangles too, so removing it leaves neither a gap below
        // the highest id nor an unused vertex.
        void (*Edit)(VFTriangleMesh&);
        bool bCompact;
    } cases[] = {
        {"fresh grid", [](VFTriangleMesh&) {}, true},
        {"free vertex slot below the highest",
         [](VFTriangleMesh& m) {
             // Triangles 1 and 0 are the two that use corner vertex 0, so removing both leaves
             // that vertex without a triangle.
             m.RemoveTriangle(1);
             m.RemoveTriangle(0);
         },
         false},
        {"free triangle slot below the highest", [](VFTriangleMesh& m) { m.RemoveTriangle(3); }, false},
        {"isolated vertex", [](VFTriangleMesh& m) { m.AppendVertex(Wm4::Vector3f(9, 9, 9)); }, false},
        {"only the highest triangle removed", [](VFTriangleMesh& m) { m.RemoveTriangle(7); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        VFTriangleMesh mesh;
        meshtest::AddGrid(mesh, 2, 2);
        c.Edit(mesh);
        EXPECT_EQ(mesh.IsCompact(), c.bCompact);
    }
}

TEST(VFTriangleMeshQueriesTest, BoundaryLoopsMustRunAlongBoundaryEdges)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 2, 2);  // boundary: 0 1 2 5 8 7 6 3, vertex 4 inside
    struct
    {
        const char* pName;
        // The loop is given without repeating its start, so the step from the last entry to the
        // first is tested as well. Dropping vertex 3 leaves the step 6-0, which is no edge. In the
        // loop through the inside, 1-4 is an edge but has triangles on both sides.
        std::vector<unsigned> loop;
        bool bValid;
    } cases[] = {
        {"empty", {}, true},
        {"single vertex", {0}, false},
        {"whole boundary", {0, 1, 2, 5, 8, 7, 6, 3}, true},
        {"reversed", {3, 6, 7, 8, 5, 2, 1, 0}, true},
        {"not closed", {0, 1, 2, 5, 8, 7, 6}, false},
        {"through the inside", {0, 1, 4, 3}, false},
        {"dead vertex", {0, 1, 99}, false},
        {"skips a vertex", {0, 2, 5, 8, 7, 6, 3}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        xgm::DebugOutputCapture capture;
        EXPECT_EQ(mesh.IsValidBoundaryLoop(c.loop), c.bValid);
    }
}

// ---- Geometry ----------------------------------------------------------------------------------

TEST(VFTriangleMeshQueriesTest, EdgeLengthStats)
{
    VFTriangleMesh empty;
    // The starting values differ from the expected ones, so the checks prove that all three
    // outputs are written even without edges. The average over no edges is NaN, which callers must
    // expect.
    float fMin = 0;
    float fMax = 1;
    float fAverage = 0;
    empty.GetEdgeLengthStats(fMin, fMax, fAverage);
    EXPECT_EQ(fMin, FLT_MAX);
    EXPECT_EQ(fMax, 0.0f);
    EXPECT_TRUE(std::isnan(fAverage));

    VFTriangleMesh mesh;
    AddTriangle(mesh, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 0, 0), Wm4::Vector3f(0, 1, 0));
    mesh.GetEdgeLengthStats(fMin, fMax, fAverage);
    // The sides are 1, 1 and the square root of 2, so the average is about 1.138.
    EXPECT_FLOAT_EQ(fMin, 1.0f);
    EXPECT_FLOAT_EQ(fMax, std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(fAverage, (2.0f + std::sqrt(2.0f)) / 3.0f);
}

TEST(VFTriangleMeshQueriesTest, TriangleNormalThresholdBoundsTheFirstCornersAngle)
{
    struct
    {
        // Whether a normal exists depends on the angle at the first corner, not on the area. The
        // tiny triangle has sides of 1e-4 and a right angle there, and gets its normal. The sliver
        // has area 0.05, but its sharp corner spans about 1e-4 / 1000 = 1e-7, less than 2^-23
        // (about 1.19e-7), and yields zero.
        const char* pName;
        Wm4::Vector3f p[3];
        Wm4::Vector3f expected;
    } cases[] = {
        {"counter-clockwise", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 1}},
        {"clockwise", {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {0, 0, -1}},
        {"tiny but sound", {{0, 0, 0}, {0, 1e-4f, 0}, {0, 0, 1e-4f}}, {1, 0, 0}},
        {"two coincident corners", {{1, 1, 1}, {1, 1, 1}, {0, 1, 0}}, {0, 0, 0}},
        {"coincident at the end", {{0, 0, 0}, {1, 1, 1}, {1, 1, 1}}, {0, 0, 0}},
        {"collinear", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 0, 0}},
        // A long sliver whose first corner's angle is below 2^-23: zero, although
        // the triangle has a fair area...
        {"sliver seen from its sharp corner", {{0, 0, 0}, {1000, 0, 0}, {1000, 1e-4f, 0}}, {0, 0, 0}},
        // ...while the same triangle seen from its right angle has a normal.
        {"sliver seen from its right angle", {{1000, 0, 0}, {1000, 1e-4f, 0}, {0, 0, 0}}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        VFTriangleMesh mesh;
        const unsigned tID = AddTriangle(mesh, c.p[0], c.p[1], c.p[2]);
        ExpectNear(mesh.GetTriNormal(tID), c.expected);
        // Starts far from any unit or zero vector, so a degenerate triangle must actively write
        // the zero. The comparison below is exact: both functions must return the very same
        // values.
        Wm4::Vector3f n(9, 9, 9);
        mesh.ComputeTriNormal(tID, n);
        EXPECT_EQ(n, mesh.GetTriNormal(tID));
    }
}

TEST(VFTriangleMeshQueriesTest, BoundsAndCentroids)
{
    VFTriangleMesh empty;
    Wm4::AxisAlignedBox3f box = empty.GetBounds();
    // An empty box is inverted, with its minimum at the largest float and its maximum at the most
    // negative one, so the first point added replaces both.
    EXPECT_EQ(box.Min[0], FLT_MAX);
    EXPECT_EQ(box.Max[2], -FLT_MAX);
    Wm4::Vector3f vCentroid(5, 5, 5);
    empty.GetBoundsAndCentroid(box, vCentroid);
    EXPECT_EQ(vCentroid, Wm4::Vector3f(0, 0, 0));
    Wm4::AxisAlignedBox2f box2;
    empty.GetBounds2D(box2);
    EXPECT_EQ(box2.Min[0], FLT_MAX);

    // Vertices without triangles count for the bounds, not for the triangle bounds.
    VFTriangleMesh points;
    points.AppendVertex(Wm4::Vector3f(-1, 2, 3));
    points.AppendVertex(Wm4::Vector3f(4, -5, 6));
    points.GetBounds(box);
    EXPECT_EQ(box.Min[0], -1.0f);
    EXPECT_EQ(box.Min[1], -5.0f);
    EXPECT_EQ(box.Max[2], 6.0f);
    points.GetTriangleBounds(box);
    EXPECT_EQ(box.Min[0], FLT_MAX);
    EXPECT_EQ(box.Max[0], -FLT_MAX);
    points.GetBoundsAndCentroid(box, vCentroid);
    // Mean of the two points: (-1+4)/2, (2-5)/2 and (3+6)/2. With just two points the vertex mean
    // and the middle of the box coincide.
    ExpectNear(vCentroid, Wm4::Vector3f(1.5f, -1.5f, 4.5f));
    points.GetBounds2D(box2);
    EXPECT_EQ(box2.Min[1], -5.0f);
    EXPECT_EQ(box2.Max[0], 4.0f);

    VFTriangleMesh mesh;
    const unsigned tID = AddTriangle(mesh, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(3, 0, 0), Wm4::Vector3f(0, 3, 3));
    ExpectNear(mesh.GetTriCentroid(tID), Wm4::Vector3f(1, 1, 1));
}

TEST(VFTriangleMeshQueriesTest, EdgeNormalsAndLines)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 1, 1);  // (0, 1, 3) and (0, 3, 2) in the xy plane
    const unsigned nDiagonal = mesh.FindEdge(0, 3);
    const unsigned nRim = mesh.FindEdge(0, 1);
    ExpectNear(mesh.GetEdgeNormal(nDiagonal), Wm4::Vector3f(0, 0, 1));
    // A boundary edge has one triangle and takes over its normal; the diagonal above draws on two.
    ExpectNear(mesh.GetEdgeNormal(nRim), mesh.GetTriNormal(0));

    // Vertex normals are set apart from the face normals, so the average can come from nothing but
    // the two ends: (1, 0, 0) + (0, 1, 0), scaled to unit length.
    mesh.SetNormal(0, Wm4::Vector3f(1, 0, 0));
    mesh.SetNormal(1, Wm4::Vector3f(0, 1, 0));
    const float fHalf = std::sqrt(0.5f);
    ExpectNear(mesh.GetEdgeAverageNormal(nRim), Wm4::Vector3f(fHalf, fHalf, 0));

    VFTriangleMesh::EdgeLine line;
    // The length comes back twice, as the return value and in the line record, and both must
    // agree.
    EXPECT_FLOAT_EQ(mesh.GetEdgeLine(nDiagonal, line), std::sqrt(2.0f));
    EXPECT_EQ(line.vOrigin, Wm4::Vector3f(0, 0, 0));
    ExpectNear(line.vDirection, Wm4::Vector3f(fHalf, fHalf, 0));
    EXPECT_FLOAT_EQ(line.fLength, std::sqrt(2.0f));

    Wm4::Vector3f p[2];
    Wm4::Vector3f n[2];
    mesh.GetEdgeVertices(nRim, p, n);
    EXPECT_EQ(p[1], Wm4::Vector3f(1, 0, 0));
    EXPECT_EQ(n[1], Wm4::Vector3f(0, 1, 0));
    unsigned v[2];
    mesh.GetEdgeV(nRim, v);
    EXPECT_EQ(v[0], 0u);
    EXPECT_EQ(v[1], 1u);
}

TEST(VFTriangleMeshQueriesTest, CreaseEdgesFollowTheFoldAngle)
{
    // Two triangles hinged on the x axis; the second one's normal is tilted by
    // the fold angle from the first one's (0, 0, 1).
    struct
    {
        // The threshold is compared with the cosine between the two normals, and an edge is a
        // crease when the cosine lies below it. With 0.9, a fold of 60 degrees (0.5) is a crease
        // and one of 20 degrees (about 0.94) is not; with 0, the change lies between 89 and 100
        // degrees.
        float fDegrees;
        float fThreshold;
        bool bCrease;
    } cases[] = {{0, 0, false}, {60, 0, false}, {89, 0, false}, {100, 0, true},
                 {170, 0, true}, {60, 0.9f, true}, {20, 0.9f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fDegrees);
        VFTriangleMesh mesh;
        const unsigned a = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
        const unsigned b = mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
        const unsigned c1 = mesh.AppendVertex(Wm4::Vector3f(0.5f, 1, 0));
        const float fAngle = c.fDegrees * 3.14159265f / 180.0f;
        // At angle 0 this point lies at (0.5, -1, 0), flat beside the first triangle; larger
        // angles lift it, which turns the normal of (b, a, d) to (0, sin, cos).
        const unsigned d = mesh.AppendVertex(Wm4::Vector3f(0.5f, -std::cos(fAngle), std::sin(fAngle)));
        mesh.AppendTriangle(a, b, c1);
        // Appended as b, a so that the two triangles run along the hinge in opposite directions.
        // With the same direction the normals would face apart even when the fold is flat.
        const unsigned t1 = mesh.AppendTriangle(b, a, d);
        // Checks the setup itself: the fold built here must have the intended cosine before the
        // crease answers mean anything.
        EXPECT_NEAR(mesh.GetTriNormal(t1).Dot(Wm4::Vector3f(0, 0, 1)), std::cos(fAngle), 1e-5f);
        EXPECT_EQ(mesh.IsCreaseEdge(mesh.FindEdge(a, b), c.fThreshold), c.bCrease);
        EXPECT_FALSE(mesh.IsCreaseEdge(mesh.FindEdge(a, c1), c.fThreshold));  // boundary
    }
    VFTriangleMesh mesh;
    xgm::DebugOutputCapture capture;
    // The mesh is empty, so both ids are dead: the answer is false with a report, not a read of a
    // missing edge.
    EXPECT_FALSE(mesh.IsCreaseEdge(3, 0.0f));
    EXPECT_FALSE(mesh.IsCreaseEdge(IMesh::InvalidID, 0.0f));
    EXPECT_THAT(capture.Text(), HasSubstr(AssertionLine("m_vEdges.isValid(eID)")));
    capture.Clear();
    EXPECT_FALSE(mesh.IsBoundaryEdge(3));
    EXPECT_THAT(capture.Text(), HasSubstr(AssertionLine("m_vEdges.isValid(eID)")));
}

TEST(VFTriangleMeshQueriesTest, NormalizeToUnitSquare)
{
    auto Build = [](VFTriangleMesh& mesh) {
        // The box is 4 wide, 2 deep and 2 high. The larger of the x and y extents sets one scale
        // for all axes, here 1/4, which gives sizes 1, 0.5 and 0.5 and keeps the proportions.
        AddTriangle(mesh, Wm4::Vector3f(0, 0, 1), Wm4::Vector3f(4, 0, 1), Wm4::Vector3f(4, 2, 3));
    };
    VFTriangleMesh mesh;
    Build(mesh);
    mesh.NormalizeToUnitSquare(false);
    Wm4::AxisAlignedBox3f box = mesh.GetBounds();
    EXPECT_FLOAT_EQ(box.Min[0], 0.0f);
    EXPECT_FLOAT_EQ(box.Max[0], 1.0f);
    // Without the flag the result is centred on (0.5, 0.5, 0), so y covers 0.5 plus and minus
    // 0.25.
    EXPECT_FLOAT_EQ(box.Min[1], 0.25f);
    EXPECT_FLOAT_EQ(box.Max[1], 0.75f);
    EXPECT_FLOAT_EQ(box.Min[2], -0.25f);
    EXPECT_FLOAT_EQ(box.Max[2], 0.25f);

    VFTriangleMesh moved;
    Build(moved);
    moved.NormalizeToUnitSquare(true);
    box = moved.GetBounds();
    EXPECT_FLOAT_EQ(box.Min[0], 0.0f);
    // With the flag the lower x and y limits move to 0, while z stays centred on 0.
    EXPECT_FLOAT_EQ(box.Min[1], 0.0f);
    EXPECT_FLOAT_EQ(box.Max[1], 0.5f);
    EXPECT_FLOAT_EQ(box.Min[2], -0.25f);

    // Without x/y extent the mesh is only moved, never made infinite.
    VFTriangleMesh flat;
    // Both points share x and y, so the extent that sets the scale is 0 and cannot be divided by.
    // The z range 0 to 2 keeps its size and is centred to -1 to 1.
    flat.AppendVertex(Wm4::Vector3f(3, 3, 0));
    flat.AppendVertex(Wm4::Vector3f(3, 3, 2));
    flat.NormalizeToUnitSquare(false);
    ExpectNear(flat.GetVertexRef(0), Wm4::Vector3f(0.5f, 0.5f, -1));
    ExpectNear(flat.GetVertexRef(1), Wm4::Vector3f(0.5f, 0.5f, 1));
}

TEST(VFTriangleMeshQueriesTest, InterpolatedNormalsAndFrames)
{
    VFTriangleMesh mesh;
    // Deliberately not of unit length: the return value must be the length before normalising,
    // here 2, while the output vector is unit.
    const Wm4::Vector3f n0(0, 0, 2);
    const Wm4::Vector3f n1(0, 1, 0);
    const Wm4::Vector3f n2(1, 0, 0);
    const unsigned a = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0), &n0);
    const unsigned b = mesh.AppendVertex(Wm4::Vector3f(1, 0, 0), &n1);
    const unsigned c = mesh.AppendVertex(Wm4::Vector3f(0, 1, 0), &n2);
    const unsigned tID = mesh.AppendTriangle(a, b, c);

    Wm4::Vector3f n;
    EXPECT_NEAR(mesh.GetTriInterpolatedNormal(tID, Wm4::Vector3f(0, 0, 0), n), 2.0f, 1e-5f);
    ExpectNear(n, Wm4::Vector3f(0, 0, 1));
    ExpectNear(mesh.TriInterpolatedNormal(tID, Wm4::Vector3f(1, 0, 0)), Wm4::Vector3f(0, 1, 0));
    // Halfway between b and c both normals weigh one half and a weighs nothing, which gives (0.5,
    // 0.5, 0) before normalising.
    const Wm4::Vector3f vMid = mesh.TriInterpolatedNormal(tID, Wm4::Vector3f(0.5f, 0.5f, 0));
    ExpectNear(vMid, Wm4::Vector3f(std::sqrt(0.5f), std::sqrt(0.5f), 0));

    Wm4::Vector3f vAxis1;
    Wm4::Vector3f vAxis2;
    mesh.GetTriInterpolatedFrame(tID, Wm4::Vector3f(0.2f, 0.3f, 0), vAxis1, vAxis2, n);
    // Only unit length and right angles are checked; the directions of the two axes within the
    // plane are left open.
    EXPECT_NEAR(n.Length(), 1.0f, 1e-5f);
    EXPECT_NEAR(vAxis1.Length(), 1.0f, 1e-5f);
    EXPECT_NEAR(vAxis2.Length(), 1.0f, 1e-5f);
    EXPECT_NEAR(vAxis1.Dot(n), 0.0f, 1e-5f);
    EXPECT_NEAR(vAxis2.Dot(n), 0.0f, 1e-5f);
    EXPECT_NEAR(vAxis1.Dot(vAxis2), 0.0f, 1e-5f);
}

TEST(VFTriangleMeshQueriesTest, VertexFrameAimsAtTheNeighbour)
{
    VFTriangleMesh mesh;
    const unsigned a = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    // The height of 5 must not reach the first axis: the direction to b is flattened into the
    // plane across the normal, so (1, 1, 5) becomes (1, 1, 0) and then unit length.
    const unsigned b = mesh.AppendVertex(Wm4::Vector3f(1, 1, 5));
    const unsigned c = mesh.AppendVertex(Wm4::Vector3f(-1, 0, 0));
    mesh.AppendTriangle(a, b, c);
    const float fHalf = std::sqrt(0.5f);
    Wm4::Vector3f vAxis1;
    Wm4::Vector3f vAxis2;
    Wm4::Vector3f n;
    mesh.GetVertexFrame(a, vAxis1, vAxis2, n, b);
    ExpectNear(n, Wm4::Vector3f(0, 0, 1));
    ExpectNear(vAxis1, Wm4::Vector3f(fHalf, fHalf, 0));
    // The second axis is the normal crossed with the first: (0, 0, 1) x (0.707, 0.707, 0) =
    // (-0.707, 0.707, 0).
    ExpectNear(vAxis2, Wm4::Vector3f(-fHalf, fHalf, 0));
    mesh.GetVertexFrame(a, vAxis1, vAxis2, n);  // the first edge of a leads to b
    ExpectNear(vAxis1, Wm4::Vector3f(fHalf, fHalf, 0));
    mesh.GetVertexFrame(a, vAxis1, vAxis2, n, c);
    ExpectNear(vAxis1, Wm4::Vector3f(-1, 0, 0));
}

}  // namespace
