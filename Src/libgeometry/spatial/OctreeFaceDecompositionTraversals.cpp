/*
 * Walks the octree from the top and decides at each node whether its whole subtree becomes one
 * buffer or the walk goes on into the children. A node that is filled has its triangles gathered
 * by a nested walk and then appended in that order, while triangles held by the larger nodes
 * passed on the way go to the shared buffer or to a cut cell's own buffer. Begin settles what
 * survives from the previous pass, VisitNode and VisitTriangle do the cutting, and End completes
 * the shared buffer. Rewriting in place rests on one rule: the triangle at position i of a fill
 * record has its three vertex records starting at 3 * i.
 */
#include "spatial/OctreeFaceDecompositionTraversals.h"

#include <algorithm>
#include <cfloat>
#include <chrono>

#include "base/BitSet.h"
#include "base/DebugAssert.h"
#include "mesh/core/VFTriangleMesh.h"

namespace xgm {

namespace {

using Clock = std::chrono::steady_clock;

// Shared by all decompositions in the process and added to by each pass until
// ResetDecompositionTimers runs, which is why passes must not overlap.
double s_fStorageSeconds = 0.0;
double s_fAppenderSeconds = 0.0;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Boxes that merely touch count as overlapping: with a.Max at 1 and b.Min at 1 neither comparison
// holds. An inverted box, Min above Max on an axis, does not meet an ordinary box inside that gap.
bool BoxesOverlap(const Wm4::AxisAlignedBox3f& a, const Wm4::AxisAlignedBox3f& b)
{
    for (int k = 0; k < 3; ++k) {
        if (a.Min[k] > b.Max[k] || b.Min[k] > a.Max[k]) {
            return false;
        }
    }
    return true;
}

// Compares the triangle's bounding box, so a triangle passing close to a corner of the box may be
// accepted without touching it; that costs a needless rewrite and misses nothing. The corners are
// read from the mesh as it is now, so the update box has to reach a changed triangle's present
// position.
bool TriangleMeetsBox(const VFTriangleMesh& mesh, unsigned tID, const Wm4::AxisAlignedBox3f& box)
{
    Wm4::Vector3f v[3];
    mesh.GetTriVertices(tID, v);
    for (int k = 0; k < 3; ++k) {
        const float fMin = std::min(v[0][k], std::min(v[1][k], v[2][k]));
        const float fMax = std::max(v[0][k], std::max(v[1][k], v[2][k]));
        if (fMin > box.Max[k] || box.Min[k] > fMax) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool FilledBufferRecord::Matches(const IVertex3Buffer* pNow) const
{
    // The address alone is not enough, since a new buffer may get the address of a released one
    // and a buffer may have been written to since. The vertex count must agree as well: a record
    // of 40 triangles needs exactly 120 vertices.
    return pNow != nullptr && pNow == pBuffer && pNow->GetTimestamp() == nTimestamp &&
           static_cast<size_t>(pNow->GetVertexCount()) == 3 * vTriangles.size() && pNow->CanReplaceVertices();
}

void ResetDecompositionTimers()
{
    s_fStorageSeconds = 0.0;
    s_fAppenderSeconds = 0.0;
}

double GetDecompositionStorageSeconds()
{
    return s_fStorageSeconds;
}

double GetDecompositionAppenderSeconds()
{
    return s_fAppenderSeconds;
}

// With bFlagSetTriangles true the members of the set are flagged, with false the triangles outside
// it. A flagged triangle is dropped when nKeepFlagged is 0 and otherwise taken with its flag. For
// example, with triangle 7 in the set, bFlagSetTriangles true and nKeepFlagged 0, bFlag becomes
// true and the result is false.
bool DecompositionFilter::Take(unsigned tID, bool& bFlag) const
{
    bFlag = false;
    if (pSet == nullptr) {
        return true;
    }
    // An id past the end of the set counts as not in it, so it is flagged when bFlagSetTriangles
    // is false.
    const bool bInSet = tID < pSet->size() && pSet->Get(tID);
    bFlag = (bInSet == bFlagSetTriangles);
    return !bFlag || nKeepFlagged != 0;
}

// ---- StoreToBufferOctreeTraversal -------------------------------------------------------

StoreToBufferOctreeTraversal::~StoreToBufferOctreeTraversal() = default;

void StoreToBufferOctreeTraversal::Begin(IMeshOctree::OctreeNode* /*pStartNode*/)
{
    m_vTriangles.clear();
    m_vFlags.clear();
    m_vTriangles.reserve(1000);
    m_vFlags.reserve(1000);
}

void StoreToBufferOctreeTraversal::VisitTriangle(unsigned tID)
{
    bool bFlag = false;
    if (!m_Filter.Take(tID, bFlag)) {
        return;
    }
    // The two vectors grow together, so index i means the same triangle in both. Triangles the
    // filter refuses take no position.
    m_vTriangles.push_back(tID);
    m_vFlags.push_back(bFlag ? 1 : 0);
}

// ---- ReleaseBuffersOctreeTraversal ------------------------------------------------------

ReleaseBuffersOctreeTraversal::~ReleaseBuffersOctreeTraversal() = default;

// Returning false keeps the walk out of the children. A node's buffer holds its entire subtree, so
// once one is found there is nothing to look for below it.
bool ReleaseBuffersOctreeTraversal::VisitNode(IMeshOctree::OctreeNode* pNode, IMeshOctree::OctreeNode* /*pParent*/)
{
    if (m_bUseBox && !BoxesOverlap(pNode->Bounds, m_Box)) {
        return false;
    }
    if (m_pManager == nullptr) {
        return true;
    }
    // The cell's own buffer goes, but the walk continues, because a cut cell has further buffers
    // beneath it. ProcessNode supplies m_pCutCells; the release walk of UpdateBuffers does not,
    // and leaves cut cells to the cutting walk.
    if (m_pCutCells != nullptr && m_pCutCells->erase(pNode) != 0) {
        m_pManager->ReleaseBuffer(CutCellBufferKey(pNode));
    }
    const uint64_t nKey = NodeBufferKey(pNode);
    const IVertex3Buffer* pBuffer = m_pManager->GetBuffer(nKey, false);
    if (pBuffer != nullptr) {
        if (m_pFilled != nullptr) {
            const auto it = m_pFilled->find(nKey);
            if (it != m_pFilled->end()) {
                // The buffer stays in place for the cutting walk, which finds it on a node meeting
                // the box and tries RewriteInPlace.
                if (m_bKeepReplaceable && it->second.Matches(pBuffer)) {
                    return false;
                }
                // A record that outlived its buffer would describe contents that no longer exist.
                m_pFilled->erase(it);
            }
        }
        m_pManager->ReleaseBuffer(nKey);
        ++m_nReleased;
        return false;
    }
    return true;
}

// ---- BufferedDecompositionOctreeTraversal -------------------------------------------------

BufferedDecompositionOctreeTraversal::~BufferedDecompositionOctreeTraversal() = default;

void BufferedDecompositionOctreeTraversal::Begin(IMeshOctree::OctreeNode* /*pStartNode*/)
{
    // A full pass starts from nothing. An update needs both containers to know which cells were
    // cut and what the surviving buffers hold.
    if (!m_bUpdate) {
        m_CutCells.clear();
        m_Filled.clear();
    }
    m_nBuffersMade = 0;
    m_nBuffersReused = 0;
    m_nBuffersRewritten = 0;
    m_nTrianglesRewritten = 0;
    m_vActiveBuffers.clear();
    // With rewriting in place the shared buffer is filled at the end of the
    // walk from the triangles gathered for it, and an update pass keeps the
    // buffer it had while that buffer is still as it was filled.
    m_bGatherShared = m_bRewriteInPlace && m_bKeepSharedBuffer && m_pManager != nullptr && m_pAppender != nullptr &&
                      m_pMesh != nullptr;
    m_vSharedTriangles.clear();
    m_vSharedFlags.clear();
    m_vSharedSpanEnds.clear();
    // The shared buffer lives under key 0. It is kept only if the manager still returns the same
    // buffer and its timestamp and vertex count are those recorded at the last fill. Whether it
    // can replace records is not asked here, since a buffer with no changed triangles can stay
    // even if it cannot; FinishSharedBuffer asks when a record has to change.
    m_bSharedKept = m_bGatherShared && m_bUpdate && m_pSharedBuffer != nullptr &&
                    m_pManager->GetBuffer(0, false) == m_pSharedBuffer && m_SharedRecord.pBuffer == m_pSharedBuffer &&
                    m_pSharedBuffer->GetTimestamp() == m_SharedRecord.nTimestamp &&
                    static_cast<size_t>(m_pSharedBuffer->GetVertexCount()) == 3 * m_SharedRecord.vTriangles.size();
    if (!m_bSharedKept) {
        m_SharedRecord = FilledBufferRecord();
        m_vSharedSpans.clear();
        if (m_pSharedBuffer != nullptr) {
            if (m_pManager != nullptr) {
                m_pManager->ReleaseBuffer(0);
            }
            m_pSharedBuffer = nullptr;
        }
        if (m_pManager != nullptr) {
            m_pSharedBuffer = m_pManager->GetBuffer(0, true);
        }
    }
    // Counted as made for now; FinishSharedBuffer moves the count to reused if the buffer turns
    // out to be kept.
    ++m_nBuffersMade;
    // It goes in before any node buffer, and RefillSharedBuffer relies on finding it at the front.
    if (m_pSharedBuffer != nullptr) {
        m_vActiveBuffers.push_back(m_pSharedBuffer);
    }
}

bool BufferedDecompositionOctreeTraversal::VisitNode(IMeshOctree::OctreeNode* pNode,
                                                    IMeshOctree::OctreeNode* /*pParent*/)
{
    // The triangles gathered since the last node were that node's own.
    CloseSharedSpan();
    // Reset at each node, since the previous one may have been a cut cell. The node's own
    // triangles go to the shared buffer unless TargetCutCell redirects them or has them skipped.
    m_pOwnTarget = m_pSharedBuffer;
    m_bSkipOwn = false;
    if (!m_bUpdate) {
        return ProcessNode(pNode, false, false);
    }
    const bool bMeets = BoxesOverlap(pNode->Bounds, m_UpdateBox);
    const uint64_t nKey = NodeBufferKey(pNode);
    IVertex3Buffer* pExisting = m_pManager != nullptr ? m_pManager->GetBuffer(nKey, false) : nullptr;
    // Nothing in this cell changed, so its buffer is taken over as it is and the subtree is not
    // walked.
    if (pExisting != nullptr && !bMeets) {
        m_vActiveBuffers.push_back(pExisting);
        ++m_nBuffersReused;
        return false;
    }
    // The cell's own triangles are still in its buffer, but its children have buffers of their
    // own, so the walk must go on for those to become active again.
    if (!bMeets && pExisting == nullptr && m_CutCells.count(pNode) != 0) {
        TargetCutCell(pNode, false);
        return true;
    }
    if (!bMeets && pExisting == nullptr && pNode->nSubtreeTris < m_nMaxTrianglesPerBuffer) {
        // The rest of a released buffer's cell (only a cut makes one); any
        // buffer below goes, so that no triangle is in two.
        return ProcessNode(pNode, true, true);
    }
    if (pExisting != nullptr && bMeets) {
        // The release pass frees every buffer whose node meets the box, but
        // for those it kept to be rewritten in place.
        lgASSERT(m_bRewriteInPlace);
        // A cell the smaller limit cuts is cut, as it would be without the
        // rewrite: rewriting keeps it whole and tests every triangle of it on
        // every frame, where its cut buffers away from the box are kept.
        const bool bCut = m_nMaxTrianglesPerRebuiltBuffer > 0 &&
                          pNode->nSubtreeTris >= m_nMaxTrianglesPerRebuiltBuffer && pNode->pChildren.Mask() != 0;
        // Declared out here so that the triangles gathered by a failed rewrite are still available
        // to ProcessNode below.
        StoreToBufferOctreeTraversal collected;
        if (m_bRewriteInPlace && !bCut && RewriteInPlace(pNode, pExisting, collected)) {
            m_vActiveBuffers.push_back(pExisting);
            ++m_nBuffersReused;
            ++m_nBuffersRewritten;
            return false;
        }
        m_Filled.erase(nKey);
        m_pManager->ReleaseBuffer(nKey);
        // The triangles the rewrite gathered (if it got that far) are the
        // node's: the rebuild takes them instead of walking the cell again.
        m_pCollected = collected.m_pNode == pNode ? &collected : nullptr;
        const bool bDescend = ProcessNode(pNode, false, true);
        m_pCollected = nullptr;
        return bDescend;
    }
    // Buffers below may have to go too. If edits bring a cell from 1005 triangles to 995 under a
    // limit of 1000, it now fits one buffer, while children outside the box still have theirs from
    // the last pass.
    if (bMeets) {
        return ProcessNode(pNode, false, true);
    }
    // A large node away from the box is still entered: the active list was emptied in Begin, and
    // each kept buffer further down has to be added again.
    return true;
}

// Returns true when the node is to be cut and the walk goes on into its children, false when its
// subtree has been dealt with here. bForce skips the limit test, and bReleaseBelow first removes
// buffers left in the subtree by earlier passes.
bool BufferedDecompositionOctreeTraversal::ProcessNode(IMeshOctree::OctreeNode* pNode, bool bForce,
                                                      bool bReleaseBelow)
{
    if (!bForce) {
        // A cell being rebuilt under the smaller limit is cut no further than
        // its leaves: a leaf's triangles stay in one buffer.
        const bool bSmaller = m_bUpdate && m_nMaxTrianglesPerRebuiltBuffer > 0;
        const uint32_t nLimit = bSmaller ? m_nMaxTrianglesPerRebuiltBuffer : m_nMaxTrianglesPerBuffer;
        if (pNode->nSubtreeTris >= nLimit && !(bSmaller && pNode->pChildren.Mask() == 0)) {
            // The cell would fit one buffer under the usual limit and is cut just for this edit.
            // With limits 1000 and 200, an inner node of 600 triangles comes here and keeps its
            // own triangles out of the shared buffer, while a leaf of 600 is filled whole.
            if (bSmaller && pNode->nSubtreeTris < m_nMaxTrianglesPerBuffer) {
                m_CutCells.insert(pNode);
                TargetCutCell(pNode, true);
            } else if (m_CutCells.count(pNode) != 0) {
                TargetCutCell(pNode, true);
            }
            return true;
        }
    }
    // The cell is whole again, so the buffer with its own triangles must go, or they would be in
    // two active buffers.
    if (m_CutCells.erase(pNode) != 0 && m_pManager != nullptr) {
        m_pManager->ReleaseBuffer(CutCellBufferKey(pNode));
    }
    if (m_pManager == nullptr || m_pOctree == nullptr) {
        return false;
    }
    // This walk starts at pNode itself, so it has to run before GetBuffer creates the node's
    // buffer, which it would otherwise release.
    if (bReleaseBelow) {
        ReleaseBuffersOctreeTraversal release;
        release.m_pMesh = m_pMesh;
        release.m_pManager = m_pManager;
        release.m_pCutCells = &m_CutCells;
        release.m_pFilled = &m_Filled;
        m_pOctree->DoTraversal(release, pNode);
    }

    const Clock::time_point storageStart = Clock::now();
    IVertex3Buffer* pBuffer = m_pManager->GetBuffer(NodeBufferKey(pNode), true);
    if (m_pAppender != nullptr) {
        m_pAppender->SetTargetBuffer(pBuffer);
    }

    StoreToBufferOctreeTraversal store;
    store.m_pMesh = m_pMesh;
    store.m_Filter = m_Filter;
    store.m_pBuffer = pBuffer;
    store.m_pAppender = m_pAppender;
    store.m_pNode = pNode;
    store.m_pManager = m_pManager;
    // Same node, mesh and filter as the walk in RewriteInPlace, so its result is moved over
    // instead of being gathered again. The pointer is cleared because the vectors it leads to are
    // now empty.
    if (m_pCollected != nullptr && m_pCollected->m_pNode == pNode) {
        store.m_vTriangles.swap(m_pCollected->m_vTriangles);
        store.m_vFlags.swap(m_pCollected->m_vFlags);
        m_pCollected = nullptr;
    } else {
        m_pOctree->DoTraversal(store, pNode);
    }

    const Clock::time_point appenderStart = Clock::now();
    AppendStoredTriangles(store);
    s_fAppenderSeconds += SecondsSince(appenderStart);
    // storageStart lies before appenderStart, so the storage time includes the appender time and
    // the two must not be added together.
    s_fStorageSeconds += SecondsSince(storageStart);

    // Full passes leave no records. The first update that meets a cell therefore rebuilds its
    // buffer, and a later one can rewrite it. The timestamp is read after the fill, and the
    // vectors are swapped out only once they have been appended.
    if (m_bRewriteInPlace && m_bUpdate && pBuffer != nullptr && m_pAppender != nullptr) {
        FilledBufferRecord& record = m_Filled[NodeBufferKey(pNode)];
        record.pBuffer = pBuffer;
        record.nTimestamp = pBuffer->GetTimestamp();
        record.vTriangles.swap(store.m_vTriangles);
        record.vFlags.swap(store.m_vFlags);
    }
    if (pBuffer != nullptr) {
        m_vActiveBuffers.push_back(pBuffer);
    }
    ++m_nBuffersMade;
    return false;
}

void BufferedDecompositionOctreeTraversal::AppendStoredTriangles(StoreToBufferOctreeTraversal& store)
{
    if (store.m_pAppender == nullptr) {
        return;
    }
    if (store.m_pBuffer != nullptr) {
        // Three vertices for each triangle: 250 triangles reserve 750.
        store.m_pBuffer->Reserve(static_cast<uint32_t>(3 * store.m_vTriangles.size()));
    }
    for (size_t i = 0; i < store.m_vTriangles.size(); ++i) {
        const bool bFlag = store.m_vFlags[i] != 0;
        store.m_pAppender->AppendFlaggedTriangle(store.m_vTriangles[i], store.m_pBuffer, &bFlag);
    }
}

// Gathers the cell's triangles again and, if they are those of the record, replaces just the
// vertex records of triangles meeting the update box. On false the caller must release the buffer
// and rebuild it; store then holds the gathered triangles if the walk was reached.
bool BufferedDecompositionOctreeTraversal::RewriteInPlace(IMeshOctree::OctreeNode* pNode, IVertex3Buffer* pBuffer,
                                                          StoreToBufferOctreeTraversal& store)
{
    if (m_pAppender == nullptr || m_pMesh == nullptr || m_pOctree == nullptr) {
        return false;
    }
    const auto it = m_Filled.find(NodeBufferKey(pNode));
    if (it == m_Filled.end() || !it->second.Matches(pBuffer)) {
        return false;
    }
    FilledBufferRecord& record = it->second;
    const Clock::time_point storageStart = Clock::now();
    store.m_pMesh = m_pMesh;
    store.m_Filter = m_Filter;
    store.m_pNode = pNode;
    store.m_pManager = m_pManager;
    m_pOctree->DoTraversal(store, pNode);
    // The comparison includes the order, because a triangle's position gives the place of its
    // records. The same triangles in another order would be written over each other's vertices.
    if (store.m_vTriangles != record.vTriangles || store.m_vFlags != record.vFlags) {
        return false;
    }
    int nRewritten = 0;
    for (size_t i = 0; i < record.vTriangles.size(); ++i) {
        const unsigned tID = record.vTriangles[i];
        if (!TriangleMeetsBox(*m_pMesh, tID, m_UpdateBox)) {
            continue;
        }
        const bool bFlag = record.vFlags[i] != 0;
        // Triangle 12 of the record starts at vertex 36. If a replacement fails part way, earlier
        // ones have already been written, which does no harm because the caller discards the
        // buffer.
        if (!m_pAppender->ReplaceTriangle(tID, pBuffer, static_cast<uint32_t>(3 * i), &bFlag)) {
            return false;
        }
        ++nRewritten;
    }
    pBuffer->EndReplace();
    // Taken after the last write, so that Matches recognises the buffer in the next update.
    record.nTimestamp = pBuffer->GetTimestamp();
    m_nTrianglesRewritten += nRewritten;
    s_fStorageSeconds += SecondsSince(storageStart);
    return true;
}

// Receives the triangles stored in a node that was cut, since subtrees that fit a buffer are
// gathered by ProcessNode. The target is the one VisitNode or TargetCutCell chose for the current
// node.
void BufferedDecompositionOctreeTraversal::VisitTriangle(unsigned tID)
{
    bool bFlag = false;
    if (m_bSkipOwn || !m_Filter.Take(tID, bFlag) || m_pAppender == nullptr) {
        return;
    }
    IVertex3Buffer* pTarget = m_pOwnTarget != nullptr ? m_pOwnTarget : m_pSharedBuffer;
    // Shared triangles are held back until End, when the complete list can be compared with what
    // the kept buffer already contains.
    if (m_bGatherShared && pTarget == m_pSharedBuffer) {
        m_vSharedTriangles.push_back(tID);
        m_vSharedFlags.push_back(bFlag ? 1 : 0);
        return;
    }
    // Set again for each triangle, because ProcessNode points the appender at other buffers
    // between one node's triangles and the next.
    m_pAppender->SetTargetBuffer(pTarget);
    m_pAppender->AppendFlaggedTriangle(tID, pTarget, &bFlag);
}

// Chooses where a cut cell's own triangles go. An existing buffer is kept unless bRebuild is set;
// if there is none, one is created even without bRebuild.
void BufferedDecompositionOctreeTraversal::TargetCutCell(IMeshOctree::OctreeNode* pNode, bool bRebuild)
{
    if (m_pManager == nullptr) {
        return;
    }
    const uint64_t nKey = CutCellBufferKey(pNode);
    IVertex3Buffer* pBuffer = m_pManager->GetBuffer(nKey, false);
    if (pBuffer != nullptr && !bRebuild) {
        m_vActiveBuffers.push_back(pBuffer);
        ++m_nBuffersReused;
        // The kept buffer already holds these triangles, and appending them again would double
        // them.
        m_bSkipOwn = true;
        return;
    }
    if (pBuffer != nullptr) {
        m_pManager->ReleaseBuffer(nKey);
    }
    m_pOwnTarget = m_pManager->GetBuffer(nKey, true);
    if (m_pOwnTarget != nullptr) {
        m_vActiveBuffers.push_back(m_pOwnTarget);
        ++m_nBuffersMade;
    }
}

bool BufferedDecompositionOctreeTraversal::End()
{
    if (m_bGatherShared) {
        FinishSharedBuffer();
    }
    // The flags last for a single pass. With m_bUpdate cleared, the next pass is a full one unless
    // UpdateBuffers sets it again.
    m_bGatherShared = false;
    m_bSharedKept = false;
    m_bUpdate = false;
    return true;
}

void BufferedDecompositionOctreeTraversal::FinishSharedBuffer()
{
    if (m_pSharedBuffer == nullptr) {
        return;
    }
    // No node follows the last one to close its run, so it is closed here.
    CloseSharedSpan();
    if (!m_bSharedKept || m_vSharedTriangles != m_SharedRecord.vTriangles || m_vSharedFlags != m_SharedRecord.vFlags) {
        RefillSharedBuffer();
        return;
    }
    // The same triangles in the same order: the kept buffer counts as reused,
    // and only the records of the triangles the update box meets change.
    --m_nBuffersMade;
    ++m_nBuffersReused;
    const Clock::time_point storageStart = Clock::now();
    const bool bCanReplace = m_pSharedBuffer->CanReplaceVertices();
    int nRewritten = 0;
    for (size_t i = 0; i < m_vSharedTriangles.size(); ++i) {
        const unsigned tID = m_vSharedTriangles[i];
        if (!TriangleMeetsBox(*m_pMesh, tID, m_UpdateBox)) {
            continue;
        }
        const bool bFlag = m_vSharedFlags[i] != 0;
        if (!bCanReplace || !m_pAppender->ReplaceTriangle(tID, m_pSharedBuffer, static_cast<uint32_t>(3 * i), &bFlag)) {
            // A record that cannot be written where it is (the buffer was
            // compiled, or the triangle's material moved it): filled afresh.
            ++m_nBuffersMade;
            --m_nBuffersReused;
            RefillSharedBuffer();
            return;
        }
        ++nRewritten;
    }
    // With nothing rewritten the buffer was not touched, and the recorded timestamp still holds.
    if (nRewritten > 0) {
        m_pSharedBuffer->EndReplace();
        m_SharedRecord.nTimestamp = m_pSharedBuffer->GetTimestamp();
        ++m_nBuffersRewritten;
        m_nTrianglesRewritten += nRewritten;
    }
    // The triangle order can be unchanged while the nodes divide it differently, for instance
    // after a cell is split. Ends of 10 and 25 triangles match spans that end at vertices 30 and
    // 75.
    bool bSameRuns = m_vSharedSpans.size() == m_vSharedSpanEnds.size();
    for (size_t i = 0; bSameRuns && i < m_vSharedSpans.size(); ++i) {
        bSameRuns = m_vSharedSpans[i].nFirstVertex + m_vSharedSpans[i].nVertexCount == 3 * m_vSharedSpanEnds[i];
    }
    // Rewritten triangles may have moved, so the spans' boxes are measured again even when the
    // runs are the same.
    if (nRewritten > 0 || !bSameRuns) {
        MakeSharedSpans();
    }
    s_fStorageSeconds += SecondsSince(storageStart);
}

void BufferedDecompositionOctreeTraversal::CloseSharedSpan()
{
    if (!m_bGatherShared) {
        return;
    }
    const uint32_t nGathered = static_cast<uint32_t>(m_vSharedTriangles.size());
    const uint32_t nStart = m_vSharedSpanEnds.empty() ? 0u : m_vSharedSpanEnds.back();
    // Ends are running totals, and a node that added nothing gets none, so no span is empty. Ten
    // triangles, then a node without any, then fifteen more give the ends 10 and 25.
    if (nGathered > nStart) {
        m_vSharedSpanEnds.push_back(nGathered);
    }
}

// Reads the triangles from m_vSharedTriangles, so it has to run before RefillSharedBuffer swaps
// that list into the record.
void BufferedDecompositionOctreeTraversal::MakeSharedSpans()
{
    m_vSharedSpans.clear();
    uint32_t nBegin = 0;
    for (const uint32_t nEnd : m_vSharedSpanEnds) {
        SharedBufferSpan span;
        span.nFirstVertex = 3 * nBegin;
        span.nVertexCount = 3 * (nEnd - nBegin);
        // Starts inverted, so that the first corner sets both Min and Max on each axis.
        span.Bounds = Wm4::AxisAlignedBox3f(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
        for (uint32_t i = nBegin; i < nEnd; ++i) {
            Wm4::Vector3f v[3];
            m_pMesh->GetTriVertices(m_vSharedTriangles[i], v);
            for (const Wm4::Vector3f& p : v) {
                for (int k = 0; k < 3; ++k) {
                    span.Bounds.Min[k] = std::min(span.Bounds.Min[k], p[k]);
                    span.Bounds.Max[k] = std::max(span.Bounds.Max[k], p[k]);
                }
            }
        }
        m_vSharedSpans.push_back(span);
        nBegin = nEnd;
    }
}

const std::vector<SharedBufferSpan>* BufferedDecompositionOctreeTraversal::GetSharedBufferSpans(
    const IVertex3Buffer* pBuffer) const
{
    // The spans describe the buffer only as it was last filled or rewritten; if anything has
    // written to it since, the timestamp or the vertex count gives that away and null is returned.
    if (pBuffer == nullptr || pBuffer != m_pSharedBuffer || m_SharedRecord.pBuffer != pBuffer ||
        pBuffer->GetTimestamp() != m_SharedRecord.nTimestamp ||
        static_cast<size_t>(pBuffer->GetVertexCount()) != 3 * m_SharedRecord.vTriangles.size()) {
        return nullptr;
    }
    // Points at the member itself, so the contents hold only until the next pass or ForgetBuffers.
    return &m_vSharedSpans;
}

void BufferedDecompositionOctreeTraversal::RefillSharedBuffer()
{
    // When the buffer was not kept, Begin has already created a fresh one and this step is
    // skipped.
    if (m_bSharedKept) {
        // The kept buffer no longer holds what the shared buffer must: a
        // fresh one takes its place at the head of the active list.
        m_pManager->ReleaseBuffer(0);
        IVertex3Buffer* pFresh = m_pManager->GetBuffer(0, true);
        if (!m_vActiveBuffers.empty() && m_vActiveBuffers.front() == m_pSharedBuffer) {
            if (pFresh != nullptr) {
                m_vActiveBuffers.front() = pFresh;
            } else {
                m_vActiveBuffers.erase(m_vActiveBuffers.begin());
            }
        }
        m_pSharedBuffer = pFresh;
        m_bSharedKept = false;
    }
    m_SharedRecord = FilledBufferRecord();
    if (m_pSharedBuffer == nullptr) {
        return;
    }
    const Clock::time_point storageStart = Clock::now();
    // (A fresh buffer may have the address of the one released: the
    // appender forgets what it knew of that one.)
    m_pAppender->SetTargetBuffer(nullptr);
    m_pAppender->SetTargetBuffer(m_pSharedBuffer);
    m_pSharedBuffer->Reserve(static_cast<uint32_t>(3 * m_vSharedTriangles.size()));
    for (size_t i = 0; i < m_vSharedTriangles.size(); ++i) {
        const bool bFlag = m_vSharedFlags[i] != 0;
        m_pAppender->AppendFlaggedTriangle(m_vSharedTriangles[i], m_pSharedBuffer, &bFlag);
    }
    // Must come before the swaps below, which take away the triangle list the spans are measured
    // from.
    MakeSharedSpans();
    m_SharedRecord.pBuffer = m_pSharedBuffer;
    m_SharedRecord.nTimestamp = m_pSharedBuffer->GetTimestamp();
    m_SharedRecord.vTriangles.swap(m_vSharedTriangles);
    m_SharedRecord.vFlags.swap(m_vSharedFlags);
    m_vSharedTriangles.clear();
    m_vSharedFlags.clear();
    s_fStorageSeconds += SecondsSince(storageStart);
}

void BufferedDecompositionOctreeTraversal::RemoveActiveBuffer(const IVertex3Buffer* pBuffer)
{
    if (pBuffer == nullptr) {
        return;
    }
    // Keeps the order of the others, so the shared buffer stays first. The pointer is only
    // compared, never followed, and may belong to a buffer already released.
    m_vActiveBuffers.erase(std::remove(m_vActiveBuffers.begin(), m_vActiveBuffers.end(), pBuffer),
                           m_vActiveBuffers.end());
}

// Drops the pointers and records without releasing anything; the caller has released the buffers
// or is changing the manager. Clearing m_pSharedBuffer also keeps the next Begin from treating an
// old buffer as its own.
void BufferedDecompositionOctreeTraversal::ForgetBuffers()
{
    m_CutCells.clear();
    m_Filled.clear();
    m_SharedRecord = FilledBufferRecord();
    m_vSharedSpans.clear();
    m_vActiveBuffers.clear();
    m_pSharedBuffer = nullptr;
}

}  // namespace xgm
