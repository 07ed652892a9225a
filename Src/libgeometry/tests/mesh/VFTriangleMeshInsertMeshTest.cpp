// Tests of whole-mesh insertion (AppendMesh, InsertMeshAtIDs) and the small
// edits: interpolated vertices, joining and merging boundary edges, duplicate
// triangle removal and reservation.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "VFTriangleMeshCompactionTestUtil.h"
#include "mesh/core/IDMap.h"
#include "platform/DebugOutput.h"

namespace {

using meshtest::CheckMeshConsistency;
using meshtest::PoolInspectableMesh;
using xgm::IDMap;
using xgm::IMesh;

// Every edge with two triangles is run through in opposite directions by them.
::testing::AssertionResult ConsistentlyOriented(const xgm::VFTriangleMesh& mesh)
{
    // Counts how often each directed edge is run. Two neighbours that agree run their common edge
    // as (u, v) and (v, u), which are separate keys, so each count stays at 1. A second run of the
    // same key means that one triangle is flipped or that the edge has too many triangles.
    std::map<std::pair<unsigned, unsigned>, int> directed;
    for (auto it = mesh.BeginTriangles(); it != mesh.EndTriangles(); ++it) {
        const unsigned* t = mesh.GetTriangle(*it);
        for (int j = 0; j < 3; ++j) {
            if (++directed[std::make_pair(t[j], t[(j + 1) % 3])] > 1) {
                return ::testing::AssertionFailure()
                       << "edge " << t[j] << " -> " << t[(j + 1) % 3] << " is run twice the same way";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// A small source mesh: two triangles in groups 0 and 2, the second with a
// secondary group, a free vertex slot 3 and distinct vertex data.
void BuildSource(PoolInspectableMesh& other)
{
    // All six vertices carry flag 0x100, so the insertion tests can show that flags stay behind
    // while colour and aux data are copied.
    for (int k = 0; k < 6; ++k) {
        const Wm4::Vector3f vNormal(0.0f, static_cast<float>(k), 1.0f);
        const unsigned v = other.AppendVertex(Wm4::Vector3f(static_cast<float>(k), 0.0f, 0.0f), &vNormal);
        other.SetVertexColor(v, Wm4::Vector4f(0.1f * k, 0.2f, 0.3f, 1.0f));
        other.SetAux(v, Wm4::Vector2f(static_cast<float>(k), -1.0f));
        other.SetVertexFlags(v, 0x100u);
    }
    other.AppendTriangle(0, 1, 2);
    const unsigned t = other.AppendTriangle(2, 1, 4);
    other.AppendTriangle(3, 4, 5);
    other.SetTriangleGroup(t, 2);
    other.SetTriangleSecondaryGroup(t, 2);
    // Vertex 4 survives this removal because triangle 1 = (2, 1, 4) still uses it. Vertices 3 and
    // 5 had no other triangle.
    other.RemoveTriangle(2);  // frees vertices 3 and 5, triangle 2
    other.AppendVertex(Wm4::Vector3f(9.0f, 9.0f, 9.0f));  // takes slot 5, isolated
    // A fatal assertion leaves only this helper, not the test that called it. It guards the hole
    // at id 3 inside the bound of 6, on which the callers' checks of unmapped ids depend.
    ASSERT_FALSE(other.IsVertex(3));
}

TEST(VFTriangleMeshInsertMeshTest, DefaultGroupMapsShiftAboveTheNextGroup)
{
    PoolInspectableMesh other;
    BuildSource(other);
    PoolInspectableMesh mesh;
    meshtest::AddGrid(mesh, 1, 1);
    // Raises the next group id to 4, so that the shift expected below differs from that of a mesh
    // still in its default group.
    mesh.SetTriangleGroup(0, 3);
    ASSERT_EQ(mesh.GetNextGroupID(), 4u);
    const unsigned nVertexBound = mesh.GetMaxVertexID();

    IDMap vertexMap;
    IDMap triangleMap;
    EXPECT_TRUE(mesh.InsertMeshAtIDs(other, vertexMap, &triangleMap, nullptr, nullptr, nullptr, false));
    EXPECT_TRUE(CheckMeshConsistency(mesh));
    // The map is sized from id bounds, not from live counts: 6 + 4 = 10, although the source has
    // only five live vertices.
    EXPECT_EQ(vertexMap.GetNewSize(), other.GetMaxVertexID() + nVertexBound);
    const unsigned t0 = triangleMap.GetNew(0);
    const unsigned t1 = triangleMap.GetNew(1);
    EXPECT_EQ(triangleMap.GetNew(2), IMesh::InvalidID);
    // With no group maps given, a group g becomes g + next group id + 1. Here 0 becomes 0 + 4 + 1
    // = 5 and 2 becomes 7, which leaves 4 unused and moves the next group id to 8.
    EXPECT_EQ(mesh.GetTriangleGroup(t0), 5u);
    EXPECT_EQ(mesh.GetTriangleGroup(t1), 7u);
    // A triangle without a secondary group keeps the invalid marker. Shifting the marker like a
    // number would give the triangle a group it never had.
    EXPECT_EQ(mesh.GetTriangleSecondaryGroup(t0), IMesh::InvalidID);
    EXPECT_EQ(mesh.GetTriangleSecondaryGroup(t1), 7u);
    EXPECT_EQ(mesh.GetNextGroupID(), 8u);
    // Vertices appended in ascending order, data along, flags not.
    EXPECT_EQ(vertexMap.GetNew(0), nVertexBound);
    EXPECT_EQ(vertexMap.GetNew(3), IMesh::InvalidID);
    for (unsigned v : {0u, 1u, 2u, 4u, 5u}) {
        const unsigned w = vertexMap.GetNew(v);
        ASSERT_TRUE(mesh.IsVertex(w)) << v;
        // Checks the reverse direction too, since the map must lead from the new id back to the
        // source id.
        EXPECT_EQ(vertexMap.GetOld(w), v);
        EXPECT_EQ(mesh.GetVertexRef(w), other.GetVertexRef(v));
        Wm4::Vector4f c1, c2;
        mesh.GetVertexColor(w, c1);
        other.GetVertexColor(v, c2);
        EXPECT_EQ(c1, c2);
        EXPECT_EQ(mesh.Aux(w), other.Aux(v));
        EXPECT_EQ(mesh.VertexFlags(w) & 0x100u, 0u);
    }
    EXPECT_TRUE(mesh.IsIsolatedVertex(vertexMap.GetNew(5)));
    // The source triangle is (2, 1, 4). Comparing corner by corner checks that the insertion keeps
    // both the winding and the starting corner.
    const unsigned* tri = mesh.GetTriangle(t1);
    EXPECT_EQ(tri[0], vertexMap.GetNew(2));
    EXPECT_EQ(tri[1], vertexMap.GetNew(1));
    EXPECT_EQ(tri[2], vertexMap.GetNew(4));
}

TEST(VFTriangleMeshInsertMeshTest, GivenGroupMapsAreUsedOrReset)
{
    for (bool bReset : {false, true}) {
        SCOPED_TRACE(bReset);
        PoolInspectableMesh other;
        BuildSource(other);
        PoolInspectableMesh mesh;
        // C++ leaves the order in which the three arguments are evaluated open, so which vertex
        // gets which id can vary. Nothing below depends on it; the test only needs one triangle in
        // group 1, which makes the next group id 2.
        mesh.SetTriangleGroup(mesh.AppendTriangle(mesh.AppendVertex(Wm4::Vector3f(0, 0, 0)),
                                                  mesh.AppendVertex(Wm4::Vector3f(1, 0, 0)),
                                                  mesh.AppendVertex(Wm4::Vector3f(0, 1, 0))),
                              1);
        // Groups 0 and 2 are the only ones used in the source, so they are the only ones mapped.
        // The targets run in descending order, 40 then 30, so the next group id has to follow the
        // largest target and not the last one used.
        IDMap groupMap(IDMap::Sparse);
        groupMap.Initialize(10, 10);
        groupMap.SetMapping(0, 40);
        groupMap.SetMapping(2, 30);
        IDMap group2Map(IDMap::Sparse);
        group2Map.Initialize(10, 10);
        // The secondary map sends 2 to 11 while the primary one sends it to 30, so a mix-up of the
        // two maps would show.
        group2Map.SetMapping(2, 11);
        IDMap vertexMap;
        IDMap triangleMap;
        mesh.InsertMeshAtIDs(other, vertexMap, &triangleMap, nullptr, &groupMap, &group2Map, bReset);
        const unsigned t0 = triangleMap.GetNew(0);
        const unsigned t1 = triangleMap.GetNew(1);
        if (bReset) {
            // With the reset flag the caller's own map object is overwritten: its sparse entries
            // give way to a shift of 2 + 1 = 3, so 0 becomes 3 and 2 becomes 5. Callers that need
            // their entries afterwards must keep a copy.
            EXPECT_EQ(groupMap.GetMode(), IDMap::Shift);
            EXPECT_EQ(mesh.GetTriangleGroup(t0), 3u);
            EXPECT_EQ(mesh.GetTriangleGroup(t1), 5u);
            EXPECT_EQ(mesh.GetTriangleSecondaryGroup(t1), 5u);
            EXPECT_EQ(mesh.GetNextGroupID(), 6u);
        } else {
            EXPECT_EQ(mesh.GetTriangleGroup(t0), 40u);
            EXPECT_EQ(mesh.GetTriangleGroup(t1), 30u);
            EXPECT_EQ(mesh.GetTriangleSecondaryGroup(t1), 11u);
            // One above the highest group stored, 40, so groups handed out later cannot collide
            // with the inserted ones.
            EXPECT_EQ(mesh.GetNextGroupID(), 41u);
        }
    }
}

// Preset ids: an existing vertex there is shared and left as it is, a free id
// gets a new vertex with the incoming data; the rest are appended.
TEST(VFTriangleMeshInsertMeshTest, PresetVertexIdsAreSharedOrCreated)
{
    PoolInspectableMesh other;
    BuildSource(other);
    PoolInspectableMesh mesh;
    meshtest::AddGrid(mesh, 1, 1);  // vertices 0..3
    mesh.RemoveTriangle(1);         // leaves 0, 1, 3 and one triangle; slot 2 is free
    // Taken as a copy before the insertion, because the vertex storage may move or change while
    // vertices are added.
    const Wm4::Vector3f vShared = mesh.GetVertexRef(1);
    IDMap preset(IDMap::Sparse);
    // The map covers the six source ids and leaves room for targets up to 19, well above the
    // mesh's current bound of 4.
    preset.Initialize(6, 20);
    preset.SetMapping(1, 1);   // share vertex 1
    preset.SetMapping(2, 9);  // create vertex 9
    IDMap vertexMap;
    // Starts after the setup, so it holds only what the insertion itself reports. Both sharing
    // vertex 1 and creating vertex 9 past the bound must pass silently.
    xgm::DebugOutputCapture capture;
    mesh.InsertMeshAtIDs(other, vertexMap, nullptr, &preset, nullptr, nullptr, false);
    EXPECT_EQ(capture.Text(), "");
    EXPECT_TRUE(CheckMeshConsistency(mesh));
    EXPECT_EQ(vertexMap.GetNew(1), 1u);
    EXPECT_EQ(vertexMap.GetNew(2), 9u);
    EXPECT_EQ(mesh.GetVertexRef(1), vShared);
    EXPECT_EQ(mesh.GetVertexRef(9), other.GetVertexRef(2));
    EXPECT_EQ(mesh.Aux(9), other.Aux(2));
    // Source triangle 0 = (0, 1, 2) must now join an appended vertex, the shared vertex 1 and the
    // created vertex 9, which shows that triangles go through the finished vertex map.
    EXPECT_NE(mesh.FindTriangle(vertexMap.GetNew(0), 1, 9), IMesh::InvalidID);
    // The live source vertices without a preset. Their exact ids are left open; they only must not
    // land on the two preset ones.
    for (unsigned v : {0u, 4u, 5u}) {
        const unsigned w = vertexMap.GetNew(v);
        EXPECT_TRUE(mesh.IsVertex(w));
        EXPECT_NE(w, 1u);
        EXPECT_NE(w, 9u);
    }
}

TEST(VFTriangleMeshInsertMeshTest, AppendMeshStoresTheGroupAsGiven)
{
    PoolInspectableMesh other;
    BuildSource(other);
    PoolInspectableMesh mesh;
    meshtest::AddGrid(mesh, 1, 1);
    mesh.SetTriangleGroup(1, 2);
    ASSERT_EQ(mesh.GetNextGroupID(), 3u);

    // Deliberately too short and filled with a marker: AppendMesh must grow it to 6 entries, and
    // the marker shows which entries it did not write.
    std::vector<unsigned> vMap = {77, 77, 77, 77};
    EXPECT_TRUE(mesh.AppendMesh(other, vMap, 9));
    // Group 9 is written to the triangles without raising the next group id. This differs from
    // InsertMeshAtIDs, where the counter ends above the highest inserted group.
    EXPECT_EQ(mesh.GetNextGroupID(), 3u);
    ASSERT_EQ(vMap.size(), other.GetMaxVertexID());
    EXPECT_EQ(vMap[3], 77u);  // the free source slot keeps its entry
    EXPECT_EQ(vMap[0], 4u);
    // Ids are handed out without a gap for the free source slot: 0, 1, 2, 4 become 4, 5, 6, 7.
    EXPECT_EQ(vMap[4], 7u);
    EXPECT_EQ(mesh.GetTriangleCount(), 4u);
    for (unsigned t = 2; t < 4; ++t) {
        EXPECT_EQ(mesh.GetTriangleGroup(t), 9u);
    }
    EXPECT_EQ(mesh.Aux(vMap[4]), other.Aux(4));
    EXPECT_EQ(mesh.VertexFlags(vMap[4]) & 0x100u, 0u);
    EXPECT_TRUE(CheckMeshConsistency(mesh));

    std::vector<unsigned> vFresh;
    PoolInspectableMesh empty;
    empty.AppendMesh(other, vFresh, 1);
    // An entry added by growing the vector reads 0, which is also a valid vertex id. A caller has
    // to ask the source mesh whether a vertex exists before trusting its entry.
    EXPECT_EQ(vFresh[3], 0u);
}

TEST(VFTriangleMeshInsertMeshTest, AppendingAMeshToItselfDoublesIt)
{
    PoolInspectableMesh mesh;
    meshtest::AddGrid(mesh, 2, 2);
    std::vector<unsigned> vMap;
    // Source and target are the same object, so the walk must stop at the bounds from before the
    // call; otherwise it would keep meeting its own additions. References into the storage must
    // also survive its growth. The grid of 9 vertices and 8 triangles becomes 18 and 16.
    mesh.AppendMesh(mesh, vMap, 0);
    EXPECT_EQ(mesh.GetTriangleCount(), 16u);
    EXPECT_EQ(mesh.GetVertexCount(), 18u);
    EXPECT_EQ(vMap[0], 9u);
    IDMap vertexMap;
    // Same aliasing through the other insertion path, now doubling 16 triangles to 32.
    mesh.InsertMeshAtIDs(mesh, vertexMap, nullptr, nullptr, nullptr, nullptr, false);
    EXPECT_EQ(mesh.GetTriangleCount(), 32u);
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

// A square strip with a notch: boundary edges that share a vertex, and ones
// that do not.
class VFTriangleMeshInsertMeshJoinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Two separate quads side by side (0 1 4 3) and (2 ... ) of a 3x1 grid
        // with the middle cell left out.
        meshtest::AddGrid(mesh, 3, 1);  // vertices 0..7, cells 0..2
        // No vertex is freed here, because each corner of the middle cell is also used by an outer
        // cell. Ids 0..7 all stay valid, and 4 triangles remain.
        mesh.RemoveTriangle(2);
        mesh.RemoveTriangle(3);  // middle cell gone: gap between edges 1-5 and 2-6
        ASSERT_TRUE(CheckMeshConsistency(mesh));
    }

    // Built anew for each test, so no test sees triangles added or removed by another.
    PoolInspectableMesh mesh;
};

TEST_F(VFTriangleMeshInsertMeshJoinTest, DisjointEdgesGetTwoTriangles)
{
    // The left cell runs 1 -> 5 and the right one 6 -> 2, so the fill has to run 5 -> 1 and 2 ->
    // 6. Its two triangles raise the count from 4 to 6.
    EXPECT_TRUE(mesh.JoinBoundaryEdges(1, 5, 2, 6));
    EXPECT_EQ(mesh.GetTriangleCount(), 6u);
    EXPECT_FALSE(mesh.IsBoundaryEdge(1, 5));
    EXPECT_FALSE(mesh.IsBoundaryEdge(2, 6));
    EXPECT_TRUE(ConsistentlyOriented(mesh));
    EXPECT_TRUE(CheckMeshConsistency(mesh));
    // Walks the id range and skips free slots, so the new triangles are checked together with the
    // old ones.
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (mesh.IsTriangle(t)) {
            EXPECT_EQ(mesh.GetTriangleGroup(t), 0u);
        }
    }
}

TEST_F(VFTriangleMeshInsertMeshJoinTest, EdgesSharingAVertexGetOneTriangle)
{
    // Fill one triangle of the gap first, then close the rest against it.
    ASSERT_NE(mesh.AppendTriangle(1, 2, 6), IMesh::InvalidID);
    // Confirms the starting point: (1, 2, 6) runs 2 -> 6 against the right cell and leaves 6 -> 1
    // as a boundary edge that meets 1 -> 5 at vertex 1.
    ASSERT_TRUE(ConsistentlyOriented(mesh));
    // The remaining hole is the triangle 1, 6, 5. Run in that order it goes 1 -> 6 and 5 -> 1,
    // against both neighbours, so one triangle is enough: 4 + 1 + 1 = 6.
    EXPECT_TRUE(mesh.JoinBoundaryEdges(1, 5, 6, 1));
    EXPECT_EQ(mesh.GetTriangleCount(), 6u);
    EXPECT_TRUE(ConsistentlyOriented(mesh));
    EXPECT_TRUE(CheckMeshConsistency(mesh));
    // And in the other order of the two edges.
    mesh.RemoveTriangle(mesh.FindTriangle(1, 5, 6));
    // Both the order of the edges and the order of the ends within the second edge are changed.
    // The winding has to come from the neighbouring triangles, not from the order of the
    // arguments.
    EXPECT_TRUE(mesh.JoinBoundaryEdges(1, 6, 5, 1));
    EXPECT_EQ(mesh.GetTriangleCount(), 6u);
    EXPECT_TRUE(ConsistentlyOriented(mesh));
}

TEST_F(VFTriangleMeshInsertMeshJoinTest, RefusesWithoutChange)
{
    struct Case
    {
        // The first edge is a-b and the second is c-d.
        unsigned a, b, c, d;
        const char* pWhy;
    };
    // Edge 1-6 was the diagonal of the removed middle cell and is gone, while 0-5 is the diagonal
    // of the left cell and has triangles on both sides.
    const Case cases[] = {
        {IMesh::InvalidID, 5, 2, 6, "invalid id"},
        {1, 5, 1, 5, "the same edge"},
        {1, 5, 5, 1, "the same edge reversed"},
        {1, 6, 2, 6, "no edge 1-6"},
        {0, 5, 2, 6, "interior edge 0-5"},
    };
    for (const Case& c : cases) {
        // The cases share one mesh, so a refusal that left something behind would also upset the
        // counts of the cases after it.
        EXPECT_FALSE(mesh.JoinBoundaryEdges(c.a, c.b, c.c, c.d)) << c.pWhy;
        EXPECT_EQ(mesh.GetTriangleCount(), 4u) << c.pWhy;
    }
}

// Two boundary edges leaving the same vertex in their triangles' direction
// cannot both be run against by a fill triangle.
TEST(VFTriangleMeshInsertMeshTest, JoinRefusesOppositelyOrientedEdges)
{
    PoolInspectableMesh mesh;
    const unsigned c = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    const unsigned p = mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
    const unsigned q = mesh.AppendVertex(Wm4::Vector3f(1, 1, 0));
    const unsigned r = mesh.AppendVertex(Wm4::Vector3f(-1, 1, 0));
    const unsigned s = mesh.AppendVertex(Wm4::Vector3f(-1, 0, 0));
    mesh.AppendTriangle(c, p, q);  // runs c -> p
    mesh.AppendTriangle(c, s, r);  // runs c -> s
    // A fill triangle on c, p, s passes through c once, entering by one edge and leaving by the
    // other. It can run p -> c or s -> c, but not both, so one of the two edges would be run twice
    // the same way.
    EXPECT_FALSE(mesh.JoinBoundaryEdges(c, p, c, s));
    EXPECT_EQ(mesh.GetTriangleCount(), 2u);
}

TEST(VFTriangleMeshInsertMeshTest, MergeBoundaryEdgesWeldsOnlyDifferingEnds)
{
    PoolInspectableMesh mesh;
    // Two triangles sharing vertex a only, with boundary edges a-b and a-d.
    const unsigned a = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    const unsigned b = mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
    const unsigned x = mesh.AppendVertex(Wm4::Vector3f(1, -1, 0));
    const unsigned d = mesh.AppendVertex(Wm4::Vector3f(1, 0.01f, 0));
    const unsigned y = mesh.AppendVertex(Wm4::Vector3f(1, 1, 0));
    // This triangle runs b -> a while the next one runs a -> d. Once d is welded to b the two run
    // the edge in opposite directions, as a proper interior edge needs.
    mesh.AppendTriangle(a, x, b);
    mesh.AppendTriangle(a, d, y);
    // The ends at a are already the same vertex and need no weld. For the other pair the vertex of
    // the first edge, b, survives and d is removed.
    EXPECT_TRUE(mesh.MergeBoundaryEdges(a, b, a, d));
    EXPECT_TRUE(mesh.IsVertex(a));
    EXPECT_TRUE(mesh.IsVertex(b));
    EXPECT_FALSE(mesh.IsVertex(d));
    // The triangle that was (a, d, y) now uses b in place of d.
    EXPECT_NE(mesh.FindTriangle(a, b, y), IMesh::InvalidID);
    EXPECT_FALSE(mesh.IsBoundaryEdge(a, b));
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

TEST(VFTriangleMeshInsertMeshTest, MergeBoundaryEdgesRefusesWithoutChange)
{
    PoolInspectableMesh mesh;
    meshtest::AddGrid(mesh, 3, 1);  // 0..7
    mesh.RemoveTriangle(2);
    mesh.RemoveTriangle(3);
    struct Case
    {
        unsigned a, b, c, d;
        const char* pWhy;
    };
    // In the last case both edges are boundary edges, but welding 0 to 1 would collapse triangle
    // (0, 1, 5), which contains both.
    const Case cases[] = {
        {1, 5, 1, 5, "the same edge"},
        {1, 5, 5, 1, "the same edge reversed"},
        {1, 6, 2, 6, "no edge 1-6"},
        {0, 5, 2, 6, "interior edge 0-5"},
        {1, 5, 0, 1, "1 and 0 share a triangle"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(mesh.MergeBoundaryEdges(c.a, c.b, c.c, c.d)) << c.pWhy;
        // Welding removes vertices, so the vertex count is checked as well as the triangle count.
        EXPECT_EQ(mesh.GetVertexCount(), 8u) << c.pWhy;
        EXPECT_EQ(mesh.GetTriangleCount(), 4u) << c.pWhy;
    }
    // The real weld closes the gap.
    EXPECT_TRUE(mesh.MergeBoundaryEdges(1, 5, 2, 6));
    // Two pairs are welded, 1 with 2 and 5 with 6, so 8 vertices become 6.
    EXPECT_EQ(mesh.GetVertexCount(), 6u);
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

TEST(VFTriangleMeshInsertMeshTest, RemoveDuplicateTrianglesKeepsTheFirstOfEachSet)
{
    PoolInspectableMesh mesh;
    const unsigned a = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    const unsigned b = mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
    const unsigned c = mesh.AppendVertex(Wm4::Vector3f(0, 1, 0));
    mesh.AppendTriangle(a, b, c);
    // The same three vertices rotated; the next triangle has them in reverse. Both count as
    // duplicates, so neither the starting corner nor the winding matters.
    mesh.AppendTriangle(b, c, a);
    mesh.AppendTriangle(c, b, a);
    xgm::DebugOutputCapture capture;
    mesh.RemoveDuplicateTriangles();
    EXPECT_EQ(capture.Text(), "Removed 2 tris\n");
    EXPECT_TRUE(mesh.IsTriangle(0));
    EXPECT_FALSE(mesh.IsTriangle(1));
    EXPECT_FALSE(mesh.IsTriangle(2));
    EXPECT_TRUE(CheckMeshConsistency(mesh));

    // Without this the earlier message would still be in the captured text. A run that finds
    // nothing still reports, with a count of 0.
    capture.Clear();
    mesh.RemoveDuplicateTriangles();
    EXPECT_EQ(capture.Text(), "Removed 0 tris\n");
}

// The removals happen in the order of repeated passes (set by set in the order
// of their first triangles, each set ascending), which decides the order in
// which the freed ids are handed out again. Compared with the passes run
// literally through the public operations.
TEST(VFTriangleMeshInsertMeshTest, RemoveDuplicateTrianglesMatchesRepeatedPasses)
{
    PoolInspectableMesh mesh;
    meshtest::AddGrid(mesh, 3, 3);
    // Four of these repeat grid triangle (0, 1, 5) and two repeat (9, 14, 13), interleaved and
    // with varied corner order. They get ids 18 to 23, so removal set by set goes 18, 19, 21, 23
    // and then 20, 22, which is not ascending by id.
    const std::array<unsigned, 3> dups[] = {{5, 1, 0}, {0, 5, 1}, {14, 13, 9}, {1, 0, 5}, {9, 14, 13}, {0, 1, 5}};
    for (const auto& t : dups) {
        mesh.AppendTriangle(t[0], t[1], t[2]);
    }
    mesh.RemoveTriangle(7);
    // Copied after the removal of triangle 7, so both meshes start with the same free slot as well
    // as the same triangles.
    PoolInspectableMesh literal(mesh);

    int nRemoved = 0;
    // Each pass removes at most one triangle and then starts again from id 0; the flag ends both
    // inner loops. The loop stops after a pass that finds nothing, so six duplicates take seven
    // passes.
    for (bool bRemoved = true; bRemoved;) {
        bRemoved = false;
        for (unsigned t = 0; t < literal.GetMaxTriangleID() && !bRemoved; ++t) {
            if (!literal.IsTriangle(t)) {
                continue;
            }
            std::array<unsigned, 3> s1;
            literal.GetTriangle(t, s1.data());
            // Sorting makes the comparison independent of corner order: (14, 13, 9) and (9, 14,
            // 13) both become 9, 13, 14.
            std::sort(s1.begin(), s1.end());
            // Starting above t means that the triangle with the lowest id of each set is the one
            // that stays.
            for (unsigned o = t + 1; o < literal.GetMaxTriangleID() && !bRemoved; ++o) {
                if (!literal.IsTriangle(o)) {
                    continue;
                }
                std::array<unsigned, 3> s2;
                literal.GetTriangle(o, s2.data());
                std::sort(s2.begin(), s2.end());
                if (s1 == s2) {
                    literal.RemoveTriangle(o);
                    ++nRemoved;
                    bRemoved = true;
                }
            }
        }
    }
    xgm::DebugOutputCapture capture;
    mesh.RemoveDuplicateTriangles();
    EXPECT_EQ(capture.Text(), "Removed " + std::to_string(nRemoved) + " tris\n");
    // Pins the expected number, so the comparison cannot pass merely because both ways removed too
    // little.
    EXPECT_EQ(nRemoved, 6);
    EXPECT_TRUE(meshtest::MeshesCorrespond(literal, mesh, meshtest::Identity, meshtest::Identity));
    // The geometry is irrelevant here, only the returned ids count. Six appends draw on the seven
    // free slots, so a different order of removal would show up as a different id.
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(mesh.AppendTriangle(2, 3, 6), literal.AppendTriangle(2, 3, 6));
    }
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

TEST(VFTriangleMeshInsertMeshTest, AppendInterpolatedVertexBlendsEverything)
{
    PoolInspectableMesh mesh;
    // Both normals have length 2 on purpose: the expected results have length 1, even at t = 0 and
    // t = 1, so the blend must be normalized.
    const Wm4::Vector3f n1(0.0f, 0.0f, 2.0f);
    const Wm4::Vector3f n2(2.0f, 0.0f, 0.0f);
    const unsigned e1 = mesh.AppendVertex(Wm4::Vector3f(0.0f, 0.0f, 0.0f), &n1);
    const unsigned e2 = mesh.AppendVertex(Wm4::Vector3f(4.0f, 2.0f, 0.0f), &n2);
    mesh.SetAux(e1, Wm4::Vector2f(1.0f, 0.0f));
    mesh.SetAux(e2, Wm4::Vector2f(3.0f, 2.0f));
    mesh.SetVertexColor(e1, Wm4::Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
    mesh.SetVertexColor(e2, Wm4::Vector4f(0.0f, 1.0f, 0.0f, 0.0f));
    meshtest::RecordingAttribute attribute;
    mesh.AddVertexAttribute(&attribute);
    // Drops whatever was recorded while attaching, so that only the interpolated vertices are
    // counted.
    attribute.m_vCalls.clear();

    struct Case
    {
        // The weight of the second vertex: 0 gives the data of e1 and 1 that of e2.
        float t;
        Wm4::Vector3f vPosition, vNormal;
        Wm4::Vector2f vAux;
        Wm4::Vector4f vColor;
    };
    // At t = 0.5 the normals blend to (1, 0, 1), whose length is the square root of 2, so each
    // nonzero component becomes 1 / 1.41421 = 0.70711.
    const float h = 0.70710678f;
    const Case cases[] = {
        {0.0f, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(0, 0, 1), Wm4::Vector2f(1, 0), Wm4::Vector4f(1, 0, 0, 1)},
        {0.5f, Wm4::Vector3f(2, 1, 0), Wm4::Vector3f(h, 0, h), Wm4::Vector2f(2, 1), Wm4::Vector4f(0.5f, 0.5f, 0, 0.5f)},
        {1.0f, Wm4::Vector3f(4, 2, 0), Wm4::Vector3f(1, 0, 0), Wm4::Vector2f(3, 2), Wm4::Vector4f(0, 1, 0, 0)},
    };
    for (const Case& c : cases) {
        const unsigned v = mesh.AppendInterpolatedVertex(e1, e2, c.t);
        ASSERT_TRUE(mesh.IsVertex(v));
        Wm4::Vector3f p, n;
        mesh.GetVertex(v, p, &n);
        Wm4::Vector4f color;
        mesh.GetVertexColor(v, color);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(p[i], c.vPosition[i], 1e-6f) << c.t;
            EXPECT_NEAR(n[i], c.vNormal[i], 1e-6f) << c.t;
        }
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(mesh.Aux(v)[i], c.vAux[i], 1e-6f) << c.t;
        }
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(color[i], c.vColor[i], 1e-6f) << c.t;
        }
    }
    // The two end vertices have ids 0 and 1, so the three new ones are 2, 3 and 4, each announced
    // exactly once.
    EXPECT_EQ(attribute.m_vCalls, (std::vector<std::string>{"Added 2", "Added 3", "Added 4"}));
    // The attribute is declared after the mesh and so is destroyed first; it has to be detached
    // before then. This also keeps the appends below out of its record.
    mesh.RemoveVertexAttribute(&attribute);

    // Opposite normals blend to nothing: the zero vector, not NaN.
    const Wm4::Vector3f nUp(0, 0, 1), nDown(0, 0, -1);
    const unsigned u = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0), &nUp);
    const unsigned d = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0), &nDown);
    Wm4::Vector3f n;
    mesh.GetNormal(mesh.AppendInterpolatedVertex(u, d, 0.5f), n);
    EXPECT_EQ(n, Wm4::Vector3f(0, 0, 0));

