#include "spatial/OctreeRayTree.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace xgm {

// Named, not anonymous: the sources may be compiled together in one unit.
namespace ray_tree_build {

constexpr float kInf = std::numeric_limits<float>::infinity();
// Bins of the surface-area heuristic along a range's longest axis.
constexpr int kBins = 16;
// Below this many levels the splits take the median instead, which halves
// every range, so that no input (thousands of equal centroids, a cluster
// beside a far outlier) makes the tree deeper than MaxDepth.
constexpr int kHeuristicDepth = 32;

// An entry as the build orders it: its centroid and its place in the copy
// (its box is read from its corners when needed, so that the items of a
// large tree hold 16 bytes an entry while it is made).
struct Item
{
    float afCentroid[3];
    uint32_t nEntry;
};

struct Bounds
{
    float afMin[3] = {kInf, kInf, kInf};
    float afMax[3] = {-kInf, -kInf, -kInf};

    void Grow(const float afLow[3], const float afHigh[3])
    {
        for (int k = 0; k < 3; ++k) {
            afMin[k] = std::min(afMin[k], afLow[k]);
            afMax[k] = std::max(afMax[k], afHigh[k]);
        }
    }
    void Grow(const Bounds& b) { Grow(b.afMin, b.afMax); }
    // Half the surface area; 0 for an empty box.
    float HalfArea() const
    {
        const float dx = afMax[0] - afMin[0], dy = afMax[1] - afMin[1], dz = afMax[2] - afMin[2];
        return dx >= 0.0f ? dx * dy + dy * dz + dz * dx : 0.0f;
    }
};

// A centroid coordinate as a sort key that orders every value (a centroid
// that is not a number goes last).
float Key(float f)
{
    return f == f ? f : kInf;
}

// A range of items with the box of their triangles and of their centroids.
struct Range
{
    uint32_t nBegin = 0, nEnd = 0;
    Bounds box, centroids;
    uint32_t Count() const { return nEnd - nBegin; }
};

class Builder
{
public:
    Builder(std::vector<Item>& vItems, const float* pCorners, const unsigned* pIds,
            std::vector<OctreeRayTree::Node, RayTreeAllocator<OctreeRayTree::Node>>& vNodes, std::vector<OctreeRayTree::TrianglePair, RayTreeAllocator<OctreeRayTree::TrianglePair>>& vPairs)
        : m_vItems(vItems), m_pCorners(pCorners), m_pIds(pIds), m_vNodes(vNodes), m_vPairs(vPairs)
    {
    }

    // The box of an item's triangle.
    void ItemBox(const Item& item, float afMin[3], float afMax[3]) const
    {
        const float* p = m_pCorners + 9 * static_cast<size_t>(item.nEntry);
        for (int k = 0; k < 3; ++k) {
            afMin[k] = std::min(p[k], std::min(p[3 + k], p[6 + k]));
            afMax[k] = std::max(p[k], std::max(p[3 + k], p[6 + k]));
        }
    }

    // The range of the items [nBegin, nEnd) with its boxes.
    Range MakeRange(uint32_t nBegin, uint32_t nEnd) const
    {
        Range range;
        range.nBegin = nBegin;
        range.nEnd = nEnd;
        for (uint32_t j = nBegin; j < nEnd; ++j) {
            float afMin[3], afMax[3];
            ItemBox(m_vItems[j], afMin, afMax);
            range.box.Grow(afMin, afMax);
            range.centroids.Grow(m_vItems[j].afCentroid, m_vItems[j].afCentroid);
        }
        return range;
    }

