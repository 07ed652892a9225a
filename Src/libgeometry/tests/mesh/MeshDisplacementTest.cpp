/*
 * Checks a per-vertex displacement layer that sits beside a triangle mesh: a record counts only
 * while its stamp matches the current one, and readers otherwise fall back to the mesh. Most tests
 * share a fixture that attaches the layer to a flat grid, write records through the setters, then
 * compare them with positions read straight from the mesh. They cover the way back into the mesh
 * through ApplyToMesh, with and without change tracking or an octree, and the notifications the
 * mesh sends when vertices are added, removed or merged. The grid must be built before the layer
 * is attached, and the layer detached before either is destroyed.
 */
#include "mesh/core/MeshDisplacement.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "VFTriangleMeshTestUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshOctree.h"

namespace {

using Wm4::Vector3f;
using xgm::MeshDisplacement;
using xgm::VFTriangleMesh;

// A 2 x 2 cell grid in the z = 0 plane (vertex (i, j) has id 3 j + i, the
// centre vertex 4 is interior) with the displacement attached.
class MeshDisplacementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        meshtest::AddGrid(m_Mesh, 2, 2);
        const Vector3f n(0, 0, 1);
        // Explicit normals give stale records a known fallback: later tests expect (0,0,1)
        // whenever a normal comes from the mesh.
        for (unsigned v = 0; v < 9; ++v) {
            m_Mesh.SetNormal(v, n);
        }
        m_Mesh.AddVertexAttribute(&m_Disp);
    }
    // The mesh holds a pointer to m_Disp, and m_Disp is destroyed first as the later member, so it
    // has to be detached while both still exist.
    void TearDown() override { m_Mesh.RemoveVertexAttribute(&m_Disp); }

    // Reads the mesh alone and ignores m_Disp, so a test can tell a pending displacement from one
    // already written back.
    Vector3f MeshPos(unsigned v) const
    {
        Vector3f p;
        m_Mesh.GetVertex(v, p);
        return p;
    }

    // Must stay declared before m_Disp, whose initializer takes its address.
    VFTriangleMesh m_Mesh;
    MeshDisplacement m_Disp{&m_Mesh};
};

TEST_F(MeshDisplacementTest, AttachingSizesTheRecordsAndNothingIsCurrent)
{
    EXPECT_EQ(m_Disp.GetRecordCount(), 9u);
    // Stamp 0 marks a record that was never written; it does not match the current stamp even
    // right after construction.
    EXPECT_EQ(m_Disp.GetDisplacement(5).nStamp, 0u);
    for (unsigned v = 0; v < 9; ++v) {
        EXPECT_FALSE(m_Disp.IsCurrent(v));
    }
    // New mesh vertices get records through the attribute notifications.
    m_Mesh.AppendVertex(Vector3f(5, 5, 5));
    EXPECT_EQ(m_Disp.GetRecordCount(), 10u);
}

TEST_F(MeshDisplacementTest, AfterANewStampTrianglesReadTheMeshAgain)
{
    m_Disp.InitVertex(4, Vector3f(1, 1, 2), Vector3f(0, 1, 0));
    Vector3f v[3], n[3];
    const unsigned* pTri = m_Mesh.GetTriangle(0);  // (0, 1, 4)
    // The checks on v[2] and n[2] below rely on vertex 4 being the third corner of triangle 0.
    ASSERT_EQ(pTri[2], 4u);
    m_Disp.GetTriVertices(0, v, n);
    EXPECT_EQ(v[2], Vector3f(1, 1, 2));
    EXPECT_EQ(n[2], Vector3f(0, 1, 0));
    EXPECT_EQ(v[0], MeshPos(0));

    // Makes every record stale at once, so corner 2 goes back from (1,1,2) to the mesh position
    // (1,1,0).
    m_Disp.BeginNewStamp();
    EXPECT_FALSE(m_Disp.IsCurrent(4));
    m_Disp.GetTriVertices(0, v, n);
    EXPECT_EQ(v[2], MeshPos(4));
    EXPECT_EQ(n[2], Vector3f(0, 0, 1));
}

