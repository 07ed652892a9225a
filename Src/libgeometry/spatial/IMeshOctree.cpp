#include "spatial/IMeshOctree.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cfloat>

#include "base/DebugAssert.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/IMesh.h"
#include "platform/DebugOutput.h"
#include "spatial/OctreeQueryLayout.h"

namespace xgm {

namespace {

using OctreeNode = IMeshOctree::OctreeNode;

constexpr float kDefaultRootScale = 4.0f;
constexpr int kDefaultMaxDepth = 12;
constexpr unsigned kNodeBlockSize = 455;
constexpr unsigned kTableBlockSize = 4096;
// Ids of new triangles arrive one after another; growing the table with some
// slack keeps a stream of them from resizing it each time.
constexpr size_t kTableSlack = 2048;
constexpr size_t kChangeListCount = 20;

Wm4::AxisAlignedBox3f EmptyBox()
{
    return Wm4::AxisAlignedBox3f(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
}

// A coordinate below the minimum replaces it, one above the maximum replaces
// it; a coordinate that is not a number changes nothing.
void GrowBox(Wm4::AxisAlignedBox3f& box, const Wm4::Vector3f& v)
{
    for (int k = 0; k < 3; ++k) {
        if (v[k] < box.Min[k]) {
            box.Min[k] = v[k];
        }
        if (v[k] > box.Max[k]) {
            box.Max[k] = v[k];
        }
    }
}

void GrowBox(Wm4::AxisAlignedBox3f& box, const Wm4::AxisAlignedBox3f& other)
{
    for (int k = 0; k < 3; ++k) {
        if (other.Min[k] < box.Min[k]) {
            box.Min[k] = other.Min[k];
        }
        if (other.Max[k] > box.Max[k]) {
            box.Max[k] = other.Max[k];
        }
    }
}

bool IsFinite(const Wm4::Vector3f& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// Centroid ((v0 + v1) + v2) * 0.33333334 and, per vertex, its Chebyshev
// distance from the centroid.
void CentroidAndRadii(const Wm4::Vector3f v[3], Wm4::Vector3f& vCentroid, float fRadius[3])
{
    vCentroid = ((v[0] + v[1]) + v[2]) * 0.33333334f;
    for (int k = 0; k < 3; ++k) {
        fRadius[k] = std::max(std::fabs(v[k][0] - vCentroid[0]),
                              std::max(std::fabs(v[k][1] - vCentroid[1]), std::fabs(v[k][2] - vCentroid[2])));
    }
}

// How far the triangle keeps clear of the cell's centre planes: the smallest
// of |d_k| - r_k, where d is the centroid's offset from the centre and vertex
// k's radius is paired with axis k.
float CentrePlaneClearance(const Wm4::Vector3f& vOffset, const float fRadius[3])
{
    return std::min(std::fabs(vOffset[0]) - fRadius[0],
                    std::min(std::fabs(vOffset[1]) - fRadius[1], std::fabs(vOffset[2]) - fRadius[2]));
}

// Octant of an offset from a cell centre; an offset of exactly 0 goes to the
// lower side.
int OffsetOctant(const Wm4::Vector3f& vOffset)
{
    return (vOffset[0] > 0.0f ? 1 : 0) | (vOffset[1] > 0.0f ? 2 : 0) | (vOffset[2] > 0.0f ? 4 : 0);
}

// Cube [c - h, c + h] around the centre of the box, h = fScale x its largest
// side; the side of the cube is (fScale x 2) x the largest side.
void RootCellAround(const Wm4::AxisAlignedBox3f& box, float fScale, Wm4::AxisAlignedBox3f& rootBox,
                    float& fRootSize)
{
    const float fMaxDim = BoxMaxDimension(box);
    const float fHalf = fScale * fMaxDim;
    const Wm4::Vector3f vCenter((box.Min[0] + box.Max[0]) * 0.5f, (box.Min[1] + box.Max[1]) * 0.5f,
                                (box.Min[2] + box.Max[2]) * 0.5f);
    for (int k = 0; k < 3; ++k) {
        rootBox.Min[k] = vCenter[k] - fHalf;
        rootBox.Max[k] = vCenter[k] + fHalf;
    }
    fRootSize = (fScale * 2.0f) * fMaxDim;
}

int DeepestDepth(const OctreeNode* pNode)
{
    int nDeepest = pNode->nDepth;
    for (const OctreeNode* pChild : pNode->pChildren) {
        if (pChild != nullptr) {
            nDeepest = std::max(nDeepest, DeepestDepth(pChild));
        }
    }
    return nDeepest;
}

// Gives a node that was re-attached at nOctant of pParent, and its whole
// subtree, the depth and cell coordinates of its new place.
void RenumberSubtree(OctreeNode* pNode, const OctreeNode* pParent, int nOctant)
{
    pNode->nDepth = pParent->nDepth + 1;
    pNode->nCellX = 2 * pParent->nCellX + (nOctant & 1);
    pNode->nCellY = 2 * pParent->nCellY + ((nOctant >> 1) & 1);
    pNode->nCellZ = 2 * pParent->nCellZ + ((nOctant >> 2) & 1);
    for (int o = 0; o < 8; ++o) {
        if (pNode->pChildren[o] != nullptr) {
            RenumberSubtree(pNode->pChildren[o], pNode, o);
        }
    }
}

template <class F>
void VisitPostOrder(OctreeNode* pNode, const F& visit)
{
    for (OctreeNode* pChild : pNode->pChildren) {
        if (pChild != nullptr) {
            VisitPostOrder(pChild, visit);
        }
    }
    visit(pNode);
}

// A triangle read for re-filing, with what the descent needs.
struct PendingTriangle
{
    unsigned tID;
    bool bDisplaced;
    Wm4::Vector3f v[3];
    Wm4::Vector3f vCentroid;
    float fRadius[3];
};

}  // namespace

IMeshOctree::IMeshOctree() : IMeshOctree(nullptr) {}

IMeshOctree::IMeshOctree(const IMesh* pMesh)
    : m_pMesh(pMesh),
      m_Bounds(EmptyBox()),
      m_fRootScale(kDefaultRootScale),
      m_nMaxDepth(kDefaultMaxDepth),
      m_RootBox(EmptyBox()),
      m_fRootSize(0.0f),
      m_pDisplacement(nullptr),
      m_pTriangleFilter(nullptr),
      // Small first blocks: a file of thousands of tiny objects keeps an
      // octree for each, and whole blocks would hold about 100 KB apiece.
      m_NodePool(kNodeBlockSize, BlockGrowth::FromSmall),
      m_pRoot(nullptr),
      m_vTriToNode(kTableBlockSize, false, BlockGrowth::FromSmall),
      m_bTrackChangedNodes(false)
{
}

// The pool destroys the nodes with its blocks; nothing is announced.
IMeshOctree::~IMeshOctree() = default;

// ---- The compact copy for queries -------------------------------------------------

namespace {

// Queries on an unchanged tree before its compact copy is made: one per
// thousand filed triangles, so that making the copy (a walk over the tree)
// costs about as much as the queries it comes after, and a tree changed
// between every few queries (as brushes do) never pays for one.
uint32_t QueriesBeforeLayout(const IMesh* pMesh)
{
    const size_t nTriangles = pMesh != nullptr ? pMesh->GetTriangleCount() : 0;
    return static_cast<uint32_t>(std::min<size_t>(64 + nTriangles / 1024, UINT32_MAX / 2));
}

// The copy, with room for the nodes in use and about the mesh's triangles.
std::unique_ptr<OctreeQueryLayout> MakeQueryLayout(const OctreeNode* pRoot, const MemoryPool<OctreeNode>& pool,
                                                   const IMesh* pMesh)
{
    const size_t nNodes = pool.GetAllocatedCount() - std::min(pool.GetFreeCount(), pool.GetAllocatedCount());
    return std::make_unique<OctreeQueryLayout>(pRoot, nNodes, pMesh != nullptr ? pMesh->GetTriangleCount() : 0, pMesh);
}

}  // namespace

void IMeshOctree::BuildQueryLayout(const BuildParallelFor* pParallel)
{
    if (m_pRoot == nullptr) {
        Rebuild();
    }
    if (m_pRoot == nullptr) {
        return;
    }
    const OctreeQueryLayout* pLayout = m_pQueryLayout.load(std::memory_order_acquire);
    if (pLayout == nullptr) {
        std::lock_guard<std::mutex> lock(m_QueryLayoutMutex);
        if (m_pQueryLayout.load(std::memory_order_relaxed) == nullptr) {
            m_pQueryLayoutOwner = MakeQueryLayout(m_pRoot, m_NodePool, m_pMesh);
            m_pQueryLayout.store(m_pQueryLayoutOwner.get(), std::memory_order_release);
        }
        pLayout = m_pQueryLayout.load(std::memory_order_relaxed);
    }
    // Whoever asks for the copy is about to query much: rays too.
    pLayout->MakeRayTree(pParallel);
}

bool IMeshOctree::IsRayTreeHalfDue() const
{
    const OctreeQueryLayout* pLayout = m_pQueryLayout.load(std::memory_order_acquire);
    return pLayout != nullptr && !pLayout->IsEmpty() && pLayout->IsRayTreeHalfDue();
}

// An empty copy (of a tree too large for it) is kept, so that it is not
// made again, but never walked.
const OctreeQueryLayout* IMeshOctree::QueryLayout() const
{
    const OctreeQueryLayout* pLayout = m_pQueryLayout.load(std::memory_order_acquire);
    if (pLayout != nullptr || m_pRoot == nullptr) {
        return pLayout != nullptr && !pLayout->IsEmpty() ? pLayout : nullptr;
    }
    if (m_nQueriesWithoutLayout.fetch_add(1, std::memory_order_relaxed) + 1 < QueriesBeforeLayout(m_pMesh)) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(m_QueryLayoutMutex);
    pLayout = m_pQueryLayout.load(std::memory_order_relaxed);
    if (pLayout == nullptr) {
        m_pQueryLayoutOwner = MakeQueryLayout(m_pRoot, m_NodePool, m_pMesh);
        pLayout = m_pQueryLayoutOwner.get();
        m_pQueryLayout.store(pLayout, std::memory_order_release);
    }
    return !pLayout->IsEmpty() ? pLayout : nullptr;
}

// Writers have the tree to themselves, so no query can be reading the copy.
void IMeshOctree::DropQueryLayout()
{
    if (m_pQueryLayoutOwner != nullptr) {
        m_pQueryLayout.store(nullptr, std::memory_order_relaxed);
        m_pQueryLayoutOwner.reset();
    }
    m_nQueriesWithoutLayout.store(0, std::memory_order_relaxed);
}

// ---- Binding, building, clearing ------------------------------------------------

void IMeshOctree::SetMesh(const IMesh* pMesh)
{
    ClearTree();
    m_pMesh = pMesh;
    m_pTriangleFilter = nullptr;
}

void IMeshOctree::SetTriangleFilter(ITriangleFilter* pFilter)
{
    // A query on an unbuilt tree builds it, and building drops the filter: the
    // query would run unfiltered.
    if (pFilter != nullptr && m_pRoot == nullptr && m_pMesh != nullptr) {
        Rebuild();
    }
    m_pTriangleFilter = pFilter;
}

void IMeshOctree::Clear()
{
    ClearTree();
    m_pTriangleFilter = nullptr;
}

void IMeshOctree::ClearTree()
{
    DropQueryLayout();
    ReleaseAllNodes();
    // Entries would point at released nodes; the blocks stay for the next build.
    m_vTriToNode.clear(false);
    m_DisplacedNodes.clear();
    m_vDisplacedBits.clear();
    ResetChangeLists();
    m_Bounds = EmptyBox();
}

void IMeshOctree::ReleaseAllNodes()
{
    if (m_pRoot != nullptr) {
        const bool bAnnounce = !m_NodeReleasedSignal.IsEmpty();
        VisitPostOrder(m_pRoot, [&](OctreeNode* pNode) {
            if (bAnnounce) {
                m_NodeReleasedSignal.Emit(pNode);
            }
            // The pool forgets its records without destroying them; give the
            // sets' and links' memory back now rather than at the record's
            // next use (the children were visited already).
            pNode->vTriangles.clear();
            pNode->vDisplacedTriangles.clear();
            pNode->pChildren.Clear();
        });
        m_pRoot = nullptr;
    }
    m_NodePool.Clear();
}

void IMeshOctree::ResetChangeLists()
{
    m_vChangedNodes.assign(kChangeListCount, std::vector<OctreeNode*>());
}

void IMeshOctree::EnsureChangeList(int nDepth)
{
    if (nDepth >= 0 && static_cast<size_t>(nDepth) >= m_vChangedNodes.size()) {
        m_vChangedNodes.resize(static_cast<size_t>(nDepth) + 2);
    }
}

void IMeshOctree::GrowTriangleTable(size_t nSize)
{
    const size_t nOld = m_vTriToNode.size();
    if (nSize <= nOld) {
        return;
    }
    m_vTriToNode.resize(nSize);
    // Blocks kept from an earlier clear still hold old entries.
    for (size_t i = nOld; i < nSize; ++i) {
        m_vTriToNode[i] = nullptr;
    }
    m_vDisplacedBits.resize((nSize + 63) / 64, 0u);
}

void IMeshOctree::Rebuild(const std::vector<unsigned>* pTriangles)
{
    ClearTree();
    m_pTriangleFilter = nullptr;
    if (m_pMesh == nullptr) {
        return;
    }
    const unsigned nMaxTriangleID = m_pMesh->GetMaxTriangleID();
    GrowTriangleTable(nMaxTriangleID);

    for (IMesh::IVtxIterator it(m_pMesh, true), itEnd(m_pMesh, false); it != itEnd; ++it) {
        Wm4::Vector3f v;
        m_pMesh->GetVertex(*it, v);
        GrowBox(m_Bounds, v);
    }
    RootCellAround(m_Bounds, m_fRootScale, m_RootBox, m_fRootSize);
    m_pRoot = AllocateNode();
    m_pRoot->Bounds = m_RootBox;

    if (pTriangles != nullptr) {
        // Listed ids that are not live triangles of the mesh have no
        // positions to file by; they are left out.
        for (unsigned tID : *pTriangles) {
            if (tID < nMaxTriangleID && m_pMesh->IsTriangle(tID)) {
                InsertTriangle_MaxDepth(tID, false);
            }
        }
    } else {
        for (IMesh::ITriIterator it(m_pMesh, true), itEnd(m_pMesh, false); it != itEnd; ++it) {
            InsertTriangle_MaxDepth(*it, false);
        }
    }

    // Computes the subtree counts and clears the change records.
    int nReleased = 0;
    CompactNode(m_pRoot, nReleased);
}

void IMeshOctree::InitializeRoot()
{
    ClearTree();
    m_pTriangleFilter = nullptr;
    if (m_pMesh == nullptr) {
        return;
    }
    GrowTriangleTable(m_pMesh->GetMaxTriangleID());
    for (IMesh::IVtxIterator it(m_pMesh, true), itEnd(m_pMesh, false); it != itEnd; ++it) {
        Wm4::Vector3f v;
        m_pMesh->GetVertex(*it, v);
        GrowBox(m_Bounds, v);
    }
    RootCellAround(m_Bounds, kDefaultRootScale, m_RootBox, m_fRootSize);
    m_pRoot = AllocateNode();
    m_pRoot->Bounds = m_RootBox;
}

void IMeshOctree::CreateRoot()
{
    const Wm4::AxisAlignedBox3f bounds = m_Bounds;
    ClearTree();
    m_Bounds = bounds;
    m_pRoot = AllocateNode();
    m_pRoot->Bounds = m_RootBox;
    m_pTriangleFilter = nullptr;
}

Wm4::AxisAlignedBox3f IMeshOctree::GetBounds()
{
    if (m_pRoot == nullptr) {
        Rebuild();
    }
    return m_Bounds;
}

Wm4::AxisAlignedBox3f IMeshOctree::GetRootBounds()
{
    if (m_pRoot == nullptr) {
        Rebuild();
    }
    return m_pRoot != nullptr ? m_pRoot->Bounds : EmptyBox();
}

// ---- Settings ----------------------------------------------------------------------

void IMeshOctree::SetMaxDepthFromTriangleCount(size_t nTriangles)
{
    m_fRootScale = 1.1f;
    // -log2(n), truncated toward zero. ln(0) is -infinity, whose conversion to
    // an integer is undefined: an empty count takes the minimum depth directly.
    const double fLog = std::log(static_cast<double>(static_cast<float>(nTriangles))) * -1.4426950408889634;
    int nDepth = 3;
    if (nTriangles > 0) {
        const int nTrunc = static_cast<int>(fLog);
        if (1 - nTrunc > 3) {
            nDepth = 1 - nTrunc;
        }
    }
    m_nMaxDepth = nDepth;
}

int IMeshOctree::EffectiveMaxDepth() const
{
    return std::max(0, std::min(m_nMaxDepth, MaxCellDepth));
}

// ---- Node operations ----------------------------------------------------------

IMeshOctree::OctreeNode* IMeshOctree::AllocateNode()
{
    DropQueryLayout();
    OctreeNode* pNode = m_NodePool.Allocate();
    pNode->nDepth = 0;
    pNode->nCellX = pNode->nCellY = pNode->nCellZ = 0;
    pNode->Bounds = EmptyBox();
    pNode->pChildren.Clear();
    pNode->vTriangles.clear();
    pNode->vDisplacedTriangles.clear();
    pNode->nSubtreeTris = 0;
    pNode->bChanged = false;
    return pNode;
}

IMeshOctree::OctreeNode* IMeshOctree::GetOrCreateChild(OctreeNode* pNode, int nOctant)
{
    OctreeNode* pChild = pNode->pChildren[nOctant];
    if (pChild == nullptr) {
        OctreeNode* pNew = AllocateNode();
        pNew->nDepth = pNode->nDepth + 1;
        pNew->nCellX = 2 * pNode->nCellX + (nOctant & 1);
        pNew->nCellY = 2 * pNode->nCellY + ((nOctant >> 1) & 1);
        pNew->nCellZ = 2 * pNode->nCellZ + ((nOctant >> 2) & 1);
        pNew->Bounds = GetCellBox(pNew->nDepth, pNew->nCellX, pNew->nCellY, pNew->nCellZ);
        pNode->pChildren[nOctant] = pNew;
        pChild = pNew;
    }
    return pChild;
}

Wm4::AxisAlignedBox3f IMeshOctree::GetCellBox(int nDepth, int nCellX, int nCellY, int nCellZ) const
{
    const int nShift = std::max(0, std::min(nDepth, 31));
    const float fSide = m_fRootSize / static_cast<float>(1u << nShift);
    Wm4::AxisAlignedBox3f box;
    const int nCell[3] = {nCellX, nCellY, nCellZ};
    for (int k = 0; k < 3; ++k) {
        box.Min[k] = static_cast<float>(nCell[k]) * fSide + m_RootBox.Min[k];
        box.Max[k] = box.Min[k] + fSide;
    }
    return box;
}

IMeshOctree::OctreeNode* IMeshOctree::FindParent(const OctreeNode* pNode) const
{
    if (pNode == nullptr || m_pRoot == nullptr || pNode == m_pRoot || pNode->nDepth <= 0) {
        return nullptr;
    }
    OctreeNode* pCur = m_pRoot;
    while (pCur->nDepth < pNode->nDepth - 1) {
        const int nShift = pNode->nDepth - pCur->nDepth - 1;
        const int nOctant = ((pNode->nCellX >> nShift) & 1) | (((pNode->nCellY >> nShift) & 1) << 1) |
                            (((pNode->nCellZ >> nShift) & 1) << 2);
        pCur = pCur->pChildren[nOctant];
        if (pCur == nullptr) {
            return nullptr;
        }
    }
    return pCur;
}

bool IMeshOctree::IsLeaf(const OctreeNode* pNode)
{
    return pNode->pChildren.Empty();
}

bool IMeshOctree::IsEmptyLeaf(const OctreeNode* pNode)
{
    return IsLeaf(pNode) && pNode->vTriangles.empty();
}

bool IMeshOctree::AcceptTriangle(unsigned tID) const
{
    return m_pTriangleFilter == nullptr || m_pTriangleFilter->Accept(tID);
}

Wm4::Vector3f IMeshOctree::GetBoxCorner(const Wm4::AxisAlignedBox3f& box, int nCorner)
{
    return Wm4::Vector3f((nCorner & 1) ? box.Max[0] : box.Min[0], (nCorner & 2) ? box.Max[1] : box.Min[1],
                         (nCorner & 4) ? box.Max[2] : box.Min[2]);
}

void IMeshOctree::MarkNodeChanged(OctreeNode* pNode)
{
    DropQueryLayout();
    if (pNode->bChanged) {
        return;
    }
    pNode->bChanged = true;
    if (m_bTrackChangedNodes) {
        EnsureChangeList(pNode->nDepth);
        m_vChangedNodes[static_cast<size_t>(pNode->nDepth)].push_back(pNode);
    }
}

IMeshOctree::TriInfo IMeshOctree::GetTriInfo(unsigned tID) const
{
    TriInfo info;
    if (tID < m_vTriToNode.size()) {
        info.pNode = m_vTriToNode[tID];
        info.pDisplacedNode = GetDisplacedNode(tID);
    }
    return info;
}

IMeshOctree::OctreeNode* IMeshOctree::GetDisplacedNode(unsigned tID) const
{
    if (!HasDisplacedFiling(tID)) {
        return nullptr;
    }
    const auto it = m_DisplacedNodes.find(tID);
    return it != m_DisplacedNodes.end() ? it->second : nullptr;
}

void IMeshOctree::SetDisplacedNode(unsigned tID, OctreeNode* pNode)
{
    const size_t nWord = tID / 64;
    if (nWord >= m_vDisplacedBits.size()) {
        m_vDisplacedBits.resize(nWord + 1, 0u);
    }
    const uint64_t nBit = uint64_t(1) << (tID % 64);
    if (pNode != nullptr) {
        m_DisplacedNodes[tID] = pNode;
        m_vDisplacedBits[nWord] |= nBit;
    } else if ((m_vDisplacedBits[nWord] & nBit) != 0) {
        m_DisplacedNodes.erase(tID);
        m_vDisplacedBits[nWord] &= ~nBit;
    }
}

// ---- Filing ----------------------------------------------------------------------

bool IMeshOctree::ReadFilingPositions(unsigned tID, bool bDisplaced, Wm4::Vector3f v[3]) const
{
    if (m_pMesh == nullptr) {
        return false;
    }
    if (bDisplaced) {
        // Displaced positions come from the displacement overlay (none: nothing to file by).
        return ReadDisplacedPositions(tID, v);
    }
    m_pMesh->GetTriVertices(tID, v);
    return true;
}

bool IMeshOctree::RootContains(const Wm4::Vector3f& vPoint) const
{
    const Wm4::AxisAlignedBox3f cell = GetCellBox(0, 0, 0, 0);
    for (int k = 0; k < 3; ++k) {
        if (!(cell.Min[k] <= vPoint[k] && vPoint[k] <= cell.Max[k])) {
            return false;
        }
    }
    return true;
}

bool IMeshOctree::InsertTriangle_MaxDepth(unsigned tID, bool bIsDisplacedTriangle)
{
    if (m_pRoot == nullptr) {
        return false;
    }
    Wm4::Vector3f v[3];
    if (!ReadFilingPositions(tID, bIsDisplacedTriangle, v)) {
        return false;
    }
    Wm4::Vector3f vCentroid;
    float fRadius[3];
    CentroidAndRadii(v, vCentroid, fRadius);
    if (!IsFinite(vCentroid)) {
        return false;
    }
    if (!RootContains(vCentroid) && !GrowRootToContain(tID, bIsDisplacedTriangle, vCentroid, v)) {
        return false;
    }
    FileTriangle(tID, bIsDisplacedTriangle, v, vCentroid, fRadius);
    return true;
}

bool IMeshOctree::GrowRootToContain(unsigned tID, bool bDisplaced, const Wm4::Vector3f& vCentroid,
                                    const Wm4::Vector3f v[3])
{
    while (!RootContains(vCentroid)) {
        DebugPrintf("[IMeshOctree::InsertTriangle_MaxDepth] FAIL: centroid (%f,%f,%f) is not contained in root box\n",
                    static_cast<double>(vCentroid[0]), static_cast<double>(vCentroid[1]),
                    static_cast<double>(vCentroid[2]));
        DebugPrintf("   [IMeshOctree::InsertTriangle_MaxDepth] Trying to expand root box...\n");
        if (!ExpandRoot()) {
            // Doubling cannot reach the centroid: a root cell of side 0 stays
            // 0, and a tree at the deepest supported depth cannot take another
            // level. Re-root around everything filed plus this triangle.
            const Wm4::Vector3f vPoints[4] = {v[0], v[1], v[2], vCentroid};
            RebuildRootAround(vPoints, 4, tID, bDisplaced);
            return RootContains(vCentroid);
        }
    }
    return true;
}

void IMeshOctree::FileTriangle(unsigned tID, bool bDisplaced, const Wm4::Vector3f v[3],
                               const Wm4::Vector3f& vCentroid, const float fRadius[3])
{
    DropQueryLayout();
    GrowTriangleTable(static_cast<size_t>(tID) + 1);
    const int nMaxDepth = EffectiveMaxDepth();
    OctreeNode* pNode = m_pRoot;
    for (;;) {
        GrowBox(pNode->Bounds, v[0]);
        GrowBox(pNode->Bounds, v[1]);
        GrowBox(pNode->Bounds, v[2]);
        if (pNode->nDepth >= nMaxDepth) {
            break;
        }
        const Wm4::AxisAlignedBox3f cell = GetCellBox(pNode->nDepth, pNode->nCellX, pNode->nCellY, pNode->nCellZ);
        const float fSide = m_fRootSize / static_cast<float>(1u << pNode->nDepth);
        const Wm4::Vector3f vCenter((cell.Min[0] + cell.Max[0]) * 0.5f, (cell.Min[1] + cell.Max[1]) * 0.5f,
                                    (cell.Min[2] + cell.Max[2]) * 0.5f);
        const Wm4::Vector3f vOffset = vCentroid - vCenter;
        // Straddles the centre planes by more than any child could absorb.
        if (-CentrePlaneClearance(vOffset, fRadius) > fSide * 0.25f) {
            break;
        }
        pNode = GetOrCreateChild(pNode, OffsetOctant(vOffset));
    }

    if (bDisplaced) {
        SetDisplacedNode(tID, pNode);
        pNode->vDisplacedTriangles.insert(tID);
    } else {
        m_vTriToNode[tID] = pNode;
        pNode->vTriangles.insert(tID);
    }
    MarkNodeChanged(pNode);
}

bool IMeshOctree::ExpandRoot()
{
    DropQueryLayout();
    const float fOldSize = m_fRootSize;
    if (m_pRoot == nullptr || !(fOldSize > 0.0f) || !std::isfinite(2.0f * fOldSize)) {
        return false;
    }
    const Wm4::Vector3f vCenter((m_RootBox.Min[0] + m_RootBox.Max[0]) * 0.5f,
                                (m_RootBox.Min[1] + m_RootBox.Max[1]) * 0.5f,
                                (m_RootBox.Min[2] + m_RootBox.Max[2]) * 0.5f);
    Wm4::AxisAlignedBox3f newRootBox;
    for (int k = 0; k < 3; ++k) {
        newRootBox.Min[k] = vCenter[k] - fOldSize;
        newRootBox.Max[k] = vCenter[k] + fOldSize;
        if (!std::isfinite(newRootBox.Min[k]) || !std::isfinite(newRootBox.Max[k])) {
            return false;
        }
    }
    // Every node moves one level down.
    if (DeepestDepth(m_pRoot) + 1 > MaxCellDepth) {
        return false;
    }

    OctreeNode* pOldRoot = m_pRoot;
    OctreeNode* pNewRoot = AllocateNode();
    pNewRoot->Bounds = pOldRoot->Bounds;
    m_fRootSize = 2.0f * fOldSize;
    m_RootBox = newRootBox;

    // The old root cell is the inner half of the new one. The old child at
    // octant i is therefore the corner of the new depth-1 cell i that faces
    // the centre: octant i ^ 7 of it. (Reading the side from the cells keeps
    // this right even when a child's grown box has drifted off its cell.)
    for (int i = 0; i < 8; ++i) {
        OctreeNode* pOldChild = pOldRoot->pChildren[i];
        if (pOldChild == nullptr) {
            continue;
        }
        OctreeNode* pCell = GetOrCreateChild(pNewRoot, i);
        const int j = i ^ 7;
        pCell->pChildren[j] = pOldChild;
        RenumberSubtree(pOldChild, pCell, j);
        GrowBox(pCell->Bounds, pOldChild->Bounds);
        pOldRoot->pChildren[i] = nullptr;
    }

    m_pRoot = pNewRoot;
    pNewRoot->vTriangles.swap(pOldRoot->vTriangles);
    for (unsigned tID : pNewRoot->vTriangles) {
        m_vTriToNode[tID] = pNewRoot;
    }
    pNewRoot->vDisplacedTriangles.swap(pOldRoot->vDisplacedTriangles);
    for (unsigned tID : pNewRoot->vDisplacedTriangles) {
        SetDisplacedNode(tID, pNewRoot);
    }

    // Recorded nodes keep their records one depth further down; the old root's
    // record goes with it.
    if (!m_vChangedNodes.empty()) {
        m_vChangedNodes[0].clear();
    }
    m_vChangedNodes.insert(m_vChangedNodes.begin(), std::vector<OctreeNode*>());

    ReleaseNode(pOldRoot);

    ++m_nMaxDepth;
    if (static_cast<int>(m_vChangedNodes.size()) <= m_nMaxDepth) {
        m_vChangedNodes.resize(static_cast<size_t>(m_nMaxDepth) + 2);
    }
    return true;
}

void IMeshOctree::RebuildRootAround(const Wm4::Vector3f* pPoints, int nPoints, unsigned tExcludeID,
                                    bool bExcludeDisplaced)
{
    DropQueryLayout();
    // Everything filed, at its current position, in ascending id order. Ids
    // whose triangle is gone from the mesh or no longer has a finite centroid
    // are dropped, as a later RemoveTriangles / InsertTriangles would.
    std::vector<PendingTriangle> vPending;
    Wm4::AxisAlignedBox3f box = EmptyBox();
    for (int i = 0; i < nPoints; ++i) {
        GrowBox(box, pPoints[i]);
    }
    const size_t nTableSize = m_vTriToNode.size();
    for (int nPass = 0; nPass < 2; ++nPass) {
        const bool bDisplaced = nPass == 1;
        for (size_t i = 0; i < nTableSize; ++i) {
            if (bDisplaced ? !HasDisplacedFiling(static_cast<unsigned>(i)) : m_vTriToNode[i] == nullptr) {
                continue;
            }
            const unsigned tID = static_cast<unsigned>(i);
            if ((tID == tExcludeID && bDisplaced == bExcludeDisplaced) || !m_pMesh->IsTriangle(tID)) {
                continue;
            }
            PendingTriangle pending;
            pending.tID = tID;
            pending.bDisplaced = bDisplaced;
            if (!ReadFilingPositions(tID, bDisplaced, pending.v)) {
                continue;
            }
            CentroidAndRadii(pending.v, pending.vCentroid, pending.fRadius);
            if (!IsFinite(pending.vCentroid)) {
                continue;
            }
            for (int k = 0; k < 3; ++k) {
                GrowBox(box, pending.v[k]);
            }
            GrowBox(box, pending.vCentroid);
            vPending.push_back(pending);
        }
    }

    const Wm4::AxisAlignedBox3f bounds = m_Bounds;
    ClearTree();
    m_Bounds = bounds;
    GrowTriangleTable(nTableSize);

    // A scale below 1 (or not a number) could leave points outside the cell.
    const float fScale = (m_fRootScale >= 1.0f && std::isfinite(m_fRootScale)) ? m_fRootScale : 1.0f;
    RootCellAround(box, fScale, m_RootBox, m_fRootSize);
    m_pRoot = AllocateNode();
    m_pRoot->Bounds = m_RootBox;

    for (const PendingTriangle& pending : vPending) {
        const bool bInside = RootContains(pending.vCentroid);
        lgASSERT(bInside);
        if (bInside) {
            FileTriangle(pending.tID, pending.bDisplaced, pending.v, pending.vCentroid, pending.fRadius);
        }
    }
}

void IMeshOctree::RemoveTriangles(const std::vector<unsigned>& vTriangles)
{
    DropQueryLayout();
    if (m_pRoot == nullptr) {
        return;
    }
    const size_t nTableSize = m_vTriToNode.size();
    for (unsigned tID : vTriangles) {
        if (tID >= nTableSize) {
            continue;
        }
        OctreeNode* pNode = m_vTriToNode[tID];
        m_vTriToNode[tID] = nullptr;
        lgASSERT_AS(!HasDisplacedFiling(tID), "m_vTriToNode[tID].pDisplacedNode == NULL");
        if (pNode != nullptr) {
            pNode->vTriangles.erase(tID);
            MarkNodeChanged(pNode);
        }
    }
    m_pTriangleFilter = nullptr;
}

void IMeshOctree::InsertTriangles(const std::vector<unsigned>& vTriangles, unsigned nMaxID)
{
    InsertTriangleIDs(vTriangles, nMaxID);
}

void IMeshOctree::InsertTriangles(const std::set<unsigned>& vTriangles, unsigned nMaxID)
{
    InsertTriangleIDs(vTriangles, nMaxID);
}

template <class IDContainer>
void IMeshOctree::InsertTriangleIDs(const IDContainer& vTriangles, unsigned nMaxID)
{
    DropQueryLayout();
    if (m_pRoot == nullptr) {
        Rebuild();
    }
    if (m_pRoot == nullptr) {
        m_pTriangleFilter = nullptr;
        return;
    }

    // Only live triangles are filed, so only they need table entries: dead or
    // invalid ids in the list do not size the table, and a bound beyond the
    // mesh's id range is taken as that range.
    size_t nBound;
    if (nMaxID == IMesh::InvalidID) {
        nBound = m_vTriToNode.size() > 0 ? m_vTriToNode.size() - 1 : 0;
        for (unsigned tID : vTriangles) {
            if (tID > nBound && m_pMesh->IsTriangle(tID)) {
                nBound = tID;
            }
        }
    } else {
        nBound = std::min<size_t>(nMaxID, m_pMesh->GetMaxTriangleID());
    }
    if (nBound >= m_vTriToNode.size()) {
        GrowTriangleTable(nBound + kTableSlack);
    }

    for (unsigned tID : vTriangles) {
        if (!m_pMesh->IsTriangle(tID)) {
            continue;
        }
        // A listed id above a given bound still gets its entry.
        if (tID >= m_vTriToNode.size()) {
            GrowTriangleTable(static_cast<size_t>(tID) + kTableSlack);
        }
        OctreeNode* pOld = m_vTriToNode[tID];
        if (pOld != nullptr) {
            m_vTriToNode[tID] = nullptr;
            pOld->vTriangles.erase(tID);
            MarkNodeChanged(pOld);
        }
        if (InsertTriangle_MaxDepth(tID, false)) {
            Wm4::Vector3f v[3];
            m_pMesh->GetTriVertices(tID, v);
            GrowBox(m_Bounds, v[0]);
            GrowBox(m_Bounds, v[1]);
            GrowBox(m_Bounds, v[2]);
        }
    }
    m_pTriangleFilter = nullptr;
}

bool IMeshOctree::InsertTriangle_Adaptive(unsigned tID, bool bIsDisplacedTriangle)
{
    DropQueryLayout();
    lgASSERT(!bIsDisplacedTriangle);
    if (m_pRoot == nullptr || m_pMesh == nullptr) {
        return false;
    }
    Wm4::Vector3f v[3];
    m_pMesh->GetTriVertices(tID, v);
    Wm4::Vector3f vCentroid;
    float fRadius[3];
    CentroidAndRadii(v, vCentroid, fRadius);
    if (!IsFinite(vCentroid)) {
        return false;
    }
    if (!RootContains(vCentroid) && !GrowRootToContain(tID, false, vCentroid, v)) {
        return false;
    }
    GrowTriangleTable(static_cast<size_t>(tID) + 1);

    auto FileHere = [&](OctreeNode* pNode) {
        m_vTriToNode[tID] = pNode;
        pNode->vTriangles.insert(tID);
        MarkNodeChanged(pNode);
    };

    // The nodes above the current one: a triangle moved down by a split grows
    // them too, in case it moved since it was filed.
    std::vector<OctreeNode*> vPath;
    OctreeNode* pNode = m_pRoot;
    for (;;) {
        GrowBox(pNode->Bounds, v[0]);
        GrowBox(pNode->Bounds, v[1]);
        GrowBox(pNode->Bounds, v[2]);

        const bool bLeaf = IsLeaf(pNode);
        // A leaf takes up to depth + 9 triangles; at the deepest supported
        // depth it takes every triangle, since it cannot split.
        if (bLeaf && (pNode->vTriangles.size() + 1 < static_cast<size_t>(pNode->nDepth) + 10 ||
                      pNode->nDepth >= MaxCellDepth)) {
            FileHere(pNode);
            if (pNode->nDepth > m_nMaxDepth) {
                m_nMaxDepth = pNode->nDepth;
                EnsureChangeList(m_nMaxDepth);
            }
            return true;
        }

        const Wm4::AxisAlignedBox3f cell = GetCellBox(pNode->nDepth, pNode->nCellX, pNode->nCellY, pNode->nCellZ);
        const float fSide = m_fRootSize / static_cast<float>(1u << pNode->nDepth);
        const Wm4::Vector3f vCenter((cell.Min[0] + cell.Max[0]) * 0.5f, (cell.Min[1] + cell.Max[1]) * 0.5f,
                                    (cell.Min[2] + cell.Max[2]) * 0.5f);
        const Wm4::Vector3f vOffset = vCentroid - vCenter;
        if (-CentrePlaneClearance(vOffset, fRadius) > fSide * 0.25f || pNode->nDepth >= MaxCellDepth) {
            FileHere(pNode);
            return true;
        }

        if (bLeaf) {
            // Full: move down every triangle that fits into a child.
            std::vector<unsigned> vMoved;
            for (unsigned uID : pNode->vTriangles) {
                if (!m_pMesh->IsTriangle(uID)) {
                    continue;
                }
                Wm4::Vector3f u[3];
                m_pMesh->GetTriVertices(uID, u);
                Wm4::Vector3f uCentroid;
                float uRadius[3];
                CentroidAndRadii(u, uCentroid, uRadius);
                if (!IsFinite(uCentroid)) {
                    continue;
                }
                const Wm4::Vector3f uOffset = uCentroid - vCenter;
                if (fSide * 0.25f > -CentrePlaneClearance(uOffset, uRadius)) {
                    OctreeNode* pChild = GetOrCreateChild(pNode, OffsetOctant(uOffset));
                    pChild->vTriangles.insert(uID);
                    for (int k = 0; k < 3; ++k) {
                        GrowBox(pChild->Bounds, u[k]);
                        GrowBox(pNode->Bounds, u[k]);
                        for (OctreeNode* pAbove : vPath) {
                            GrowBox(pAbove->Bounds, u[k]);
                        }
                    }
                    MarkNodeChanged(pChild);
                    m_vTriToNode[uID] = pChild;
                    vMoved.push_back(uID);
                }
            }
            for (unsigned uID : vMoved) {
                pNode->vTriangles.erase(uID);
            }
            MarkNodeChanged(pNode);
        }

        vPath.push_back(pNode);
        pNode = GetOrCreateChild(pNode, OffsetOctant(vOffset));
    }
}

}  // namespace xgm
