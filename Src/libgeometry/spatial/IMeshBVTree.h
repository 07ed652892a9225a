#pragma once
// Bounding-volume hierarchy of axis-aligned boxes over the triangles of one
// mesh, refined lazily: building makes a single root over every triangle, and a
// node is split in two the first time a query has to descend into it. Only the
// regions that queries visit are ever subdivided.
//
// The triangles of a node are not kept per node. They are the entries of one
// flat list whose owner field holds the node's id; each entry also holds a
// forward skip to the next entry of the same owner. Splitting a node only
// relabels its entries with its children's ids and re-threads the skips; a
// split node is never walked again.
//
// The tree does not watch its mesh: after the mesh changes, call Clear or
// SetMesh and the next query rebuilds. Queries change the tree (they split
// nodes), so a tree is used by one thread at a time.

#include <cstdint>
#include <vector>

#include "base/MemoryPool.h"
#include "spatial/IMeshSpatialDS.h"
#include "spatial/LazyBVTree.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Ray3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class VFTriangleMesh;

class IMeshBVTree : public IMeshSpatialDS
{
public:
    // The layout, flags and accessors are in LazyBV::Node.
    class IMeshBVNode : public LazyBV::Node<IMeshBVNode, Wm4::AxisAlignedBox3f>
    {
    };

    using TriListEntry = LazyBV::TriListEntry;

    // The ray as the ray query carries it: Wild Magic's form, the origin and
    // direction again, the inverse direction (infinite for a zero component),
    // sign flags set where the inverse is negative, and the direction's length.
    struct BVRay
    {
        BVRay(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection);
        Wm4::Ray3f Ray;
        Wm4::Vector3f vOrigin, vDirection;
        Wm4::Vector3f vInvDirection;
        int nSign[3];
        float fDirectionLength;
    };

    IMeshBVTree();
    // Binds the mesh without building.
    explicit IMeshBVTree(const VFTriangleMesh* pMesh);
    IMeshBVTree(const IMeshBVTree&) = delete;
    IMeshBVTree& operator=(const IMeshBVTree&) = delete;
    ~IMeshBVTree() override;

    // Clear, then bind the mesh; the next query rebuilds.
    void SetMesh(const VFTriangleMesh* pMesh);
    const VFTriangleMesh* GetMesh() const { return m_pMesh; }

    // Empties the list, returns every node to the pool (whose blocks stay),
    // drops the root and restarts node ids at 1. The mesh stays bound.
    void Clear() override;
    // Builds when there is no root; the root box, or the empty box when the
    // mesh has no triangles.
    Wm4::AxisAlignedBox3f GetBounds() override;
    // Nearest hit along origin + t * direction, t >= 0, by Euclidean distance
    // from the origin. False when nothing is hit or there is no tree; outputs
    // are written only on success.
    bool FindRayIntersection(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection, Wm4::Vector3f& vHit,
                             unsigned& tHitID) override;
    // Nearest surface point; sets GetNearestDistance (FLT_MAX when nothing was
    // found). Among triangles at the same distance, the one that comes first
    // in first-child-first order wins. The nearer child is searched first.
    bool FindNearestPoint(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vNearest, unsigned& tNearestID) override;
    // Not supported: the tree is rebuilt instead. Each only raises the debug break.
    void RemoveTriangles(const std::vector<unsigned>& vTriangles) override;
    void InsertTriangles(const std::vector<unsigned>& vTriangles, unsigned nMaxID = IMesh::InvalidID) override;

    // The corner nearest to vPoint of the triangle nearest to vPoint (the
    // lower corner on equal distances); sets GetNearestDistance to its distance.
    virtual bool FindNearestVertex(const Wm4::Vector3f& vPoint, unsigned& vNearestID);

    // Builds when needed, then splits every list node down to single-triangle leaves.
    void ExpandAll();

    // Distance found by the last FindNearestPoint or FindNearestVertex.
    float GetNearestDistance() const { return m_fNearestDistance; }

    // ---- Inspection ----
    const IMeshBVNode* GetRoot() const { return m_pRoot; }
    bool IsEmpty() const { return m_pRoot == nullptr; }
    // Nodes made since the last clear.
    uint32_t GetNodeCount() const { return m_nNextNodeID - 1; }
    // Appends the triangles at or below a node, ascending.
    void GetNodeTriangles(const IMeshBVNode* pNode, std::vector<unsigned>& vTriangles) const;

protected:
    // Node with the next id, no children, data 0.
    IMeshBVNode* AllocateNode();
    // Empties the tree and files every live triangle under one root.
    void Build();
    void SplitNode(IMeshBVNode* pNode);
    void ComputeNodeBounds(IMeshBVNode* pNode);

    // Entry index after nIndex in the list of node nOwner; m_nTriListCount at the end.
    uint32_t NextListEntry(uint32_t nIndex, uint32_t nOwner) const;

    const VFTriangleMesh* m_pMesh;
    float m_fNearestDistance;
    MemoryPool<IMeshBVNode> m_NodePool;
    IMeshBVNode* m_pRoot;
    uint32_t m_nNextNodeID;
    std::vector<TriListEntry> m_vTriList;
    uint32_t m_nTriListCount;
};

}  // namespace xgm
