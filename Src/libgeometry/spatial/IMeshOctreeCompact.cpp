// Compaction, renumbering after mesh compaction, statistics and the memory
// estimate of the mesh octree.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "base/DebugAssert.h"
#include "mesh/core/IMesh.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshOctree.h"
#include "spatial/OctreeQueryLayout.h"

namespace xgm {

namespace {

using OctreeNode = IMeshOctree::OctreeNode;

// Every node, pre-order: the node, then its children in octant order.
template <class Node, class F>
void VisitPreOrder(Node* pRoot, const F& visit)
{
    // An explicit stack keeps deep trees off the call stack. The callback runs before the node's
    // links are read, so it must not free the node it is given.
    std::vector<Node*> vStack;
    vStack.push_back(pRoot);
    while (!vStack.empty()) {
        Node* pNode = vStack.back();
        vStack.pop_back();
        visit(pNode);
        // Pushed in reverse so that octant 0 is visited first.
        for (int o = 7; o >= 0; --o) {
            if (pNode->pChildren[o] != nullptr) {
                vStack.push_back(pNode->pChildren[o]);
            }
        }
    }
}

}  // namespace

// Frees one node only. It neither follows the children nor clears the parent's link, so callers
// pass a node without children and triangles and set the link to null straight after.
void IMeshOctree::ReleaseNode(OctreeNode* pNode)
{
    DropQueryLayout();
    // Emitted before the free, while listeners can still read the node.
    m_NodeReleasedSignal.Emit(pNode);
    m_NodePool.Free(pNode);
}

// Works bottom-up and returns true when the node holds nothing and may go; the release itself is
// the caller's job. For example, a node whose two children are empty leaves releases both, adds 2
// to nCount and returns true, so the level above releases it too and the count becomes 3.
bool IMeshOctree::CompactNode(OctreeNode* pNode, int& nCount)
{
    uint64_t nSum = 0;
    int nRemaining = 0;
    // The present children, octants ascending (the links change as children go).
    OctreeNode* apChildren[8];
    int anOctants[8];
    int nChildren = 0;
    // Present() packs the existing children without gaps, and the mask tells their octants. With
    // mask 0b00100100, packed entries 0 and 1 are octants 2 and 5; nMask &= nMask - 1 drops the
    // lowest set bit each round.
    OctreeNode* const* ppChild = pNode->pChildren.Present();
    for (unsigned nMask = pNode->pChildren.Mask(); nMask != 0; nMask &= nMask - 1) {
        anOctants[nChildren] = __builtin_ctz(nMask);
        apChildren[nChildren++] = *ppChild++;
    }
    for (int i = 0; i < nChildren; ++i) {
        const int o = anOctants[i];
        OctreeNode* pChild = apChildren[i];
        if (CompactNode(pChild, nCount)) {
            ReleaseNode(pChild);
            pNode->pChildren[o] = nullptr;
            ++nCount;
        } else {
            // The recursive call has just recomputed the child's total, so the sum is built from
            // fresh values.
            nSum += pChild->nSubtreeTris;
            ++nRemaining;
        }
    }
    pNode->bChanged = false;
    pNode->nSubtreeTris = nSum + pNode->vTriangles.size();
    // The root finishes last, when every node's flag has been cleared. The lists may by now name
    // released nodes, so they are emptied outright.
    if (pNode == m_pRoot) {
        for (std::vector<OctreeNode*>& vList : m_vChangedNodes) {
            vList.clear();
        }
    }
    // A filter set earlier does not survive compaction; with none set, the ray searches accept
    // every triangle.
    m_pTriangleFilter = nullptr;
    // Displaced triangles are left out of nSubtreeTris but still keep their node alive.
    return nRemaining == 0 && pNode->vTriangles.empty() && pNode->vDisplacedTriangles.empty();
}

// The root's own result is ignored, so an empty tree keeps its root node.
int IMeshOctree::Compact(bool bVerbose)
{
    int nCount = 0;
    if (m_pRoot != nullptr) {
        CompactNode(m_pRoot, nCount);
    }
    if (bVerbose) {
        DebugPrintf("[IMeshOctree::Compact] compacted %d nodes\n", nCount);
    }
    return nCount;
}

// Compacts below one child of the root. That child itself stays even if it ends up empty, because
// the result of CompactNode is not used. A missing root or child, or an octant outside 0 to 7,
// gives 0.
int IMeshOctree::PartialCompact(int nOctant, bool bVerbose)
{
    int nCount = 0;
    if (m_pRoot != nullptr && nOctant >= 0 && nOctant < 8 && m_pRoot->pChildren[nOctant] != nullptr) {
        CompactNode(m_pRoot->pChildren[nOctant], nCount);
        // The change lists still name the nodes of that subtree: the released
        // ones must not be met again, and the others had their flag cleared, so
        // a later change records them anew. Only nodes still flagged stay.
        for (std::vector<OctreeNode*>& vList : m_vChangedNodes) {
            vList.erase(std::remove_if(vList.begin(), vList.end(),
                                       [](const OctreeNode* pNode) { return !pNode->bChanged; }),
                        vList.end());
        }
    }
    if (bVerbose) {
        DebugPrintf("[IMeshOctree::PartialCompact] compacted %d nodes\n", nCount);
    }
    return nCount;
}

// Incremental form of Compact that looks only at recorded nodes and their children. An emptied
// leaf on level 5 is not released in its own turn: it marks its parent, and the parent's turn on
// level 4 releases it. If that empties the parent, level 3 releases the parent in the same way.
// nCount is added to, not reset.
void IMeshOctree::CompactChangedNodes(int& nCount)
{
    if (!m_bTrackChangedNodes || m_pRoot == nullptr) {
        return;
    }
    // Deepest first: a node's turn comes after all of its recorded
    // descendants', and marking its parent puts the parent on a list that is
    // still to come.
    for (size_t nLevel = m_vChangedNodes.size(); nLevel-- > 0;) {
        std::vector<OctreeNode*> vNodes;
        // Taking the list out first means that marking nodes inside the loop cannot change the
        // vector being iterated.
        vNodes.swap(m_vChangedNodes[nLevel]);
        for (OctreeNode* pNode : vNodes) {
            OctreeNode* pParent = FindParent(pNode);
            // The parent is marked even when nothing gets released, because its nSubtreeTris has
            // to be summed again from this node's new total.
            if (pParent != nullptr && !pParent->bChanged) {
                MarkNodeChanged(pParent);
            }
            uint64_t nSum = 0;
            for (int o = 0; o < 8; ++o) {
                OctreeNode* pChild = pNode->pChildren[o];
                if (pChild == nullptr) {
                    continue;
                }
                if (IsLeaf(pChild) && pChild->vTriangles.empty() && pChild->vDisplacedTriangles.empty()) {
                    ReleaseNode(pChild);
                    pNode->pChildren[o] = nullptr;
                    ++nCount;
                } else {
                    nSum += pChild->nSubtreeTris;
                }
            }
            pNode->bChanged = false;
            pNode->nSubtreeTris = pNode->vTriangles.size() + nSum;
        }
        m_vChangedNodes[nLevel].clear();
    }
    m_pTriangleFilter = nullptr;
}

// Rewrites the ids in each node, then rebuilds the id-to-node table from the result. Nodes and
// boxes stay as they are. With 4 to 2, 7 to InvalidID and 9 to 5, a node holding {4, 7, 9} ends up
// with {2, 5}.
void IMeshOctree::RemapTriangles(const TriangleIDMap& mapOldToNew)
{
    DropQueryLayout();
    if (m_pRoot == nullptr) {
        return;
    }
    std::vector<OctreeNode*> vNodes;
    VisitPreOrder(m_pRoot, [&](OctreeNode* pNode) { vNodes.push_back(pNode); });

    std::vector<unsigned> vNewIDs;
    for (OctreeNode* pNode : vNodes) {
        if (pNode->vTriangles.empty()) {
            continue;
        }
        vNewIDs.clear();
        for (unsigned tID : pNode->vTriangles) {
            const unsigned tNew = mapOldToNew(tID);
            if (tNew != IMesh::InvalidID) {
                vNewIDs.push_back(tNew);
            }
        }
        // The map need not keep the order of ids, so the new ones are sorted before they are
        // inserted as a range.
        std::sort(vNewIDs.begin(), vNewIDs.end());
        pNode->vTriangles.clear();
        pNode->vTriangles.insert(vNewIDs.begin(), vNewIDs.end());
    }

    // The table must be cleared completely before it is refilled: an entry left from the old
    // numbering would make the pass below take a valid new id for a duplicate and erase it.
    for (size_t i = 0; i < m_vTriToNode.size(); ++i) {
        m_vTriToNode[i] = nullptr;
    }
    // A compaction map is one-to-one. Should two old ids share a new one, the
    // first node in visiting order keeps it, so the id stays in one node.
    std::vector<unsigned> vDuplicates;
    for (OctreeNode* pNode : vNodes) {
        vDuplicates.clear();
        for (unsigned tID : pNode->vTriangles) {
            // Entry tID exists only once the table has tID + 1 entries, so id 9 needs 10.
            GrowTriangleTable(static_cast<size_t>(tID) + 1);
            OctreeNode*& pEntry = m_vTriToNode[tID];
            if (pEntry != nullptr) {
                // Erased after the loop, since erasing here would change the set while it is being
                // iterated.
                vDuplicates.push_back(tID);
            } else {
                pEntry = pNode;
            }
        }
        for (unsigned tID : vDuplicates) {
            pNode->vTriangles.erase(tID);
        }
    }
    m_pTriangleFilter = nullptr;
}

// Fills the per-level counts in any case; bVerbose only adds the printout. A level's empty count
// includes inner nodes whose triangles all lie deeper.
void IMeshOctree::GetStats(OctreeStats& stats, bool bVerbose)
{
    // A depth setting of 5 gives 7 entries, levels 0 to 6. A negative setting still gives 2.
    const size_t nLevels = static_cast<size_t>(std::max(m_nMaxDepth, 0)) + 2;
    stats.vLevelNodeCounts.assign(nLevels, 0);
    stats.vLevelTriCounts.assign(nLevels, 0);
    stats.vLevelEmptyCounts.assign(nLevels, 0);
    if (m_pRoot != nullptr) {
        VisitPreOrder(static_cast<const OctreeNode*>(m_pRoot), [&](const OctreeNode* pNode) {
            const size_t nDepth = static_cast<size_t>(std::max<int>(pNode->nDepth, 0));
            // A tree built with a larger depth setting than the current one.
            if (nDepth >= stats.vLevelNodeCounts.size()) {
                // The three tables share one index, so they grow together.
                stats.vLevelNodeCounts.resize(nDepth + 1, 0);
                stats.vLevelTriCounts.resize(nDepth + 1, 0);
                stats.vLevelEmptyCounts.resize(nDepth + 1, 0);
            }
            stats.vLevelNodeCounts[nDepth] += 1;
            stats.vLevelTriCounts[nDepth] += static_cast<int32_t>(pNode->vTriangles.size());
            if (pNode->vTriangles.empty()) {
                stats.vLevelEmptyCounts[nDepth] += 1;
            }
        });
    }
    if (!bVerbose) {
        return;
    }
    DebugPrintf("[IMeshOctree::GetStats]\n");
    int nNodes = 0, nEmpty = 0, nTris = 0;
    // The printout and its totals cover levels 0 to m_nMaxDepth; deeper levels appear only in
    // stats.
    for (int i = 0; i <= m_nMaxDepth; ++i) {
        const int nLevelNodes = stats.vLevelNodeCounts[static_cast<size_t>(i)];
        const int nLevelEmpty = stats.vLevelEmptyCounts[static_cast<size_t>(i)];
        const int nLevelTris = stats.vLevelTriCounts[static_cast<size_t>(i)];
        // A level without nodes prints 0 / 0.
        const float fAverage = static_cast<float>(nLevelTris) / static_cast<float>(nLevelNodes);
        DebugPrintf("   Level %2d:  %5d nodes,  %5d empty,   %8d tris,  %f avg tris/node   \n", i, nLevelNodes,
                    nLevelEmpty, nLevelTris, static_cast<double>(fAverage));
        nNodes += nLevelNodes;
        nEmpty += nLevelEmpty;
        nTris += nLevelTris;
    }
    const float fAverage = static_cast<float>(nTris) / static_cast<float>(nNodes);
    DebugPrintf("   Totals:     %5d nodes,  %5d empty,   %8d tris,  %f avg tris/node   \n", nNodes, nEmpty, nTris,
                static_cast<double>(fAverage));
    if (m_pMesh != nullptr && static_cast<unsigned>(nTris) != m_pMesh->GetTriangleCount()) {
        DebugPrintf("[WARNING] total tris %d != %d from pMesh->GetTriangleCount()\n", nTris,
                    static_cast<int>(m_pMesh->GetTriangleCount()));
    }
}

uint64_t IMeshOctree::GetMemoryUsage() const
{
    lgASSERT(m_pRoot);
    // Each displaced entry is estimated as four pointers and two 64-bit words, 48 bytes with
    // 8-byte pointers.
    uint64_t nBytes = m_vTriToNode.GetByteCount() + m_NodePool.GetByteCount() +
                      m_vDisplacedBits.capacity() * sizeof(uint64_t) +
                      m_DisplacedNodes.size() * (4 * sizeof(void*) + 2 * sizeof(uint64_t));
    if (m_pRoot != nullptr) {
        // What the nodes hold beyond their records: id arrays and child links.
        VisitPreOrder(static_cast<const OctreeNode*>(m_pRoot), [&](const OctreeNode* pNode) {
            nBytes += pNode->vTriangles.GetHeapBytes() + pNode->vDisplacedTriangles.GetHeapBytes() +
                      pNode->pChildren.GetHeapBytes();
        });
    }
    // Counted only if the compact copy exists at the moment; asking for the size does not build
    // it.
    if (m_pQueryLayoutOwner != nullptr) {
        nBytes += m_pQueryLayoutOwner->GetMemoryUsage();
    }
    if (m_bTrackChangedNodes) {
        for (const std::vector<OctreeNode*>& vList : m_vChangedNodes) {
            nBytes += sizeof(OctreeNode*) * vList.size();
        }
    }
    return nBytes;
}

// Counts the lists themselves instead of reading nSubtreeTris, so the result does not depend on
// stored totals being up to date. Displaced filings are not included.
uint64_t IMeshOctree::CountFiledTriangles() const
{
    uint64_t nCount = 0;
    if (m_pRoot != nullptr) {
        VisitPreOrder(static_cast<const OctreeNode*>(m_pRoot),
                      [&](const OctreeNode* pNode) { nCount += pNode->vTriangles.size(); });
    }
    return nCount;
}

}  // namespace xgm
