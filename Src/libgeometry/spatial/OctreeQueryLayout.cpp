#include "spatial/OctreeQueryLayout.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace xgm {

namespace {

using OctreeNode = IMeshOctree::OctreeNode;

}  // namespace

// Depth first, with the children of a node placed as one group when the node
// is copied: a subtree then lies in one stretch of each group array, in the
// order the queries descend.
OctreeQueryLayout::OctreeQueryLayout(const OctreeNode* pRoot, size_t nNodes, size_t nTriangles)
{
    if (pRoot == nullptr) {
        return;
    }
    // About one group per four nodes, most of them narrow on a surface.
    m_vNarrow.reserve(nNodes / 4 + 1);
    m_vWide.reserve(nNodes / 16 + 1);
    m_vTriangles.reserve(nTriangles);

    const uint32_t nRootGroup = AllocateGroup(1);
    float* pRootSides = SidesAt(nRootGroup);
    for (int k = 0; k < 3; ++k) {
        pRootSides[k * 4] = pRoot->Bounds.Min[k];
        pRootSides[(3 + k) * 4] = pRoot->Bounds.Max[k];
    }
    m_nNodeCount = 1;

    std::vector<std::pair<const OctreeNode*, uint32_t>> vStack(1, std::make_pair(pRoot, Root));
    while (!vStack.empty()) {
        const OctreeNode* pSource = vStack.back().first;
        const uint32_t nHandle = vStack.back().second;
        vStack.pop_back();

        const uint32_t nFirstTriangle = static_cast<uint32_t>(m_vTriangles.size());
        m_vTriangles.insert(m_vTriangles.end(), pSource->vTriangles.begin(), pSource->vTriangles.end());

        uint32_t nChildCount = 0;
        for (const OctreeNode* pChild : pSource->pChildren) {
            nChildCount += pChild != nullptr ? 1 : 0;
        }
        const uint32_t nChildren = nChildCount > 0 ? AllocateGroup(nChildCount) : 0;
        if (nChildCount > 0) {
            const uint32_t nWidth = Width(nChildren);
            float* pSides = SidesAt(nChildren);
            uint32_t i = 0;
            for (const OctreeNode* pChild : pSource->pChildren) {
                if (pChild != nullptr) {
                    for (int k = 0; k < 3; ++k) {
                        pSides[k * nWidth + i] = pChild->Bounds.Min[k];
                        pSides[(3 + k) * nWidth + i] = pChild->Bounds.Max[k];
                    }
                    ++i;
                }
            }
            m_nNodeCount += nChildCount;
        }
        Node& node = NodeAt(nHandle);
        node.nFirstTriangle = nFirstTriangle;
        node.nTriangleCount = static_cast<uint32_t>(m_vTriangles.size()) - nFirstTriangle;
        node.nChildren = nChildren;
        node.nChildCount = nChildCount;

        // Pushed in reverse so that the first child is copied next.
        uint32_t nChild = nChildren + nChildCount;
        for (int o = 7; o >= 0; --o) {
            if (pSource->pChildren[o] != nullptr) {
                vStack.emplace_back(pSource->pChildren[o], --nChild);
            }
        }
    }
}

uint32_t OctreeQueryLayout::AllocateGroup(uint32_t nChildren)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    if (nChildren > 4) {
        WideGroup group;
        for (auto& afSide : group.afSides) {
            std::fill(std::begin(afSide), std::end(afSide), kNaN);
        }
        m_vWide.push_back(group);
        return static_cast<uint32_t>(m_vWide.size() - 1) << 4 | WideBit;
    }
    NarrowGroup group;
    for (auto& afSide : group.afSides) {
        std::fill(std::begin(afSide), std::end(afSide), kNaN);
    }
    m_vNarrow.push_back(group);
    return static_cast<uint32_t>(m_vNarrow.size() - 1) << 4;
}

size_t OctreeQueryLayout::GetMemoryUsage() const
{
    return m_vNarrow.capacity() * sizeof(NarrowGroup) + m_vWide.capacity() * sizeof(WideGroup) +
           m_vTriangles.capacity() * sizeof(unsigned);
}

}  // namespace xgm
