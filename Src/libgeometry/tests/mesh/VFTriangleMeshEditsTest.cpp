// Rewiring, merging, lookups by vertex set and orientation of VFTriangleMesh.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "VFTriangleMeshTestUtil.h"
#include "platform/DebugOutput.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using meshtest::CheckMeshConsistency;
using meshtest::InspectableMesh;
using xgm::IMesh;
using xgm::VFTriangleMesh;

// Checks edits that keep triangle ids while changing corners, and the lookups that rest on the
// adjacency those edits rewrite. The tests build a small grid or a hand-made patch, apply an edit
// and compare corners, counts, reference counts or edge ids with values worked out from the
// layout. After an edit CheckMeshConsistency looks at the mesh as a whole, so a stale link
// elsewhere shows up too. Calls expected to be refused run under a DebugOutputCapture, which
// collects the assertion text.
std::string AssertionLine(const std::string& sCondition)
{
    // The prefix and the newline pin both ends of the condition, so a search for one condition is
    // not satisfied by a longer one that merely contains it.
    return "] - " + sCondition + "\n";
}

std::vector<unsigned> Corners(const VFTriangleMesh& mesh, unsigned tID)
{
    // The ids are copied out, so a result stays comparable after later edits. The pointer is read
    // untested: tID must name a live triangle.
    const unsigned* p = mesh.GetTriangle(tID);
    return {p[0], p[1], p[2]};
}

// ---- SetTriangle -----------------------------------------------------------------------

TEST(VFTriangleMeshEditsTest, SetTriangleRefusesWithoutChangingAnything)
{
    struct
    {
        const char* pName;
        unsigned tID;
        unsigned v[3];
    } cases[] = {
        {"free slot", 2, {0, 1, 5}},
        {"beyond the slots", 9, {0, 1, 5}},
        {"invalid id", IMesh::InvalidID, {0, 1, 5}},
        {"repeated vertex", 0, {0, 5, 5}},
        {"dead vertex", 0, {0, 1, 42}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        InspectableMesh mesh;
        meshtest::AddGrid(mesh, 2, 1);
        // Takes (1, 2, 5) away, and with it vertex 2 and the edges 1-2 and 2-5: the 9 edges of the
        // grid drop to 7 and slot 2 becomes free.
        mesh.RemoveTriangle(2);
        const size_t nUsage = mesh.GetMemoryUsage();
        xgm::DebugOutputCapture capture;
        EXPECT_FALSE(mesh.SetTriangle(c.tID, c.v[0], c.v[1], c.v[2]));
        EXPECT_EQ(mesh.GetTriangleCount(), 3u);
        EXPECT_EQ(mesh.GetEdgeCount(), 7u);
        // Triangle 0 is the target of the last two cases, so its corners would show a rewrite
        // begun before the arguments were checked.
        EXPECT_THAT(Corners(mesh, 0), ElementsAre(0u, 1u, 4u));
        EXPECT_EQ(mesh.GetMemoryUsage(), nUsage);
        EXPECT_TRUE(CheckMeshConsistency(mesh));
    }
}

TEST(VFTriangleMeshEditsTest, SetTriangleWithRotatedCornersKeepsTheAdjacency)
{
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 2, 2);
    mesh.SetTriangleGroup(3, 4);
    mesh.SetTriangleSecondaryGroup(3, 5);
    mesh.AcquireFlagBit(9);
    mesh.SetTriangleFlag(3, 9);
    std::vector<unsigned> edgesBefore;
    // No edge has been removed yet, so every id below the bound is live and the vector's size, 6 +
    // 6 + 4 diagonals = 16, is the edge count.
    for (unsigned eID = 0; eID < mesh.GetMaxEdgeID(); ++eID) {
        unsigned v[2];
        mesh.GetEdgeV(eID, v);
        edgesBefore.push_back(mesh.FindEdge(v[0], v[1]));
    }
    std::vector<unsigned> refCounts;
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        refCounts.push_back(mesh.VertexRefCount(vID));
    }

    ASSERT_TRUE(mesh.SetTriangle(3, 5, 4, 1));  // (1, 5, 4) rotated
    EXPECT_THAT(Corners(mesh, 3), ElementsAre(5u, 4u, 1u));
    EXPECT_EQ(mesh.GetTriangleGroup(3), 4u);
    EXPECT_EQ(mesh.GetTriangleSecondaryGroup(3), 5u);
    EXPECT_TRUE(mesh.IsTriangleFlagSet(3, 9));
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        EXPECT_EQ(mesh.VertexRefCount(vID), refCounts[vID]) << vID;
    }
    EXPECT_EQ(mesh.GetEdgeCount(), edgesBefore.size());
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

