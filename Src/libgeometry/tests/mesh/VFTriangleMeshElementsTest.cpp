// Element creation and removal of VFTriangleMesh: exact ids, slot reuse,
// non-manifold side lists, refusals, memory estimate, insert brackets, vertex
// attributes and the id iterators.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "VFTriangleMeshTestUtil.h"
#include "base/BitSet.h"
#include "base/DebugAssert.h"
#include "mesh/core/VertexAttribute.h"
#include "platform/DebugOutput.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using meshtest::CheckMeshConsistency;
using meshtest::InspectableMesh;
using xgm::IMesh;
using xgm::VFTriangleMesh;

// Pins down how the mesh hands out and takes back vertex, triangle and edge slots, down to exact
// ids and byte counts. Freed ids go on a free list that works as a stack, so the order of removals
// in a test decides which ids later appends return. EdgeTriangles reads an edge's list,
// AddVertices supplies live vertices, RecordingAttribute logs the callbacks and BreakModeGuard
// limits a change of the global assertion mode to one scope. CheckMeshConsistency follows many of
// the edits, since a wrong link need not show in the counts.
std::string AssertionLine(const std::string& sCondition)
{
    // The text around the condition keeps "m_bInMultipleVertexInsert" from matching the report of
    // "! m_bInMultipleVertexInsert": after "] - " the condition must begin at once.
    return "] - " + sCondition + "\n";
}

// Appends n vertices at distinct positions; returns their ids.
std::vector<unsigned> AddVertices(VFTriangleMesh& mesh, unsigned n)
{
    // Ids come from the mesh, so on one with free slots they need not be 0 to n - 1; callers that
    // go on to use literal ids do so on an empty or freshly cleared mesh.
    std::vector<unsigned> ids;
    for (unsigned i = 0; i < n; ++i) {
        ids.push_back(mesh.AppendVertex(Wm4::Vector3f(float(i), float(i * i % 7), 0.0f)));
    }
    return ids;
}

std::vector<unsigned> EdgeTriangles(const VFTriangleMesh& mesh, unsigned a, unsigned b)
{
    std::vector<unsigned> tris;
    // The first two entries are the edge's own slots, the second being InvalidID on a boundary
    // edge; triangles displaced to the side list follow. An edge with one or two triangles
    // therefore yields two entries, one with three yields three.
    mesh.GetEdgeTriangles(mesh.FindEdge(a, b), tris);
    return tris;
}

// Logs callbacks by kind in the order they arrive, so tests can check ids, order and number of
// calls. The mesh is given the bare address, and the tests declare the object after the mesh,
// which destroys it first; they unregister it before that happens.
class RecordingAttribute : public xgm::VertexAttribute
{
public:
    void Resize(unsigned nCount) override { m_vResizes.push_back(nCount); }
    void OnVertexAdded(unsigned vID) override { m_vAdded.push_back(vID); }
    void OnVertexRemoved(unsigned vID) override { m_vRemoved.push_back(vID); }
    void OnVertexInterpolated(unsigned vID, const unsigned*, size_t) override { m_vInterpolated.push_back(vID); }

    std::vector<unsigned> m_vResizes;
    std::vector<unsigned> m_vAdded;
    std::vector<unsigned> m_vRemoved;
    std::vector<unsigned> m_vInterpolated;
};

// Restores the process-wide break mode a test changes.
class BreakModeGuard
{
public:
    // The initializer list saves the old mode before the body sets the new one. The destructor
    // also runs when a failed assertion or an exception leaves the scope early, so later tests in
    // the same process get the mode they expect.
    explicit BreakModeGuard(int nMode) : m_nOld(lgGetBreakMode()) { lgSetBreakMode(nMode); }
    ~BreakModeGuard() { lgSetBreakMode(m_nOld); }

private:
    int m_nOld;
};

// ---- Identifiers and slot reuse ----------------------------------------------------

TEST(VFTriangleMeshElementsTest, NewMeshIsEmpty)
{
    VFTriangleMesh mesh;
    EXPECT_EQ(mesh.GetVertexCount(), 0u);
    EXPECT_EQ(mesh.GetTriangleCount(), 0u);
    EXPECT_EQ(mesh.GetEdgeCount(), 0u);
    // The bound is one past the highest slot, so loops run with < and an empty mesh gives 0.
    EXPECT_EQ(mesh.GetMaxVertexID(), 0u);
    EXPECT_EQ(mesh.GetMaxTriangleID(), 0u);
    EXPECT_EQ(mesh.GetMaxEdgeID(), 0u);
    EXPECT_FALSE(mesh.IsVertex(0));
    EXPECT_FALSE(mesh.IsVertex(IMesh::InvalidID));
    EXPECT_FALSE(mesh.IsTriangle(IMesh::InvalidID));
    EXPECT_FALSE(mesh.IsEdge(IMesh::InvalidID));
    EXPECT_EQ(mesh.GetNextGroupID(), 1u);
}

TEST(VFTriangleMeshElementsTest, RemovedVertexIdsAreReusedLastFreedFirst)
{
    VFTriangleMesh mesh;
    AddVertices(mesh, 10);
    mesh.RemoveVertex(5);
    EXPECT_EQ(mesh.AppendVertex(Wm4::Vector3f(0, 0, 0)), 5u);
    // The bound stays 10 because slot 5 is refilled instead of a new one being opened.
    EXPECT_EQ(mesh.GetMaxVertexID(), 10u);

    mesh.RemoveVertex(2);
    mesh.RemoveVertex(7);
    // Freed in the order 2, 7, so 7 is on top; with both taken, the next id is the bound itself,
    // 10.
    EXPECT_EQ(mesh.AppendVertex(Wm4::Vector3f(0, 0, 0)), 7u);
    EXPECT_EQ(mesh.AppendVertex(Wm4::Vector3f(0, 0, 0)), 2u);
    EXPECT_EQ(mesh.AppendVertex(Wm4::Vector3f(0, 0, 0)), 10u);
}

