/*
 * Checks how an octree files a second copy of chosen triangles at positions displaced by a
 * per-vertex overlay, while the regular filing stays intact. The fixture registers the overlay
 * with the mesh, builds the tree and then gives the overlay to the octree. Tests add offsets first
 * and call UpdateDisplacedTriangles afterwards, because a copy is filed by the offsets in force at
 * that call. Results are read through GetTriInfo, through a walk over the nodes, or from captured
 * debug output.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "VFTriangleMeshTestUtil.h"
#include "mesh/core/MeshDisplacement.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshOctree.h"

namespace {

using Wm4::Vector3f;
using xgm::IMeshOctree;
using xgm::MeshDisplacement;
using xgm::VFTriangleMesh;
using Node = IMeshOctree::OctreeNode;

// Lists parents before their children. The null test also makes a tree without a root give an
// empty list.
void CollectNodes(const Node* pNode, std::vector<const Node*>& vOut)
{
    if (pNode == nullptr) {
        return;
    }
    vOut.push_back(pNode);
    for (const Node* pChild : pNode->pChildren) {
        CollectNodes(pChild, vOut);
    }
}

// Collects every triangle the frustum walk visits (a frustum that sees everything).
struct VisitAll : IMeshOctree::IFrustumTraversal
{
    // Looks down the z axis from height 100 above (4, 4), the middle of the 8 x 8 grid, so that no
    // triangle is culled and the visit count can be compared with the mesh's.
    VisitAll()
    {
        m_Frustum.SetFromAngles(Vector3f(4, 4, 100), Vector3f(0, 0, -1), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), 1.0f,
                                1.2f, 1.2f, 100, 100, false);
    }
    void VisitTriangle(unsigned tID) override { vVisited.push_back(tID); }
    std::vector<unsigned> vVisited;
};

// An 8 x 8 grid (128 triangles) with a fine octree and a displacement overlay
// switched on.
class OctreeDisplacementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        meshtest::AddGrid(m_Mesh, 8, 8);
        m_Mesh.AddVertexAttribute(&m_Disp);
        m_Octree.SetMesh(&m_Mesh);
        m_Octree.SetMaxDepth(4);
        m_Octree.Rebuild();
        m_Disp.BeginNewStamp();
        m_Octree.SetDisplacement(&m_Disp);
    }
    // The overlay is declared after the mesh and so destroyed before it; without this call the
    // mesh would still list an attribute that is gone.
    void TearDown() override { m_Mesh.RemoveVertexAttribute(&m_Disp); }

    // Moves the three corners of tID by vOffset in the overlay.
    void Displace(unsigned tID, const Vector3f& vOffset)
    {
        for (int j = 0; j < 3; ++j) {
            // Offsets belong to vertices, so neighbours sharing a corner are displaced too, but
            // their copies are not filed until their own IDs are passed to an update.
            const unsigned v = m_Mesh.GetTriangle(tID)[j];
            m_Disp.AddOffset(v, vOffset);
        }
    }

    // Searches the whole tree instead of following pDisplacedNode, so a copy left behind in an
    // earlier node is counted as well.
    size_t CountDisplacedCopies(unsigned tID) const
    {
        std::vector<const Node*> nodes;
        CollectNodes(m_Octree.GetRoot(), nodes);
        size_t n = 0;
        for (const Node* p : nodes) {
            n += p->vDisplacedTriangles.count(tID);
        }
        return n;
    }

    VFTriangleMesh m_Mesh;
    MeshDisplacement m_Disp{&m_Mesh};
    IMeshOctree m_Octree;
};

TEST_F(OctreeDisplacementTest, UpdatingTwiceLeavesOneCopyAtTheLatestPosition)
{
    const unsigned tID = 0;
    // A shift of 6 in x and y crosses most of the 8-wide grid, so the copy has to land in another
    // node than the regular filing.
    Displace(tID, Vector3f(6, 6, 0));
    m_Octree.UpdateDisplacedTriangles({tID});
    const Node* pFirst = m_Octree.GetTriInfo(tID).pDisplacedNode;
    ASSERT_NE(pFirst, nullptr);
    EXPECT_NE(pFirst, m_Octree.GetTriInfo(tID).pNode);

    m_Disp.BeginNewStamp();  // back to the mesh positions
    m_Octree.UpdateDisplacedTriangles({tID});
    const Node* pSecond = m_Octree.GetTriInfo(tID).pDisplacedNode;
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(CountDisplacedCopies(tID), 1u);
    EXPECT_EQ(pSecond->vDisplacedTriangles.count(tID), 1u);
    // Undisplaced, the copy sits in the node of the regular filing.
    EXPECT_EQ(pSecond, m_Octree.GetTriInfo(tID).pNode);
}

TEST_F(OctreeDisplacementTest, FrustumWalkShowsTheDisplacedCopyInsteadOfTheRegularOne)
{
    // A copy is made even without an offset. Had the walk shown copies beside the regular
    // triangles, 130 visits would result instead of 128.
    m_Octree.UpdateDisplacedTriangles({5});  // displaced position = mesh position
    Displace(9, Vector3f(0, 0, 3));
    m_Octree.UpdateDisplacedTriangles({9});
    VisitAll walk;
    m_Octree.DoFrustumTraversal(walk);
    std::multiset<unsigned> visited(walk.vVisited.begin(), walk.vVisited.end());
    EXPECT_EQ(visited.size(), 128u);
    EXPECT_EQ(visited.count(5), 1u);
    EXPECT_EQ(visited.count(9), 1u);
    // Triangle 5's copy shares the node of its regular filing.
    EXPECT_EQ(m_Octree.GetTriInfo(5).pDisplacedNode, m_Octree.GetTriInfo(5).pNode);
}

TEST_F(OctreeDisplacementTest, ResetRemovesCopiesAndLeavesOthersAlone)
{
    Displace(3, Vector3f(0, 0, 1));
    m_Octree.UpdateDisplacedTriangles({3, 4});
    const Node* pNode4 = m_Octree.GetTriInfo(4).pDisplacedNode;
    ASSERT_NE(pNode4, nullptr);
    // Resetting a triangle without a copy (and one beyond the table) changes nothing.
    m_Octree.ResetDisplacedTriangles({7, 100000});
    EXPECT_EQ(m_Octree.GetTriInfo(4).pDisplacedNode, pNode4);
    m_Octree.ResetDisplacedTriangles({3});
    EXPECT_EQ(m_Octree.GetTriInfo(3).pDisplacedNode, nullptr);
    EXPECT_EQ(CountDisplacedCopies(3), 0u);
    EXPECT_EQ(CountDisplacedCopies(4), 1u);
}

TEST_F(OctreeDisplacementTest, ClearedCheckIsSilentOnlyAfterResetAndClear)
{
    Displace(10, Vector3f(0, 0, 1));
    m_Octree.UpdateDisplacedTriangles({10, 11});
    {
        // The inner block ends this capture before the second one starts. The three texts cover
        // the overlay pointer, the per-triangle node pointers and the nodes' own lists.
        xgm::DebugOutputCapture capture;
        m_Octree.CheckDisplacementCleared();
        const std::string text = capture.Text();
        EXPECT_NE(text.find("m_pDisplacement == NULL"), std::string::npos);
        EXPECT_NE(text.find("m_vTriToNode[k].pDisplacedNode == NULL"), std::string::npos);
        EXPECT_NE(text.find("pCur->vDisplacedTriangles.empty()"), std::string::npos);
    }
    m_Octree.ResetDisplacedTriangles({10, 11});
    m_Octree.ClearDisplacement();
    xgm::DebugOutputCapture capture;
    m_Octree.CheckDisplacementCleared();
    EXPECT_EQ(capture.Text(), "");
}

TEST_F(OctreeDisplacementTest, StaleVerticesContributeTheirMeshPositions)
{
    // Only one corner of triangle 0 moves; the bounds grow by exactly that corner.
    const unsigned v = m_Mesh.GetTriangle(0)[0];
    m_Disp.AddOffset(v, Vector3f(0, 0, 5));
    m_Octree.UpdateDisplacedTriangles({0});
    const Wm4::AxisAlignedBox3f box = m_Octree.GetBounds();
    // The grid is flat at z = 0, so one corner raised by 5 gives exactly 5.
    EXPECT_EQ(box.Max[2], 5.0f);
    const Node* pNode = m_Octree.GetTriInfo(0).pDisplacedNode;
    ASSERT_NE(pNode, nullptr);
    EXPECT_GE(pNode->Bounds.Max[2], 5.0f);
}

TEST_F(OctreeDisplacementTest, ModeOffAndSecondSetAreHandled)
{
    {
        xgm::DebugOutputCapture capture;
        m_Octree.SetDisplacement(&m_Disp);
        EXPECT_NE(capture.Text().find("m_pDisplacement == NULL"), std::string::npos);
    }
    m_Octree.ClearDisplacement();
    // With no overlay set, an update files no copies and a reset has nothing to remove.
    m_Octree.UpdateDisplacedTriangles({0, 1});
    EXPECT_EQ(m_Octree.GetTriInfo(0).pDisplacedNode, nullptr);
    m_Octree.ResetDisplacedTriangles({0});
    // Queries other than the frustum walk ignore displaced copies: regular filing intact.
    EXPECT_EQ(m_Octree.CountFiledTriangles(), 128u);
}

TEST_F(OctreeDisplacementTest, DisplacedCopiesOutsideTheRootGrowIt)
{
    Displace(0, Vector3f(100, 100, 100));
    {
        xgm::DebugOutputCapture capture;
        m_Octree.UpdateDisplacedTriangles({0});
    }
    ASSERT_NE(m_Octree.GetTriInfo(0).pDisplacedNode, nullptr);
    // No corner of the grid has a negative x, so after the shift each corner of triangle 0 lies at
    // 100 or more.
    EXPECT_GE(m_Octree.GetRootBox().Max[0], 100.0f);
    EXPECT_EQ(m_Octree.CountFiledTriangles(), 128u);
    EXPECT_EQ(CountDisplacedCopies(0), 1u);
}

}  // namespace
