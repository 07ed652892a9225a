#pragma once
// The octree walks behind OctreeFaceDecomposition: the pass that assigns every
// taken triangle to exactly one buffer, the collector that fills one node's
// buffer from its subtree, and the walk that releases node buffers.
//
// A node's buffer is keyed by the node's address (the octree announces every
// node before it is recycled, and the decomposition releases its buffer then);
// key 0 is the shared buffer of triangles stored in nodes too large for a
// buffer of their own.

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "spatial/OctreeFaceDecomposition.h"
#include "spatial/RenderBuffers.h"
#include "spatial/IMeshOctree.h"
#include "wm4/Wm4AxisAlignedBox3.h"

namespace xgm {

class BitSet;
class VFTriangleMesh;

// The triangle filter of the decomposition. Without a set every triangle is
// taken unflagged. With a set, a triangle is flagged when it is in the set and
// bFlagSetTriangles is true, or not in the set and bFlagSetTriangles is false
// (ids at or beyond the set's size are not in it). Flagged triangles are left
// out while nKeepFlagged is 0, otherwise taken with their flag.
struct DecompositionFilter
{
    const BitSet* pSet = nullptr;
    bool bFlagSetTriangles = false;
    int32_t nKeepFlagged = 0;

    // False when the triangle is left out; otherwise bFlag says whether it is flagged.
    bool Take(unsigned tID, bool& bFlag) const;
};

inline uint64_t NodeBufferKey(const IMeshOctree::OctreeNode* pNode)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pNode));
}

// The buffer of the triangles stored directly in a cell that an update cut
// under a smaller limit (nodes are aligned, so the lowest bit is free).
inline uint64_t CutCellBufferKey(const IMeshOctree::OctreeNode* pNode)
{
    return NodeBufferKey(pNode) | 1u;
}

// Collects the taken triangles of a subtree (always descends).
class StoreToBufferOctreeTraversal : public IMeshOctree::ITraversal
{
public:
    bool ChangesNodes() const override { return false; }
    ~StoreToBufferOctreeTraversal() override;
    // Empties both lists and reserves room for 1000 entries.
    void Begin(IMeshOctree::OctreeNode* pStartNode) override;
    void VisitTriangle(unsigned tID) override;
    bool End() override { return true; }

    const VFTriangleMesh* m_pMesh = nullptr;
    DecompositionFilter m_Filter;
    IVertex3Buffer* m_pBuffer = nullptr;
    IBufferAppender* m_pAppender = nullptr;
    IMeshOctree::OctreeNode* m_pNode = nullptr;
    IVertex3BufferManager* m_pManager = nullptr;
    std::vector<unsigned> m_vTriangles;
    std::vector<uint8_t> m_vFlags;  // parallel to m_vTriangles
};

// What a node buffer was filled with, for rewriting its records in place: the
// triangles in the order their records were appended (three records each),
// their flags, and the buffer and change stamp it was filled as (a buffer
// refilled or replaced since no longer matches).
struct FilledBufferRecord
{
    const IVertex3Buffer* pBuffer = nullptr;
    uint32_t nTimestamp = 0;
    std::vector<unsigned> vTriangles;
    std::vector<uint8_t> vFlags;

    // The record describes pBuffer as it is now.
    bool Matches(const IVertex3Buffer* pNow) const;
};
using FilledBufferMap = std::unordered_map<uint64_t, FilledBufferRecord>;

// Releases node buffers: stops at (and releases) the first buffer met on every
// path down. With a box, only nodes whose box overlaps it are entered
// (touching counts). With a map of filled buffers, a released buffer's record
// goes with it, and (with m_bKeepReplaceable) a buffer whose record matches and
// that can replace its records is kept: the walk stops there without releasing.
class ReleaseBuffersOctreeTraversal : public IMeshOctree::ITraversal
{
public:
    bool ChangesNodes() const override { return false; }
    ~ReleaseBuffersOctreeTraversal() override;
    bool VisitNode(IMeshOctree::OctreeNode* pNode, IMeshOctree::OctreeNode* pParent) override;

    const VFTriangleMesh* m_pMesh = nullptr;
    IVertex3BufferManager* m_pManager = nullptr;
    bool m_bUseBox = false;
    Wm4::AxisAlignedBox3f m_Box;
    int m_nReleased = 0;
    // When set, the cut cells met on the way lose their own buffer and mark.
    std::unordered_set<const IMeshOctree::OctreeNode*>* m_pCutCells = nullptr;
    FilledBufferMap* m_pFilled = nullptr;
    bool m_bKeepReplaceable = false;
};

// One decomposition pass. Each buffer holds the taken triangles of the highest
// node on their path whose subtree count (as of the octree's last compaction)
// is below the limit; triangles stored directly in larger nodes go to the
// shared buffer. With the update flag only nodes meeting the update box are
// rebuilt; the buffers of the others are reused as they are.
class BufferedDecompositionOctreeTraversal : public IMeshOctree::ITraversal
{
public:
    bool ChangesNodes() const override { return false; }
    ~BufferedDecompositionOctreeTraversal() override;

    // Zeroes the counters, empties the active list, replaces the shared buffer
    // by a fresh one (first in the active list, counted as made). With
    // rewriting in place, an update pass keeps the shared buffer instead
    // (see End).
    void Begin(IMeshOctree::OctreeNode* pStartNode) override;
    bool VisitNode(IMeshOctree::OctreeNode* pNode, IMeshOctree::OctreeNode* pParent) override;
    // A triangle stored directly in a node the walk descended through: to the
    // shared buffer (with rewriting in place, gathered for End).
    void VisitTriangle(unsigned tID) override;
    // With rewriting in place, fills the shared buffer with the triangles the
    // walk gathered for it; an update pass whose gathered triangles and flags
    // are those the shared buffer was filled with keeps it, and only the
    // records of those meeting the update box are written again (none: the
    // buffer is left as it was, compiled or not). Then clears the update flag.
    bool End() override;