TEST(VFTriangleMeshElementsTest, RemovingTheOnlyTriangleFreesEverythingForReuse)
{
    InspectableMesh mesh;
    AddVertices(mesh, 3);
    const unsigned tID = mesh.AppendTriangle(0, 1, 2);
    // The ids are noted in the order the removal frees the edges, because the checks below read
    // them back in reverse.
    const unsigned nEdgesInOrder[3] = {mesh.FindEdge(0, 1), mesh.FindEdge(1, 2), mesh.FindEdge(2, 0)};
    mesh.RemoveTriangle(tID);

    EXPECT_EQ(mesh.GetVertexCount(), 0u);
    EXPECT_EQ(mesh.GetTriangleCount(), 0u);
    EXPECT_EQ(mesh.GetEdgeCount(), 0u);
    EXPECT_EQ(mesh.GetMaxVertexID(), 3u);
    EXPECT_TRUE(CheckMeshConsistency(mesh));

    // Vertices were freed in corner order, the triangle after them, edges side by side.
    EXPECT_EQ(mesh.AppendVertex(Wm4::Vector3f(0, 0, 0)), 2u);
    EXPECT_EQ(mesh.AppendVertex(Wm4::Vector3f(1, 0, 0)), 1u);
    EXPECT_EQ(mesh.AppendVertex(Wm4::Vector3f(0, 1, 0)), 0u);
    EXPECT_EQ(mesh.AppendTriangle(0, 1, 2), tID);
    // Edge 0-1 is created first and takes the id freed last, which belonged to 2-0; 1-2 sits in
    // the middle either way.
    EXPECT_EQ(mesh.FindEdge(0, 1), nEdgesInOrder[2]);
    EXPECT_EQ(mesh.FindEdge(1, 2), nEdgesInOrder[1]);
    EXPECT_EQ(mesh.FindEdge(2, 0), nEdgesInOrder[0]);
}

TEST(VFTriangleMeshElementsTest, ClearKeepingMemoryRestartsIdsAndGroups)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 3, 3);
    // Uses up ids 1 and 2, so that an allocation of 1 after the clear proves the counter was
    // reset.
    mesh.AllocateGroupID();
    mesh.AllocateGroupID();
    const size_t nUsage = mesh.GetMemoryUsage();

    mesh.Clear(true);
    EXPECT_EQ(mesh.GetVertexCount(), 0u);
    EXPECT_EQ(mesh.GetMaxVertexID(), 0u);
    EXPECT_EQ(mesh.GetMaxTriangleID(), 0u);
    EXPECT_EQ(mesh.AllocateGroupID(), 1u);
    EXPECT_EQ(mesh.GetMemoryUsage(), nUsage);  // the blocks stay for reuse
    EXPECT_EQ(mesh.AppendVertex(Wm4::Vector3f(0, 0, 0)), 0u);
    EXPECT_EQ(mesh.AppendVertex(Wm4::Vector3f(1, 0, 0)), 1u);

    // Without keeping memory the slot tables let their blocks go; the pools
    // keep theirs (the first, 16-record block of adjacency records here).
    mesh.Clear(false);
    // The 3 x 3 grid's 16 vertices just fill that block, and no vertex has more than seven edges
    // or triangles, so no list nodes were needed: 529 + 1280 + 24 = 1833 bytes.
    EXPECT_EQ(mesh.GetMemoryUsage(), 529u + 16 * 80 + 24u);
}

// After a clear that keeps memory the pooled records hold stale lists; rebuilt
// meshes must not inherit them.
TEST(VFTriangleMeshElementsTest, ClearedMeshRebuildsCleanly)
{
    InspectableMesh mesh;
    meshtest::AddFan(mesh, 12, true);  // centre with 12 triangles: overflow chains
    // Ids restart at 0, so the second centre takes the id of the first one. If its list were not
    // emptied, the count at the end would include old triangles.
    mesh.Clear(true);
    meshtest::AddFan(mesh, 3, true);
    EXPECT_TRUE(CheckMeshConsistency(mesh));
    EXPECT_EQ(mesh.GetTriangleCount(0), 3u);
}

