// The id-set mesh selection (filters, vertex floods, ring growth, submesh
// extraction) and the boundary loop list.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "MeshIndexUtilTestUtil.h"
#include "VFTriangleMeshEditTestUtil.h"
#include "VFTriangleMeshTestUtil.h"
#include "base/BitSet.h"
#include "mesh/selection/MeshSelection.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/DebugOutput.h"

namespace {

using xgm::IMesh;
using xgm::MeshSelection;
using xgm::VFTriangleMesh;
using Set = std::set<unsigned>;
using IDs = std::vector<unsigned>;

// A 3 x 3 grid: vertex (i, j) = 4 j + i; cell (i, j) = triangles 2 (3 j + i)
// and 2 (3 j + i) + 1, split along (i, j) - (i + 1, j + 1).
class MeshSelectionGrid : public ::testing::Test
{
protected:
    // Gives each test a mesh of 16 vertices and 18 triangles, which it may change freely.
    void SetUp() override { meshtest::AddGrid(m_mesh, 3, 3); }

    // Neighbours of the vertices, by brute force over the triangle list.
    Set Ring(const Set& vertices) const
    {
        Set result;
        for (unsigned t : indextest::LiveTriangles(m_mesh)) {
            const IDs c = indextest::Corners(m_mesh, t);
            for (int j = 0; j < 3; ++j) {
                // A corner from the given set adds the other two corners of its triangle. The
                // result can therefore contain given vertices that are neighbours of each other,
                // but a single vertex is not in its own ring, so callers add the start set
                // themselves.
                if (vertices.count(c[j]) != 0) {
                    result.insert(c[(j + 1) % 3]);
                    result.insert(c[(j + 2) % 3]);
                }
            }
        }
        return result;
    }