    // Builds the node's buffer from its subtree unless (without bForce) the
    // subtree is too large; true means descend instead. bReleaseBelow first
    // releases the buffers found below (and at) the node.
    virtual bool ProcessNode(IMeshOctree::OctreeNode* pNode, bool bForce, bool bReleaseBelow);
    virtual void AppendStoredTriangles(StoreToBufferOctreeTraversal& store);

    // With the update flag, in place of rebuilding a node buffer that meets
    // the update box: when the node's subtree still holds the triangles the
    // buffer was filled with, in the same order and with the same flags, the
    // records of those triangles whose box meets the update box are written
    // again where they are. False when the buffer must be rebuilt (its
    // records may then be partly rewritten); store then holds the node's
    // triangles when the walk over its cell ran (its node set), else nothing.
    bool RewriteInPlace(IMeshOctree::OctreeNode* pNode, IVertex3Buffer* pBuffer,
                        StoreToBufferOctreeTraversal& store);

    // With rewriting in place: the runs of the shared buffer's records by the
    // node that holds their triangles, in order and covering every record,
    // while pBuffer is the shared buffer as the last pass left it; else null.
    const std::vector<SharedBufferSpan>* GetSharedBufferSpans(const IVertex3Buffer* pBuffer) const;

    // Drops a buffer from the active list (its node was removed).
    void RemoveActiveBuffer(const IVertex3Buffer* pBuffer);
    // Empties the active list and forgets the shared buffer (the buffers
    // belonged to a manager that is gone).
    void ForgetBuffers();

    uint32_t m_nMaxTrianglesPerBuffer = 1000;
    IVertex3BufferManager* m_pManager = nullptr;
    IBufferAppender* m_pAppender = nullptr;
    const VFTriangleMesh* m_pMesh = nullptr;
    IMeshOctree* m_pOctree = nullptr;
    DecompositionFilter m_Filter;
    IVertex3Buffer* m_pSharedBuffer = nullptr;
    std::vector<IVertex3Buffer*> m_vActiveBuffers;
    int m_nBuffersMade = 0;
    int m_nBuffersReused = 0;
    // Buffers of the last update pass rewritten in place (among the reused),
    // and the triangles whose records were written again in them.
    int m_nBuffersRewritten = 0;
    int m_nTrianglesRewritten = 0;
    // Update passes keep what each node buffer they fill holds and rewrite
    // such buffers in place where they can (see RewriteInPlace).
    bool m_bRewriteInPlace = false;
    // With m_bRewriteInPlace: the shared buffer too (see End).
    bool m_bKeepSharedBuffer = true;
    FilledBufferMap m_Filled;
    bool m_bUpdate = false;
    Wm4::AxisAlignedBox3f m_UpdateBox;
    // With the update flag and non-zero: the limit for the cells meeting the
    // update box (below m_nMaxTrianglesPerBuffer). A cell without a buffer
    // that does not meet the box but is below the usual limit, and was not
    // cut before, was part of a released buffer's cell: it gets a buffer of
    // its own.
    uint32_t m_nMaxTrianglesPerRebuiltBuffer = 0;
    // Cells below the usual limit that were cut under the smaller one: their
    // buffers are below them, and the triangles stored in the cell itself
    // have a buffer of their own (CutCellBufferKey) rather than going to the
    // shared one, which would grow with every cut. Emptied by a full pass.
    std::unordered_set<const IMeshOctree::OctreeNode*> m_CutCells;

private:
    // The shared buffer's fill with rewriting in place: what it holds (its
    // record), and the triangles and flags this pass gathered for it.
    FilledBufferRecord m_SharedRecord;
    std::vector<unsigned> m_vSharedTriangles;
    std::vector<uint8_t> m_vSharedFlags;
    // The shared buffer's runs by node as the record has them (see
    // GetSharedBufferSpans), and those this pass gathered: where each run
    // ends in the gathered list (the next one starts there).
    std::vector<SharedBufferSpan> m_vSharedSpans;
    std::vector<uint32_t> m_vSharedSpanEnds;
    void CloseSharedSpan();
    // The runs and their boxes (from the mesh) for the gathered ends.
    void MakeSharedSpans();
    bool m_bGatherShared = false;
    bool m_bSharedKept = false;
    // Fills the shared buffer from the gathered lists, or rewrites it (End).
    void FinishSharedBuffer();
    void RefillSharedBuffer();

    // Where the current node's own triangles go: the shared buffer, a cut
    // cell's buffer, or nowhere (a cut cell's buffer kept as it was).
    IVertex3Buffer* m_pOwnTarget = nullptr;
    bool m_bSkipOwn = false;
    // The triangles of the node being rebuilt after a failed rewrite, as
    // that rewrite gathered them (null: walk the cell).
    StoreToBufferOctreeTraversal* m_pCollected = nullptr;
    // Makes the cut cell's own buffer the target (rebuilt when bRebuild or
    // when it has none, else kept and its triangles skipped).
    void TargetCutCell(IMeshOctree::OctreeNode* pNode, bool bRebuild);
};

// Process-wide timing accumulators of the decomposition passes, in seconds
// (storage: building node buffers; external: inside the appender). Unguarded:
// passes of two decompositions must not overlap.
void ResetDecompositionTimers();
double GetDecompositionStorageSeconds();
double GetDecompositionAppenderSeconds();

}  // namespace xgm