TEST(VFTriangleMeshEditsTest, SetTriangleLeavesAnAbandonedVertexIsolated)
{
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 1, 1);  // (0, 1, 3) and (0, 3, 2)
    const unsigned nNew = mesh.AppendVertex(Wm4::Vector3f(2, 0, 0));
    ASSERT_TRUE(mesh.SetTriangle(1, 0, 3, nNew));  // vertex 2 had only triangle 1
    EXPECT_TRUE(mesh.IsVertex(2));
    // A live vertex counts one reference for itself plus one per triangle, so 1 means no
    // triangles. RemoveTriangle would have freed vertex 2 at this point; SetTriangle keeps it.
    EXPECT_EQ(mesh.VertexRefCount(2), 1u);
    EXPECT_EQ(mesh.GetTriangleCount(2), 0u);
    EXPECT_TRUE(mesh.IsIsolatedVertex(2));
    EXPECT_EQ(mesh.VertexRefCount(nNew), 2u);
    EXPECT_FALSE(mesh.IsCompact());
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

// ---- MergeVertices ---------------------------------------------------------------------------

TEST(VFTriangleMeshEditsTest, MergeVerticesClosesASeamCrack)
{
    // A square cut along its diagonal, the diagonal's vertices doubled: the two
    // triangles touch geometrically but share nothing.
    InspectableMesh mesh;
    const unsigned p0 = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    const unsigned p1 = mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
    const unsigned p2 = mesh.AppendVertex(Wm4::Vector3f(0, 1, 0));
    const unsigned p3 = mesh.AppendVertex(Wm4::Vector3f(1, 1, 0));
    const unsigned p1b = mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
    const unsigned p2b = mesh.AppendVertex(Wm4::Vector3f(0, 1, 0));
    const unsigned tA = mesh.AppendTriangle(p0, p1, p2);
    const unsigned tB = mesh.AppendTriangle(p1b, p3, p2b);
    // 3 + 3 edges: the diagonal exists twice, as p1-p2 and as p1b-p2b.
    EXPECT_EQ(mesh.GetEdgeCount(), 6u);

    mesh.MergeVertices(p1, p1b);
    // The corner p1b of tB now reads p1, but the two diagonals still end at different vertices, p2
    // and p2b, so the edge count falls only with the second merge.
    EXPECT_FALSE(mesh.IsVertex(p1b));
    std::vector<unsigned> tris;
    mesh.GetVertexTriangles(p1, tris, false);
    EXPECT_THAT(tris, ElementsAre(tA, tB));
    EXPECT_EQ(mesh.GetTriangleCount(), 2u);
    EXPECT_TRUE(CheckMeshConsistency(mesh));

    mesh.MergeVertices(p2, p2b);
    EXPECT_FALSE(mesh.IsVertex(p2b));
    // tA runs the diagonal from p1 to p2 and tB from p2 to p1, so the two halves join as one
    // interior edge: 6 - 1 = 5.
    EXPECT_EQ(mesh.GetEdgeCount(), 5u);
    EXPECT_FALSE(mesh.IsBoundaryEdge(p1, p2));
    EXPECT_THAT(Corners(mesh, tB), ElementsAre(p1, p3, p2));
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

TEST(VFTriangleMeshEditsTest, MergeVerticesThatShareATriangleLeavesTheMeshSound)
{
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 1, 1);
    xgm::DebugOutputCapture capture;
    // Replacing 3 by 0 would turn (0, 1, 3) into (0, 1, 0), a triangle with a repeated corner.
    mesh.MergeVertices(0, 3);  // both corners of both triangles: nothing can move
    EXPECT_TRUE(mesh.IsVertex(3));
    EXPECT_EQ(mesh.GetTriangleCount(), 2u);
    EXPECT_TRUE(CheckMeshConsistency(mesh));

    // Drops what the first merge may have reported, so the match below rests on the second call
    // alone.
    capture.Clear();
    mesh.MergeVertices(0, 9);
    EXPECT_THAT(capture.Text(), HasSubstr(AssertionLine("IsVertex(vKeep) && IsVertex(vDiscard)")));
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

// ---- Lookups --------------------------------------------------------------------------------

TEST(VFTriangleMeshEditsTest, FindTriangleIgnoresCornerOrder)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 2, 1);  // (0,1,4) (0,4,3) (1,2,5) (1,5,4)
    EXPECT_EQ(mesh.FindTriangle(0, 1, 4), 0u);
    EXPECT_EQ(mesh.FindTriangle(1, 4, 0), 0u);
    EXPECT_EQ(mesh.FindTriangle(0, 4, 1), 0u);
    EXPECT_EQ(mesh.FindTriangle(std::vector<unsigned>{5, 4, 1}), 3u);
    EXPECT_EQ(mesh.FindTriangle(0, 1, 3), IMesh::InvalidID);  // 0-1 is an edge, no such triangle
    EXPECT_EQ(mesh.FindTriangle(0, 5, 1), IMesh::InvalidID);  // 0-5 is no edge
    EXPECT_EQ(mesh.FindTriangle(0, 1, 99), IMesh::InvalidID);
}

