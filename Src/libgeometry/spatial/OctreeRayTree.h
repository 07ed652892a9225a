#pragma once
// A shallow tree of boxes over the triangle entries of an octree's query
// copy, for the first hits of rays. The octree itself is deep (a first hit
// on a 1M-triangle sphere passes about 18 of its nodes for 5 triangles) and
// its boxes are the grown cells, not the triangles' own extent; here every
// node holds four tight boxes side by side, tested against a ray at once,
// and a leaf holds up to four triangles with their corners beside them.
//
// It is built top down by the surface-area heuristic over the triangles'
// centroids, from the corners the copy holds, and it keeps for every
// triangle its entry in the copy's list (the octree's pre-order), so that a
// walk over it can settle equal hits the way the walk over the octree does.
// The nearest-point search walks it too (with the boxes' point distances).
// Like the copy, it does not follow later changes of the tree.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "spatial/IMeshOctree.h"
#include "spatial/RaySlabTest.h"

namespace xgm {

class OctreeRayTree
{
public:
    static constexpr uint32_t Width = 4;
    static constexpr uint32_t MaxLeafSize = 4;
    // Levels of nodes at most (the build turns to median splits deep down,
    // which halve every range), and the room a walk's stack needs: each
    // node it opens adds at most Width - 1 entries.
    static constexpr int MaxDepth = 64;
    static constexpr int StackSize = (Width - 1) * MaxDepth + Width + 1;

    // Four children: the sides of their boxes one array of four per side,
    // what each child is, and which of the four exist.
    struct alignas(64) Node
    {
        float afMin[3][Width];
        float afMax[3][Width];
        uint32_t anChild[Width];
        uint32_t nMask = 0;
    };
    // A triangle of a leaf: its corners (x, y, z of each, the copy's floats),
    // its entry in the copy's list and its id.
    struct Triangle
    {
        float afCorners[9];
        uint32_t nEntry;
        unsigned tID;
    };

    // A child is an inner node (its index) or a leaf: LeafBit, then the
    // first of its triangles and their count less one in the low two bits.
    static constexpr uint32_t LeafBit = 0x80000000u;
    static constexpr uint32_t LeafCountBits = 2;
    static constexpr uint32_t Root = 0;
    static bool IsLeaf(uint32_t nChild) { return (nChild & LeafBit) != 0; }
    static uint32_t LeafFirst(uint32_t nChild) { return (nChild & ~LeafBit) >> LeafCountBits; }
    static uint32_t LeafCount(uint32_t nChild) { return (nChild & ((1u << LeafCountBits) - 1u)) + 1u; }

    // From nEntries entries: their corners, nine floats each, and their ids.
    // No entries (or too many to name) give an empty tree.
    OctreeRayTree(const float* pCorners, const unsigned* pIds, size_t nEntries);

    bool IsEmpty() const { return m_vNodes.empty(); }
    // Whether every corner is a finite number (then every box encloses its
    // triangles wholly).
    bool HasFiniteCorners() const { return m_bFiniteCorners; }
    const Node& GetNode(uint32_t nIndex) const { return m_vNodes[nIndex]; }
    const Triangle* GetLeafTriangles(uint32_t nChild) const { return m_vTriangles.data() + LeafFirst(nChild); }
    size_t GetNodeCount() const { return m_vNodes.size(); }
    size_t GetMemoryUsage() const
    {
        return m_vNodes.capacity() * sizeof(Node) + m_vTriangles.capacity() * sizeof(Triangle);
    }

    // The ray test of the four boxes of a node: bit i is set when the ray
    // enters box i, and afEntry[i] is then its entry parameter. The node
    // test of the octree walk (OctreeQueryLayout::EnterChildren): -infinity
    // when the origin lies in the closed box, else the widened slab test.
    static unsigned EnterChildren(const Node& node, const IMeshOctree::OctreeRay& ray, float afEntry[Width]);

