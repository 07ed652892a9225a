#pragma once
// Dynamic octree over the triangles of one mesh, updated in place while the
// mesh is edited.
//
// Every filed triangle lives in exactly one node. A triangle descends the cell
// hierarchy along the octant of its centroid until it reaches the maximum depth
// or straddles a cell's centre planes by too much. The cells form a regular
// grid (a cubic root cell halved per level); each node also keeps a box that
// grows to enclose every triangle that passed through it, so a node's box may
// reach beyond its cell. Boxes never shrink.
//
// The octree does not watch its mesh. The owner reports every change:
// InsertTriangles for new or moved triangles, RemoveTriangles for deleted ones,
// RemapTriangles after the mesh was compacted; or it calls Clear / SetMesh so
// that the next use rebuilds. Nodes emptied by removals stay until a compaction
// releases them; each released node is announced on m_NodeReleasedSignal before
// it goes back to the pool.
//
// One thread at a time: queries may build the tree, so even two concurrent
// queries conflict. Iteration orders are fixed (ascending ids, octants 0..7),
// never dependent on node addresses.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "base/MemoryPool.h"
#include "base/Signal.h"
#include "base/dvector.h"
#include "spatial/IMeshSpatialDS.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class MeshDisplacement;

class IMeshOctree : public IMeshSpatialDS
{
public:
    // Octant index of a child: bit 0 set for the upper half in x, bit 1 in y,
    // bit 2 in z. The child at octant o of a node at depth d with cell
    // (x, y, z) has depth d + 1 and cell (2x + bit 0, 2y + bit 1, 2z + bit 2).
    struct OctreeNode
    {
        // Cell coordinates run 0 .. 2^depth - 1; 32 bits keep them exact down
        // to MaxCellDepth.
        int32_t nDepth = 0;
        int32_t nCellX = 0, nCellY = 0, nCellZ = 0;
        // The cell box when the node is made, grown by every triangle filed in
        // the node or below it.
        Wm4::AxisAlignedBox3f Bounds;
        OctreeNode* pChildren[8] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
        std::set<unsigned> vTriangles;
        // Triangles filed here at displaced positions (displacement mode).
        std::set<unsigned> vDisplacedTriangles;
        // Triangles here and below, as of the last compaction that visited the node.
        uint64_t nSubtreeTris = 0;
        // Changed since the last compaction that visited the node.
        bool bChanged = false;
    };

    // Where one triangle id is filed.
    struct TriInfo
    {
        OctreeNode* pNode = nullptr;
        OctreeNode* pDisplacedNode = nullptr;
    };

    // Per-depth counts of GetStats.
    struct OctreeStats
    {
        std::vector<int32_t> vLevelNodeCounts;
        std::vector<int32_t> vLevelTriCounts;
        std::vector<int32_t> vLevelEmptyCounts;
    };

    using NodeSignal = Signal<const OctreeNode*>;

    // Deepest depth the octree ever files at or descends to. Cell coordinates
    // and the cell side (root size / 2^depth) stay exact up to here; deeper
    // settings are treated as this depth.
    static constexpr int MaxCellDepth = 30;

    IMeshOctree();
    // Only stores the mesh; nothing is built.
    explicit IMeshOctree(const IMesh* pMesh);
    IMeshOctree(const IMeshOctree&) = delete;
    IMeshOctree& operator=(const IMeshOctree&) = delete;
    ~IMeshOctree() override;

    // Reserved for announcing nodes to clients; the octree does not emit it.
    NodeSignal m_NodeSignal;
    // Emitted with each node just before it goes back to the pool: compaction,
    // root expansion, and every node of the tree when the whole tree is dropped
    // (ClearTree, Rebuild, SetMesh, re-rooting). Runs synchronously on the
    // calling thread, before the node can be reused, so a client that keeps
    // data per node address never sees a recycled node under an old key.
    NodeSignal m_NodeReleasedSignal;

    // ---- Virtual operations, in interface order ---------------------------------