TEST(VFTriangleMeshEditsTest, GetSharedEdges)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 2, 1);
    unsigned nEdges[3] = {7, 7, 7};
    EXPECT_EQ(mesh.GetSharedEdges(0, 1, nEdges), 1);
    EXPECT_EQ(nEdges[0], mesh.FindEdge(0, 4));
    EXPECT_EQ(mesh.GetSharedEdges(0, 0, nEdges), 3);
    // Against itself a triangle reports its edges in corner order: 0-1, 1-4, 4-0.
    EXPECT_THAT(std::vector<unsigned>(nEdges, nEdges + 3),
                ElementsAre(mesh.FindEdge(0, 1), mesh.FindEdge(1, 4), mesh.FindEdge(4, 0)));
    EXPECT_EQ(mesh.GetSharedEdges(1, 2, nEdges), 0);
    EXPECT_EQ(mesh.GetSharedEdges(0, 9, nEdges), 0);
}

// ---- Orientation ---------------------------------------------------------------------------------

TEST(VFTriangleMeshEditsTest, ReverseOrientationTwiceRestoresTheMeshBitForBit)
{
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 2, 2);
    // The signed zeros matter: 0.0f and -0.0f compare equal, so a negation that loses the sign
    // would pass an == test. The later memcmp sees the sign bit.
    mesh.SetNormal(4, Wm4::Vector3f(0.0f, -0.0f, 1.0f));
    mesh.SetNormal(5, Wm4::Vector3f(0.25f, 0.0f, -0.5f));
    std::vector<Wm4::Vector3f> normals(mesh.GetMaxVertexID());
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        mesh.GetNormal(vID, normals[vID]);
    }
    std::vector<std::vector<unsigned>> corners;
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        corners.push_back(Corners(mesh, tID));
    }

    mesh.ReverseOrientation(true);
    // The first corner stays and the other two swap, so a second reversal restores the same
    // starting corner too.
    EXPECT_THAT(Corners(mesh, 0), ElementsAre(0u, 4u, 1u));
    Wm4::Vector3f n;
    mesh.GetNormal(4, n);
    EXPECT_TRUE(std::signbit(n[0]));  // 0 becomes -0
    EXPECT_FALSE(std::signbit(n[1]));
    EXPECT_EQ(n[2], -1.0f);
    EXPECT_NEAR(mesh.GetTriNormal(0)[2], -1.0f, 1e-6f);
    EXPECT_TRUE(CheckMeshConsistency(mesh));

    mesh.ReverseOrientation(true);
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        mesh.GetNormal(vID, n);
        EXPECT_EQ(std::memcmp(&n, &normals[vID], sizeof(n)), 0) << vID;
    }
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        EXPECT_EQ(Corners(mesh, tID), corners[tID]);
    }

    // With false the triangles flip and the normals stay. Triangle 0 becomes (0, 4, 1), which
    // ReverseTriOrientation below turns back to (0, 1, 4).
    mesh.ReverseOrientation(false);
    mesh.GetNormal(5, n);
    EXPECT_EQ(n, Wm4::Vector3f(0.25f, 0.0f, -0.5f));
    mesh.ReverseTriOrientation(0);
    EXPECT_THAT(Corners(mesh, 0), ElementsAre(0u, 1u, 4u));
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

}  // namespace