TEST_F(MeshDisplacementTest, WritersSetTheDocumentedFields)
{
    struct Case
    {
        const char* pName;
        bool bStartCurrent;  // record of vertex 4 made current first with InitVertex((7,7,7), (1,0,0))
        std::function<void(MeshDisplacement&)> write;
        Vector3f vBase, vDisplaced, vNormal;
    };
    const Vector3f p(1, 1, 0);  // mesh position of vertex 4
    const Vector3f q(2, 3, 4);
    const Vector3f seven(7, 7, 7), x(1, 0, 0), y(0, 1, 0);
    // Each row lists the expected base position, displaced position and normal. In the offset row
    // the record starts at (7,7,7), yet the result is (1,1,1): AddOffset starts from the mesh
    // position (1,1,0), not from the position already in the record, and sets base and displaced
    // alike.
    const Case cases[] = {
        {"init", false, [&](MeshDisplacement& d) { d.InitVertex(4, q, y); }, q, q, y},
        {"position keeps normal", true, [&](MeshDisplacement& d) { d.SetVertexPosition(4, q); }, q, q, x},
        {"displaced only", true, [&](MeshDisplacement& d) { d.SetDisplacedPosition(4, q); }, seven, q, x},
        {"offset from the mesh", true, [&](MeshDisplacement& d) { d.AddOffset(4, Vector3f(0, 0, 1)); },
         p + Vector3f(0, 0, 1), p + Vector3f(0, 0, 1), x},
        {"normal on a stale record takes the mesh position", false,
         [&](MeshDisplacement& d) { d.SetVertexNormal(4, y); }, p, p, y},
        {"normal on a current record keeps the positions", true,
         [&](MeshDisplacement& d) { d.SetVertexNormal(4, y); }, seven, seven, y},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // All rows write vertex 4, so each needs a fresh stamp; otherwise the stale-record row
        // would find the record left current by the row before it.
        m_Disp.BeginNewStamp();
        if (c.bStartCurrent) {
            m_Disp.InitVertex(4, seven, x);
        }
        c.write(m_Disp);
        const MeshDisplacement::Displacement& d = m_Disp.GetDisplacement(4);
        EXPECT_TRUE(m_Disp.IsCurrent(4));
        EXPECT_EQ(d.vBasePos, c.vBase);
        EXPECT_EQ(d.vDisplacedPos, c.vDisplaced);
        EXPECT_EQ(d.vNormal, c.vNormal);
    }
}

TEST_F(MeshDisplacementTest, ApplyWithoutTrackingWritesEveryCurrentRecordOnce)
{
    m_Disp.SetDisplacedPosition(4, Vector3f(1, 1, 3));
    m_Disp.InitVertex(8, Vector3f(2, 2, 1), Vector3f(0, 1, 0));
    m_Disp.ApplyToMesh(nullptr, false);
    EXPECT_EQ(MeshPos(4), Vector3f(1, 1, 3));
    EXPECT_EQ(MeshPos(8), Vector3f(2, 2, 1));
    Vector3f n;
    m_Mesh.GetNormal(8, n);
    EXPECT_EQ(n, Vector3f(0, 1, 0));
    // The updated lists stay empty when no spatial index is passed, although two vertices were
    // written; the octree tests below see them filled.
    EXPECT_TRUE(m_Disp.GetUpdatedVertices().empty());
    EXPECT_FALSE(m_Disp.IsCurrent(4));

    // The records were cleared: a second call leaves later mesh edits alone.
    m_Mesh.SetVertex(4, Vector3f(9, 9, 9));
    m_Disp.ApplyToMesh(nullptr, false);
    EXPECT_EQ(MeshPos(4), Vector3f(9, 9, 9));
}

