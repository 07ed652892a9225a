#include "spatial/OctreeQueryLayout.h"

#include <utility>

namespace xgm {

namespace {

using OctreeNode = IMeshOctree::OctreeNode;

}  // namespace

// Depth first, with the children of a node placed as one block when the node
// is copied: a subtree then lies in one stretch of the array, in the order the
// queries descend.
OctreeQueryLayout::OctreeQueryLayout(const OctreeNode* pRoot, size_t nNodes, size_t nTriangles)
{
    if (pRoot == nullptr) {
        return;
    }
    m_vNodes.reserve(nNodes);
    m_vTriangles.reserve(nTriangles);
    Node root;
    root.Bounds = pRoot->Bounds;
    m_vNodes.push_back(root);
    std::vector<std::pair<const OctreeNode*, uint32_t>> vStack(1, std::make_pair(pRoot, 0u));
    while (!vStack.empty()) {
        const OctreeNode* pSource = vStack.back().first;
        const uint32_t nIndex = vStack.back().second;
        vStack.pop_back();

        const uint32_t nFirstTriangle = static_cast<uint32_t>(m_vTriangles.size());
        m_vTriangles.insert(m_vTriangles.end(), pSource->vTriangles.begin(), pSource->vTriangles.end());

        const uint32_t nFirstChild = static_cast<uint32_t>(m_vNodes.size());
        uint32_t nChildCount = 0;
        for (const OctreeNode* pChild : pSource->pChildren) {
            if (pChild != nullptr) {
                Node child;
                child.Bounds = pChild->Bounds;
                m_vNodes.push_back(child);
                ++nChildCount;
            }
        }
        Node& node = m_vNodes[nIndex];
        node.nFirstTriangle = nFirstTriangle;
        node.nTriangleCount = static_cast<uint32_t>(m_vTriangles.size()) - nFirstTriangle;
        node.nFirstChild = nFirstChild;
        node.nChildCount = nChildCount;

        // Pushed in reverse so that the first child is copied next.
        uint32_t nChild = nFirstChild + nChildCount;
        for (int o = 7; o >= 0; --o) {
            if (pSource->pChildren[o] != nullptr) {
                vStack.emplace_back(pSource->pChildren[o], --nChild);
            }
        }
    }
}

size_t OctreeQueryLayout::GetMemoryUsage() const
{
    return m_vNodes.capacity() * sizeof(Node) + m_vTriangles.capacity() * sizeof(unsigned);
}

}  // namespace xgm