    VFTriangleMesh m_mesh;
};

TEST_F(MeshSelectionGrid, FiltersGateEveryInsertion)
{
    MeshSelection selection(&m_mesh);
    selection.SetTriangleFilter([](unsigned t) { return t % 2 == 0; });
    selection.SetVertexFilter([](unsigned v) { return v != 5; });

    // Triangle 3 is odd and is dropped without an error. The bit set below goes through the same
    // filter, which keeps 6 and drops 7.
    selection.SelectTriangle(3);
    selection.SelectTriangle(4);
    xgm::BitSet bits(m_mesh.GetMaxTriangleID());
    bits.Set(6);
    bits.Set(7);
    selection.SelectTriangles(bits);
    EXPECT_EQ((Set{4, 6}), selection.m_SelectedTriangles);

    selection.SelectVertex(5);
    selection.SelectVertex(6);
    // Triangle 1 brings in 0 and 4, while its corner 5 is rejected; 6 was selected on its own just
    // before.
    selection.SelectTriangleVertices(1);  // (0, 5, 4)
    EXPECT_EQ((Set{0, 4, 6}), selection.m_SelectedVertices);
    EXPECT_TRUE(selection.IsVertexSelected(4));
    EXPECT_FALSE(selection.IsVertexSelected(5));

    selection.Clear();
    selection.SelectAllTriangles();
    // Half of the 18 triangles have even ids, which also shows that Clear keeps the filters.
    EXPECT_EQ(9u, selection.m_SelectedTriangles.size());
    selection.SelectTriangleVertices();
    // Every vertex but 5 (rejected) and 12, which only odd triangles use.
    EXPECT_EQ(14u, selection.m_SelectedVertices.size());
    EXPECT_FALSE(selection.IsVertexSelected(12));
    EXPECT_TRUE(selection.IsTriangleSelected(16));
    EXPECT_FALSE(selection.IsTriangleSelected(17));
}

TEST_F(MeshSelectionGrid, VertexTrianglesAndTrianglesFromVertices)
{
    MeshSelection selection(&m_mesh);
    selection.SelectVertexTriangles(IDs{0, 15});
    // Corners 0 and 15 lie on the split diagonal: two triangles each.
    EXPECT_EQ((Set{0, 1, 16, 17}), selection.m_SelectedTriangles);

    struct Case
    {
        bool bAll;
        Set expected;
    };
    // Selected vertices 0, 1, 5: only triangle 0 (0, 1, 5) has all three.
    const Set vertices = {0, 1, 5};
    Set touching, enclosed;
    for (unsigned t : indextest::LiveTriangles(m_mesh)) {
        const IDs c = indextest::Corners(m_mesh, t);
        // Counts how many corners of the triangle are selected: one is enough for the "any" case,
        // and "all" needs three. Triangle 1 (0, 5, 4), for example, has two and is touching but
        // not enclosed.
        const int n = int(vertices.count(c[0]) + vertices.count(c[1]) + vertices.count(c[2]));
        if (n > 0) {
            touching.insert(t);
        }
        if (n == 3) {
            enclosed.insert(t);
        }
    }
    // Checks the brute-force result itself against the value worked out by hand before it is used
    // as the expectation.
    ASSERT_EQ((Set{0}), enclosed);
    for (const Case& c : {Case{true, enclosed}, Case{false, touching}}) {
        MeshSelection s(&m_mesh);
        // The set is assigned directly, so the test depends on no other selection call.
        s.m_SelectedVertices = vertices;
        s.SelectTrianglesFromVertices(c.bAll);
        EXPECT_EQ(c.expected, s.m_SelectedTriangles) << (c.bAll ? "all" : "any");
    }
}

TEST_F(MeshSelectionGrid, ConnectedVerticesFloodAroundRejectedVertices)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 3, 3);
    // The second piece shows that the flood follows edges and does not simply accept each vertex
    // that passes the filter.
    meshtest::AddFan(mesh, 2, false);  // vertices 16 .. 19, another piece
    MeshSelection selection(&mesh);
    selection.SetVertexFilter([](unsigned v) { return v != 5 && v != 9; });
    // The seed 5 is rejected; the flood still reaches everything connected to
    // its accepted neighbours, walking around 9 as well.
    selection.SelectConnectedVertices(5);
    // The expectation is the whole grid without the two rejected vertices; the fan must not appear
    // in it.
    Set expected;
    for (unsigned v = 0; v < 16; ++v) {
        if (v != 5 && v != 9) {
            expected.insert(v);
        }
    }
    EXPECT_EQ(expected, selection.m_SelectedVertices);

    // A filter that rejects everything but the seed: just the seed.
    MeshSelection lone(&mesh);
    lone.SetVertexFilter([](unsigned v) { return v == 17; });
    lone.SelectConnectedVertices(17);
    EXPECT_EQ((Set{17}), lone.m_SelectedVertices);
    // An id that is no vertex of the mesh is ignored, and the selection stays as it was.
    lone.SelectConnectedVertices(12345);
    EXPECT_EQ((Set{17}), lone.m_SelectedVertices);
}

