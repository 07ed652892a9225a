#pragma once
// A compact, read-only copy of a built mesh octree for its ray and
// nearest-object queries: every node's box, its children and its triangle
// ids in flat arrays. The octree's own nodes are large (two id sets, eight
// child pointers, bookkeeping) and scattered over its pool; here the children
// of a node sit next to each other, so comparing the boxes of all of them
// touches one or two cache lines, and a node's triangle ids are contiguous.
//
// The copy holds the same boxes, children (in octant order) and triangle ids
// (ascending per node) as the tree it was made from, so a walk over it visits
// exactly what the same walk over the tree would. It does not follow later
// changes of the tree; the octree drops it on every change.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "spatial/IMeshOctree.h"
#include "wm4/Wm4AxisAlignedBox3.h"

namespace xgm {

class OctreeQueryLayout
{
public:
    struct Node
    {
        Wm4::AxisAlignedBox3f Bounds;
        // The children, in octant order, are nodes nFirstChild to
        // nFirstChild + nChildCount - 1.
        uint32_t nFirstChild = 0;
        uint32_t nChildCount = 0;
        // The node's triangle ids, ascending, are entries nFirstTriangle to
        // nFirstTriangle + nTriangleCount - 1 of the id array.
        uint32_t nFirstTriangle = 0;
        uint32_t nTriangleCount = 0;
    };

    // Copies the tree below pRoot; node 0 is the root. The counts are the
    // room to reserve (the tree's node count and about its triangle count).
    OctreeQueryLayout(const IMeshOctree::OctreeNode* pRoot, size_t nNodes, size_t nTriangles);

    const Node& GetNode(uint32_t nIndex) const { return m_vNodes[nIndex]; }
    const unsigned* GetTriangles(const Node& node) const { return m_vTriangles.data() + node.nFirstTriangle; }
    size_t GetNodeCount() const { return m_vNodes.size(); }
    size_t GetTriangleCount() const { return m_vTriangles.size(); }
    // Bytes held by the two arrays.
    size_t GetMemoryUsage() const;

private:
    std::vector<Node> m_vNodes;
    std::vector<unsigned> m_vTriangles;
};

}  // namespace xgm