// Ids skipped by an insertion read as free vertices without neighbours, also
// where a clear that kept its memory left full adjacency lists behind, and
// whichever way the mesh is filled again.
TEST(VFTriangleMeshElementsTest, SkippedIdsAfterAClearHaveNoNeighbours)
{
    struct Case
    {
        const char* szName;
        unsigned nAppendedFirst;  // vertices appended before the insertion
        unsigned nInsertAt;
    };
    const Case cases[] = {
        {"insertion right after the clear", 0, 20},
        {"insertion after appends", 3, 20},
        {"insertion far beyond the old lists", 0, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        InspectableMesh mesh;
        // 13 + 10 = 23 vertices exist before the clear, so an insertion at 20 skips ids whose
        // lists were in use, while 500 lies past all of them.
        meshtest::AddFan(mesh, 12, true);  // the centre's lists have chains
        meshtest::AddFan(mesh, 9, true);
        mesh.Clear(true);
        AddVertices(mesh, c.nAppendedFirst);
        ASSERT_TRUE(mesh.InsertVertex(c.nInsertAt, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(0, 0, 1)));
        for (unsigned vID = 0; vID < c.nInsertAt; ++vID) {
            EXPECT_EQ(mesh.GetEdgeCount(vID), 0u) << "vertex " << vID;
            EXPECT_EQ(mesh.GetTriangleCount(vID), 0u) << "vertex " << vID;
            EXPECT_EQ(mesh.FindEdge(vID, c.nInsertAt), IMesh::InvalidID) << "vertex " << vID;
        }
        // The free ids are handed out again and build a sound mesh.
        const unsigned nFan = meshtest::AddFan(mesh, 10, true);
        EXPECT_EQ(mesh.GetTriangleCount(nFan), 10u);
        EXPECT_TRUE(CheckMeshConsistency(mesh));
    }
}

// ---- Memory estimate --------------------------------------------------------------------

TEST(VFTriangleMeshElementsTest, MemoryUsageGrowsByBlocks)
{
    // Tables and pools start with blocks of 16 entries and double them up to
    // about 64 KiB: 72-byte vertex slots, 80-byte adjacency records, 28-byte
    // triangle slots, 20-byte edge slots, 16-byte list nodes, plus 24 bytes a
    // block.
    auto FirstBlock = [](size_t nEntryBytes) { return 16 * nEntryBytes + 24; };
    // 16 * 72 + 24 = 1176 and 16 * 80 + 24 = 1304, together 2480; the triangle side gives 472 +
    // 344 = 816.
    const size_t nVertexBlock = FirstBlock(72) + FirstBlock(80);
    const size_t nTriangleBlock = FirstBlock(28) + FirstBlock(20);
    VFTriangleMesh mesh;
    EXPECT_EQ(mesh.GetMemoryUsage(), 529u);

    mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    EXPECT_EQ(mesh.GetMemoryUsage(), 529u + nVertexBlock);  // vertex slots and adjacency records
    mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
    mesh.AppendVertex(Wm4::Vector3f(0, 1, 0));
    EXPECT_EQ(mesh.GetMemoryUsage(), 529u + nVertexBlock);
    mesh.AppendTriangle(0, 1, 2);
    const size_t nBlock = nVertexBlock + nTriangleBlock;
    EXPECT_EQ(mesh.GetMemoryUsage(), 529u + nBlock);  // plus triangle and edge slots

    // The seventeenth vertex opens the second blocks, of 32 entries.
    VFTriangleMesh grown;
    // Sixteen vertices fill the first blocks exactly, so the next one adds 2328 + 2584 = 4912
    // bytes.
    AddVertices(grown, 16);
    EXPECT_EQ(grown.GetMemoryUsage(), 529u + nVertexBlock);
    AddVertices(grown, 1);
    EXPECT_EQ(grown.GetMemoryUsage(), 529u + nVertexBlock + (32 * 72 + 24) + (32 * 80 + 24));

    // A removed vertex's adjacency record waits on the pool's free list (8
    // bytes) and serves the next vertex: remove/append cycles do not grow.
    const unsigned nLone = mesh.AppendVertex(Wm4::Vector3f(5, 5, 5));
    mesh.RemoveVertex(nLone);
    // Just the adjacency record is charged; the vertex id on its own free list adds nothing to the
    // estimate.
    EXPECT_EQ(mesh.GetMemoryUsage(), 529u + nBlock + 8u);
    for (int i = 0; i < 2000; ++i) {
        // Takes the waiting record and puts it back, so the free list holds one entry again after
        // each turn.
        mesh.RemoveVertex(mesh.AppendVertex(Wm4::Vector3f(float(i), 0, 0)));
    }
    EXPECT_EQ(mesh.GetMemoryUsage(), 529u + nBlock + 8u);
    mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    EXPECT_EQ(mesh.GetMemoryUsage(), 529u + nBlock);

    // A vertex with more than seven triangles needs list nodes (a first block
    // of 16 x 16 + 24 bytes); a node given back costs 8 bytes on the free list.
    VFTriangleMesh fan;
    // Nine vertices, 8 triangles and 8 spokes + 8 rim edges = 16 edges all fit in the first
    // blocks, so the node block of 280 bytes is the one addition.
    const unsigned nCenter = meshtest::AddFan(fan, 8, true);
    const size_t nWithNodes = fan.GetMemoryUsage();
    EXPECT_EQ(nWithNodes, 529u + nBlock + FirstBlock(16));
    std::vector<unsigned> tris;
    fan.GetVertexTriangles(nCenter, tris, false);
    // Both spokes of the lost triangle are still held by its neighbours, so the centre keeps eight
    // edges and only one node comes back.
    fan.RemoveTriangle(tris[0]);  // the centre's triangle list drops to seven
    EXPECT_EQ(fan.GetMemoryUsage(), nWithNodes + 8u);
    // Edge centre-rim 1 goes, so the edge list drops to seven; rim vertex 1 goes
    // too and its adjacency record waits on the pool's free list.
    fan.RemoveTriangle(tris[1]);
    // 8 for the triangle-list node, 8 for the edge-list node and 8 for the record of rim vertex 1.
    EXPECT_EQ(fan.GetMemoryUsage(), nWithNodes + 24u);
}

TEST(VFTriangleMeshElementsTest, EstimateMemoryUsageIs194BytesPerTriangle)
{
    // The estimate is a plain multiple without a fixed part, so zero triangles give 0, unlike the
    // 529 bytes a real empty mesh reports.
    EXPECT_EQ(VFTriangleMesh::EstimateMemoryUsage(0), 0u);
    EXPECT_EQ(VFTriangleMesh::EstimateMemoryUsage(1000), 194000u);
}

// ---- Edges and triangles ---------------------------------------------------------------

TEST(VFTriangleMeshElementsTest, FindEdgeIsSymmetric)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 2, 2);
    for (unsigned eID = 0; eID < mesh.GetMaxEdgeID(); ++eID) {
        unsigned v[2];
        mesh.GetEdgeV(eID, v);
        // An edge stores its smaller vertex first, whatever direction the triangle that created it
        // ran.
        EXPECT_LT(v[0], v[1]);
        EXPECT_EQ(mesh.FindEdge(v[0], v[1]), eID);
        EXPECT_EQ(mesh.FindEdge(v[1], v[0]), eID);
    }
    EXPECT_EQ(mesh.FindEdge(4, 4), IMesh::InvalidID);
    EXPECT_EQ(mesh.FindEdge(0, 8), IMesh::InvalidID);   // not joined
    EXPECT_EQ(mesh.FindEdge(0, 100), IMesh::InvalidID);  // not a vertex
}

