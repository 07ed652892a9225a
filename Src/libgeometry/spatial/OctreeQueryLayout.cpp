#include "spatial/OctreeQueryLayout.h"

#include <algorithm>
#include <typeinfo>
#include <utility>

#include "mesh/core/VFTriangleMesh.h"

namespace xgm {

namespace {

using OctreeNode = IMeshOctree::OctreeNode;

// Words of one child in a group: its record and its six box sides.
constexpr size_t kWordsPerChild = OctreeQueryLayout::RecordWords + 6;
// Slack after the last group for the four-lane loads of its sides.
constexpr size_t kTailWords = 4;

}  // namespace

// Depth first, with the children of a node placed as one group when the node
// is copied: a subtree then lies in one stretch of the array, in the order
// the queries descend. The root is the one child of group 0.
OctreeQueryLayout::OctreeQueryLayout(const OctreeNode* pRoot, size_t nNodes, size_t nTriangles, const IMesh* pMesh)
{
    if (pRoot == nullptr) {
        return;
    }
    // Handles are 32-bit word positions.
    if ((nNodes + 1) * kWordsPerChild + kTailWords > std::numeric_limits<uint32_t>::max()) {
        return;
    }
    m_vWords.reserve((nNodes + 1) * kWordsPerChild + kTailWords);
    m_vTriangles.reserve(nTriangles);

    std::vector<std::pair<const OctreeNode*, uint32_t>> vStack;
    const OctreeNode* apRoot[1] = {pRoot};
    // Appends the group of the given children (records filled in when each
    // child is copied) and returns its first word.
    auto AppendGroup = [&](const OctreeNode* const* ppChildren, uint32_t nCount) -> bool {
        const size_t nFirst = m_vWords.size();
        if (nFirst + nCount * kWordsPerChild + kTailWords > std::numeric_limits<uint32_t>::max()) {
            return false;
        }
        m_vWords.resize(nFirst + nCount * kWordsPerChild, 0u);
        uint32_t* pSides = m_vWords.data() + nFirst + RecordWords * nCount;
        for (uint32_t i = 0; i < nCount; ++i) {
            for (uint32_t k = 0; k < 3; ++k) {
                pSides[k * nCount + i] = Bits(ppChildren[i]->Bounds.Min[k]);
                pSides[(3 + k) * nCount + i] = Bits(ppChildren[i]->Bounds.Max[k]);
            }
        }
        // Pushed in reverse so that the first child is copied next.
        for (uint32_t i = nCount; i-- > 0;) {
            vStack.emplace_back(ppChildren[i], static_cast<uint32_t>(nFirst + RecordWords * i));
        }
        m_nNodeCount += nCount;
        return true;
    };
    AppendGroup(apRoot, 1);

    while (!vStack.empty()) {
        const OctreeNode* pSource = vStack.back().first;
        const uint32_t nHandle = vStack.back().second;
        vStack.pop_back();

        Node node{};
        node.nFirstTriangle = static_cast<uint32_t>(m_vTriangles.size());
        m_vTriangles.insert(m_vTriangles.end(), pSource->vTriangles.begin(), pSource->vTriangles.end());
        node.nTriangleCount = static_cast<uint32_t>(m_vTriangles.size()) - node.nFirstTriangle;

        const OctreeNode* apChildren[8];
        for (const OctreeNode* pChild : pSource->pChildren) {
            if (pChild != nullptr) {
                apChildren[node.nChildCount++] = pChild;
            }
        }
        if (node.nChildCount > 0) {
            node.nChildren = static_cast<uint32_t>(m_vWords.size());
            if (!AppendGroup(apChildren, node.nChildCount)) {
                m_vWords.clear();
                m_vTriangles.clear();
                m_nNodeCount = 0;
                return;
            }
        }
        std::memcpy(&m_vWords[nHandle], &node, sizeof(Node));
    }
    m_vWords.resize(m_vWords.size() + kTailWords, 0u);

    if (pMesh != nullptr && typeid(*pMesh) == typeid(VFTriangleMesh)) {
        const VFTriangleMesh& mesh = static_cast<const VFTriangleMesh&>(*pMesh);
        m_vCorners.resize(9 * m_vTriangles.size());
        float* pOut = m_vCorners.data();
        for (unsigned tID : m_vTriangles) {
            // A filed id the mesh no longer has: the queries read the mesh
            // as they did before there were corners here.
            if (!mesh.IsTriangle(tID)) {
                m_vCorners.clear();
                m_vCorners.shrink_to_fit();
                return;
            }
            const unsigned* pTri = mesh.GetTriangleVertexIDs(tID);
            for (int j = 0; j < 3; ++j) {
                const Wm4::Vector3f& v = mesh.GetVertexRef(pTri[j]);
                *pOut++ = v[0];
                *pOut++ = v[1];
                *pOut++ = v[2];
            }
        }
    }
}

// Rays and points asked without the ray tree that make it.
size_t OctreeQueryLayout::QueriesBeforeRayTree() const
{
    return std::min<size_t>(m_vTriangles.size() / 16, std::numeric_limits<uint32_t>::max() / 2);
}

bool OctreeQueryLayout::IsRayTreeHalfDue() const
{
    if (m_vCorners.empty()) {
        return false;
    }
    return m_pRayTree.load(std::memory_order_acquire) != nullptr ||
           2 * static_cast<size_t>(m_nRaysWithoutTree.load(std::memory_order_relaxed)) >= QueriesBeforeRayTree();
}

const OctreeRayTree* OctreeQueryLayout::GetRayTree() const
{
    const OctreeRayTree* pRayTree = m_pRayTree.load(std::memory_order_acquire);
    if (pRayTree != nullptr || m_vCorners.empty()) {
        return pRayTree;
    }
    const size_t nBefore = QueriesBeforeRayTree();
    if (m_nRaysWithoutTree.load(std::memory_order_relaxed) < nBefore &&
        m_nRaysWithoutTree.fetch_add(1, std::memory_order_relaxed) < nBefore) {
        return nullptr;
    }
    MakeRayTree();
    return m_pRayTree.load(std::memory_order_acquire);
}

void OctreeQueryLayout::MakeRayTree(const IMeshOctree::BuildParallelFor* pParallel) const
{
    if (m_vCorners.empty()) {
        return;
    }
    std::call_once(m_RayTreeOnce, [this, pParallel]() {
        m_pRayTreeOwner =
            std::make_unique<OctreeRayTree>(m_vCorners.data(), m_vTriangles.data(), m_vTriangles.size(), pParallel);
        m_pRayTree.store(m_pRayTreeOwner->IsEmpty() ? nullptr : m_pRayTreeOwner.get(), std::memory_order_release);
    });
}

size_t OctreeQueryLayout::GetMemoryUsage() const
{
    const OctreeRayTree* pRayTree = m_pRayTree.load(std::memory_order_acquire);
    return m_vWords.capacity() * sizeof(uint32_t) + m_vTriangles.capacity() * sizeof(unsigned) +
           m_vCorners.capacity() * sizeof(float) + (pRayTree != nullptr ? pRayTree->GetMemoryUsage() : 0);
}

}  // namespace xgm