TEST_F(MeshDisplacementTest, ApplyWithRestoreWritesBasePositionsAndRefilesTheOctree)
{
    xgm::IMeshOctree octree(&m_Mesh);
    octree.Rebuild();
    octree.SetDisplacement(&m_Disp);
    // Sets base and displaced to z = 0.5; the next call moves only the displaced position to z =
    // 2. The two now differ, so the restore flag decides which one reaches the mesh.
    m_Disp.SetVertexPosition(4, Vector3f(1, 1, 0.5f));
    m_Disp.SetDisplacedPosition(4, Vector3f(1, 1, 2));
    std::vector<unsigned> vAround;
    m_Mesh.GetVertexTriangles(4, vAround, false);
    octree.UpdateDisplacedTriangles(vAround);
    // Without a displaced node here, the null checks after ApplyToMesh would pass without proving
    // anything.
    ASSERT_NE(octree.GetTriInfo(vAround[0]).pDisplacedNode, nullptr);

    m_Disp.ApplyToMesh(&octree, true);
    EXPECT_EQ(MeshPos(4), Vector3f(1, 1, 0.5f));
    EXPECT_EQ(m_Disp.GetUpdatedVertices(), std::vector<unsigned>{4});
    // Compared as sets because the order of the updated triangles is not part of the expectation.
    std::set<unsigned> updated(m_Disp.GetUpdatedTriangles().begin(), m_Disp.GetUpdatedTriangles().end());
    EXPECT_EQ(updated, std::set<unsigned>(vAround.begin(), vAround.end()));
    for (unsigned tID : vAround) {
        EXPECT_EQ(octree.GetTriInfo(tID).pDisplacedNode, nullptr);
        EXPECT_NE(octree.GetTriInfo(tID).pNode, nullptr);
    }
    octree.ClearDisplacement();
    xgm::DebugOutputCapture capture;
    octree.CheckDisplacementCleared();
    EXPECT_EQ(capture.Text(), "");
}

TEST_F(MeshDisplacementTest, ApplyWithTrackingVisitsOnlyTheChangedVertices)
{
    m_Disp.SetDisplacedPosition(2, Vector3f(2, 0, 5));  // current, but not tracked
    // Tracking starts only now, so vertex 2, written just before, is current but absent from the
    // changed set. ApplyToMesh then skips it: its mesh position keeps z = 0 and its record stays
    // current for later.
    m_Disp.SetTrackChanges(true);
    m_Disp.SetDisplacedPosition(6, Vector3f(0, 2, 5));
    EXPECT_EQ(m_Disp.GetChangedVertices(), std::set<unsigned>{6});
    xgm::IMeshOctree octree(&m_Mesh);
    octree.Rebuild();
    m_Disp.ApplyToMesh(&octree, false);
    EXPECT_EQ(MeshPos(6), Vector3f(0, 2, 5));
    EXPECT_EQ(MeshPos(2), Vector3f(2, 0, 0));
    EXPECT_EQ(m_Disp.GetUpdatedVertices(), std::vector<unsigned>{6});
    EXPECT_TRUE(m_Disp.GetChangedVertices().empty());
    EXPECT_TRUE(m_Disp.IsCurrent(2));
}

TEST_F(MeshDisplacementTest, ApplyWithASpatialIndexThatIsNoOctreeReportsIt)
{
    // Implements the general spatial interface without being an octree, and counts the remove and
    // insert calls it receives. ApplyToMesh is expected to report the mismatch and leave the index
    // untouched, yet still write the vertex.
    struct NotAnOctree : xgm::IMeshSpatialDS
    {
        void Clear() override {}
        Wm4::AxisAlignedBox3f GetBounds() override { return Wm4::AxisAlignedBox3f(); }
        bool FindRayIntersection(const Vector3f&, const Vector3f&, Vector3f&, unsigned&) override { return false; }
        bool FindNearestPoint(const Vector3f&, Vector3f&, unsigned&) override { return false; }
        void RemoveTriangles(const std::vector<unsigned>&) override { ++nCalls; }
        void InsertTriangles(const std::vector<unsigned>&, unsigned) override { ++nCalls; }
        int nCalls = 0;
    } other;
    m_Disp.SetDisplacedPosition(4, Vector3f(1, 1, 1));
    xgm::DebugOutputCapture capture;
    m_Disp.ApplyToMesh(&other, false);
    EXPECT_NE(capture.Text().find("pOctree"), std::string::npos) << capture.Text();
    EXPECT_EQ(other.nCalls, 0);
    EXPECT_EQ(MeshPos(4), Vector3f(1, 1, 1));
}