    // For the point (finite, in double precision) and each of the four boxes
    // of a node: afNear[i], the squared distance to box i (0 inside), and
    // afFar[i], the squared distance to its farthest corner. Both in double
    // precision from the boxes' floats: per axis the difference to the
    // nearer (farther) side, squared, summed over x, y, z in that order, as
    // the nearest-point search's own bound of a triangle's box.
    static void PointDistancesSquared(const Node& node, const double adPoint[3], double afNear[Width],
                                      double afFar[Width]);

private:
    std::vector<Node> m_vNodes;
    std::vector<Triangle> m_vTriangles;
    bool m_bFiniteCorners = true;
};

inline unsigned OctreeRayTree::EnterChildren(const Node& node, const IMeshOctree::OctreeRay& ray,
                                             float afEntry[Width])
{
#if defined(__SSE2__)
    const __m128 vInf = _mm_set1_ps(std::numeric_limits<float>::infinity());
    const __m128 vMinusInf = _mm_set1_ps(-std::numeric_limits<float>::infinity());
    const __m128 vZero = _mm_setzero_ps();
    const __m128 vGrow = _mm_set1_ps(1.0f + kSlabWiden);
    const __m128 vShrink = _mm_set1_ps(1.0f - kSlabWiden);
    __m128 vInside = _mm_castsi128_ps(_mm_set1_epi32(-1));
    __m128 vReject = _mm_setzero_ps();
    __m128 vMin = vMinusInf, vMax = vInf;
    for (int k = 0; k < 3; ++k) {
        const __m128 vLow = _mm_load_ps(node.afMin[k]);
        const __m128 vHigh = _mm_load_ps(node.afMax[k]);
        const __m128 vOrigin = _mm_set1_ps(ray.vOrigin[k]);
        const __m128 vInv = _mm_set1_ps(ray.vInvDirection[k]);
        vInside = _mm_and_ps(vInside, _mm_and_ps(_mm_cmple_ps(vLow, vOrigin), _mm_cmple_ps(vOrigin, vHigh)));
        const __m128 vNear = ray.nSign[k] != 0 ? vHigh : vLow;
        const __m128 vFar = ray.nSign[k] != 0 ? vLow : vHigh;
        __m128 t0 = _mm_mul_ps(_mm_sub_ps(vNear, vOrigin), vInv);
        __m128 t1 = _mm_mul_ps(_mm_sub_ps(vFar, vOrigin), vInv);
        // NaN: the ray runs in the face's plane, inside the closed slab.
        const __m128 vNaN0 = _mm_cmpunord_ps(t0, t0);
        const __m128 vNaN1 = _mm_cmpunord_ps(t1, t1);
        t0 = _mm_or_ps(_mm_and_ps(vNaN0, vMinusInf), _mm_andnot_ps(vNaN0, t0));
        t1 = _mm_or_ps(_mm_and_ps(vNaN1, vInf), _mm_andnot_ps(vNaN1, t1));
        const __m128 vAhead0 = _mm_cmpgt_ps(t0, vZero);
        const __m128 vAhead1 = _mm_cmpgt_ps(t1, vZero);
        t0 = _mm_mul_ps(t0, _mm_or_ps(_mm_and_ps(vAhead0, vShrink), _mm_andnot_ps(vAhead0, vGrow)));
        t1 = _mm_mul_ps(t1, _mm_or_ps(_mm_and_ps(vAhead1, vGrow), _mm_andnot_ps(vAhead1, vShrink)));
        vReject = _mm_or_ps(vReject, _mm_or_ps(_mm_cmpgt_ps(vMin, t1), _mm_cmpgt_ps(t0, vMax)));
        vMin = _mm_max_ps(t0, vMin);
        vMax = _mm_min_ps(t1, vMax);
    }
    const __m128 vAccept = _mm_or_ps(vInside, _mm_andnot_ps(vReject, _mm_cmpge_ps(vMax, vZero)));
    _mm_storeu_ps(afEntry, _mm_or_ps(_mm_and_ps(vInside, vMinusInf), _mm_andnot_ps(vInside, vMin)));
    return static_cast<unsigned>(_mm_movemask_ps(vAccept)) & node.nMask;
#else
    constexpr float kInf = std::numeric_limits<float>::infinity();
    unsigned nMask = 0;
    for (uint32_t i = 0; i < Width; ++i) {
        bool bInside = true, bReject = false;
        float tMin = -kInf, tMax = kInf;
        for (int k = 0; k < 3; ++k) {
            const float fLow = node.afMin[k][i], fHigh = node.afMax[k][i];
            bInside = bInside && fLow <= ray.vOrigin[k] && ray.vOrigin[k] <= fHigh;
            float t0 = ((ray.nSign[k] != 0 ? fHigh : fLow) - ray.vOrigin[k]) * ray.vInvDirection[k];
            float t1 = ((ray.nSign[k] != 0 ? fLow : fHigh) - ray.vOrigin[k]) * ray.vInvDirection[k];
            t0 = t0 != t0 ? -kInf : t0;
            t1 = t1 != t1 ? kInf : t1;
            t0 *= t0 > 0.0f ? 1.0f - kSlabWiden : 1.0f + kSlabWiden;
            t1 *= t1 > 0.0f ? 1.0f + kSlabWiden : 1.0f - kSlabWiden;
            bReject = bReject || tMin > t1 || t0 > tMax;
            tMin = t0 > tMin ? t0 : tMin;
            tMax = t1 < tMax ? t1 : tMax;
        }
        afEntry[i] = bInside ? -kInf : tMin;
        nMask |= (bInside || (!bReject && tMax >= 0.0f)) ? (1u << i) : 0u;
    }
    return nMask & node.nMask;
#endif
}

inline void OctreeRayTree::PointDistancesSquared(const Node& node, const double adPoint[3], double afNear[Width],
                                                double afFar[Width])
{
#if defined(__SSE2__)
    const __m128d vZero = _mm_setzero_pd();
    for (uint32_t nBase = 0; nBase < Width; nBase += 2) {
        __m128d vNear = vZero, vFar = vZero;
        for (int k = 0; k < 3; ++k) {
            const __m128d vLow =
                _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(node.afMin[k] + nBase))));
            const __m128d vHigh =
                _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(node.afMax[k] + nBase))));
            const __m128d vP = _mm_set1_pd(adPoint[k]);
            const __m128d vBelow = _mm_sub_pd(vLow, vP);
            const __m128d vAbove = _mm_sub_pd(vP, vHigh);
            // Below the box: low - p > 0; above: p - high > 0; at most one.
            const __m128d vD = _mm_max_pd(_mm_max_pd(vBelow, vAbove), vZero);
            const __m128d vF = _mm_max_pd(_mm_sub_pd(vHigh, vP), _mm_sub_pd(vP, vLow));
            vNear = _mm_add_pd(vNear, _mm_mul_pd(vD, vD));
            vFar = _mm_add_pd(vFar, _mm_mul_pd(vF, vF));
        }
        _mm_storeu_pd(afNear + nBase, vNear);
        _mm_storeu_pd(afFar + nBase, vFar);
    }
#else
    for (uint32_t i = 0; i < Width; ++i) {
        double fNear = 0.0, fFar = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double fLow = node.afMin[k][i], fHigh = node.afMax[k][i];
            const double d = adPoint[k] < fLow ? fLow - adPoint[k] : (adPoint[k] > fHigh ? adPoint[k] - fHigh : 0.0);
            const double f = std::max(fHigh - adPoint[k], adPoint[k] - fLow);
            fNear += d * d;
            fFar += f * f;
        }
        afNear[i] = fNear;
        afFar[i] = fFar;
    }
#endif
}

}  // namespace xgm