    // The ranges of the node of the range: the largest range is split until
    // there are Width or all are leaves. Reorders only the range's items.
    uint32_t SplitNode(const Range& whole, int nDepth, Range ranges[OctreeRayTree::Width])
    {
        ranges[0] = whole;
        uint32_t nRanges = 1;
        while (nRanges < OctreeRayTree::Width) {
            uint32_t nPick = nRanges, nLargest = OctreeRayTree::MaxLeafSize;
            for (uint32_t i = 0; i < nRanges; ++i) {
                if (ranges[i].Count() > nLargest) {
                    nLargest = ranges[i].Count();
                    nPick = i;
                }
            }
            if (nPick == nRanges) {
                break;
            }
            Range left, right;
            Split(ranges[nPick], nDepth >= kHeuristicDepth, left, right);
            for (uint32_t i = nRanges; i > nPick + 1; --i) {
                ranges[i] = ranges[i - 1];
            }
            ranges[nPick] = left;
            ranges[nPick + 1] = right;
            ++nRanges;
        }
        return nRanges;
    }

    // The node of the ranges, their boxes and which exist (no children yet).
    static OctreeRayTree::Node NodeOf(const Range ranges[OctreeRayTree::Width], uint32_t nRanges)
    {
        OctreeRayTree::Node node{};
        for (uint32_t i = 0; i < nRanges; ++i) {
            for (int k = 0; k < 3; ++k) {
                node.afMin[k][i] = ranges[i].box.afMin[k];
                node.afMax[k][i] = ranges[i].box.afMax[k];
            }
            node.nMask |= 1u << i;
        }
        return node;
    }

    // Makes the node of the range and returns its index.
    uint32_t MakeNode(const Range& whole, int nDepth)
    {
        Range ranges[OctreeRayTree::Width];
        const uint32_t nRanges = SplitNode(whole, nDepth, ranges);

        const uint32_t nNode = static_cast<uint32_t>(m_vNodes.size());
        m_vNodes.emplace_back();
        OctreeRayTree::Node node = NodeOf(ranges, nRanges);
        for (uint32_t i = 0; i < nRanges; ++i) {
            node.anChild[i] = ranges[i].Count() <= OctreeRayTree::MaxLeafSize ? MakeLeaf(ranges[i])
                                                                               : MakeNode(ranges[i], nDepth + 1);
        }
        m_vNodes[nNode] = node;
        return nNode;
    }

private:
    // A leaf names its slots now and its triangles are written once the
    // whole tree is made (FillPairs), into an array of just their number: a
    // leaf's items stay where they are while the other ranges are split.
    uint32_t MakeLeaf(const Range& range)
    {
        const uint32_t nFirst = m_nSlots;
        m_nSlots += range.Count();
        m_vLeaves.push_back(range.nBegin);
        m_vLeaves.push_back(range.nEnd);
        return OctreeRayTree::LeafBit | (nFirst << OctreeRayTree::LeafCountBits) | (range.Count() - 1u);
    }

public:
    // Writes every leaf's triangles into their slots, in the order the
    // leaves were made (which is the order of their slots).
    void FillPairs()
    {
        SizePairs(m_vPairs, m_nSlots);
        FillPairsFrom(0);
    }

    // Room for the slots' pairs, unwritten (the fill writes every slot)
    // but for the second lane of a last pair of one slot, which is cleared.
    static void SizePairs(std::vector<OctreeRayTree::TrianglePair, RayTreeAllocator<OctreeRayTree::TrianglePair>>& vPairs,
                          size_t nSlots)
    {
        vPairs.resize((nSlots + 1) / 2);
        if (nSlots % 2 != 0) {
            std::memset(static_cast<void*>(&vPairs.back()), 0, sizeof(OctreeRayTree::TrianglePair));
        }
    }

