#include "spatial/OctreeRayTree.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

    // Makes the node of the range and returns its index.
    uint32_t MakeNode(const Range& whole, int nDepth)
    {
        Range ranges[OctreeRayTree::Width];
        ranges[0] = whole;
        uint32_t nRanges = 1;
        // The largest range is split until there are four or all are leaves.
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

        const uint32_t nNode = static_cast<uint32_t>(m_vNodes.size());
        m_vNodes.emplace_back();
        OctreeRayTree::Node node{};
        for (uint32_t i = 0; i < nRanges; ++i) {
            for (int k = 0; k < 3; ++k) {
                node.afMin[k][i] = ranges[i].box.afMin[k];
                node.afMax[k][i] = ranges[i].box.afMax[k];
            }
            node.nMask |= 1u << i;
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
        m_vPairs.resize((static_cast<size_t>(m_nSlots) + 1) / 2);
        size_t nSlot = 0;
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

    std::vector<Item>& m_vItems;
    const float* m_pCorners;
    const unsigned* m_pIds;
    std::vector<OctreeRayTree::Node, RayTreeAllocator<OctreeRayTree::Node>>& m_vNodes;
    std::vector<OctreeRayTree::TrianglePair, RayTreeAllocator<OctreeRayTree::TrianglePair>>& m_vPairs;
    uint32_t m_nSlots = 0;
    // The item range of every leaf made, begin and end.
    std::vector<uint32_t> m_vLeaves;
};

}  // namespace ray_tree_build

using namespace ray_tree_build;

OctreeRayTree::OctreeRayTree(const float* pCorners, const unsigned* pIds, size_t nEntries)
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
    // About one node for every nine or ten triangles on the meshes users
    // bring (a node's last splits leave it fewer than Width children).
    m_vNodes.reserve(nEntries / 8 + 1);
    Builder builder(vItems, pCorners, pIds, m_vNodes, m_vPairs);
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
