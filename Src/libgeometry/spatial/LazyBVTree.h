#pragma once
// What the triangle tree (IMeshBVTree) and the UV tree (IMeshUVBVTree) share:
// the node layout, the flat triangle list threaded by owner id and skip, the
// filing of a split node's entries into its two children, and the walk that
// splits list nodes on the way down. The trees differ only in what a box is
// and where a triangle's corners come from.

#include <cstdint>
#include <vector>

#include "base/DebugAssert.h"
#include "base/MemoryPool.h"

namespace xgm {
namespace LazyBV {

// A node of either tree. Derived is the tree's own node class, so that the
// children have its type.
template <class Derived, class Box>
class Node
{
public:
    // Data with bit 31 set: a list node, bits 0-30 the index of its first
    // list entry. Bit 31 clear: a leaf, the data its single triangle id.
    static constexpr uint32_t ListFlag = 0x80000000u;

    bool IsLeaf() const { return (m_nData & ListFlag) == 0; }
    bool IsSplit() const { return m_pLeft != nullptr && m_pRight != nullptr; }
    uint32_t GetListIndex() const { return m_nData & ~ListFlag; }
    void SetListIndex(uint32_t nIndex) { m_nData = nIndex | ListFlag; }
    void SetTriangle(uint32_t tID) { m_nData = tID; }
    uint32_t GetData() const { return m_nData; }

    // Unique since the last clear.
    int32_t m_nID = 0;
    Box m_Box;
    Derived* m_pLeft = nullptr;
    Derived* m_pRight = nullptr;
    uint32_t m_nData = 0;
};

// One triangle of the flat list. The owner is a full 32-bit node id, so ids
// never run out: a tree over n triangles makes at most 2n - 1 nodes.
struct TriListEntry
{
    // Id of the node that currently owns the entry.
    uint32_t nOwner;
    // Forward distance to the next entry of the same owner, a lower bound:
    // the walk steps on from there until the owner matches. A skip that
    // reaches the end of the list ends the walk.
    uint32_t nSkip;
    uint32_t tID;
};

// Node with the next id, the given (empty) box, no children, data 0.
template <class NodeT, class Box>
NodeT* AllocateNode(MemoryPool<NodeT>& pool, uint32_t& nNextNodeID, const Box& emptyBox)
{
    NodeT* pNode = pool.Allocate();
    pNode->m_nID = static_cast<int32_t>(nNextNodeID++);
    pNode->m_Box = emptyBox;
    pNode->m_pLeft = nullptr;
    pNode->m_pRight = nullptr;
    pNode->m_nData = 0;
    return pNode;
}

// Entry index after nIndex in the list of node nOwner; nCount at the end.
inline uint32_t NextEntry(const std::vector<TriListEntry>& vList, uint32_t nCount, uint32_t nIndex, uint32_t nOwner)
{
    uint64_t j = static_cast<uint64_t>(nIndex) + vList[nIndex].nSkip;
    while (j < nCount && vList[j].nOwner != nOwner) {
        ++j;
    }
    return j < nCount ? static_cast<uint32_t>(j) : nCount;
}

inline void SetSkip(std::vector<TriListEntry>& vList, uint32_t nFrom, uint32_t nTo)
{
    lgASSERT(nTo > nFrom);
    vList[nFrom].nSkip = nTo > nFrom ? nTo - nFrom : 1;
}

// Grows a box (Min and Max arrays, one slot per axis) over another box or a point.
template <class Box>
void GrowBox(Box& box, const Box& other)
{
    constexpr int nAxes = static_cast<int>(sizeof(box.Min) / sizeof(box.Min[0]));
    for (int k = 0; k < nAxes; ++k) {
        if (other.Min[k] < box.Min[k]) {
            box.Min[k] = other.Min[k];
        }
        if (other.Max[k] > box.Max[k]) {
            box.Max[k] = other.Max[k];
        }
    }
}

template <class Box, class Vector>
void GrowBox(Box& box, const Vector& v)
{
    constexpr int nAxes = static_cast<int>(sizeof(box.Min) / sizeof(box.Min[0]));
    for (int k = 0; k < nAxes; ++k) {
        if (v[k] < box.Min[k]) {
            box.Min[k] = v[k];
        }
        if (v[k] > box.Max[k]) {
            box.Max[k] = v[k];
        }
    }
}

// Hands list entries to the two children of a split, in list order: each
// entry is relabelled with its child's id and linked from that child's
// previous entry. Finish ends both children's lists at the end of the list.
template <class NodeT>
class ChildLists
{
public:
    ChildLists(std::vector<TriListEntry>& vList, uint32_t nCount, NodeT* pChildren[2])
        : m_vList(vList), m_nCount(nCount), m_pChildren(pChildren)
    {
    }