    // ClearTree, then drop the filter.
    void Clear() override;
    // Rebuild when there is no root, then the box of the indexed geometry.
    Wm4::AxisAlignedBox3f GetBounds() override;
    // The nearest-hit and nearest-point walks belong to the octree's query set;
    // until it is in place they find nothing (false, outputs untouched).
    bool FindRayIntersection(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection, Wm4::Vector3f& vHit,
                             unsigned& tHitID) override;
    bool FindNearestPoint(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vNearest, unsigned& tNearestID) override;
    // Takes the listed triangles out of their nodes (ids beyond the table are
    // skipped; the mesh is not asked, so ids of deleted triangles can be
    // removed). Nodes are not released.
    void RemoveTriangles(const std::vector<unsigned>& vTriangles) override;
    // Re-files every listed triangle that the mesh reports as live; builds the
    // tree first when there is none. The triangle table grows to nMaxID + 2048
    // entries when nMaxID reaches its size.
    void InsertTriangles(const std::vector<unsigned>& vTriangles, unsigned nMaxID = IMesh::InvalidID) override;
    // The same for an ordered set of ids (filed in ascending order).
    virtual void InsertTriangles(const std::set<unsigned>& vTriangles, unsigned nMaxID = IMesh::InvalidID);
    // Rebuild when there is no root, then the root node's box (the empty box
    // when there is still no root).
    virtual Wm4::AxisAlignedBox3f GetRootBounds();

    // ---- Binding, building, clearing ----------------------------------------

    // ClearTree, store the mesh, drop the filter. Nothing is built.
    void SetMesh(const IMesh* pMesh);
    const IMesh* GetMesh() const { return m_pMesh; }

    // Returns every node to the pool (the pool keeps its blocks), empties the
    // triangle table (its blocks stay), makes 20 empty change lists, drops the
    // root and empties m_Bounds. The mesh, the settings and the filter stay.
    void ClearTree();
    // Builds the whole tree from the mesh, filing the listed triangles (live
    // ids below GetMaxTriangleID, in list order) or every live triangle.
    void Rebuild(const std::vector<unsigned>* pTriangles = nullptr);
    bool IsEmpty() const { return m_pRoot == nullptr; }
    // Rebuild's first steps with the root scale 4, filing nothing.
    void InitializeRoot();
    // Makes a root node from the current m_RootBox (dropping any existing tree).
    void CreateRoot();

    // ---- Settings (used by the next build or insertion) ------------------------

    void SetRootScale(float fScale) { m_fRootScale = fScale; }
    float GetRootScale() const { return m_fRootScale; }
    void SetMaxDepth(int nDepth) { m_nMaxDepth = nDepth; }
    int GetMaxDepth() const { return m_nMaxDepth; }
    // Root scale 1.1 and a maximum depth of max(3, 1 - trunc(-log2(n))).
    void SetMaxDepthFromTriangleCount(size_t nTriangles);
    void SetTrackChangedNodes(bool bTrack) { m_bTrackChangedNodes = bTrack; }
    bool GetTrackChangedNodes() const { return m_bTrackChangedNodes; }
    // Null clears the filter. Every change of the tree drops it again.
    void SetTriangleFilter(ITriangleFilter* pFilter) { m_pTriangleFilter = pFilter; }
    ITriangleFilter* GetTriangleFilter() const { return m_pTriangleFilter; }

    // ---- Filing single triangles ----------------------------------------------

    // Files one triangle by its centroid and extent, growing the root when the
    // centroid lies outside it. Needs a root; does not look at the triangle's
    // previous entry. False, with nothing changed, when there is no root, the
    // centroid is not finite, or (displaced) there is no displacement source.
    bool InsertTriangle_MaxDepth(unsigned tID, bool bIsDisplacedTriangle);
    // A second insertion rule that splits crowded leaves. Regular triangles only.
    bool InsertTriangle_Adaptive(unsigned tID, bool bIsDisplacedTriangle);

    // ---- Compaction, renumbering, statistics ------------------------------------

    // Old-to-new triangle id map; IMesh::InvalidID drops the id.
    using TriangleIDMap = std::function<unsigned(unsigned)>;
    // After the mesh was compacted: renumbers every filed (regular) id through
    // the map and rebuilds the triangle table to match.
    void RemapTriangles(const TriangleIDMap& mapOldToNew);

    // Releases every node below the root that has become empty, children first
    // and octants ascending. Returns the number released; prints it when verbose.
    int Compact(bool bVerbose);
    // The same for the subtree of the root's child at nOctant (the child stays).
    int PartialCompact(int nOctant, bool bVerbose);
    // Incremental compaction over the nodes recorded while tracking was on;
    // adds the number released to nCount. Nothing when tracking is off.
    void CompactChangedNodes(int& nCount);

    void GetStats(OctreeStats& stats, bool bVerbose);
    // Estimated bytes held by the octree.
    uint64_t GetMemoryUsage() const;
    // Total size of all nodes' regular triangle sets.
    uint64_t CountFiledTriangles() const;
    // Draws the boxes of the nodes with nMinDepth <= depth <= nMaxDepth with
    // OpenGL immediate mode (needs a current context).
    void DebugDraw(int nMinDepth, int nMaxDepth) const;

    // ---- Node operations -------------------------------------------------------