TEST_F(MeshSelectionGrid, GrowVerticesAddsOneRingPerPass)
{
    MeshSelection selection(&m_mesh);
    selection.SelectVertex(5);
    // The stale 99 shows that tracking empties the grown set at the start of the call, even when
    // no pass follows.
    selection.m_GrownVertices = {99};
    selection.GrowVertices(true, 0);
    EXPECT_EQ((Set{5}), selection.m_SelectedVertices);
    EXPECT_TRUE(selection.m_GrownVertices.empty());

    selection.GrowVertices(true, 1);
    Set ring1 = Ring({5});
    // Vertex 5 is not in its own ring, but growing keeps what was selected.
    ring1.insert(5);
    EXPECT_EQ(ring1, selection.m_SelectedVertices);
    Set grown1 = ring1;
    grown1.erase(5);
    EXPECT_EQ(grown1, selection.m_GrownVertices);

    // Two more passes; tracking records neighbours the filter rejects too.
    selection.SetVertexFilter([](unsigned v) { return v != 15; });
    // Vertex 15 is next to 10, so the first of the two passes already meets it: it is recorded as
    // grown but not selected.
    selection.GrowVertices(true, 2);
    Set ring2 = Ring(ring1);
    ring2.insert(ring1.begin(), ring1.end());
    Set ring3 = Ring(ring2);
    ring3.insert(ring2.begin(), ring2.end());
    Set expected = ring3;
    // The rings are computed without the filter and 15 is taken out at the end. This gives the
    // right set because its neighbours 10, 11 and 14 are reached without it.
    expected.erase(15);
    EXPECT_EQ(expected, selection.m_SelectedVertices);
    Set grown;
    for (unsigned v : ring3) {
        // Grown means new compared with the selection before this call, so the vertices of the
        // first ring are not counted again even though two passes ran.
        if (ring1.count(v) == 0) {
            grown.insert(v);
        }
    }
    EXPECT_EQ(grown, selection.m_GrownVertices);
    EXPECT_EQ(1u, selection.m_GrownVertices.count(15));

    // Without tracking the grown set is left alone.
    selection.GrowVertices(false, 1);
    EXPECT_EQ(grown, selection.m_GrownVertices);
}

TEST_F(MeshSelectionGrid, GrowTrianglesAccumulatesNewVertices)
{
    MeshSelection selection(&m_mesh);
    selection.SelectTriangle(8);  // cell (1, 1): (5, 6, 10)
    // Each triangle that shares a corner with the selection is added, not just those across an
    // edge.
    selection.GrowTriangles(true);
    Set expectedTris;
    for (unsigned v : indextest::Corners(m_mesh, 8)) {
        const Set around = indextest::TrianglesOfVertex(m_mesh, v);
        expectedTris.insert(around.begin(), around.end());
    }
    EXPECT_EQ(expectedTris, selection.m_SelectedTriangles);
    Set corners;
    for (unsigned t : expectedTris) {
        const IDs c = indextest::Corners(m_mesh, t);
        corners.insert(c.begin(), c.end());
    }
    // The new vertices are the corners of the grown triangles without 5, 6 and 10, which triangle
    // 8 already had.
    const Set firstNew = [&] {
        Set s = corners;
        for (unsigned v : indextest::Corners(m_mesh, 8)) {
            s.erase(v);
        }
        return s;
    }();
    EXPECT_EQ(firstNew, selection.m_GrownVertices);

    // The second ring reaches every triangle but 13 (8, 13, 12), whose
    // vertices are all new to it; the grown set keeps the first call's
    // vertices and adds the rest but 12.
    selection.GrowTriangles(true);
    EXPECT_EQ(17u, selection.m_SelectedTriangles.size());
    EXPECT_FALSE(selection.IsTriangleSelected(13));
    // This differs from GrowVertices, which starts its grown set afresh in each tracked call.
    for (unsigned v : firstNew) {
        EXPECT_EQ(1u, selection.m_GrownVertices.count(v)) << "first call's vertex " << v << " kept";
    }
    // The second call adds 3, 8 and 13 to the nine vertices of the first. The corners 5, 6 and 10
    // of the starting triangle are never counted as new.
    EXPECT_EQ((Set{0, 1, 2, 3, 4, 7, 8, 9, 11, 13, 14, 15}), selection.m_GrownVertices);
}

TEST_F(MeshSelectionGrid, VertexBitSetCoversTheVertexIdBound)
{
    MeshSelection selection(&m_mesh);
    // The 500 lies beyond the vertex ids of the mesh and must be left out instead of being written
    // past the end of the bit set.
    selection.m_SelectedVertices = {0, 7, 15, 500};
    // The bit set comes in too small and with bit 1 set, so it has to be both resized and cleared.
    // A leftover bit would make the count 4.
    xgm::BitSet bits(3);
    bits.Set(1);
    selection.GetVertexBitSet(bits);
    EXPECT_EQ(m_mesh.GetMaxVertexID(), bits.size());
    EXPECT_EQ(3u, bits.CountSet());
    EXPECT_TRUE(bits.Get(0) && bits.Get(7) && bits.Get(15));
}