TEST(VFTriangleMeshElementsTest, SingleTriangleHasThreeBoundaryEdges)
{
    InspectableMesh mesh;
    AddVertices(mesh, 3);
    const unsigned tID = mesh.AppendTriangle(0, 1, 2);
    EXPECT_EQ(mesh.GetEdgeCount(), 3u);
    for (auto side : {std::make_pair(0u, 1u), std::make_pair(1u, 2u), std::make_pair(2u, 0u)}) {
        EXPECT_THAT(EdgeTriangles(mesh, side.first, side.second), ElementsAre(tID, IMesh::InvalidID));
        EXPECT_TRUE(mesh.IsBoundaryEdge(mesh.FindEdge(side.first, side.second)));
    }
    for (unsigned vID = 0; vID < 3; ++vID) {
        EXPECT_EQ(mesh.VertexRefCount(vID), 2u);
        EXPECT_EQ(mesh.GetTriangleCount(vID), 1u);
        EXPECT_EQ(mesh.GetEdgeCount(vID), 2u);
    }
}

TEST(VFTriangleMeshElementsTest, OppositeTrianglesShareAnInteriorEdge)
{
    InspectableMesh mesh;
    AddVertices(mesh, 4);
    const unsigned t0 = mesh.AppendTriangle(0, 1, 2);
    // Runs 0-1 the other way round, as a neighbour with matching orientation does; 3 + 3 sides
    // minus the shared one leave 5 edges.
    const unsigned t1 = mesh.AppendTriangle(1, 0, 3);
    EXPECT_THAT(EdgeTriangles(mesh, 0, 1), ElementsAre(t0, t1));
    EXPECT_FALSE(mesh.IsBoundaryEdge(mesh.FindEdge(0, 1)));
    EXPECT_FALSE(mesh.IsNonManifold(mesh.FindEdge(0, 1)));
    EXPECT_EQ(mesh.GetEdgeCount(), 5u);
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

TEST(VFTriangleMeshElementsTest, FurtherTrianglesOnAnEdgeWaitInTheSideList)
{
    InspectableMesh mesh;
    AddVertices(mesh, 8);
    const unsigned t0 = mesh.AppendTriangle(0, 1, 2);
    const unsigned t1 = mesh.AppendTriangle(1, 0, 3);
    // The edge id outlives the edits below because at least one triangle stays on the edge
    // throughout.
    const unsigned eID = mesh.FindEdge(0, 1);

    // A third triangle takes the second slot; the one it displaces waits.
    const unsigned t2 = mesh.AppendTriangle(0, 1, 4);
    EXPECT_THAT(EdgeTriangles(mesh, 0, 1), ElementsAre(t0, t2, t1));
    EXPECT_TRUE(mesh.IsNonManifold(eID));
    EXPECT_THAT(mesh.ExtraTriangles(eID), ElementsAre(t1));
    EXPECT_TRUE(CheckMeshConsistency(mesh));

    // Removing it brings the displaced one back; the edge is manifold again.
    mesh.RemoveTriangle(t2);
    EXPECT_THAT(EdgeTriangles(mesh, 0, 1), ElementsAre(t0, t1));
    EXPECT_FALSE(mesh.IsNonManifold(eID));
    // The set of edges and the map of side lists are checked separately because they can differ,
    // as they do after a Clear.
    EXPECT_TRUE(mesh.NonManifoldEdges().empty());
    EXPECT_TRUE(mesh.NonManifoldEdgeTris().empty());

    // Four triangles: the side list keeps the order of displacement, and
    // removing the first slot's triangle moves everything up in order.
    const unsigned t3 = mesh.AppendTriangle(0, 1, 6);
    const unsigned t4 = mesh.AppendTriangle(1, 0, 7);
    // The slots went from (t0, t1) to (t0, t3) with t1 waiting, then to (t0, t4) with t1 and t3
    // waiting.
    EXPECT_THAT(EdgeTriangles(mesh, 0, 1), ElementsAre(t0, t4, t1, t3));
    // t4 moves into the first slot and t1, the longest waiting, into the second; t3 is left in the
    // side list.
    mesh.RemoveTriangle(t0);
    EXPECT_THAT(EdgeTriangles(mesh, 0, 1), ElementsAre(t4, t1, t3));
    // t3 fills the second slot and the side list runs empty, so with two triangles the edge is
    // manifold again.
    mesh.RemoveTriangle(t1);
    EXPECT_THAT(EdgeTriangles(mesh, 0, 1), ElementsAre(t4, t3));
    EXPECT_FALSE(mesh.IsNonManifold(eID));
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

// ---- Vertices ----------------------------------------------------------------------------------

TEST(VFTriangleMeshElementsTest, NewVerticesGetTheirDefaults)
{
    VFTriangleMesh mesh;
    const unsigned a = mesh.AppendVertex(Wm4::Vector3f(1, 2, 3));
    Wm4::Vector3f p;
    Wm4::Vector3f n;
    Wm4::Vector4f c;
    // A vertex appended without a normal gets +z and colour (1, 1, 1, 1); InsertVertex below is
    // handed its normal and leaves the colour at zeros.
    mesh.GetVertex(a, p, &n);
    mesh.GetVertexColor(a, c);
    EXPECT_EQ(p, Wm4::Vector3f(1, 2, 3));
    EXPECT_EQ(n, Wm4::Vector3f(0, 0, 1));
    EXPECT_EQ(c, Wm4::Vector4f(1, 1, 1, 1));

    const Wm4::Vector3f vNormal(0, 1, 0);
    const unsigned b = mesh.AppendVertex(Wm4::Vector3f(4, 5, 6), &vNormal);
    mesh.GetNormal(b, n);
    EXPECT_EQ(n, vNormal);

    ASSERT_TRUE(mesh.InsertVertex(5, Wm4::Vector3f(7, 8, 9), Wm4::Vector3f(1, 0, 0)));
    mesh.GetVertex(5, p, &n);
    mesh.GetVertexColor(5, c);
    EXPECT_EQ(p, Wm4::Vector3f(7, 8, 9));
    EXPECT_EQ(n, Wm4::Vector3f(1, 0, 0));
    EXPECT_EQ(c, Wm4::Vector4f(0, 0, 0, 0));

    Wm4::Vector3d pd;
    Wm4::Vector3d nd;
    mesh.GetVertex(5, pd, &nd);
    EXPECT_EQ(pd, Wm4::Vector3d(7, 8, 9));
    EXPECT_EQ(nd, Wm4::Vector3d(1, 0, 0));
}

TEST(VFTriangleMeshElementsTest, InsertVertexBeyondTheEndLeavesSkippedIdsFree)
{
    InspectableMesh mesh;
    // Opens slots 0 to 7 at once and pushes 0 to 6 on the free list in ascending order, leaving 6
    // on top.
    ASSERT_TRUE(mesh.InsertVertex(7, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(0, 0, 1)));
    EXPECT_EQ(mesh.GetMaxVertexID(), 8u);
    EXPECT_EQ(mesh.GetVertexCount(), 1u);
    for (unsigned vID = 0; vID < 7; ++vID) {
        EXPECT_FALSE(mesh.IsVertex(vID));
    }
    EXPECT_EQ(mesh.AppendVertex(Wm4::Vector3f(0, 0, 0)), 6u);  // the last skipped id was pushed last
    // Takes 3 out of the middle of the free list, so the pops that follow run 5, 4 and then 2.
    ASSERT_TRUE(mesh.InsertVertex(3, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(0, 0, 1)));
    EXPECT_EQ(mesh.AppendVertex(Wm4::Vector3f(0, 0, 0)), 5u);
    EXPECT_EQ(mesh.AppendVertex(Wm4::Vector3f(0, 0, 0)), 4u);
    EXPECT_EQ(mesh.AppendVertex(Wm4::Vector3f(0, 0, 0)), 2u);
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

TEST(VFTriangleMeshElementsTest, InsertVertexRefusesIdsInUse)
{
    InspectableMesh mesh;
    AddVertices(mesh, 4);
    mesh.AppendTriangle(0, 1, 2);
    {
        xgm::DebugOutputCapture capture;
        // Vertex 0 carries a triangle, which is what this assertion reports; an id in use is
        // refused even when the vertex is isolated, as with vertex 3 next.
        EXPECT_FALSE(mesh.InsertVertex(0, Wm4::Vector3f(9, 9, 9), Wm4::Vector3f(0, 0, 1)));
        EXPECT_THAT(capture.Text(), HasSubstr(AssertionLine("nTris == 0")));
    }
    {
        xgm::DebugOutputCapture capture;
        EXPECT_FALSE(mesh.InsertVertex(3, Wm4::Vector3f(9, 9, 9), Wm4::Vector3f(0, 0, 1)));  // isolated
        EXPECT_FALSE(mesh.InsertVertex(IMesh::InvalidID, Wm4::Vector3f(9, 9, 9), Wm4::Vector3f(0, 0, 1)));
    }
    {
        // Outside developer mode the strict assertion throws; nothing changed.
        BreakModeGuard guard(1);
        xgm::DebugOutputCapture capture;
        EXPECT_THROW(mesh.InsertVertex(1, Wm4::Vector3f(9, 9, 9), Wm4::Vector3f(0, 0, 1)), xgm::BreakToDebugger);
    }
    // AddVertices put vertex 0 at the origin; (9, 9, 9) here would mean a refused insertion had
    // already written.
    EXPECT_EQ(mesh.GetVertexRef(0), Wm4::Vector3f(0, 0, 0));
    EXPECT_EQ(mesh.GetVertexCount(), 4u);
    EXPECT_EQ(mesh.GetMaxVertexID(), 4u);
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

TEST(VFTriangleMeshElementsTest, RemoveVertexRemovesItsTrianglesAndOrphanedNeighbours)
{
    InspectableMesh mesh;
    RecordingAttribute attribute;
    mesh.AddVertexAttribute(&attribute);
    std::vector<unsigned> rim;
    const unsigned nCenter = meshtest::AddFan(mesh, 5, false, &rim);
    // A second triangle keeps the first rim vertex alive.
    const unsigned x = mesh.AppendVertex(Wm4::Vector3f(5, 5, 0));
    const unsigned y = mesh.AppendVertex(Wm4::Vector3f(6, 5, 0));
    const unsigned tKeep = mesh.AppendTriangle(rim[0], x, y);

    // The open fan has 5 triangles and 6 rim vertices. With the centre's triangles gone, rim[1] to
    // rim[5] have none left and go too. What stays is rim[0], x and y with one triangle and its 3
    // edges.
    mesh.RemoveVertex(nCenter);
    EXPECT_FALSE(mesh.IsVertex(nCenter));
    EXPECT_EQ(mesh.GetTriangleCount(), 1u);
    EXPECT_TRUE(mesh.IsTriangle(tKeep));
    EXPECT_EQ(mesh.GetVertexCount(), 3u);
    EXPECT_EQ(mesh.GetEdgeCount(), 3u);
    std::vector<unsigned> removed = attribute.m_vRemoved;
    // Sorted because the test fixes which vertices are reported, not in what order.
    std::sort(removed.begin(), removed.end());
    EXPECT_THAT(removed, ElementsAre(nCenter, rim[1], rim[2], rim[3], rim[4], rim[5]));
    EXPECT_TRUE(CheckMeshConsistency(mesh));

    // Removing an isolated vertex, then an id that is no vertex: one report, then none.
    const unsigned nLone = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    attribute.m_vRemoved.clear();
    mesh.RemoveVertex(nLone);
    mesh.RemoveVertex(nLone);
    mesh.RemoveVertex(IMesh::InvalidID);
    EXPECT_THAT(attribute.m_vRemoved, ElementsAre(nLone));
    // The attribute is destroyed before the mesh, so its address must be withdrawn here.
    mesh.RemoveVertexAttribute(&attribute);
}

TEST(VFTriangleMeshElementsTest, DecrementingToNoTrianglesRemovesTheVertex)
{
    InspectableMesh mesh;
    const unsigned vID = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    // Stands in for a triangle: 1 for being alive plus 1. Going back to 1 removes the vertex,
    // although a freshly appended one lives on with that count, so the removal happens in the
    // decrement itself.
    mesh.IncrementVertexRefCount(vID);
    EXPECT_EQ(mesh.VertexRefCount(vID), 2u);
    mesh.DecrementVertexRefCount(vID);
    EXPECT_FALSE(mesh.IsVertex(vID));
    EXPECT_EQ(mesh.GetVertexCount(), 0u);
}

TEST(VFTriangleMeshElementsTest, AppendVertexCopiesAVertexOfAnotherMesh)
{
    VFTriangleMesh source;
    const Wm4::Vector3f vNormal(1, 0, 0);
    const unsigned s = source.AppendVertex(Wm4::Vector3f(1, 2, 3), &vNormal);
    source.SetVertexColor(s, Wm4::Vector4f(0.1f, 0.2f, 0.3f, 0.4f));
    source.SetVertexFlag(s, 1);
    source.SetVertexFlag(s, 5);

    VFTriangleMesh mesh;
    // Moves the next id to 1, so the copy's id differs from s, which is 0, and a mix-up of the two
    // would show.
    mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    const unsigned vID = mesh.AppendVertex(s, source);
    EXPECT_EQ(vID, 1u);
    Wm4::Vector3f p;
    Wm4::Vector3f n;
    Wm4::Vector4f c;
    mesh.GetVertex(vID, p, &n);
    mesh.GetVertexColor(vID, c);
    EXPECT_EQ(p, Wm4::Vector3f(1, 2, 3));
    EXPECT_EQ(n, vNormal);
    EXPECT_EQ(c, Wm4::Vector4f(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_TRUE(mesh.IsVertexFlagSet(vID, 5));
    EXPECT_FALSE(mesh.IsVertexFlagSet(vID, 1));  // the boundary cache is not carried over
    EXPECT_EQ(mesh.GetTriangleCount(vID), 0u);
}

// ---- Triangle refusals ------------------------------------------------------------------------

struct BadTriangleCase
{
    const char* pName;
    unsigned v[3];
    // The condition text expected in the report; dead vertices and repeated vertices fail
    // different assertions.
    const char* pAssertion;
};

TEST(VFTriangleMeshElementsTest, AppendTriangleRefusesDeadOrRepeatedVertices)
{
    const BadTriangleCase cases[] = {
        {"dead vertex", {0, 1, 9}, "m_vVertices.isValid(v1) && m_vVertices.isValid(v2) && m_vVertices.isValid(v3)"},
        {"invalid id", {IMesh::InvalidID, 1, 2},
         "m_vVertices.isValid(v1) && m_vVertices.isValid(v2) && m_vVertices.isValid(v3)"},
        {"removed vertex", {0, 1, 3}, "m_vVertices.isValid(v1) && m_vVertices.isValid(v2) && m_vVertices.isValid(v3)"},
        {"first two equal", {1, 1, 2}, "v1 != v2 && v1 != v3 && v2 != v3"},
        {"last two equal", {0, 2, 2}, "v1 != v2 && v1 != v3 && v2 != v3"},
    };
    for (const BadTriangleCase& bad : cases) {
        SCOPED_TRACE(bad.pName);
        InspectableMesh mesh;
        AddVertices(mesh, 4);
        // Leaves slot 3 below the bound but free, unlike 9, which is beyond it; the two have to be
        // refused alike.
        mesh.RemoveVertex(3);
        const unsigned tExisting = mesh.AppendTriangle(0, 1, 2);
        xgm::DebugOutputCapture capture;
        EXPECT_EQ(mesh.AppendTriangle(bad.v[0], bad.v[1], bad.v[2]), IMesh::InvalidID);
        EXPECT_EQ(mesh.AppendTriangleInGroup(bad.v[0], bad.v[1], bad.v[2], 3, 4), IMesh::InvalidID);
        EXPECT_THAT(capture.Text(), HasSubstr(AssertionLine(bad.pAssertion)));
        EXPECT_EQ(mesh.GetTriangleCount(), 1u);
        EXPECT_EQ(mesh.GetMaxTriangleID(), 1u);
        EXPECT_TRUE(mesh.IsTriangle(tExisting));
        EXPECT_TRUE(CheckMeshConsistency(mesh));
    }
}

TEST(VFTriangleMeshElementsTest, AppendTriangleAcceptsATwinTriangle)
{
    InspectableMesh mesh;
    AddVertices(mesh, 3);
    const unsigned t0 = mesh.AppendTriangle(0, 1, 2);
    // The same triangle rotated. Appending does not refuse duplicates, while InsertTriangle in the
    // next test does. Both twins sit on edge 0-1, and FindTriangle returns the one in the first
    // slot.
    const unsigned t1 = mesh.AppendTriangle(1, 2, 0);
    EXPECT_NE(t1, IMesh::InvalidID);
    EXPECT_THAT(EdgeTriangles(mesh, 0, 1), ElementsAre(t0, t1));
    EXPECT_EQ(mesh.FindTriangle(2, 0, 1), t0);
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

TEST(VFTriangleMeshElementsTest, InsertTriangleRefusesUsedIdsBadVerticesAndDuplicates)
{
    // Edge 0-1 carries (0,1,2) and (0,1,4) in its slots and (1,0,3) in its side list.
    auto Build = [](InspectableMesh& mesh) {
        AddVertices(mesh, 7);
        mesh.AppendTriangle(0, 1, 2);
        mesh.AppendTriangle(1, 0, 3);
        mesh.AppendTriangle(0, 1, 4);
        mesh.RemoveTriangle(mesh.AppendTriangle(4, 5, 6));  // frees id 3 (and vertices 5, 6)
    };
    struct InsertCase
    {
        const char* pName;
        unsigned tID;
        unsigned v[3];
    };
    const InsertCase refused[] = {
        {"id in use", 1, {2, 4, 1}},
        {"invalid id", IMesh::InvalidID, {2, 4, 1}},
        {"same corners rotated", 3, {1, 2, 0}},
        {"same corners reversed", 3, {2, 1, 0}},
        {"twin waiting in the side list", 3, {0, 1, 3}},
        {"dead vertex", 3, {0, 5, 2}},
        {"repeated vertex", 3, {0, 2, 2}},
    };
    // The triangle over 0, 1 and 3 waits in the side list of 0-1, so a duplicate search that read
    // the edge's two slots alone would let its twin in.
    for (const InsertCase& c : refused) {
        SCOPED_TRACE(c.pName);
        InspectableMesh mesh;
        Build(mesh);
        xgm::DebugOutputCapture capture;
        EXPECT_FALSE(mesh.InsertTriangle(c.tID, c.v[0], c.v[1], c.v[2]));
        EXPECT_EQ(mesh.GetTriangleCount(), 3u);
        EXPECT_EQ(mesh.GetMaxTriangleID(), 4u);
        EXPECT_FALSE(mesh.IsTriangle(3));
        EXPECT_TRUE(CheckMeshConsistency(mesh));
    }

    InspectableMesh mesh;
    Build(mesh);
    EXPECT_TRUE(mesh.InsertTriangle(3, 2, 4, 1));
    EXPECT_TRUE(mesh.InsertTriangle(9, 3, 4, 2));  // beyond the end: 4..8 become free
    EXPECT_EQ(mesh.GetMaxTriangleID(), 10u);
    // Ids 4 to 8 were freed in ascending order, so 8 comes first.
    EXPECT_EQ(mesh.AppendTriangle(0, 2, 4), 8u);
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

// ---- Multiple-insert brackets ----------------------------------------------------------------

TEST(VFTriangleMeshElementsTest, VertexInsertBracketRebuildsTheFreeListInAscendingOrder)
{
    InspectableMesh mesh;
    // End rebuilds the free list so that the lowest id is taken first. Without the bracket an
    // insertion past the end leaves the highest skipped id on top, as 6 after the insertion at 7
    // in the test further up.
    mesh.BeginMultipleVertexInsert();
    for (unsigned vID : {5u, 2u, 8u}) {
        ASSERT_TRUE(mesh.InsertVertex(vID, Wm4::Vector3f(float(vID), 0, 0), Wm4::Vector3f(0, 0, 1)));
    }
    mesh.EndMultipleVertexInsert();
    EXPECT_EQ(mesh.GetVertexCount(), 3u);
    std::vector<unsigned> appended;
    for (int i = 0; i < 7; ++i) {
        appended.push_back(mesh.AppendVertex(Wm4::Vector3f(0, 0, 0)));
    }
    // 0, 1, 3, 4, 6 and 7 are the gaps below the bound of 9; the seventh append opens slot 9.
    EXPECT_THAT(appended, ElementsAre(0u, 1u, 3u, 4u, 6u, 7u, 9u));
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

TEST(VFTriangleMeshElementsTest, TriangleInsertBracketRebuildsTheFreeListInAscendingOrder)
{
    InspectableMesh mesh;
    AddVertices(mesh, 6);
    mesh.BeginMultipleTriangleInsert();
    ASSERT_TRUE(mesh.InsertTriangle(3, 0, 1, 2));
    // Leaves 0 and 2 as the gaps below the bound of 4; the first two appends fill them and the
    // third opens slot 4.
    ASSERT_TRUE(mesh.InsertTriangle(1, 2, 1, 3));
    mesh.EndMultipleTriangleInsert();
    EXPECT_EQ(mesh.AppendTriangle(3, 4, 5), 0u);
    EXPECT_EQ(mesh.AppendTriangle(0, 4, 5), 2u);
    EXPECT_EQ(mesh.AppendTriangle(1, 4, 5), 4u);
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

TEST(VFTriangleMeshElementsTest, MisusedBracketsAreReported)
{
    InspectableMesh mesh;
    xgm::DebugOutputCapture capture;
    mesh.EndMultipleVertexInsert();
    EXPECT_THAT(capture.Text(), HasSubstr(AssertionLine("m_bInMultipleVertexInsert")));
    mesh.BeginMultipleVertexInsert();
    mesh.BeginMultipleVertexInsert();
    EXPECT_THAT(capture.Text(), HasSubstr(AssertionLine("! m_bInMultipleVertexInsert")));
    ASSERT_TRUE(mesh.InsertVertex(1, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(0, 0, 1)));
    // Appending inside the bracket is reported, and still takes a free slot.
    capture.Clear();
    // The clear matters because the second Begin has already written the same line; without it the
    // check would pass on old text.
    const unsigned vID = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    EXPECT_THAT(capture.Text(), HasSubstr(AssertionLine("! m_bInMultipleVertexInsert")));
    EXPECT_EQ(vID, 0u);
    mesh.EndMultipleVertexInsert();
    // 1 was inserted and 0 appended, so no gap is left and a new slot opens.
    EXPECT_EQ(mesh.AppendVertex(Wm4::Vector3f(0, 0, 0)), 2u);

    capture.Clear();
    mesh.EndMultipleTriangleInsert();
    EXPECT_THAT(capture.Text(), HasSubstr(AssertionLine("m_bInMultipleTriangleInsert")));
    mesh.BeginMultipleTriangleInsert();
    mesh.BeginMultipleTriangleInsert();
    EXPECT_THAT(capture.Text(), HasSubstr(AssertionLine("! m_bInMultipleTriangleInsert")));
    mesh.EndMultipleTriangleInsert();
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

// ---- Clear and the non-manifold side map ------------------------------------------------------

TEST(VFTriangleMeshElementsTest, ClearKeepsStaleSideListsUntilTheEdgeIdIsReused)
{
    InspectableMesh mesh;
    AddVertices(mesh, 5);
    mesh.AppendTriangle(0, 1, 2);
    mesh.AppendTriangle(1, 0, 3);
    mesh.AppendTriangle(0, 1, 4);
    const unsigned eID = mesh.FindEdge(0, 1);
    // The rest relies on this id: after a clear ids restart at 0, and 0-1 is the first side of the
    // new triangle, so it gets the same edge id.
    ASSERT_EQ(eID, 0u);

    mesh.Clear(true);
    EXPECT_TRUE(mesh.NonManifoldEdges().empty());
    EXPECT_EQ(mesh.NonManifoldEdgeTris().count(eID), 1u);  // stale, harmless

    AddVertices(mesh, 3);
    const unsigned tID = mesh.AppendTriangle(0, 1, 2);
    EXPECT_EQ(mesh.FindEdge(0, 1), eID);
    // The old list for id 0 must not reach the new edge; otherwise a triangle id from before the
    // clear would appear as a third entry.
    EXPECT_THAT(EdgeTriangles(mesh, 0, 1), ElementsAre(tID, IMesh::InvalidID));
    EXPECT_TRUE(mesh.NonManifoldEdgeTris().empty());
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

// ---- Vertex attributes ------------------------------------------------------------------------

TEST(VFTriangleMeshElementsTest, VertexAttributesAreToldOfNewAndRemovedVertices)
{
    VFTriangleMesh mesh;
    AddVertices(mesh, 3);
    RecordingAttribute attribute;
    mesh.AddVertexAttribute(&attribute);
    mesh.AddVertexAttribute(&attribute);  // held once, resized again
    // 3 is the vertex bound at registration. The second call resizes again but adds no second
    // entry, which the single callbacks below show.
    EXPECT_THAT(attribute.m_vResizes, ElementsAre(3u, 3u));
    EXPECT_TRUE(attribute.m_vAdded.empty());  // existing vertices are not announced

    const unsigned a = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    ASSERT_TRUE(mesh.InsertVertex(6, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(0, 0, 1)));
    // Ids 4 and 5 are skipped by the insertion and get no callback, since they are free, not
    // added.
    EXPECT_THAT(attribute.m_vAdded, ElementsAre(a, 6u));  // once each: registered once
    mesh.AppendTriangle(0, 1, 2);
    mesh.RemoveTriangle(0);
    // The corners lose their last triangle and are reported in corner order.
    EXPECT_THAT(attribute.m_vRemoved, ElementsAre(0u, 1u, 2u));

    RecordingAttribute stranger;
    {
        xgm::DebugOutputCapture capture;
        // Finds nothing to erase, so the assertion reports and the registered attribute stays.
        mesh.RemoveVertexAttribute(&stranger);
        EXPECT_THAT(capture.Text(), HasSubstr(AssertionLine("nErased == 1")));
    }
    mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    EXPECT_EQ(attribute.m_vAdded.size(), 3u);  // still registered

    {
        xgm::DebugOutputCapture capture;
        mesh.RemoveVertexAttribute(&attribute);
        EXPECT_EQ(capture.Text(), "");
    }
    mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    EXPECT_EQ(attribute.m_vAdded.size(), 3u);
    EXPECT_TRUE(attribute.m_vInterpolated.empty());
}

// ---- Iteration -----------------------------------------------------------------------------

TEST(VFTriangleMeshElementsTest, IteratorsWalkLiveIdsInAscendingOrder)
{
    VFTriangleMesh empty;
    EXPECT_TRUE(empty.BeginVertices() == empty.EndVertices());
    EXPECT_TRUE(empty.BeginTriangles() == empty.EndTriangles());

    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 2, 1);  // triangles (0,1,4) (0,4,3) (1,2,5) (1,5,4)
    mesh.RemoveTriangle(0);
    mesh.RemoveTriangle(1);  // vertices 0 and 3 go with it
    std::vector<unsigned> vertices;
    for (IMesh::IVtxIterator it = mesh.BeginVertices(), end = mesh.EndVertices(); it != end; ++it) {
        vertices.push_back(*it);
    }
    EXPECT_THAT(vertices, ElementsAre(1u, 2u, 4u, 5u));
    std::vector<unsigned> triangles;
    for (IMesh::ITriIterator it = mesh.BeginTriangles(), end = mesh.EndTriangles(); it != end; ++it) {
        triangles.push_back(*it);
    }
    EXPECT_THAT(triangles, ElementsAre(2u, 3u));
    std::vector<unsigned> direct(mesh.TrianglesBegin(), mesh.TrianglesEnd());
    EXPECT_EQ(direct, triangles);
    std::vector<unsigned> directVertices(mesh.VerticesBegin(), mesh.VerticesEnd());
    EXPECT_EQ(directVertices, vertices);

    // A copied iterator walks on its own; a walk ends at the slot bound it was
    // made with, so triangles appended beyond it are not visited.
    IMesh::ITriIterator walk = mesh.BeginTriangles();
    const IMesh::ITriIterator end = mesh.EndTriangles();
    IMesh::ITriIterator copy = walk;
    ++copy;
    EXPECT_EQ(*walk, 2u);
    EXPECT_EQ(*copy, 3u);
    walk = copy;
    EXPECT_EQ(*walk, 3u);
    // Slots 1 and 0 are refilled behind the walk, which stands at 3, and the third append opens
    // slot 4, just past the range the iterators were made with; the next step therefore ends the
    // walk.
    EXPECT_EQ(mesh.AppendTriangle(1, 2, 4), 1u);
    EXPECT_EQ(mesh.AppendTriangle(2, 4, 5), 0u);
    EXPECT_EQ(mesh.AppendTriangle(1, 4, 2), 4u);
    ++walk;
    EXPECT_TRUE(walk == end);
    ++walk;  // advancing at the end stays there
    EXPECT_TRUE(walk == end);
}

TEST(VFTriangleMeshElementsTest, MarkTriangleSlotsSplitsUsedAndFreeIds)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 2, 2);  // 8 triangles
    mesh.RemoveTriangle(2);
    mesh.RemoveTriangle(5);
    xgm::BitSet valid(10);
    xgm::BitSet free(10);
    // Starts at 1 and asks for more than the 8 slots. Id 0 is live but outside the range, so it
    // appears in neither set; 2 and 5 go to free, the other ids up to 7 to valid.
    mesh.MarkTriangleSlots(1, 20, valid, free);
    for (unsigned tID = 0; tID < 10; ++tID) {
        SCOPED_TRACE(tID);
        EXPECT_EQ(valid.Get(tID), tID >= 1 && tID < 8 && tID != 2 && tID != 5);
        EXPECT_EQ(free.Get(tID), tID == 2 || tID == 5);
    }
}

}  // namespace