    // The same into pairs sized already, the first leaf's at slot nSlot.
    void FillPairsFrom(size_t nSlot)
    {
        for (size_t nLeaf = 0; nLeaf < m_vLeaves.size(); nLeaf += 2) {
            for (uint32_t j = m_vLeaves[nLeaf]; j < m_vLeaves[nLeaf + 1]; ++j, ++nSlot) {
                OctreeRayTree::TrianglePair& pair = m_vPairs[nSlot / 2];
                const size_t nLane = nSlot % 2;
                const uint32_t nEntry = m_vItems[j].nEntry;
                const float* p = m_pCorners + 9 * static_cast<size_t>(nEntry);
                for (int c = 0; c < 9; ++c) {
                    pair.afCorners[c][nLane] = p[c];
                }
                pair.anEntry[nLane] = nEntry;
                pair.atID[nLane] = m_pIds[nEntry];
            }
        }
    }

private:
    // Reorders the items of the range (more than one) into two nonempty
    // parts, by the surface-area heuristic along the longest axis of the
    // centroids or at the median, and gives both with their boxes (which the
    // bins of the heuristic hold already).
    void Split(const Range& range, bool bMedian, Range& left, Range& right)
    {
        const uint32_t nBegin = range.nBegin, nEnd = range.nEnd;
        const Bounds& centroids = range.centroids;
        int nAxis = 0;
        for (int k = 1; k < 3; ++k) {
            if (centroids.afMax[k] - centroids.afMin[k] > centroids.afMax[nAxis] - centroids.afMin[nAxis]) {
                nAxis = k;
            }
        }
        const float fLow = centroids.afMin[nAxis];
        const float fExtent = centroids.afMax[nAxis] - fLow;
        auto Median = [&]() {
            const uint32_t nMedian = nBegin + (nEnd - nBegin) / 2;
            std::nth_element(m_vItems.begin() + nBegin, m_vItems.begin() + nMedian, m_vItems.begin() + nEnd,
                             [nAxis](const Item& a, const Item& b) {
                                 return Key(a.afCentroid[nAxis]) < Key(b.afCentroid[nAxis]);
                             });
            left = MakeRange(nBegin, nMedian);
            right = MakeRange(nMedian, nEnd);
        };
        if (bMedian || !(fExtent > 0.0f) || !(fExtent < kInf)) {
            Median();
            return;
        }

        const float fScale = static_cast<float>(kBins) / fExtent;
        auto Bin = [&](const Item& item) {
            const float f = (item.afCentroid[nAxis] - fLow) * fScale;
            return f >= 0.0f ? (f < static_cast<float>(kBins) ? static_cast<int>(f) : kBins - 1) : 0;
        };
        Bounds binBounds[kBins], binCentroids[kBins];
        uint32_t anCount[kBins] = {};
        for (uint32_t j = nBegin; j < nEnd; ++j) {
            const Item& item = m_vItems[j];
            const int b = Bin(item);
            float afMin[3], afMax[3];
            ItemBox(item, afMin, afMax);
            binBounds[b].Grow(afMin, afMax);
            binCentroids[b].Grow(item.afCentroid, item.afCentroid);
            ++anCount[b];
        }
        // Cost of splitting after bin i: area times count on either side.
        float afRightArea[kBins];
        uint32_t anRightCount[kBins];
        Bounds sweep;
        uint32_t nRight = 0;
        for (int i = kBins - 1; i > 0; --i) {
            sweep.Grow(binBounds[i]);
            nRight += anCount[i];
            afRightArea[i] = sweep.HalfArea();
            anRightCount[i] = nRight;
        }
        sweep = Bounds();
        uint32_t nLeft = 0;
        int nBest = -1;
        float fBestCost = kInf;
        for (int i = 0; i + 1 < kBins; ++i) {
            sweep.Grow(binBounds[i]);
            nLeft += anCount[i];
            if (nLeft == 0 || anRightCount[i + 1] == 0) {
                continue;
            }
            const float fCost =
                sweep.HalfArea() * static_cast<float>(nLeft) + afRightArea[i + 1] * static_cast<float>(anRightCount[i + 1]);
            if (fCost < fBestCost) {
                fBestCost = fCost;
                nBest = i;
            }
        }
        if (nBest < 0) {
            Median();
            return;
        }
        const auto itMiddle = std::partition(m_vItems.begin() + nBegin, m_vItems.begin() + nEnd,
                                             [&](const Item& item) { return Bin(item) <= nBest; });
        const uint32_t nMiddle = static_cast<uint32_t>(itMiddle - m_vItems.begin());
        if (nMiddle == nBegin || nMiddle == nEnd) {
            Median();
            return;
        }
        left = Range();
        right = Range();
        left.nBegin = nBegin;
        left.nEnd = right.nBegin = nMiddle;
        right.nEnd = nEnd;
        for (int i = 0; i < kBins; ++i) {
            Range& part = i <= nBest ? left : right;
            part.box.Grow(binBounds[i]);
            part.centroids.Grow(binCentroids[i]);
        }
    }

public:
    uint32_t SlotCount() const { return m_nSlots; }
    // A lone leaf of the range (at most MaxLeafSize items), in slots from 0.
    uint32_t MakeLoneLeaf(const Range& range) { return MakeLeaf(range); }

private:
    std::vector<Item>& m_vItems;
    const float* m_pCorners;
    const unsigned* m_pIds;
    std::vector<OctreeRayTree::Node, RayTreeAllocator<OctreeRayTree::Node>>& m_vNodes;
    std::vector<OctreeRayTree::TrianglePair, RayTreeAllocator<OctreeRayTree::TrianglePair>>& m_vPairs;
    uint32_t m_nSlots = 0;
    // The item range of every leaf made, begin and end.
    std::vector<uint32_t> m_vLeaves;
};

// Ranges of at most this many items are built whole by one task of a build
// spread over threads; larger ones are split into their node's ranges first,
// the ranges of one level side by side.
constexpr uint32_t kTaskItems = 2048;

using Nodes = std::vector<OctreeRayTree::Node, RayTreeAllocator<OctreeRayTree::Node>>;
using Pairs = std::vector<OctreeRayTree::TrianglePair, RayTreeAllocator<OctreeRayTree::TrianglePair>>;

// The build spread over threads. Each range's node depends on its items
// alone and every range reorders only its own items, so the ranges of a
// level are split side by side and every small range's subtree is made on
// its own; the parts are then laid out in the order the one-thread build
// makes them (a node before its children's, children in order, leaves'
// slots in the order they are made), which gives that build's tree.
class SpreadBuild
{
public:
    SpreadBuild(std::vector<Item>& vItems, const float* pCorners, const unsigned* pIds, Nodes& vNodes, Pairs& vPairs,
                const IMeshOctree::BuildParallelFor& parallel)
        : m_vItems(vItems), m_pCorners(pCorners), m_pIds(pIds), m_vNodes(vNodes), m_vPairs(vPairs), m_Parallel(parallel)
    {
    }

