// Tests of the repairs: splitting bow-tie boundary vertices into one vertex per
// fan (with fans that the edge order grows in pieces), the span-growing step,
// and the removal of coincident and dangling triangles.

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "VFTriangleMeshCompactionTestUtil.h"
#include "platform/DebugOutput.h"

namespace {

using meshtest::CheckMeshConsistency;
using meshtest::PoolInspectableMesh;
using xgm::IMesh;

const char* const SummaryFormat = "[DisconnectNonmanifoldBoundaryVertices] repaired %d vertices\n";

std::string VertexLine(unsigned vID, unsigned nTris, unsigned nSpans)
{
    char buffer[256];
    snprintf(buffer, sizeof(buffer),
             "[DisconnectNonmanifoldBoundaryVertices] vertex %d connected to %d triangles in %d spans\n",
             static_cast<int>(vID), static_cast<int>(nTris), static_cast<int>(nSpans));
    return buffer;
}

std::string SummaryLine(unsigned nVertices)
{
    char buffer[256];
    snprintf(buffer, sizeof(buffer), SummaryFormat, static_cast<int>(nVertices));
    return buffer;
}

unsigned BoundaryEdgeCount(const xgm::VFTriangleMesh& mesh, unsigned vID)
{
    std::vector<unsigned> vEdges;
    mesh.GetVertexEdges(vID, vEdges, false);
    unsigned n = 0;
    for (unsigned e : vEdges) {
        n += mesh.IsBoundaryEdge(e) ? 1 : 0;
    }
    return n;
}

::testing::AssertionResult NoBowTies(const xgm::VFTriangleMesh& mesh)
{
    for (auto it = mesh.BeginVertices(); it != mesh.EndVertices(); ++it) {
        if (BoundaryEdgeCount(mesh, *it) > 2) {
            return ::testing::AssertionFailure() << "vertex " << *it << " still has more than two boundary edges";
        }
    }
    return ::testing::AssertionSuccess();
}

// One triangle (centre, rim k, rim k + 1) of a fan around a shared centre,
// spread over the full circle so that separate fans do not overlap.
unsigned AddFanTriangle(xgm::VFTriangleMesh& mesh, unsigned nCenter, unsigned nRimA, unsigned nRimB)
{
    return mesh.AppendTriangle(nCenter, nRimA, nRimB);
}

std::vector<unsigned> AddRim(xgm::VFTriangleMesh& mesh, unsigned nCount)
{
    std::vector<unsigned> vRim;
    for (unsigned k = 0; k < nCount; ++k) {
        vRim.push_back(mesh.AppendVertex(meshtest::CirclePoint(k, nCount)));
    }
    return vRim;
}

TEST(VFTriangleMeshRepairTest, BowTieGetsASecondVertex)
{
    PoolInspectableMesh mesh;
    const Wm4::Vector3f vNormal(0.0f, 1.0f, 0.0f);
    const unsigned v = mesh.AppendVertex(Wm4::Vector3f(0.0f, 0.0f, 0.0f), &vNormal);
    const std::vector<unsigned> rim = AddRim(mesh, 8);
    const unsigned tA = AddFanTriangle(mesh, v, rim[0], rim[1]);
    const unsigned tB = AddFanTriangle(mesh, v, rim[4], rim[5]);
    mesh.SetVertexFlags(v, 0x104u);
    ASSERT_EQ(BoundaryEdgeCount(mesh, v), 4u);

    xgm::DebugOutputCapture capture;
    mesh.DisconnectNonmanifoldBoundaryVertices();
    EXPECT_EQ(capture.Text(), VertexLine(v, 2, 2) + SummaryLine(1));
    EXPECT_EQ(mesh.GetTriangleCount(v), 1u);
    EXPECT_EQ(mesh.GetTriangle(tA)[0], v);
    const unsigned vNew = mesh.GetTriangle(tB)[0];
    EXPECT_NE(vNew, v);
    EXPECT_EQ(mesh.GetVertexRef(vNew), mesh.GetVertexRef(v));
    Wm4::Vector3f vNewNormal;
    mesh.GetNormal(vNew, vNewNormal);
    EXPECT_EQ(vNewNormal, vNormal);
    EXPECT_EQ(mesh.VertexFlags(vNew), 0x104u);
    EXPECT_TRUE(NoBowTies(mesh));
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

TEST(VFTriangleMeshRepairTest, ManifoldBoundaryIsLeftAlone)
{
    PoolInspectableMesh mesh;
    meshtest::AddGrid(mesh, 3, 2);
    PoolInspectableMesh before(mesh);
    xgm::DebugOutputCapture capture;
    mesh.DisconnectNonmanifoldBoundaryVertices();
    EXPECT_EQ(capture.Text(), SummaryLine(0));
    EXPECT_EQ(mesh.GetMaxVertexID(), before.GetMaxVertexID());
    EXPECT_TRUE(meshtest::MeshesCorrespond(before, mesh, meshtest::Identity, meshtest::Identity));
}

TEST(VFTriangleMeshRepairTest, ThreeFansGiveTwoNewVertices)
{
    PoolInspectableMesh mesh;
    const unsigned v = mesh.AppendVertex(Wm4::Vector3f(0.0f, 0.0f, 0.0f));
    const std::vector<unsigned> rim = AddRim(mesh, 12);
    // Fans of one, two and one triangles.
    AddFanTriangle(mesh, v, rim[0], rim[1]);
    AddFanTriangle(mesh, v, rim[4], rim[5]);
    AddFanTriangle(mesh, v, rim[5], rim[6]);
    AddFanTriangle(mesh, v, rim[9], rim[10]);
    const unsigned nVertices = mesh.GetVertexCount();

    xgm::DebugOutputCapture capture;
    mesh.DisconnectNonmanifoldBoundaryVertices();
    EXPECT_EQ(capture.Text(), VertexLine(v, 4, 3) + SummaryLine(1));
    EXPECT_EQ(mesh.GetVertexCount(), nVertices + 2);
    EXPECT_EQ(mesh.GetTriangleCount(v), 1u);
    EXPECT_EQ(mesh.GetTriangleCount(nVertices), 2u);
    EXPECT_EQ(mesh.GetTriangleCount(nVertices + 1), 1u);
    EXPECT_TRUE(NoBowTies(mesh));
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

// A four-triangle fan A B C D whose triangles were made in the order A, D, B,
// C, plus a lone triangle E at the same vertex. The vertex's edge list then
// visits the fan out of order, and growing spans edge by edge makes two spans
// of the fan (sharing C). They are one fan: it must keep its vertex whole
// (edge v-r2 between B and C stays interior), and only E moves.
TEST(VFTriangleMeshRepairTest, FanGrownInPiecesStaysTogether)
{
    PoolInspectableMesh mesh;
    const unsigned v = mesh.AppendVertex(Wm4::Vector3f(0.0f, 0.0f, 0.0f));
    const std::vector<unsigned> r = AddRim(mesh, 10);
    const unsigned tA = AddFanTriangle(mesh, v, r[0], r[1]);
    const unsigned tD = AddFanTriangle(mesh, v, r[3], r[4]);
    const unsigned tB = AddFanTriangle(mesh, v, r[1], r[2]);
    const unsigned tC = AddFanTriangle(mesh, v, r[2], r[3]);
    const unsigned tE = AddFanTriangle(mesh, v, r[6], r[7]);
    ASSERT_EQ(BoundaryEdgeCount(mesh, v), 4u);

    // The edge-by-edge growth alone: three spans, C in two of them.
    std::vector<unsigned> vEdges;
    mesh.GetVertexEdges(v, vEdges, false);
    std::vector<std::list<unsigned>> vSpans;
    for (unsigned e : vEdges) {
        unsigned ev[2], et[2];
        mesh.GetEdge(e, ev, et);
        bool bAccepted = false;
        for (auto& span : vSpans) {
            if (xgm::VFTriangleMesh::AddEdgeToSpan(span, et[0], et[1])) {
                bAccepted = true;
                break;
            }
        }
        if (!bAccepted) {
            vSpans.push_back(et[1] == IMesh::InvalidID ? std::list<unsigned>{et[0]} : std::list<unsigned>{et[0], et[1]});
        }
    }
    ASSERT_EQ(vSpans.size(), 3u);

    xgm::DebugOutputCapture capture;
    mesh.DisconnectNonmanifoldBoundaryVertices();
    EXPECT_EQ(capture.Text(), VertexLine(v, 5, 2) + SummaryLine(1));
    for (unsigned t : {tA, tB, tC, tD}) {
        EXPECT_EQ(mesh.GetTriangle(t)[0], v) << t;
    }
    EXPECT_NE(mesh.GetTriangle(tE)[0], v);
    EXPECT_FALSE(mesh.IsBoundaryEdge(v, r[2]));
    EXPECT_FALSE(mesh.IsBoundaryEdge(v, r[1]));
    EXPECT_FALSE(mesh.IsBoundaryEdge(v, r[3]));
    EXPECT_TRUE(NoBowTies(mesh));
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

// Two bow-tie vertices next to each other: repairing the first changes the
// second's edges, which is read afresh.
TEST(VFTriangleMeshRepairTest, NeighbouringBowTiesAreBothRepaired)
{
    PoolInspectableMesh mesh;
    const unsigned a = mesh.AppendVertex(Wm4::Vector3f(0.0f, 0.0f, 0.0f));
    const unsigned b = mesh.AppendVertex(Wm4::Vector3f(1.0f, 0.0f, 0.0f));
    const unsigned p = mesh.AppendVertex(Wm4::Vector3f(0.5f, 1.0f, 0.0f));
    const unsigned q = mesh.AppendVertex(Wm4::Vector3f(0.5f, -1.0f, 0.0f));
    const unsigned x = mesh.AppendVertex(Wm4::Vector3f(-1.0f, 0.5f, 0.0f));
    const unsigned y = mesh.AppendVertex(Wm4::Vector3f(-1.0f, -0.5f, 0.0f));
    const unsigned z = mesh.AppendVertex(Wm4::Vector3f(2.0f, 0.5f, 0.0f));
    const unsigned w = mesh.AppendVertex(Wm4::Vector3f(2.0f, -0.5f, 0.0f));
    mesh.AppendTriangle(a, b, p);
    mesh.AppendTriangle(b, a, q);  // a-b interior
    mesh.AppendTriangle(a, x, y);  // a's second fan
    mesh.AppendTriangle(b, z, w);  // b's second fan
    xgm::DebugOutputCapture capture;
    mesh.DisconnectNonmanifoldBoundaryVertices();
    EXPECT_EQ(capture.Text(), VertexLine(a, 3, 2) + VertexLine(b, 3, 2) + SummaryLine(2));
    EXPECT_EQ(mesh.GetVertexCount(), 10u);
    EXPECT_TRUE(NoBowTies(mesh));
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

TEST(VFTriangleMeshRepairTest, AddEdgeToSpanGrowsEitherEnd)
{
    const unsigned X = IMesh::InvalidID;
    struct Case
    {
        std::list<unsigned> span;
        unsigned t0, t1;
        bool bAccepted;
        std::list<unsigned> expected;
    };
    const Case cases[] = {
        {{1, 2, 3}, 1, 7, true, {7, 1, 2, 3}},  // front is t0
        {{1, 2, 3}, 7, 1, true, {7, 1, 2, 3}},  // front is t1
        {{1, 2, 3}, 3, 7, true, {1, 2, 3, 7}},  // back is t0
        {{1, 2, 3}, 7, 3, true, {1, 2, 3, 7}},  // back is t1
        {{1, 2, 3}, 2, 7, false, {1, 2, 3}},    // only in the middle
        {{1, 2, 3}, 1, X, true, {1, 2, 3}},     // boundary edge at the front
        {{5}, 5, 6, true, {6, 5}},              // a one-triangle span grows at the front
        {{1, 2}, 2, 1, true, {2, 1, 2}},        // front is t1, even when t0 is already the back
    };
    for (const Case& c : cases) {
        std::list<unsigned> span = c.span;
        EXPECT_EQ(xgm::VFTriangleMesh::AddEdgeToSpan(span, c.t0, c.t1), c.bAccepted);
        EXPECT_EQ(span, c.expected);
    }
}

TEST(VFTriangleMeshRepairTest, CoincidentTrianglesGoInPairs)
{
    for (bool bReversed : {false, true}) {
        SCOPED_TRACE(bReversed);
        PoolInspectableMesh mesh;
        meshtest::AddTorus(mesh, 5, 4);
        const unsigned* t = mesh.GetTriangle(5);
        const unsigned a = t[0], b = t[1], c = t[2];
        const unsigned tTwin = bReversed ? mesh.AppendTriangle(a, c, b) : mesh.AppendTriangle(b, c, a);
        ASSERT_NE(tTwin, IMesh::InvalidID);
        mesh.RemoveCoincidentTriangles();
        EXPECT_FALSE(mesh.IsTriangle(5));
        EXPECT_FALSE(mesh.IsTriangle(tTwin));
        EXPECT_EQ(mesh.GetTriangleCount(), 39u);
        EXPECT_TRUE(mesh.IsBoundaryEdge(a, b));
        EXPECT_TRUE(mesh.IsBoundaryEdge(b, c));
        EXPECT_TRUE(mesh.IsBoundaryEdge(c, a));
        EXPECT_TRUE(mesh.NonManifoldEdges().empty());
        EXPECT_TRUE(CheckMeshConsistency(mesh));
    }
}

TEST(VFTriangleMeshRepairTest, CoincidentTriplesGoTogetherAndCleanMeshesStay)
{
    PoolInspectableMesh mesh;
    meshtest::AddGrid(mesh, 3, 3);
    PoolInspectableMesh clean(mesh);
    clean.RemoveCoincidentTriangles();
    EXPECT_TRUE(meshtest::MeshesCorrespond(mesh, clean, meshtest::Identity, meshtest::Identity));
    EXPECT_EQ(clean.GetTriangleCount(), 18u);

    mesh.AppendTriangle(5, 6, 10);  // grid triangle 8 is (5, 6, 10)
    mesh.AppendTriangle(10, 6, 5);
    mesh.RemoveCoincidentTriangles();
    EXPECT_EQ(mesh.GetTriangleCount(), 17u);
    EXPECT_FALSE(mesh.IsTriangle(8));
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

TEST(VFTriangleMeshRepairTest, DanglingTrianglesErodeAnOpenSquare)
{
    PoolInspectableMesh mesh;
    const unsigned a = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    const unsigned b = mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
    const unsigned c = mesh.AppendVertex(Wm4::Vector3f(1, 1, 0));
    const unsigned d = mesh.AppendVertex(Wm4::Vector3f(0, 1, 0));
    mesh.AppendTriangle(a, b, c);
    mesh.AppendTriangle(a, c, d);
    mesh.RemoveDanglingTriangles();
    EXPECT_EQ(mesh.GetTriangleCount(), 0u);
    EXPECT_EQ(mesh.GetVertexCount(), 0u);
}

TEST(VFTriangleMeshRepairTest, DanglingFinGoesFromAClosedMesh)
{
    PoolInspectableMesh mesh;
    meshtest::AddTorus(mesh, 5, 4);
    PoolInspectableMesh before(mesh);
    const unsigned* t = mesh.GetTriangle(7);
    const unsigned a = t[0], b = t[1];
    const unsigned tip = mesh.AppendVertex(mesh.GetTriCentroid(7) * 1.5f);
    mesh.AppendTriangle(b, a, tip);
    mesh.RemoveDanglingTriangles();
    EXPECT_FALSE(mesh.IsVertex(tip));
    EXPECT_TRUE(meshtest::MeshesCorrespond(before, mesh, meshtest::Identity, meshtest::Identity));
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

// The removals follow "lowest-id vertex with one triangle first, then scan
// again": compared with that scan run literally through the public
// operations, including the order in which freed ids come back.
TEST(VFTriangleMeshRepairTest, DanglingRemovalMatchesRepeatedScans)
{
    PoolInspectableMesh mesh;
    meshtest::AddGrid(mesh, 3, 2);  // an open sheet
    meshtest::AddTorus(mesh, 6, 5);
    for (unsigned t : {30u, 41u, 55u}) {
        const unsigned* tri = mesh.GetTriangle(t);
        const unsigned a = tri[0], b = tri[1];
        const unsigned tip = mesh.AppendVertex(mesh.GetTriCentroid(t) * 1.3f);
        const unsigned tip2 = mesh.AppendVertex(mesh.GetTriCentroid(t) * 1.6f);
        mesh.AppendTriangle(b, a, tip);
        mesh.AppendTriangle(tip, a, tip2);  // a two-triangle spike
    }
    PoolInspectableMesh literal(mesh);
    for (bool bFound = true; bFound;) {
        bFound = false;
        for (unsigned v = 0; v < literal.GetMaxVertexID() && !bFound; ++v) {
            if (literal.IsVertex(v) && literal.GetTriangleCount(v) == 1) {
                std::vector<unsigned> vTris;
                literal.GetVertexTriangles(v, vTris, false);
                literal.RemoveTriangle(vTris[0]);
                bFound = true;
            }
        }
    }
    mesh.RemoveDanglingTriangles();
    // The spikes go; of the sheet only the two corner triangles that hang on
    // by a single vertex, after which every vertex has two or more again.
    EXPECT_EQ(mesh.GetTriangleCount(), 70u);
    EXPECT_TRUE(meshtest::MeshesCorrespond(literal, mesh, meshtest::Identity, meshtest::Identity));
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(mesh.AppendVertex(Wm4::Vector3f(0, 0, 0)), literal.AppendVertex(Wm4::Vector3f(0, 0, 0)));
    }
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(mesh.AppendTriangle(12, 13, 14 + k), literal.AppendTriangle(12, 13, 14 + k));
    }
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

}  // namespace