TEST_F(MeshSelectionGrid, ExtractSubmeshCopiesTheSelectionInIdOrder)
{
    m_mesh.RemoveTriangle(0);
    MeshSelection selection(&m_mesh);
    selection.m_SelectedTriangles = {7, 3, 0};  // 0 is stale
    // Extraction uses the vertex selection while it works, so a value that has nothing to do with
    // the triangles shows whether the caller's set comes back.
    selection.m_SelectedVertices = {42};
    meshtest::InspectableMesh out;
    meshtest::AddFan(out, 3, true);  // replaced
    selection.ExtractSubmesh(out);

    // Vertices of triangles 3 (1, 6, 5) and 7 (4, 9, 8), ascending.
    const IDs vSource = {1, 4, 5, 6, 8, 9};
    ASSERT_EQ(vSource.size(), out.GetVertexCount());
    ASSERT_EQ(2u, out.GetTriangleCount());
    for (unsigned k = 0; k < vSource.size(); ++k) {
        EXPECT_EQ(m_mesh.GetVertexRef(vSource[k]), out.GetVertexRef(k));
    }
    EXPECT_EQ((IDs{0, 3, 2}), indextest::Corners(out, 0));  // (1, 6, 5)
    EXPECT_EQ((IDs{1, 5, 4}), indextest::Corners(out, 1));  // (4, 9, 8)
    EXPECT_EQ((Set{42}), selection.m_SelectedVertices);     // restored

    // A triangle with a rejected vertex is left out; the others keep theirs.
    selection.SetVertexFilter([](unsigned v) { return v != 9; });
    selection.ExtractSubmesh(out);
    // Vertices 4 and 8 of the dropped triangle are still copied, although no triangle uses them
    // now; 9 is the one missing from the six.
    EXPECT_EQ(5u, out.GetVertexCount());
    EXPECT_EQ(1u, out.GetTriangleCount());
    EXPECT_TRUE(meshtest::CheckMeshConsistency(out));

    // An empty selection gives an empty mesh.
    selection.m_SelectedTriangles.clear();
    selection.ExtractSubmesh(out);
    EXPECT_EQ(0u, out.GetVertexCount());
    EXPECT_EQ(0u, out.GetTriangleCount());

    // Extracting into the selection's own mesh is refused.
    selection.m_SelectedTriangles = {3};
    xgm::DebugOutputCapture capture;
    selection.ExtractSubmesh(m_mesh);
    EXPECT_NE(std::string::npos, capture.Text().find("&out != m_pMesh"));
    // The 18 triangles of the grid less the one removed at the start: the refused call has not
    // emptied the mesh.
    EXPECT_EQ(17u, m_mesh.GetTriangleCount());
}

TEST_F(MeshSelectionGrid, AnEmptyFilterRaisesBadFunctionCall)
{
    MeshSelection selection(&m_mesh);
    // Setting an empty filter is accepted, and the exception comes from the first call that has to
    // use it.
    selection.SetTriangleFilter(MeshSelection::Filter());
    EXPECT_THROW(selection.SelectTriangle(0), std::bad_function_call);
    selection.SetVertexFilter(MeshSelection::Filter());
    // Written directly into the set because SelectTriangle would throw with the empty triangle
    // filter.
    selection.m_SelectedTriangles = {3};
    VFTriangleMesh out;
    EXPECT_THROW(selection.ExtractSubmesh(out), std::bad_function_call);
    EXPECT_TRUE(selection.m_SelectedVertices.empty());  // restored on the way out
}

// ---- MeshBoundary ---------------------------------------------------------------------------

