#pragma once
// The concrete octree traversals: renumbering a moved subtree, and the
// triangle-triangle intersection walks behind TestMeshIntersection,
// TestOctreeIntersection and FindIntersectingTrianglePairs.

#include <vector>

#include "spatial/IMeshOctree.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

// Gives every visited node the depth and cell of its place under its parent:
// depth = parent depth + 1, cell = 2 x parent cell + the bits of its octant.
// The start node of a walk (which has no parent here) keeps its values.
class IncrementDepthTraversal : public IMeshOctree::ITraversal
{
public:
    IncrementDepthTraversal() { m_bFlag = false; }
    bool VisitNode(IMeshOctree::OctreeNode* pNode, IMeshOctree::OctreeNode* pParent) override;
};

// Whether any filed triangle intersects the query triangle (m_vTriangle).
// Fill it with SetQuery before the walk.
class TriangleIntersectionTest : public IMeshOctree::ITriangleTraversal
{
public:
    // The query triangle, its bounding box, and the mesh the filed triangles
    // are read from.
    void SetQuery(const Wm4::Vector3d& v0, const Wm4::Vector3d& v1, const Wm4::Vector3d& v2, const IMesh* pMesh);

    void Begin() override;
    bool VisitNode(const IMeshOctree::OctreeNode* pNode) override;
    void VisitTriangle(unsigned tID) override;

    const IMesh* m_pMesh = nullptr;
    Wm4::AxisAlignedBox3d m_Box;
    bool m_bFound = false;
    unsigned m_tHitID = IMesh::InvalidID;
};

// Collects every filed triangle that intersects the query triangle, in walk order.
class TriangleAllIntersectionsTest : public IMeshOctree::ITriangleTraversal
{
public:
    void SetQuery(const Wm4::Vector3d& v0, const Wm4::Vector3d& v1, const Wm4::Vector3d& v2, const IMesh* pMesh);

    bool VisitNode(const IMeshOctree::OctreeNode* pNode) override;
    void VisitTriangle(unsigned tID) override;

    const IMesh* m_pMesh = nullptr;
    Wm4::AxisAlignedBox3d m_Box;
    std::vector<unsigned> m_vTriangles;
};

// Whether any triangle of octree A intersects one of octree B: at each node
// pair, the triangles filed in A's node are walked through B's subtree.
class TriangleIntersectionTraversal : public IMeshOctree::IIntersectionTraversal
{
public:
    void Begin() override;
    bool VisitNodePair(const IMeshOctree::OctreeNode* pNodeA, const IMeshOctree::OctreeNode* pNodeB) override;

    // Whether triangle tID of mesh A intersects a triangle below node B.
    // False when octree A's filter rejects it; B's filter applies in its walk.
    virtual bool TestTriangle(const IMeshOctree::OctreeNode* pNodeA, const IMesh* pMeshA,
                              const IMeshOctree::OctreeNode* pNodeB, const IMesh* pMeshB, unsigned tID);

    const IMesh* m_pMeshA = nullptr;
    const IMesh* m_pMeshB = nullptr;
    IMeshOctree* m_pOctreeA = nullptr;
    IMeshOctree* m_pOctreeB = nullptr;
    bool m_bFound = false;
};

}  // namespace xgm