    Wm4::AxisAlignedBox3f GetCellBox(int nDepth, int nCellX, int nCellY, int nCellZ) const;
    // The parent found from the root by the node's cell coordinates; null for
    // the root or when a node on the way is missing.
    OctreeNode* FindParent(const OctreeNode* pNode) const;
    static bool IsLeaf(const OctreeNode* pNode);
    static bool IsEmptyLeaf(const OctreeNode* pNode);
    bool AcceptTriangle(unsigned tID) const;
    // Bit 0 of the index picks the maximum x, bit 1 the maximum y, bit 2 the maximum z.
    static Wm4::Vector3f GetBoxCorner(const Wm4::AxisAlignedBox3f& box, int nCorner);

    // ---- Inspection ------------------------------------------------------------

    const OctreeNode* GetRoot() const { return m_pRoot; }
    const Wm4::AxisAlignedBox3f& GetRootBox() const { return m_RootBox; }
    float GetRootSize() const { return m_fRootSize; }
    size_t GetTriangleTableSize() const { return m_vTriToNode.size(); }
    // The entry of tID; an empty entry for an id beyond the table.
    TriInfo GetTriInfo(unsigned tID) const;
    const std::vector<std::vector<OctreeNode*>>& GetChangedNodes() const { return m_vChangedNodes; }
    const MemoryPool<OctreeNode>& GetNodePool() const { return m_NodePool; }

protected:
    // A fully reset node from the pool (most recently released first).
    OctreeNode* AllocateNode();
    // The child at octant nOctant, made (cell box, not marked changed) when missing.
    OctreeNode* GetOrCreateChild(OctreeNode* pNode, int nOctant);
    // Sets bChanged; while tracking, records the node in the list of its depth
    // the moment the flag goes from clear to set.
    void MarkNodeChanged(OctreeNode* pNode);

    // Doubles the root cell around its centre, one level higher. False, with
    // nothing changed, when that cannot make progress: a root cell of side 0
    // or not finite, or a tree already at MaxCellDepth.
    bool ExpandRoot();
    // Re-roots the tree around everything filed plus the given points, re-filing
    // every filed triangle (except the one being inserted) at its current
    // position. The way out when ExpandRoot cannot grow the root.
    void RebuildRootAround(const Wm4::Vector3f* pPoints, int nPoints, unsigned tExcludeID, bool bExcludeDisplaced);
    // Compacts the subtree; true when the node itself may be released.
    bool CompactNode(OctreeNode* pNode, int& nCount);
    // Announces the node and puts it on the free list.
    void ReleaseNode(OctreeNode* pNode);

    const IMesh* m_pMesh;
    Wm4::AxisAlignedBox3f m_Bounds;
    float m_fRootScale;
    int m_nMaxDepth;
    Wm4::AxisAlignedBox3f m_RootBox;
    float m_fRootSize;
    MeshDisplacement* m_pDisplacement;
    ITriangleFilter* m_pTriangleFilter;
    MemoryPool<OctreeNode> m_NodePool;
    OctreeNode* m_pRoot;
    dvector<TriInfo> m_vTriToNode;
    bool m_bTrackChangedNodes;
    std::vector<std::vector<OctreeNode*>> m_vChangedNodes;

private:
    // Positions a triangle is filed by: the mesh's, or the displaced ones.
    bool ReadFilingPositions(unsigned tID, bool bDisplaced, Wm4::Vector3f v[3]) const;
    // The descent of InsertTriangle_MaxDepth from the root, for a centroid
    // inside the root cell.
    void FileTriangle(unsigned tID, bool bDisplaced, const Wm4::Vector3f v[3], const Wm4::Vector3f& vCentroid,
                      const float fRadius[3]);
    // Prints the two messages and grows the root until it contains the
    // centroid of triangle tID. False when even re-rooting could not make it fit.
    bool GrowRootToContain(unsigned tID, bool bDisplaced, const Wm4::Vector3f& vCentroid, const Wm4::Vector3f v[3]);
    // Both InsertTriangles forms.
    template <class IDContainer>
    void InsertTriangleIDs(const IDContainer& vTriangles, unsigned nMaxID);
    bool RootContains(const Wm4::Vector3f& vPoint) const;
    // Grows the table to nSize entries (new entries empty); never shrinks it.
    void GrowTriangleTable(size_t nSize);
    // Post-order release of a whole tree: announces every node, empties its
    // sets, then forgets all nodes at once.
    void ReleaseAllNodes();
    void ResetChangeLists();
    void EnsureChangeList(int nDepth);
    int EffectiveMaxDepth() const;
};

}  // namespace xgm
