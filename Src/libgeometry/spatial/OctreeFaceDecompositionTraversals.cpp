#include "spatial/OctreeFaceDecompositionTraversals.h"

#include <algorithm>
#include <chrono>

#include "base/BitSet.h"
#include "base/DebugAssert.h"

namespace xgm {

namespace {

using Clock = std::chrono::steady_clock;

double s_fStorageSeconds = 0.0;
double s_fAppenderSeconds = 0.0;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool BoxesOverlap(const Wm4::AxisAlignedBox3f& a, const Wm4::AxisAlignedBox3f& b)
{
    for (int k = 0; k < 3; ++k) {
        if (a.Min[k] > b.Max[k] || b.Min[k] > a.Max[k]) {
            return false;
        }
    }
    return true;
}

}  // namespace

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

bool DecompositionFilter::Take(unsigned tID, bool& bFlag) const
{
    bFlag = false;
    if (pSet == nullptr) {
        return true;
    }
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
    m_vTriangles.push_back(tID);
    m_vFlags.push_back(bFlag ? 1 : 0);
}

// ---- ReleaseBuffersOctreeTraversal ------------------------------------------------------

ReleaseBuffersOctreeTraversal::~ReleaseBuffersOctreeTraversal() = default;

bool ReleaseBuffersOctreeTraversal::VisitNode(IMeshOctree::OctreeNode* pNode, IMeshOctree::OctreeNode* /*pParent*/)
{
    if (m_bUseBox && !BoxesOverlap(pNode->Bounds, m_Box)) {
        return false;
    }
    if (m_pManager == nullptr) {
        return true;
    }
    if (m_pCutCells != nullptr && m_pCutCells->erase(pNode) != 0) {
        m_pManager->ReleaseBuffer(CutCellBufferKey(pNode));
    }
    const uint64_t nKey = NodeBufferKey(pNode);
    if (m_pManager->GetBuffer(nKey, false) != nullptr) {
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
    if (!m_bUpdate) {
        m_CutCells.clear();
    }
    m_nBuffersMade = 0;
    m_nBuffersReused = 0;
    m_vActiveBuffers.clear();
    if (m_pSharedBuffer != nullptr) {
        if (m_pManager != nullptr) {
            m_pManager->ReleaseBuffer(0);
        }
        m_pSharedBuffer = nullptr;
    }
    if (m_pManager != nullptr) {
        m_pSharedBuffer = m_pManager->GetBuffer(0, true);
    }
    ++m_nBuffersMade;
    if (m_pSharedBuffer != nullptr) {
        m_vActiveBuffers.push_back(m_pSharedBuffer);
    }
}

bool BufferedDecompositionOctreeTraversal::VisitNode(IMeshOctree::OctreeNode* pNode,
                                                    IMeshOctree::OctreeNode* /*pParent*/)
{
    m_pOwnTarget = m_pSharedBuffer;
    m_bSkipOwn = false;
    if (!m_bUpdate) {
        return ProcessNode(pNode, false, false);
    }
    const bool bMeets = BoxesOverlap(pNode->Bounds, m_UpdateBox);
    const uint64_t nKey = NodeBufferKey(pNode);
    IVertex3Buffer* pExisting = m_pManager != nullptr ? m_pManager->GetBuffer(nKey, false) : nullptr;
    if (pExisting != nullptr && !bMeets) {
        m_vActiveBuffers.push_back(pExisting);
        ++m_nBuffersReused;
        return false;
    }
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
        // The release pass frees every buffer whose node meets the box.
        lgASSERT(false);
        m_pManager->ReleaseBuffer(nKey);
        return ProcessNode(pNode, false, true);
    }
    if (bMeets) {
        return ProcessNode(pNode, false, true);
    }
    return true;
}

bool BufferedDecompositionOctreeTraversal::ProcessNode(IMeshOctree::OctreeNode* pNode, bool bForce,
                                                      bool bReleaseBelow)
{
    if (!bForce) {
        // A cell being rebuilt under the smaller limit is cut no further than
        // its leaves: a leaf's triangles stay in one buffer.
        const bool bSmaller = m_bUpdate && m_nMaxTrianglesPerRebuiltBuffer > 0;
        const uint32_t nLimit = bSmaller ? m_nMaxTrianglesPerRebuiltBuffer : m_nMaxTrianglesPerBuffer;
        if (pNode->nSubtreeTris >= nLimit && !(bSmaller && pNode->pChildren.Mask() == 0)) {
            if (bSmaller && pNode->nSubtreeTris < m_nMaxTrianglesPerBuffer) {
                m_CutCells.insert(pNode);
                TargetCutCell(pNode, true);
            } else if (m_CutCells.count(pNode) != 0) {
                TargetCutCell(pNode, true);
            }
            return true;
        }
    }
    if (m_CutCells.erase(pNode) != 0 && m_pManager != nullptr) {
        m_pManager->ReleaseBuffer(CutCellBufferKey(pNode));
    }
    if (m_pManager == nullptr || m_pOctree == nullptr) {
        return false;
    }
    if (bReleaseBelow) {
        ReleaseBuffersOctreeTraversal release;
        release.m_pMesh = m_pMesh;
        release.m_pManager = m_pManager;
        release.m_pCutCells = &m_CutCells;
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
    m_pOctree->DoTraversal(store, pNode);

    const Clock::time_point appenderStart = Clock::now();
    AppendStoredTriangles(store);
    s_fAppenderSeconds += SecondsSince(appenderStart);
    s_fStorageSeconds += SecondsSince(storageStart);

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
        store.m_pBuffer->Reserve(static_cast<uint32_t>(3 * store.m_vTriangles.size()));
    }
    for (size_t i = 0; i < store.m_vTriangles.size(); ++i) {
        const bool bFlag = store.m_vFlags[i] != 0;
        store.m_pAppender->AppendFlaggedTriangle(store.m_vTriangles[i], store.m_pBuffer, &bFlag);
    }
}

void BufferedDecompositionOctreeTraversal::VisitTriangle(unsigned tID)
{
    bool bFlag = false;
    if (m_bSkipOwn || !m_Filter.Take(tID, bFlag) || m_pAppender == nullptr) {
        return;
    }
    IVertex3Buffer* pTarget = m_pOwnTarget != nullptr ? m_pOwnTarget : m_pSharedBuffer;
    m_pAppender->SetTargetBuffer(pTarget);
    m_pAppender->AppendFlaggedTriangle(tID, pTarget, &bFlag);
}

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
    m_bUpdate = false;
    return true;
}

void BufferedDecompositionOctreeTraversal::RemoveActiveBuffer(const IVertex3Buffer* pBuffer)
{
    if (pBuffer == nullptr) {
        return;
    }
    m_vActiveBuffers.erase(std::remove(m_vActiveBuffers.begin(), m_vActiveBuffers.end(), pBuffer),
                           m_vActiveBuffers.end());
}

void BufferedDecompositionOctreeTraversal::ForgetBuffers()
{
    m_CutCells.clear();
    m_vActiveBuffers.clear();
    m_pSharedBuffer = nullptr;
}

}  // namespace xgm