    void Run(const Range& whole)
    {
        // Split the large ranges level by level; each upper node names its
        // children as upper nodes or parts.
        std::vector<Pending> vLevel{Pending{whole, 0, kNone, 0}};
        while (!vLevel.empty()) {
            const size_t nFirst = m_vUpper.size();
            m_vUpper.resize(nFirst + vLevel.size());
            std::vector<std::vector<Pending>> vNext(vLevel.size());
            m_Parallel(vLevel.size(), [&](size_t i) { SplitUpper(vLevel[i], nFirst + i, vNext[i]); });
            for (size_t i = 0; i < vLevel.size(); ++i) {
                if (vLevel[i].nParent != kNone) {
                    m_vUpper[vLevel[i].nParent].anChild[vLevel[i].nLane] = static_cast<uint32_t>(nFirst + i);
                }
            }
            std::vector<Pending> vLarge;
            for (std::vector<Pending>& vChildren : vNext) {
                for (Pending& child : vChildren) {
                    if (child.range.Count() > kTaskItems) {
                        vLarge.push_back(child);
                    } else {
                        m_vUpper[child.nParent].anChild[child.nLane] = static_cast<uint32_t>(m_vParts.size());
                        m_vUpper[child.nParent].nPartLanes |= 1u << child.nLane;
                        m_vParts.emplace_back(std::move(child));
                    }
                }
            }
            vLevel.swap(vLarge);
        }
        // Every small range's subtree (or lone leaf) on its own.
        m_Parallel(m_vParts.size(), [&](size_t i) { MakePart(m_vParts[i]); });
        // Where each part goes, in the one-thread build's order.
        uint32_t nNodes = 0, nSlots = 0;
        m_vUpperIndex.assign(m_vUpper.size(), 0);
        Place(0, nNodes, nSlots);
        m_vNodes.resize(nNodes);
        for (size_t u = 0; u < m_vUpper.size(); ++u) {
            const Upper& upper = m_vUpper[u];
            OctreeRayTree::Node node = upper.node;
            for (uint32_t i = 0; i < OctreeRayTree::Width; ++i) {
                if ((node.nMask & (1u << i)) == 0) {
                    continue;
                }
                if ((upper.nPartLanes & (1u << i)) == 0) {
                    node.anChild[i] = m_vUpperIndex[upper.anChild[i]];
                } else {
                    const Part& part = m_vParts[upper.anChild[i]];
                    node.anChild[i] = part.nNodeCount == 0 ? Shifted(part.nLoneLeaf, part.nSlotBase) : part.nNodeBase;
                }
            }
            m_vNodes[m_vUpperIndex[u]] = node;
        }
        m_Parallel(m_vParts.size(), [&](size_t i) { CopyPartNodes(m_vParts[i]); });
        Builder::SizePairs(m_vPairs, nSlots);
        m_Parallel(m_vParts.size(), [&](size_t i) {
            m_vParts[i].pBuilder->FillPairsFrom(m_vParts[i].nSlotBase);
            m_vParts[i].pBuilder.reset();
        });
    }

private:
    static constexpr size_t kNone = ~size_t(0);

