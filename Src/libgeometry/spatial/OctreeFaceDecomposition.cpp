/*
 * Owns or borrows the buffer manager and the appender, holds the state of the cutting pass and
 * runs that pass over the octree. Changing the octree, manager, appender, limit or filter marks
 * the buffers invalid, and PrepareTraversal copies the settings into one long-lived traversal
 * object just before a pass. ValidateBuffers discards every buffer and cuts afresh, while
 * UpdateBuffers first walks the octree to release what the changed box meets and then walks it
 * again to fill the gaps. Between passes the octree's release signal takes out the buffers of
 * nodes that disappear.
 */
#include "spatial/OctreeFaceDecomposition.h"

#include <chrono>

#include "platform/DebugOutput.h"
#include "spatial/InternalBufferAppender.h"
#include "spatial/InternalVertex3Buffer.h"
#include "spatial/OctreeFaceDecompositionTraversals.h"

namespace xgm {

namespace {

using Clock = std::chrono::steady_clock;

// Whether the walk has anything to cut: an octree over an empty mesh is a
// single empty root (or no root at all).
bool HasFiledTriangles(const IMeshOctree* pOctree)
{
    const IMeshOctree::OctreeNode* pRoot = pOctree->GetRoot();
    return pRoot != nullptr && !IMeshOctree::IsEmptyLeaf(pRoot);
}

}  // namespace

OctreeFaceDecomposition::OctreeFaceDecomposition()
    : m_pMesh(nullptr),
      m_pOctree(nullptr),
      m_pFilterTriangles(nullptr),
      m_bFlagSetTriangles(false),
      m_bKeepFlagged(0),
      m_nMaxTrianglesPerBuffer(1000),
      m_pBufferManager(new InternalVertex3BufferManager()),
      m_bOwnsBufferManager(true),
      m_bBuffersValid(false),
      m_pTraversal(nullptr),
      m_pAppender(new InternalBufferAppender()),
      m_bOwnsAppender(true)
{
}

OctreeFaceDecomposition::~OctreeFaceDecomposition()
{
    // Disconnects the release signal first: its slot captures this and reaches the manager, the
    // appender and the traversal, which are deleted next.
    SetOctree(nullptr);
    delete m_pTraversal;
    m_pTraversal = nullptr;
    if (m_bOwnsBufferManager) {
        delete m_pBufferManager;
    }
    if (m_bOwnsAppender) {
        delete m_pAppender;
    }
}

void OctreeFaceDecomposition::Initialize(const VFTriangleMesh* pMesh, IMeshOctree* pOctree)
{
    m_pMesh = pMesh;
    m_pFilterTriangles = nullptr;
    // An installed appender can be owned too, so ownership alone does not show that it is the
    // internal one. The cast does, and only that type is given the mesh here.
    if (m_bOwnsAppender) {
        if (InternalBufferAppender* pOwn = dynamic_cast<InternalBufferAppender*>(m_pAppender)) {
            pOwn->SetMesh(pMesh);
        }
    }
    // SetOctree also drops the traversal, so the next pass starts with the new mesh and no records
    // of buffers filled from the old one.
    SetOctree(pOctree);
}

void OctreeFaceDecomposition::SetOctree(IMeshOctree* pOctree)
{
    m_NodeReleasedConnection.Disconnect();
    m_pOctree = pOctree;
    m_bBuffersValid = false;
    // The traversal remembers nodes and buffers of the previous octree, so it goes as a whole.
    // While it is null, UpdateBuffers falls back to a full validation, which releases whatever the
    // manager still holds.
    delete m_pTraversal;
    m_pTraversal = nullptr;
    if (pOctree != nullptr) {
        m_NodeReleasedConnection = pOctree->m_NodeReleasedSignal.Connect(
            [this](const IMeshOctree::OctreeNode* pNode) { OnOctreeNodeRemoved(pNode); });
    }
}

void OctreeFaceDecomposition::SetBufferManager(IVertex3BufferManager* pManager, bool bTakeOwnership)
{
    // Installing the same manager again changes just the ownership; deleting it here would leave
    // m_pBufferManager pointing at freed memory.
    if (m_bOwnsBufferManager && m_pBufferManager != pManager) {
        delete m_pBufferManager;
    }
    m_pBufferManager = pManager;
    m_bOwnsBufferManager = bTakeOwnership;
    m_bBuffersValid = false;
    if (m_pTraversal != nullptr) {
        // The traversal's shared buffer, fill records and active list all refer to the previous
        // manager's buffers. ForgetBuffers drops the pointers without following them, which
        // matters because that manager may be deleted by now.
        m_pTraversal->ForgetBuffers();
        m_pTraversal->m_pManager = pManager;
    }
}

void OctreeFaceDecomposition::SetBufferAppender(IBufferAppender* pAppender, bool bTakeOwnership)
{
    if (m_bOwnsAppender && m_pAppender != pAppender) {
        delete m_pAppender;
    }
    m_pAppender = pAppender;
    m_bOwnsAppender = bTakeOwnership;
    m_bBuffersValid = false;
    if (m_pTraversal != nullptr) {
        m_pTraversal->m_pAppender = pAppender;
    }
}

void OctreeFaceDecomposition::SetMaxTrianglesPerBuffer(uint32_t nMax)
{
    m_nMaxTrianglesPerBuffer = nMax;
    m_bBuffersValid = false;
}

void OctreeFaceDecomposition::SetTriangleFilter(const BitSet* pSet, bool bFlagSetTriangles, bool bKeepFlagged)
{
    m_pFilterTriangles = pSet;
    m_bFlagSetTriangles = bFlagSetTriangles;
    m_bKeepFlagged = bKeepFlagged ? 1 : 0;
    m_bBuffersValid = false;
}

void OctreeFaceDecomposition::PrepareTraversal()
{
    if (m_pTraversal == nullptr) {
        m_pTraversal = new BufferedDecompositionOctreeTraversal();
    }
    m_pTraversal->m_pManager = m_pBufferManager;
    m_pTraversal->m_pAppender = m_pAppender;
    m_pTraversal->m_pMesh = m_pMesh;
    m_pTraversal->m_pOctree = m_pOctree;
    m_pTraversal->m_nMaxTrianglesPerBuffer = m_nMaxTrianglesPerBuffer;
    m_pTraversal->m_bRewriteInPlace = m_bRewriteInPlace;
    m_pTraversal->m_bKeepSharedBuffer = m_bKeepSharedBuffer;
    // A null filter needs no copying: both kinds of pass clear the traversal's pSet when they end,
    // so it is still null here and Take accepts every triangle.
    if (m_pFilterTriangles != nullptr) {
        m_pTraversal->m_Filter.pSet = m_pFilterTriangles;
        m_pTraversal->m_Filter.bFlagSetTriangles = m_bFlagSetTriangles;
        m_pTraversal->m_Filter.nKeepFlagged = m_bKeepFlagged;
    }
}

void OctreeFaceDecomposition::ValidateBuffers()
{
    if (m_bBuffersValid) {
        return;
    }
    ResetDecompositionTimers();
    const Clock::time_point start = Clock::now();

    PrepareTraversal();
    if (m_pBufferManager != nullptr) {
        m_pBufferManager->ReleaseAllBuffers();
    }
    // Every buffer is gone with ReleaseAllBuffers, the shared one included.
    m_pTraversal->ForgetBuffers();
    // Begin zeroes these counts as well, but it does not run when there is nothing to cut, and the
    // message below would then print those of an earlier pass.
    m_pTraversal->m_nBuffersMade = 0;
    m_pTraversal->m_nBuffersReused = 0;

    if (m_pOctree != nullptr) {
        if (m_pOctree->IsEmpty()) {
            m_pOctree->Rebuild();
        }
        if (HasFiledTriangles(m_pOctree)) {
            m_pOctree->DoTraversal(*m_pTraversal);
        }
    }

    m_bBuffersValid = true;
    // The traversal outlives the pass, so it lets go of the filter set here. PrepareTraversal
    // copies the pointer again for the next pass while a filter is installed.
    m_pTraversal->m_Filter.pSet = nullptr;

    const double fElapsed = std::chrono::duration<double>(Clock::now() - start).count();
    DebugPrintf("[OctreeFaceDecomposition::ValidateBuffers] have %d buffers, took %fs  (storage part is %f, "
                "external %f)\n",
                m_pTraversal->m_nBuffersMade, fElapsed, GetDecompositionStorageSeconds(),
                GetDecompositionAppenderSeconds());
}

void OctreeFaceDecomposition::UpdateBuffers(const Wm4::AxisAlignedBox3f& changedBox, uint32_t nRebuiltMax)
{
    // With no traversal there is no earlier state to update. The flag is cleared because
    // ValidateBuffers returns at once while it is set.
    if (m_pTraversal == nullptr) {
        m_bBuffersValid = false;
        ValidateBuffers();
        return;
    }
    if (m_pOctree != nullptr && m_pOctree->IsEmpty()) {
        m_pOctree->Rebuild();
    }

    if (m_pOctree != nullptr && m_pOctree->GetRoot() != nullptr) {
        // This walk must finish before the cutting walk, which keeps any buffer it finds on a node
        // outside the box and expects those meeting the box to be gone or held for rewriting.
        // Handing over m_Filled lets a fill record go together with its buffer.
        ReleaseBuffersOctreeTraversal release;
        release.m_pMesh = m_pMesh;
        release.m_pManager = m_pBufferManager;
        release.m_bUseBox = true;
        release.m_Box = changedBox;
        release.m_pFilled = &m_pTraversal->m_Filled;
        release.m_bKeepReplaceable = m_bRewriteInPlace;
        m_pOctree->DoTraversal(release);
    }

    PrepareTraversal();
    m_pTraversal->m_UpdateBox = changedBox;
    m_pTraversal->m_bUpdate = true;
    // Zero means no smaller limit. With a usual limit of 1000, an nRebuiltMax of 200 is used as
    // 200, while 1000 or 1500 becomes 0.
    m_pTraversal->m_nMaxTrianglesPerRebuiltBuffer =
        nRebuiltMax > 0 && nRebuiltMax < m_nMaxTrianglesPerBuffer ? nRebuiltMax : 0;
    if (m_pOctree != nullptr && HasFiledTriangles(m_pOctree)) {
        m_pOctree->DoTraversal(*m_pTraversal);
    } else {
        // Nothing to cut: no buffers at all, as after a full validation.
        if (m_pBufferManager != nullptr) {
            m_pBufferManager->ReleaseAllBuffers();
        }
        m_pTraversal->ForgetBuffers();
        m_pTraversal->m_nBuffersMade = 0;
        m_pTraversal->m_nBuffersReused = 0;
        // End clears this flag after a walk. No walk ran here, and a flag left set would make the
        // next ValidateBuffers run as an update.
        m_pTraversal->m_bUpdate = false;
    }
    m_pTraversal->m_nMaxTrianglesPerRebuiltBuffer = 0;
    m_bBuffersValid = true;
    m_pTraversal->m_Filter.pSet = nullptr;

    DebugPrintf("[OctreeFaceDecomposition::UpdateBuffers] updated %d buffers, skipped %d\n",
                m_pTraversal->m_nBuffersMade, m_pTraversal->m_nBuffersReused);
}

void OctreeFaceDecomposition::ProcessActiveBuffers(IProcessBufferCallback& callback)
{
    if (m_pTraversal == nullptr) {
        return;
    }
    // The loop iterates the live list, so the callback must not start a pass or cause a node
    // release, either of which could change the list under it.
    for (IVertex3Buffer* pBuffer : m_pTraversal->m_vActiveBuffers) {
        callback.ProcessBuffer(pBuffer);
    }
}

void OctreeFaceDecomposition::OnOctreeNodeRemoved(const IMeshOctree::OctreeNode* pNode)
{
    if (m_pBufferManager == nullptr) {
        return;
    }
    // The appender may still have the buffer released below as its target, so it is detached
    // first.
    if (m_pAppender != nullptr) {
        m_pAppender->SetTargetBuffer(nullptr);
    }
    const uint64_t nKey = NodeBufferKey(pNode);
    // Looked up, without creating one, before the release, because the active list is searched by
    // this pointer afterwards.
    IVertex3Buffer* pBuffer = m_pBufferManager->GetBuffer(nKey, false);
    m_pBufferManager->ReleaseBuffer(nKey);
    if (m_pTraversal != nullptr) {
        m_pTraversal->m_Filled.erase(nKey);
        m_pTraversal->RemoveActiveBuffer(pBuffer);
        // A cut cell has a second buffer under its own key. The mark must go as well: a later node
        // could be allocated at the same address and be taken for a cut cell.
        if (m_pTraversal->m_CutCells.erase(pNode) != 0) {
            const uint64_t nCutKey = CutCellBufferKey(pNode);
            m_pTraversal->RemoveActiveBuffer(m_pBufferManager->GetBuffer(nCutKey, false));
            m_pBufferManager->ReleaseBuffer(nCutKey);
        }
    }
}

int OctreeFaceDecomposition::GetLastBuffersMade() const
{
    return m_pTraversal != nullptr ? m_pTraversal->m_nBuffersMade : 0;
}

int OctreeFaceDecomposition::GetLastBuffersReused() const
{
    return m_pTraversal != nullptr ? m_pTraversal->m_nBuffersReused : 0;
}

int OctreeFaceDecomposition::GetLastBuffersRewritten() const
{
    return m_pTraversal != nullptr ? m_pTraversal->m_nBuffersRewritten : 0;
}

int OctreeFaceDecomposition::GetLastTrianglesRewritten() const
{
    return m_pTraversal != nullptr ? m_pTraversal->m_nTrianglesRewritten : 0;
}

const std::vector<SharedBufferSpan>* OctreeFaceDecomposition::GetSharedBufferSpans(const IVertex3Buffer* pBuffer) const
{
    return m_pTraversal != nullptr ? m_pTraversal->GetSharedBufferSpans(pBuffer) : nullptr;
}

}  // namespace xgm