TEST_F(MeshDisplacementTest, ApplyListedVerticesWritesOnlyCurrentOnes)
{
    m_Disp.SetDisplacedPosition(4, Vector3f(1, 1, 1));
    m_Disp.SetDisplacedPosition(5, Vector3f(2, 1, 1));
    // Vertex 4 is listed and current, so it is written; 3 is listed but stale, and 5 is current
    // but not listed, so both keep their mesh positions.
    m_Disp.ApplyToMesh(std::vector<unsigned>{4, 3}, false);
    EXPECT_EQ(MeshPos(4), Vector3f(1, 1, 1));
    EXPECT_EQ(MeshPos(3), Vector3f(0, 1, 0));
    EXPECT_EQ(MeshPos(5), Vector3f(2, 1, 0));
    EXPECT_TRUE(m_Disp.IsCurrent(5));
}

TEST(MeshDisplacementRecordsTest, GrowingAndResizingKeepRecordsInPlace)
{
    VFTriangleMesh mesh;
    MeshDisplacement disp(&mesh);
    disp.Resize(3);
    disp.InitVertex(1, Vector3f(1, 2, 3), Vector3f(0, 0, 1));
    struct Case
    {
        const char* pName;
        std::function<void()> op;
        unsigned nCount;
    };
    // The rows run in order on the same object and build on each other: 3 records grow to 4, then
    // to 4001, since an added id needs id + 1 records. Resize(2) then changes nothing, because the
    // store does not shrink.
    const Case cases[] = {
        {"added just past the end", [&] { disp.OnVertexAdded(3); }, 4},
        {"added far beyond", [&] { disp.OnVertexAdded(4000); }, 4001},
        {"resize smaller", [&] { disp.Resize(2); }, 4001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        c.op();
        EXPECT_EQ(disp.GetRecordCount(), c.nCount);
        EXPECT_TRUE(disp.IsCurrent(1));
        EXPECT_EQ(disp.GetDisplacement(1).vDisplacedPos, Vector3f(1, 2, 3));
    }
    // Id 2500 was never added itself; its record came into being when the store grew to reach
    // 4000, and must start zeroed with stamp 0.
    const MeshDisplacement::Displacement& gap = disp.GetDisplacement(2500);
    EXPECT_EQ(gap.nStamp, 0u);
    EXPECT_EQ(gap.vBasePos, Vector3f(0, 0, 0));
    EXPECT_EQ(gap.vNormal, Vector3f(0, 0, 0));

    // Re-adding an existing id resets its record.
    disp.OnVertexAdded(1);
    EXPECT_FALSE(disp.IsCurrent(1));
    EXPECT_EQ(disp.GetDisplacement(1).vDisplacedPos, Vector3f(0, 0, 0));

    MeshDisplacement copy(disp);
    EXPECT_EQ(copy.GetRecordCount(), disp.GetRecordCount());
    EXPECT_EQ(copy.GetCurrentStamp(), disp.GetCurrentStamp());
}

TEST_F(MeshDisplacementTest, RemovedVerticesLeaveTheChangedSet)
{
    m_Disp.SetTrackChanges(true);
    m_Disp.SetDisplacedPosition(4, Vector3f(1, 1, 1));
    // Drops the id from the changed set as well as making the record stale, so a later tracked
    // apply does not visit a removed vertex.
    m_Disp.OnVertexRemoved(4);
    EXPECT_TRUE(m_Disp.GetChangedVertices().empty());
    EXPECT_FALSE(m_Disp.IsCurrent(4));
}

TEST_F(MeshDisplacementTest, MergeAveragesOffsetsAndNormalsOfTheSources)
{
    // Kept vertex 4 (current), sources 4 (current, offset (0,0,2)) and 5 (stale).
    m_Disp.InitVertex(4, Vector3f(1, 1, 2), Vector3f(0, 1, 0));
    const unsigned sources[2] = {4, 5};
    m_Disp.OnVertexMerged(4, sources, 2);
    const MeshDisplacement::Displacement& d = m_Disp.GetDisplacement(4);
    // The stale source counts as offset zero: ((0,0,2) + (0,0,0)) / 2 = (0,0,1), added to the mesh
    // position (1,1,0) of the kept vertex.
    EXPECT_EQ(d.vDisplacedPos, Vector3f(1, 1, 1));  // half the current source's offset
    EXPECT_EQ(d.vBasePos, Vector3f(1, 1, 1));
    // The averaged normal is not rescaled to unit length.
    EXPECT_EQ(d.vNormal, Vector3f(0, 0.5f, 0.5f));  // mean of (0,1,0) and the mesh normal (0,0,1)

    // A kept vertex whose record is stale is left alone.
    m_Disp.InitVertex(5, Vector3f(3, 3, 3), Vector3f(1, 0, 0));
    m_Disp.BeginNewStamp();
    m_Disp.OnVertexMerged(3, sources, 2);
    EXPECT_FALSE(m_Disp.IsCurrent(3));
}

TEST_F(MeshDisplacementTest, VertexNormalsFollowTheDisplacedSurface)
{
    // Lifting the centre tilts the normals around it; the centre's stays up.
    m_Disp.SetDisplacedPosition(4, Vector3f(1, 1, 1));
    // The -1 fill reveals untouched slots. Output is three floats per list entry, not per vertex
    // id: vOut[2] is the z of vertex 4, first in the list, and vOut[3] the x of vertex 0, which is
    // skipped as a boundary vertex.
    std::vector<float> vOut(3 * 9, -1.0f);
    const std::vector<unsigned> vAll = {4, 0, 1};
    m_Disp.UpdateVertexNormals(vAll, 0, true, vOut.data());
    // Only the interior vertex 4 is processed with bSkipBoundary.
    EXPECT_NEAR(vOut[2], 1.0f, 1e-6f);
    EXPECT_EQ(vOut[3], -1.0f);

    // Vertex 1 lies on the boundary, so skipping must be off here. Triangle (0, 1, 4) now rises
    // towards +y, and its normal points along (0,-1,1), which gives the signs checked below.
    m_Disp.UpdateVertexNormals(std::set<unsigned>{1}, 1, false);
    ASSERT_TRUE(m_Disp.IsCurrent(1));
    const Vector3f n1 = m_Disp.GetDisplacement(1).vNormal;
    EXPECT_NEAR(n1.Length(), 1.0f, 1e-5f);
    EXPECT_LT(n1.Y(), 0.0f);  // leans away from the raised centre
    EXPECT_GT(n1.Z(), 0.0f);
    // The record was stale before, so storing the normal also filled in the position from the
    // mesh.
    EXPECT_EQ(m_Disp.GetDisplacement(1).vDisplacedPos, MeshPos(1));
}

TEST_F(MeshDisplacementTest, AnEdgeCollapseKeepsTheRecordsAligned)
{
    // Collapse edge (4, 5) of the grid while 4 and 5 are displaced upwards.
    m_Disp.InitVertex(4, Vector3f(1, 1, 1), Vector3f(0, 0, 1));
    m_Disp.InitVertex(5, Vector3f(2, 1, 1), Vector3f(0, 0, 1));
    const unsigned eID = m_Mesh.FindEdge(4, 5);
    ASSERT_NE(eID, xgm::IMesh::InvalidID);
    unsigned nRemoved = xgm::IMesh::InvalidID, nKept = xgm::IMesh::InvalidID;
    // The mesh chooses which end survives, so the checks use the returned ids rather than assuming
    // 4 or 5.
    m_Mesh.CollapseEdge(eID, &nRemoved, &nKept);
    ASSERT_NE(nKept, xgm::IMesh::InvalidID);
    EXPECT_FALSE(m_Disp.IsCurrent(nRemoved));
    // The mesh reports the merge before removing the erased vertex: both
    // sources are current and lifted by 1, so the kept vertex stays lifted.
    ASSERT_TRUE(m_Disp.IsCurrent(nKept));
    Vector3f p;
    m_Disp.GetVertex(nKept, p);
    // Measured against the kept vertex's own mesh height, so it holds wherever the collapse places
    // it. Had one source already been stale, the average would be (1 + 0) / 2 = 0.5.
    EXPECT_NEAR(p.Z() - MeshPos(nKept).Z(), 1.0f, 1e-5f);
}

}  // namespace
