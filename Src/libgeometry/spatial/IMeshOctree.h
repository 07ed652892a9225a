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

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "base/MemoryPool.h"
#include "base/Signal.h"
#include "base/dvector.h"
#include "spatial/IMeshSpatialDS.h"
#include "spatial/OctreeNodeParts.h"
#include "spatial/ViewFrustum.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Segment3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class IDMap;
class MeshDisplacement;
class OctreeQueryLayout;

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
        // Ids of the triangles filed here, ascending.
        TriangleIdSet vTriangles;
        // Changed since the last compaction that visited the node.
        bool bChanged = false;
        // Children by octant; pChildren[o] is null where there is none.
        ChildArray<OctreeNode> pChildren;
        // Triangles filed here at displaced positions (displacement mode), ascending.
        LazyTriangleIdSet vDisplacedTriangles;
        // Triangles here and below, as of the last compaction that visited the node.
        uint64_t nSubtreeTris = 0;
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

    // One hit of the all-hits ray queries.
    struct RayHit
    {
        Wm4::Vector3f vHit;
        unsigned tID = IMesh::InvalidID;
    };

    // The ray as the ray queries carry it down the tree: single and double
    // precision forms, the inverse direction (infinite for a zero component)
    // and per axis a flag set where that inverse is negative.
    struct OctreeRay
    {
        explicit OctreeRay(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection);
        Wm4::Vector3f vOrigin, vDirection;
        Wm4::Vector3d vOriginD, vDirectionD;
        Wm4::Vector3f vInvDirection;
        int nSign[3];
    };

    // The modes of IsInside.
    enum InsideTestMode
    {
        // Odd number of crossings along a random direction.
        InsideByParity = 0,
        // The first surface met along a random direction faces away from the point.
        InsideByFirstHitNormal = 1,
        // More crossings leaving than entering along a random direction.
        InsideByCrossingBalance = 2,
        // The same along the three positive axes (at most three rays).
        InsideByAxisCrossingBalance = 3
    };

    // ---- Traversals -----------------------------------------------------------
    // Walks of the tree with the caller's logic. Every operation has an empty
    // default, so a subclass overrides only what it needs. Callbacks must not add
    // or remove triangles of the octree being walked.

    // Node walk: VisitNode false skips the node and its subtree; otherwise every
    // filed triangle is visited, then the children in octant order. No filter,
    // no geometry test.
    class ITraversal
    {
    public:
        ITraversal() : m_bFlag(true) {}
        virtual ~ITraversal() {}
        virtual void Begin(OctreeNode* /*pStartNode*/) {}
        virtual bool VisitNode(OctreeNode* /*pNode*/, OctreeNode* /*pParent*/) { return true; }
        virtual void VisitTriangle(unsigned /*tID*/) {}
        virtual bool End() { return true; }
        // Whether the walk may change the nodes it visits. A walk that only
        // reads them leaves the queries' compact copy in place, so that
        // queries running on other threads (a simulation's worker while a
        // frame walks the tree) keep reading a live copy.
        virtual bool ChangesNodes() const { return true; }

        // Free for subclasses; the octree's walks do not read it.
        bool m_bFlag;
    };

    // Triangle walk: steered by a query triangle; a node whose box the triangle
    // does not overlap is skipped with its subtree. Filtered triangles are not visited.
    class ITriangleTraversal
    {
    public:
        virtual ~ITriangleTraversal() {}
        virtual void Begin() {}
        virtual bool VisitNode(const OctreeNode* /*pNode*/) { return true; }
        virtual void VisitTriangle(unsigned /*tID*/) {}
        virtual bool End() { return true; }

        Wm4::Vector3d m_vTriangle[3];
    };

    // Pair walk over this octree (A) and another (B): pairs of nodes whose boxes
    // overlap, descending on the side with children (the larger box when both have).
    class IIntersectionTraversal
    {
    public:
        virtual ~IIntersectionTraversal() {}
        virtual void Begin() {}
        virtual bool VisitNodePair(const OctreeNode* /*pNodeA*/, const OctreeNode* /*pNodeB*/) { return true; }
        virtual bool End() { return true; }
    };

    // Frustum walk: nodes outside the frustum are skipped; below a node found
    // entirely inside, no further box tests are made (bInside is set).
    class IFrustumTraversal
    {
    public:
        virtual ~IFrustumTraversal() {}
        // The root box and the classification record (the frustum's box-corner
        // table and the root's class: -1 outside, 1 crossing, 0 inside).
        virtual void Begin(const Wm4::AxisAlignedBox3f& /*rootBox*/, const int /*nPlaneCorners*/[10], int /*nRootClass*/) {}
        virtual bool VisitNode(const OctreeNode* /*pNode*/, bool /*bInside*/) { return true; }
        virtual void VisitTriangle(unsigned /*tID*/) {}
        virtual bool End() { return true; }

        ViewFrustum m_Frustum;
        int m_nPlaneCorners[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    };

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
    // Every query builds the tree first when there is no root and answers false
    // (outputs untouched) when there is still none. Outputs are written only
    // when something is found, unless said otherwise. Among equally good
    // candidates the first one reached wins. "Filtered": triangles the triangle
    // filter rejects are skipped.

    // Nearest hit along origin + t * direction, t >= 0 (t is compared, so for a
    // non-unit direction "nearest" is in ray parameter). Filtered.
    bool FindRayIntersection(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection, Wm4::Vector3f& vHit,
                             unsigned& tHitID) override;
    // Nearest surface point. Filtered.
    bool FindNearestPoint(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vNearest, unsigned& tNearestID) override;
    // The nearest surface point when it lies closer than fMaxDistance: then
    // the very point and triangle FindNearestPoint finds (the search only
    // leaves out what lies farther); false when nothing comes that near.
    // Filtered.
    bool FindNearestPointWithin(const Wm4::Vector3f& vPoint, float fMaxDistance, Wm4::Vector3f& vNearest,
                                unsigned& tNearestID);
    // Takes the listed triangles out of their nodes (ids beyond the table are
    // skipped; the mesh is not asked, so ids of deleted triangles can be
    // removed). Nodes are not released.
    void RemoveTriangles(const std::vector<unsigned>& vTriangles) override;
    // Re-files every listed triangle that the mesh reports as live; builds the
    // tree first when there is none. The triangle table grows to nMaxID + 2048
    // entries when nMaxID reaches its size.
    void InsertTriangles(const std::vector<unsigned>& vTriangles, unsigned nMaxID = IMesh::InvalidID) override;
    // A hit with ray parameter below fMaxDistance: within a node the first
    // improving triangle ends the search of that node and its subtree, so the
    // hit need not be the nearest. Filtered.
    virtual bool FindAnyRayIntersection(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection,
                                        Wm4::Vector3f& vHit, unsigned& tHitID, float fMaxDistance);
    // Nearest mesh triangle to the triangle (v0, v1, v2): the closest points on
    // the query and on the mesh. True whenever the tree is built, even when the
    // mesh has no triangles (outputs then untouched).
    virtual bool FindNearestTriangleToTriangle(const Wm4::Vector3f& v0, const Wm4::Vector3f& v1,
                                               const Wm4::Vector3f& v2, Wm4::Vector3f& vNearestOnQuery,
                                               Wm4::Vector3f& vNearestOnMesh, unsigned& tNearestID);
    // Nearest mesh triangle to a segment. True whenever the tree is built.
    virtual bool FindNearestTriangleToSegment(const Wm4::Segment3f& segment, Wm4::Vector3f& vNearestOnSegment,
                                              Wm4::Vector3f& vNearestOnMesh, unsigned& tNearestID);
    // Nearest vertex of a filed triangle. Filtered.
    virtual bool FindNearestVertex(const Wm4::Vector3f& vPoint, unsigned& vNearestID);
    // Nearest edge of a filed triangle to a segment; needs a VFTriangleMesh
    // (with another mesh type nothing is found). True whenever the tree is
    // built. Filtered.
    virtual bool FindNearestEdgeToSegment(const Wm4::Segment3f& segment, Wm4::Vector3f& vNearestOnSegment,
                                          Wm4::Vector3f& vNearestOnEdge, unsigned& eNearestID);
    // Nearest mesh triangle to the ray origin + t * direction, t >= 0 (the
    // direction's length does not matter). True whenever the tree is built.
    virtual bool FindNearestTriangleToRay(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection,
                                          Wm4::Vector3f& vNearestOnMesh, unsigned& tNearestID);
    // Whether a filed triangle below pNode meets the box (touching counts).
    virtual bool TestBoxIntersection(const OctreeNode* pNode, const Wm4::AxisAlignedBox3f& box);
    virtual bool TestBoxIntersection(const Wm4::AxisAlignedBox3f& box);
    // Whether a triangle of pMesh intersects one of this octree: through a
    // temporary octree over pMesh (bBuildOctree) or one triangle walk per
    // triangle of pMesh.
    virtual bool TestMeshIntersection(const IMesh* pMesh, bool bBuildOctree);
    // Whether a triangle of this octree intersects one of pOther (builds both).
    virtual bool TestOctreeIntersection(IMeshOctree* pOther);
    // Appends (t, u) for every triangle t of pMesh (ascending) and every filed
    // triangle u that it intersects. True when a pair was appended.
    virtual bool FindIntersectingTrianglePairs(const IMesh* pMesh,
                                               std::vector<std::pair<unsigned, unsigned>>& vPairs);
    // Appends every hit of the ray; with bSort the whole vector (earlier
    // entries included) is ordered along the direction. True when this call
    // appended a hit.
    virtual bool FindAllRayIntersections(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection,
                                         std::vector<RayHit>& vHits, bool bSort);
    // The same along the positive direction of axis nAxis (0 to 2); sorted by
    // that coordinate.
    virtual bool FindAllAxisRayIntersections(const Wm4::Vector3f& vOrigin, int nAxis, std::vector<RayHit>& vHits,
                                             bool bSort);
    // Appends the filed triangles below pNode that meet the box; a node whose
    // box lies inside the query box gives its whole subtree untested. True when
    // this call appended an id.
    virtual bool CollectTrianglesInBox(const OctreeNode* pNode, const Wm4::AxisAlignedBox3f& box,
                                       std::vector<unsigned>& vTriangles);
    // From the root; true when the vector is not empty afterwards.
    virtual bool CollectTrianglesInBox(const Wm4::AxisAlignedBox3f& box, std::vector<unsigned>& vTriangles);
    // Majority vote of nRays rays cast by nMode (InsideTestMode); mode 3 casts
    // at most three. Random directions come from a Windows-sequence generator
    // seeded with 1 at each call, so the answer depends only on the arguments
    // and the tree.
    virtual bool IsInside(const Wm4::Vector3f& vPoint, int nRays, int nMode);
    // The same for an ordered set of ids (filed in ascending order).
    virtual void InsertTriangles(const std::set<unsigned>& vTriangles, unsigned nMaxID = IMesh::InvalidID);
    // Rebuild when there is no root, then the root node's box (the empty box
    // when there is still no root).
    virtual Wm4::AxisAlignedBox3f GetRootBounds();
    // Appends the node's triangles, then its children's in octant order. True
    // when this call appended an id.
    virtual bool CollectSubtreeTriangles(const OctreeNode* pNode, std::vector<unsigned>& vTriangles);

    // ---- Further queries and walks ----------------------------------------------

    // FindRayIntersection from a start node of this tree (which must exist).
    bool FindRayIntersection(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection, Wm4::Vector3f& vHit,
                             unsigned& tHitID, OctreeNode* pStartNode);

    // Begin, the node walk from the root (building first), End.
    void DoTraversal(ITraversal& traversal);
    // Begin(pStartNode), the node walk from pStartNode, End; returns End's result.
    bool DoTraversal(ITraversal& traversal, OctreeNode* pStartNode);
    // The same with the triangle walk.
    void DoTriangleTraversal(ITriangleTraversal& traversal);
    bool DoTriangleTraversal(ITriangleTraversal& traversal, const OctreeNode* pStartNode);
    // Builds both trees when needed; with both roots: Begin, pair walk, End.
    void DoIntersectionTraversal(IIntersectionTraversal& traversal, IMeshOctree* pOther);
    // Fills the traversal's box-corner table from its frustum, classifies the
    // root box, Begin, the frustum walk from the root (building first) or from
    // pStartNode, End. The start-node form returns End's result (false, with
    // no calls, when there is no tree).
    void DoFrustumTraversal(IFrustumTraversal& traversal);
    bool DoFrustumTraversal(IFrustumTraversal& traversal, const OctreeNode* pStartNode);

    // Inserts into vInside every vertex of pMesh that IsInside (4 rays, parity) reports inside.
    void FindInsideVertices(const IMesh* pMesh, std::set<unsigned>& vInside);
    // The same, appended in vertex-id order.
    void FindInsideVertexList(const IMesh* pMesh, std::vector<unsigned>& vInside);
    // Appends, ascending, every triangle of pMesh whose three vertices are inside.
    void FindEnclosedTriangles(const IMesh* pMesh, std::vector<unsigned>& vTriangles);
    // Maps every live triangle id of pMesh (ascending) through the map's
    // old-to-new direction and files the mapped ids (unmapped ones are dropped)
    // with InsertTriangles.
    void InsertMappedTriangles(const IMesh* pMesh, const IDMap& triangleMap);

    // The ray and nearest-object queries (first hits, all hits of a ray,
    // nearest point, vertex, edge and triangle) run over a compact copy of the
    // boxes and triangle lists, made once enough queries have come in since
    // the tree last changed to pay for it (about one per thousand triangles);
    // every change of the tree drops it. Over a VFTriangleMesh, first hits
    // and all hits of rays then go through a shallow tree of tight boxes
    // that the copy makes once about one ray for every sixteen triangles has
    // come. This makes the copy and its ray tree now. The answers are the
    // same with and without them.
    // Runs task(i) once for every i below n, on any threads, and returns when
    // all have run: a build given one may spread its work over them.
    using BuildParallelFor = std::function<void(size_t n, const std::function<void(size_t)>& task)>;
    // With pParallel, the ray tree's build runs on the threads it gives (the
    // same tree as without).
    void BuildQueryLayout(const BuildParallelFor* pParallel = nullptr);
    // Whether the compact copy exists.
    bool HasQueryLayout() const { return m_pQueryLayout.load(std::memory_order_acquire) != nullptr; }
    // Whether the compact copy exists and its ray tree either exists or has
    // had at least half the rays and points that make it (a caller about to
    // ask as many again then makes it now, with BuildQueryLayout).
    bool IsRayTreeHalfDue() const;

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
    // Null clears the filter. Every change of the tree drops it again; a tree
    // not built yet is built first, so that the next query keeps the filter.
    void SetTriangleFilter(ITriangleFilter* pFilter);
    ITriangleFilter* GetTriangleFilter() const { return m_pTriangleFilter; }

    // ---- Filing single triangles ----------------------------------------------

    // Files one triangle by its centroid and extent, growing the root when the
    // centroid lies outside it. Needs a root; does not look at the triangle's
    // previous entry. False, with nothing changed, when there is no root, the
    // centroid is not finite, or (displaced) there is no displacement source.
    bool InsertTriangle_MaxDepth(unsigned tID, bool bIsDisplacedTriangle);
    // A second insertion rule that splits crowded leaves. Regular triangles only.
    bool InsertTriangle_Adaptive(unsigned tID, bool bIsDisplacedTriangle);

    // ---- Displacement mode (IMeshOctreeDisplacement.cpp) -------------------------
    // While a brush stroke moves vertices in a MeshDisplacement overlay, the
    // touched triangles are filed a second time at their displaced positions
    // (pDisplacedNode / vDisplacedTriangles). The frustum walk shows a node's
    // displaced triangles instead of their regular copies; every other query
    // ignores them. To leave the mode, reset every displaced triangle, then
    // ClearDisplacement.

    // Switches the mode on (reports "m_pDisplacement == NULL" when it is on already).
    void SetDisplacement(MeshDisplacement* pDisplacement);
    // Switches the mode off; displaced copies are not touched.
    void ClearDisplacement() { m_pDisplacement = nullptr; }
    MeshDisplacement* GetDisplacement() const { return m_pDisplacement; }
    // Files the listed live triangles at their current displaced positions,
    // replacing earlier displaced copies. Builds the tree when there is none;
    // nothing else while the mode is off.
    void UpdateDisplacedTriangles(const std::vector<unsigned>& vTriangles);
    // Removes the displaced copies of the listed triangles (nothing while the
    // mode is off or without a tree). Node boxes keep their size.
    void ResetDisplacedTriangles(const std::vector<unsigned>& vTriangles);
    // Reports (lgASSERT) any displaced copy or overlay left while the mode should be off.
    void CheckDisplacementCleared() const;
    // The overlay's positions of triangle tID; false without an overlay.
    bool ReadDisplacedPositions(unsigned tID, Wm4::Vector3f v[3]) const;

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
    // The node of tID's displaced filing, or null.
    OctreeNode* GetDisplacedNode(unsigned tID) const;
    bool HasDisplacedFiling(unsigned tID) const
    {
        const size_t nWord = tID / 64;
        return nWord < m_vDisplacedBits.size() && ((m_vDisplacedBits[nWord] >> (tID % 64)) & 1u) != 0;
    }
    // Records (or, with null, forgets) the node of tID's displaced filing;
    // tID is below the table size.
    void SetDisplacedNode(unsigned tID, OctreeNode* pNode);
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
    // Per triangle id, the node whose vTriangles holds it (or null).
    dvector<OctreeNode*> m_vTriToNode;
    // The nodes of displaced filings, which exist only while a stroke runs in
    // the displacement mode, and per id of the table a bit set while the id
    // has one (what the frustum walk asks of every triangle it shows).
    std::map<unsigned, OctreeNode*> m_DisplacedNodes;
    std::vector<uint64_t> m_vDisplacedBits;
    bool m_bTrackChangedNodes;
    std::vector<std::vector<OctreeNode*>> m_vChangedNodes;
    // The compact copy for queries (owned; published through the atomic
    // pointer so that concurrent queries of a built tree can make it once),
    // and the number of queries since it was last dropped.
    mutable std::unique_ptr<OctreeQueryLayout> m_pQueryLayoutOwner;
    mutable std::atomic<const OctreeQueryLayout*> m_pQueryLayout{nullptr};
    mutable std::atomic<uint32_t> m_nQueriesWithoutLayout{0};
    mutable std::mutex m_QueryLayoutMutex;

private:
    template <class AddFunction>
    void ForEachInsideVertex(const IMesh* pMesh, AddFunction fAdd);

    // The compact copy for a query on the built tree: the existing one, or a
    // new one once enough queries have asked since the last change; null
    // until then. Safe while several threads query a built tree.
    const OctreeQueryLayout* QueryLayout() const;
    // Drops the compact copy; every operation that changes nodes calls it.
    void DropQueryLayout();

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
    // The frustum walk below DoFrustumTraversal: bInside is set below a node
    // found entirely inside the frustum.
    void FrustumWalk(const OctreeNode* pNode, bool bInside, IFrustumTraversal& traversal);
};

}  // namespace xgm