    void Add(uint32_t nIndex, int c)
    {
        m_vList[nIndex].nOwner = static_cast<uint32_t>(m_pChildren[c]->m_nID);
        if (m_nCounts[c] == 0) {
            m_pChildren[c]->SetListIndex(nIndex);
        } else {
            SetSkip(m_vList, m_nLast[c], nIndex);
        }
        m_nLast[c] = nIndex;
        ++m_nCounts[c];
    }

    void Finish()
    {
        for (int c = 0; c < 2; ++c) {
            if (m_nCounts[c] > 0) {
                SetSkip(m_vList, m_nLast[c], m_nCount);
            }
        }
    }

    uint32_t m_nCounts[2] = {0, 0};

private:
    std::vector<TriListEntry>& m_vList;
    uint32_t m_nCount;
    NodeT** m_pChildren;
    uint32_t m_nLast[2] = {0, 0};
};

// Second partition of a split whose first one left a child empty: the entries
// of the full child go to the first and second child in turn.
template <class NodeT>
void PartitionAlternately(std::vector<TriListEntry>& vList, uint32_t nCount, NodeT* pFull, NodeT* pChildren[2],
                          uint32_t nCounts[2])
{
    const uint32_t nOwner = static_cast<uint32_t>(pFull->m_nID);
    ChildLists<NodeT> lists(vList, nCount, pChildren);
    int c = 0;
    for (uint32_t i = pFull->GetListIndex(); i < nCount;) {
        const uint32_t nNext = NextEntry(vList, nCount, i, nOwner);
        lists.Add(i, c);
        c = 1 - c;
        i = nNext;
    }
    lists.Finish();
    nCounts[0] = lists.m_nCounts[0];
    nCounts[1] = lists.m_nCounts[1];
}

// One entry of a node being split: its list index, its triangle's centroid and box.
template <class Vector, class Box>
struct SplitEntry
{
    uint32_t nIndex;
    Vector vCentroid;
    Box box;
};

// Files the entries of a split node into its two (fresh) children. Strictly
// below the mean on nAxis goes first; everything else (equal, above, not a
// number) second. Entries are relabelled in list order and linked to the
// previous entry of their child; the children's boxes grow as they go. When a
// child stays empty the entries are dealt out alternately instead and
// computeBounds(child) recomputes both boxes. A child left with a single
// entry becomes a leaf.
template <class NodeT, class Vector, class Box, class ComputeBounds>
void FileSplitEntries(std::vector<TriListEntry>& vList, uint32_t nCount, NodeT* pChildren[2],
                      const std::vector<SplitEntry<Vector, Box>>& vEntries, int nAxis, const Vector& vMean,
                      ComputeBounds computeBounds)
{
    ChildLists<NodeT> lists(vList, nCount, pChildren);
    for (const SplitEntry<Vector, Box>& entry : vEntries) {
        const int c = entry.vCentroid[nAxis] < vMean[nAxis] ? 0 : 1;
        lists.Add(entry.nIndex, c);
        GrowBox(pChildren[c]->m_Box, entry.box);
    }
    lists.Finish();

    uint32_t* nCounts = lists.m_nCounts;
    if (nCounts[0] == 0 || nCounts[1] == 0) {
        PartitionAlternately(vList, nCount, nCounts[0] == 0 ? pChildren[1] : pChildren[0], pChildren, nCounts);
        if (nCounts[0] == 0 || nCounts[1] == 0) {
            lgDebugBreak();
        }
        computeBounds(pChildren[0]);
        computeBounds(pChildren[1]);
    }

    for (int c = 0; c < 2; ++c) {
        if (nCounts[c] == 1) {
            pChildren[c]->SetTriangle(vList[pChildren[c]->GetListIndex()].tID);
        }
    }
}

// Depth-first walk from the root, first child before second, with an explicit
// stack (lazy splits of skewed data can make the tree deep). A node is passed
// over unless enter(node) holds; an entered list node is split (split(node))
// the first time and its children are walked; an entered leaf goes to leaf(node).
template <class NodeT, class Split, class Enter, class Leaf>
void Walk(NodeT* pRoot, Split split, Enter enter, Leaf leaf)
{
    std::vector<NodeT*> vStack(1, pRoot);
    while (!vStack.empty()) {
        NodeT* pNode = vStack.back();
        vStack.pop_back();
        if (!enter(pNode)) {
            continue;
        }
        if (!pNode->IsLeaf()) {
            if (!pNode->IsSplit()) {
                split(pNode);
            }
            vStack.push_back(pNode->m_pRight);
            vStack.push_back(pNode->m_pLeft);
            continue;
        }
        leaf(pNode);
    }
}

// Splits every list node below the root down to single-triangle leaves.
template <class NodeT, class Split>
void ExpandAll(NodeT* pRoot, Split split)
{
    Walk(pRoot, split, [](const NodeT*) { return true; }, [](const NodeT*) {});
}

}  // namespace LazyBV
}  // namespace xgm