TEST(MeshSelectionBoundary, LoopsAreComputedOnceAtConstruction)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 2, 1);
    meshtest::AddFan(mesh, 3, false);
    MeshBoundary boundary(&mesh, false);
    EXPECT_TRUE(boundary.m_bComputed);
    ASSERT_EQ(2u, boundary.m_vLoops.size());
    // The 2 x 1 grid has six vertices, all on its rim. The open fan of three triangles has a
    // centre and four outer vertices, and all five lie on its boundary.
    EXPECT_EQ(6u, boundary.m_vLoops[0].size());
    EXPECT_EQ(5u, boundary.m_vLoops[1].size());

    // Later changes of the mesh are not seen.
    mesh.RemoveTriangle(4);
    mesh.RemoveTriangle(5);
    mesh.RemoveTriangle(6);
    boundary.Compute();
    EXPECT_EQ(2u, boundary.m_vLoops.size());
    EXPECT_EQ(1u, MeshBoundary(&mesh, true).m_vLoops.size());

    // In a closed surface each edge has two triangles, so no loop is left to find.
    VFTriangleMesh closed;
    edittest::AddCube(closed);
    EXPECT_TRUE(MeshBoundary(&closed, true).m_vLoops.empty());
}

TEST(MeshSelectionBoundary, PrintListsEveryLoop)
{
    VFTriangleMesh mesh;
    meshtest::AddFan(mesh, 1, false);
    meshtest::AddFan(mesh, 1, false);
    MeshBoundary boundary(&mesh, true);
    // The expected text is built from the computed loops, so the test doesn't depend on the vertex
    // at which a loop starts. Each id has a space on both sides, which leaves two between
    // neighbours.
    std::string sExpected = "[MeshBoundary part] - 2 loops\n";
    for (size_t i = 0; i < boundary.m_vLoops.size(); ++i) {
        sExpected += "  [LOOP " + std::to_string(i) + "] ";
        for (unsigned v : boundary.m_vLoops[i]) {
            sExpected += " " + std::to_string(v) + " ";
        }
        sExpected += "\n";
    }
    xgm::DebugOutputCapture capture;
    boundary.Print("part");
    EXPECT_EQ(sExpected, capture.Text());
    capture.Clear();
    MeshBoundary(&mesh, false).Print();
    // Without a name the space before the bracket remains. Position 0 means that the text starts
    // with this line.
    EXPECT_EQ(0u, capture.Text().find("[MeshBoundary ] - 2 loops\n"));
}

TEST(MeshSelectionBoundary, MatchingVerticesLieWithinTheTolerance)
{
    VFTriangleMesh a, b;
    const unsigned a0 = a.AppendVertex(Wm4::Vector3f(0, 0, 0));
    const unsigned a1 = a.AppendVertex(Wm4::Vector3f(1, 2, 3));
    // This extra vertex moves the ids in b, so the origin is 0 in a and 2 in b, and comparing ids
    // instead of positions would fail.
    b.AppendVertex(Wm4::Vector3f(7, 7, 7));
    // The offsets 0.00005 and 0.00002 must still match, while 0.0002 must not, so the tolerance
    // lies between them.
    const unsigned b1 = b.AppendVertex(Wm4::Vector3f(1, 2, 3.00005f));
    const unsigned b2 = b.AppendVertex(Wm4::Vector3f(0, 0.00002f, 0));
    const unsigned b3 = b.AppendVertex(Wm4::Vector3f(0, 0.0002f, 0));
    struct Case
    {
        IDs v1, v2;
        bool bExpected;
    };
    // The lists are compared pair by pair in their given order: the same points in swapped order
    // do not match, and two empty lists do.
    const std::vector<Case> vCases = {
        {{a0, a1}, {b2, b1}, true},
        {{}, {}, true},
        {{a0, a1}, {b3, b1}, false},
        {{a1, a0}, {b2, b1}, false},
        {{a0}, {b2, b1}, false},   // lists of different length
        {{a0, 77}, {b2, b1}, false},  // not a vertex
    };
    for (const Case& c : vCases) {
        EXPECT_EQ(c.bExpected, MeshBoundary::CheckMatchingVertices(a, c.v1, b, c.v2));
    }
}

}  // namespace