    // A range still to place: its upper node's parent and the lane it takes there.
    struct Pending
    {
        Range range;
        int nDepth;
        size_t nParent;
        uint32_t nLane;
    };
    struct Upper
    {
        OctreeRayTree::Node node{};
        // Lane i: an upper node's index, or (bit i of nPartLanes) a part's.
        uint32_t anChild[OctreeRayTree::Width] = {};
        uint32_t nPartLanes = 0;
    };
    struct Part
    {
        explicit Part(Pending&& p) : pending(p) {}
        Pending pending;
        // A lone leaf's child word (its slots from 0) when it has no nodes.
        uint32_t nLoneLeaf = 0, nNodeCount = 0, nSlots = 0;
        uint32_t nNodeBase = 0, nSlotBase = 0;
        // The part's nodes as its build made them (children numbered from
        // its own first node and first slot) and the builder that holds
        // its leaves' item ranges.
        std::unique_ptr<Nodes> pLocalNodes;
        std::unique_ptr<Builder> pBuilder;
    };

    void SplitUpper(const Pending& pending, size_t nIndex, std::vector<Pending>& vChildren)
    {
        Builder builder(m_vItems, m_pCorners, m_pIds, m_vNodes, m_vPairs);
        Range ranges[OctreeRayTree::Width];
        const uint32_t nRanges = builder.SplitNode(pending.range, pending.nDepth, ranges);
        m_vUpper[nIndex].node = Builder::NodeOf(ranges, nRanges);
        for (uint32_t i = 0; i < nRanges; ++i) {
            vChildren.push_back(Pending{ranges[i], pending.nDepth + 1, nIndex, i});
        }
    }

    void MakePart(Part& part)
    {
        part.pLocalNodes = std::make_unique<Nodes>();
        part.pBuilder = std::make_unique<Builder>(m_vItems, m_pCorners, m_pIds, *part.pLocalNodes, m_vPairs);
        const Range& range = part.pending.range;
        if (range.Count() <= OctreeRayTree::MaxLeafSize) {
            part.nLoneLeaf = part.pBuilder->MakeLoneLeaf(range);
        } else {
            part.pLocalNodes->reserve(range.Count() / 8 + 1);
            part.pBuilder->MakeNode(range, part.pending.nDepth);
        }
        part.nNodeCount = static_cast<uint32_t>(part.pLocalNodes->size());
        part.nSlots = part.pBuilder->SlotCount();
    }

