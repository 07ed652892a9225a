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
    if (!bForce && pNode->nSubtreeTris >= m_nMaxTrianglesPerBuffer) {
        return true;
    }
    if (m_pManager == nullptr || m_pOctree == nullptr) {
        return false;
    }
    if (bReleaseBelow) {
        ReleaseBuffersOctreeTraversal release;
        release.m_pMesh = m_pMesh;
        release.m_pManager = m_pManager;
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
    for (size_t i = 0; i < store.m_vTriangles.size(); ++i) {
        const bool bFlag = store.m_vFlags[i] != 0;
        store.m_pAppender->AppendFlaggedTriangle(store.m_vTriangles[i], store.m_pBuffer, &bFlag);
    }
}

void BufferedDecompositionOctreeTraversal::VisitTriangle(unsigned tID)
{
    bool bFlag = false;
    if (!m_Filter.Take(tID, bFlag) || m_pAppender == nullptr) {
        return;
    }
    m_pAppender->SetTargetBuffer(m_pSharedBuffer);
    m_pAppender->AppendFlaggedTriangle(tID, m_pSharedBuffer, &bFlag);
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
    m_vActiveBuffers.clear();
    m_pSharedBuffer = nullptr;
}

}  // namespace xgm