    xgm::DebugOutputCapture capture;
    const unsigned nBefore = mesh.GetVertexCount();
    // An id that does not exist is reported through the debug output and answered with the invalid
    // id, and no vertex is added.
    EXPECT_EQ(mesh.AppendInterpolatedVertex(e1, 1000, 0.5f), IMesh::InvalidID);
    EXPECT_NE(capture.Text().find("IsVertex(e1) && IsVertex(e2)"), std::string::npos);
    EXPECT_EQ(mesh.GetVertexCount(), nBefore);
}

// Reserve only allocates ahead: it reports nothing, leaves the id bounds and the
// free slots alone, and later appends get the ids they would get without it.
TEST(VFTriangleMeshInsertMeshTest, ReserveKeepsIdsAndFreeSlots)
{
    struct Case
    {
        const char* pName;
        unsigned nVertices;
        unsigned nTriangles;
    };
    // The grid has 9 vertices and 8 triangle ids. The second case asks for less than that and must
    // not shrink anything.
    const Case cases[] = {{"beyond the size", 20, 30}, {"below the live ids", 8, 5}, {"large", 200000, 400000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        PoolInspectableMesh mesh;
        // The control mesh: it gets the same edits but is never reserved.
        PoolInspectableMesh plain;
        for (PoolInspectableMesh* pMesh : {&mesh, &plain}) {
            meshtest::AddGrid(*pMesh, 2, 2);  // 9 vertices, 8 triangles
            pMesh->RemoveTriangle(0);         // one free triangle slot
        }
        const size_t nBytesBefore = mesh.GetMemoryUsage();
        xgm::DebugOutputCapture capture;
        mesh.Reserve(c.nVertices, c.nTriangles);
        EXPECT_EQ(capture.Text(), "");
        EXPECT_EQ(mesh.GetMaxVertexID(), 9u);
        EXPECT_EQ(mesh.GetMaxTriangleID(), 8u);
        EXPECT_EQ(mesh.GetVertexCount(), 9u);
        EXPECT_EQ(mesh.GetTriangleCount(), 7u);
        // Not strictly greater, because a request below the current size need not allocate
        // anything.
        EXPECT_GE(mesh.GetMemoryUsage(), nBytesBefore);
        EXPECT_TRUE(CheckMeshConsistency(mesh));
        // The same appends give the same ids, ascending past the old bound.
        for (int k = 0; k < 40; ++k) {
            const Wm4::Vector3f p(5.0f + k, 5.0f, 5.0f);
            const unsigned v = mesh.AppendVertex(p);
            ASSERT_EQ(v, plain.AppendVertex(p));
            ASSERT_EQ(v, 9u + k);
            // Triangle ids are compared with the control mesh and not with a formula, because the
            // free slot left by the removed triangle breaks the simple sequence.
            ASSERT_EQ(mesh.AppendTriangle(0, v - 1, v), plain.AppendTriangle(0, v - 1, v));  // a fan about vertex 0
        }
        EXPECT_EQ(mesh.GetMaxTriangleID(), plain.GetMaxTriangleID());
        EXPECT_TRUE(CheckMeshConsistency(mesh));
    }
}

}  // namespace
