#pragma once
// Bounding-volume hierarchy over the UV coordinates of a mesh's triangles: the
// two-dimensional sibling of IMeshBVTree, with the same lazy layout (one flat
// triangle list threaded by owner id and skip, pooled nodes, a node split the
// first time a query descends into it).
//
// UVs come from an IUVSource. Only triangles whose three vertices all have a
// UV are indexed. The tree follows neither the mesh nor the UVs: call SetMesh
// or Clear after they change. Queries split nodes, so one thread at a time.
//
// Node boxes are tested half-open for containment (min <= p < max), so a UV on
// the max side of a triangle's UV bounds is not found in that triangle by
// FindContainingTriangle. Clockwise UV triangles contain no point.

#include <cstdint>
#include <vector>

#include "base/MemoryPool.h"
#include "spatial/LazyBVTree.h"
#include "wm4/Wm4AxisAlignedBox2.h"
#include "wm4/Wm4Vector2.h"

namespace xgm {

class IUVSource;
class VFTriangleMesh;

class IMeshUVBVTree
{
public:
    // The layout, flags and accessors are in LazyBV::Node; the box holds
    // min u, min v, max u, max v.
    class IMeshUVBVNode : public LazyBV::Node<IMeshUVBVNode, Wm4::AxisAlignedBox2f>
    {
    };

    using TriListEntry = LazyBV::TriListEntry;

    IMeshUVBVTree();
    // Binds without building.
    IMeshUVBVTree(const VFTriangleMesh* pMesh, const IUVSource* pUVSource);
    IMeshUVBVTree(const IMeshUVBVTree&) = delete;
    IMeshUVBVTree& operator=(const IMeshUVBVTree&) = delete;
    ~IMeshUVBVTree();

    // Clear, then bind mesh and UV source; the next query rebuilds.
    void SetMesh(const VFTriangleMesh* pMesh, const IUVSource* pUVSource);
    // Empties the list and the pool, drops the root, restarts node ids at 1.
    void Clear();

    // Nearest UV point of an indexed triangle; a containing triangle gives the
    // point itself at distance 0. The triangle id is InvalidID until found.
    bool FindNearestUV(const Wm4::Vector2f& uv, Wm4::Vector2f& vNearestUV, unsigned& tNearestID);
    // A triangle whose UVs contain the point (the last one in first-child-first
    // order when several do).
    bool FindContainingTriangle(const Wm4::Vector2f& uv, unsigned& tContainingID);
    // Replaces the list by every triangle whose node box meets the box (closed
    // intervals); true when the list is not empty.
    bool FindTrianglesInBox(const Wm4::AxisAlignedBox2f& box, std::vector<unsigned>& vTriangles);
    // Builds when needed, then splits every list node down to single-triangle leaves.
    void ExpandAll();

    // ---- Inspection ----
    const IMeshUVBVNode* GetRoot() const { return m_pRoot; }
    // No triangle had three UVs (or nothing is built yet).
    bool IsEmpty() const { return m_pRoot == nullptr || m_nTriListCount == 0; }
    uint32_t GetNodeCount() const { return m_nNextNodeID - 1; }

private:
    IMeshUVBVNode* AllocateNode();
    void Build();
    void SplitNode(IMeshUVBVNode* pNode);
    void ComputeNodeBounds(IMeshUVBVNode* pNode);
    uint32_t NextListEntry(uint32_t nIndex, uint32_t nOwner) const;
    bool GetUVs(unsigned tID, Wm4::Vector2f uv[3]) const;

    const VFTriangleMesh* m_pMesh;
    const IUVSource* m_pUVSource;
    MemoryPool<IMeshUVBVNode> m_NodePool;
    IMeshUVBVNode* m_pRoot;
    uint32_t m_nNextNodeID;
    std::vector<TriListEntry> m_vTriList;
    uint32_t m_nTriListCount;
};

}  // namespace xgm