    // Node and slot places of the upper node u's subtree, from the counts given.
    void Place(size_t u, uint32_t& nNodes, uint32_t& nSlots)
    {
        m_vUpperIndex[u] = nNodes++;
        const Upper& upper = m_vUpper[u];
        for (uint32_t i = 0; i < OctreeRayTree::Width; ++i) {
            if ((upper.node.nMask & (1u << i)) == 0) {
                continue;
            }
            if ((upper.nPartLanes & (1u << i)) == 0) {
                Place(upper.anChild[i], nNodes, nSlots);
            } else {
                Part& part = m_vParts[upper.anChild[i]];
                part.nNodeBase = nNodes;
                part.nSlotBase = nSlots;
                nNodes += part.nNodeCount;
                nSlots += part.nSlots;
            }
        }
    }

    static uint32_t Shifted(uint32_t nLeaf, uint32_t nSlotBase)
    {
        return OctreeRayTree::LeafBit | ((OctreeRayTree::LeafFirst(nLeaf) + nSlotBase) << OctreeRayTree::LeafCountBits) |
               (OctreeRayTree::LeafCount(nLeaf) - 1u);
    }

    void CopyPartNodes(Part& part)
    {
        Nodes& vLocal = *part.pLocalNodes;
        for (size_t n = 0; n < vLocal.size(); ++n) {
            OctreeRayTree::Node node = vLocal[n];
            for (uint32_t i = 0; i < OctreeRayTree::Width; ++i) {
                if ((node.nMask & (1u << i)) != 0) {
                    node.anChild[i] = OctreeRayTree::IsLeaf(node.anChild[i]) ? Shifted(node.anChild[i], part.nSlotBase)
                                                                              : node.anChild[i] + part.nNodeBase;
                }
            }
            m_vNodes[part.nNodeBase + n] = node;
        }
        Nodes().swap(vLocal);
    }

    std::vector<Item>& m_vItems;
    const float* m_pCorners;
    const unsigned* m_pIds;
    Nodes& m_vNodes;
    Pairs& m_vPairs;
    const IMeshOctree::BuildParallelFor& m_Parallel;
    std::vector<Upper> m_vUpper;
    std::vector<uint32_t> m_vUpperIndex;
    std::vector<Part> m_vParts;
};

}  // namespace ray_tree_build

using namespace ray_tree_build;

OctreeRayTree::OctreeRayTree(const float* pCorners, const unsigned* pIds, size_t nEntries,
                             const IMeshOctree::BuildParallelFor* pParallel)
{
    // Leaves name their first triangle in 29 bits.
    if (nEntries == 0 || nEntries >= (size_t(1) << (31 - LeafCountBits))) {
        return;
    }
    std::vector<Item> vItems(nEntries);
    for (size_t e = 0; e < nEntries; ++e) {
        const float* p = pCorners + 9 * e;
        for (int j = 0; j < 9; ++j) {
            m_bFiniteCorners = m_bFiniteCorners && std::isfinite(p[j]);
        }
        Item& item = vItems[e];
        for (int k = 0; k < 3; ++k) {
            item.afCentroid[k] = (p[k] + p[3 + k] + p[6 + k]) * (1.0f / 3.0f);
        }
        item.nEntry = static_cast<uint32_t>(e);
    }
    Builder builder(vItems, pCorners, pIds, m_vNodes, m_vPairs);
    if (pParallel != nullptr && *pParallel && nEntries > kTaskItems) {
        SpreadBuild spread(vItems, pCorners, pIds, m_vNodes, m_vPairs, *pParallel);
        spread.Run(builder.MakeRange(0, static_cast<uint32_t>(nEntries)));
        std::vector<Item>().swap(vItems);
        return;
    }
    // About one node for every nine or ten triangles on the meshes users
    // bring (a node's last splits leave it fewer than Width children).
    m_vNodes.reserve(nEntries / 8 + 1);
    builder.MakeNode(builder.MakeRange(0, static_cast<uint32_t>(nEntries)), 0);
    builder.FillPairs();
    // Room left over beyond a sixteenth goes, once the items are gone (so
    // that the copy does not add to the build's peak).
    std::vector<Item>().swap(vItems);
    if (m_vNodes.capacity() - m_vNodes.size() > m_vNodes.size() / 16) {
        m_vNodes.shrink_to_fit();
    }
}

}  // namespace xgm
