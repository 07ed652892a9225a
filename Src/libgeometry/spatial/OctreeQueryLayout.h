#pragma once
// A compact, read-only copy of a built mesh octree for its ray and
// nearest-object queries. The octree's own nodes carry bookkeeping for
// edits, lie scattered over its pool in the order they were made and reach
// their children and ids through further blocks; here the children of a
// node make one group in a flat array: their records (first
// child, child count, first triangle, triangle count) and then the sides of
// their boxes, one array of a float per child for each side, so that a ray
// is tested against four children at a time and the whole group, 40 bytes a
// child, is read in one stretch. A node's triangle ids are contiguous.
//
// The copy holds the same boxes, children (in octant order) and triangle ids
// (ascending per node) as the tree it was made from, so a walk over it visits
// exactly what the same walk over the tree would. It does not follow later
// changes of the tree; the octree drops it on every change.
//
// Over a VFTriangleMesh the copy also holds the corners of every triangle
// entry, in the order of the ids (nine floats an entry: the mesh's own
// single-precision positions), so that a node's triangles are read in one
// stretch instead of through the mesh's triangle and vertex tables. They are
// the positions when the copy was made: the owner of the octree reports
// every moved triangle (which drops the copy), as the node boxes need anyway.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/CachePrefetch.h"
#include "spatial/IMeshOctree.h"
#include "spatial/OctreeRayTree.h"
#include "spatial/RaySlabTest.h"
#include "wm4/Wm4AxisAlignedBox3.h"

namespace xgm {

class OctreeQueryLayout
{
public:
    // A node's record. Every node is named by the place of its record in the
    // copy's one array of 32-bit words (its handle).
    struct Node
    {
        // The children, in octant order, make the group at word nChildren:
        // first their records (child i at nChildren + 4 i), then the sides
        // of their boxes (see EnterChildren).
        uint32_t nChildren;
        uint32_t nChildCount;
        // The node's triangle ids, ascending, are entries nFirstTriangle to
        // nFirstTriangle + nTriangleCount - 1 of the id array.
        uint32_t nFirstTriangle;
        uint32_t nTriangleCount;
    };

    static constexpr uint32_t Root = 0;
    // Words of a node's record.
    static constexpr uint32_t RecordWords = 4;

    // Copies the tree below pRoot. The counts are the room to reserve (the
    // tree's node count and about its triangle count). A tree too large to
    // name its nodes in 32 bits gives an empty copy (IsEmpty).
    // With pMesh a VFTriangleMesh (exactly that type), the corners of the
    // triangles are copied too.
    OctreeQueryLayout(const IMeshOctree::OctreeNode* pRoot, size_t nNodes, size_t nTriangles,
                      const IMesh* pMesh = nullptr);

    bool IsEmpty() const { return m_vWords.empty(); }
    Node GetNode(uint32_t nHandle) const
    {
        Node node;
        std::memcpy(&node, &m_vWords[nHandle], sizeof(Node));
        return node;
    }
    // Handle of child i of a node.
    static uint32_t Child(const Node& node, uint32_t i) { return node.nChildren + RecordWords * i; }
    const unsigned* GetTriangles(const Node& node) const { return m_vTriangles.data() + node.nFirstTriangle; }
    // The tree of tight boxes over the entries for the rays' hits and the
    // nearest points: null until about one query (a ray or a point) for
    // every sixteen triangles has asked (it takes
    // about as long to make as the time those rays then save, so that an
    // interactive pick between edits never waits for it), then made by the
    // call that reaches the count (from any thread; the others wait for it).
    // Null when the copy holds no corners.
    const OctreeRayTree* GetRayTree() const;
    // Makes the ray tree now (for a caller about to cast many rays), on the
    // threads pParallel gives when given.
    void MakeRayTree(const IMeshOctree::BuildParallelFor* pParallel = nullptr) const;
    // Whether the ray tree exists or at least half the queries that make it
    // have asked (false when the copy holds no corners).
    bool IsRayTreeHalfDue() const;
    // Whether the copy holds the triangles' corners.
    bool HasCorners() const { return !m_vCorners.empty(); }
    // The corners of triangle i of the node: x, y, z of its three corners
    // (needs HasCorners).
    const float* GetCorners(const Node& node, uint32_t i) const
    {
        return m_vCorners.data() + 9 * (static_cast<size_t>(node.nFirstTriangle) + i);
    }
    // Starts loading the corners of all the node's triangles (needs HasCorners).
    void PrefetchCorners(const Node& node) const
    {
        if (node.nTriangleCount == 0) {
            return;
        }
        const char* pFirst = reinterpret_cast<const char*>(GetCorners(node, 0));
        const size_t nBytes = 9 * sizeof(float) * node.nTriangleCount;
        for (size_t nOffset = 0; nOffset < nBytes; nOffset += 64) {
            PrefetchLine(pFirst + nOffset);
        }
        PrefetchLine(pFirst + nBytes - 1);
    }
    // The box of child i of a node, as the tree holds it.
    Wm4::AxisAlignedBox3f GetChildBounds(const Node& node, uint32_t i) const
    {
        const uint32_t* p = ChildSides(node) + i;
        const uint32_t n = node.nChildCount;
        return Wm4::AxisAlignedBox3f(Float(p[0]), Float(p[3 * n]), Float(p[n]), Float(p[4 * n]), Float(p[2 * n]),
                                     Float(p[5 * n]));
    }

    // The ray test of every child of a node at once: bit i of the result is
    // set when the ray enters the box of child i, and afEntry[i] is then its
    // entry parameter. Exactly the node test of the tree walk: -infinity when
    // the origin lies in the closed box, else the single-precision slab test
    // of RaySlabTest, with the same operations in the same order per box
    // (its widened faces included).
    unsigned EnterChildren(const Node& node, const IMeshOctree::OctreeRay& ray, float afEntry[8]) const;

    // Squared distances from the point to the boxes of the node's children
    // (0 inside), afKey[i] for child i: per box exactly the double-precision
    // arithmetic of the scalar point-box distance (the differences to the
    // nearer sides taken in double, squared and summed over x, y, z in that
    // order), two boxes a step.
    void ChildPointDistancesSquared(const Node& node, const Wm4::Vector3f& vPoint, double afKey[8]) const;

    // Starts loading what a visit of the node reads first: its children's
    // group and its triangle ids.
    void Prefetch(uint32_t nHandle) const;

    size_t GetNodeCount() const { return m_nNodeCount; }
    size_t GetTriangleCount() const { return m_vTriangles.size(); }
    // Bytes held by the arrays.
    size_t GetMemoryUsage() const;

private:
    // The sides of the children's boxes follow their records: minimum x, y,
    // z, then maximum x, y, z, each side one float per child (side s of
    // child i at word s * nChildCount + i).
    const uint32_t* ChildSides(const Node& node) const
    {
        return m_vWords.data() + node.nChildren + RecordWords * node.nChildCount;
    }
    static float Float(uint32_t nBits)
    {
        float f;
        std::memcpy(&f, &nBits, sizeof(float));
        return f;
    }
    size_t QueriesBeforeRayTree() const;
    static uint32_t Bits(float f)
    {
        uint32_t n;
        std::memcpy(&n, &f, sizeof(float));
        return n;
    }

    // Records and box sides; a few words more at the end, read (and
    // ignored) by the four-lane loads of the last group.
    std::vector<uint32_t> m_vWords;
    std::vector<unsigned> m_vTriangles;
    // Nine floats per entry of m_vTriangles, or empty.
    std::vector<float> m_vCorners;
    size_t m_nNodeCount = 0;
    // Made on demand by GetRayTree.
    mutable std::once_flag m_RayTreeOnce;
    mutable std::unique_ptr<OctreeRayTree> m_pRayTreeOwner;
    mutable std::atomic<const OctreeRayTree*> m_pRayTree{nullptr};
    mutable std::atomic<uint32_t> m_nRaysWithoutTree{0};
};

// ---- Inline ray test of a node's children -----------------------------------------------

inline unsigned OctreeQueryLayout::EnterChildren(const Node& node, const IMeshOctree::OctreeRay& ray,
                                                 float afEntry[8]) const
{
    const uint32_t n = node.nChildCount;
    const uint32_t* pSides = ChildSides(node);
    unsigned nMask = 0;
#if defined(__SSE2__)
    // Four children a step; a step's lanes beyond the last child read the
    // next words and are masked off.
    const __m128 vInf = _mm_set1_ps(std::numeric_limits<float>::infinity());
    const __m128 vMinusInf = _mm_set1_ps(-std::numeric_limits<float>::infinity());
    const __m128 vZero = _mm_setzero_ps();
    const __m128 vGrow = _mm_set1_ps(1.0f + kSlabWiden);
    const __m128 vShrink = _mm_set1_ps(1.0f - kSlabWiden);
    for (uint32_t nBase = 0; nBase < n; nBase += 4) {
        __m128 vInside = _mm_castsi128_ps(_mm_set1_epi32(-1));
        __m128 vReject = _mm_setzero_ps();
        __m128 vMin = vMinusInf, vMax = vInf;
        for (uint32_t k = 0; k < 3; ++k) {
            const __m128 vLow = _mm_loadu_ps(reinterpret_cast<const float*>(pSides + k * n + nBase));
            const __m128 vHigh = _mm_loadu_ps(reinterpret_cast<const float*>(pSides + (3 + k) * n + nBase));
            const __m128 vOrigin = _mm_set1_ps(ray.vOrigin[k]);
            const __m128 vInv = _mm_set1_ps(ray.vInvDirection[k]);
            // Closed box: false for a coordinate that is not a number.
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
            // Widened outwards, as RaySlabTest.
            const __m128 vAhead0 = _mm_cmpgt_ps(t0, vZero);
            const __m128 vAhead1 = _mm_cmpgt_ps(t1, vZero);
            t0 = _mm_mul_ps(t0, _mm_or_ps(_mm_and_ps(vAhead0, vShrink), _mm_andnot_ps(vAhead0, vGrow)));
            t1 = _mm_mul_ps(t1, _mm_or_ps(_mm_and_ps(vAhead1, vGrow), _mm_andnot_ps(vAhead1, vShrink)));
            vReject = _mm_or_ps(vReject, _mm_or_ps(_mm_cmpgt_ps(vMin, t1), _mm_cmpgt_ps(t0, vMax)));
            // max(t0, min) is t0 only where t0 > min, as the scalar update.
            vMin = _mm_max_ps(t0, vMin);
            vMax = _mm_min_ps(t1, vMax);
        }
        const __m128 vAccept = _mm_or_ps(vInside, _mm_andnot_ps(vReject, _mm_cmpge_ps(vMax, vZero)));
        _mm_storeu_ps(afEntry + nBase, _mm_or_ps(_mm_and_ps(vInside, vMinusInf), _mm_andnot_ps(vInside, vMin)));
        nMask |= static_cast<unsigned>(_mm_movemask_ps(vAccept)) << nBase;
    }
    return nMask & ((1u << n) - 1u);
#else
    constexpr float kInf = std::numeric_limits<float>::infinity();
    for (uint32_t i = 0; i < n; ++i) {
        bool bInside = true, bReject = false;
        float tMin = -kInf, tMax = kInf;
        for (uint32_t k = 0; k < 3; ++k) {
            const float fLow = Float(pSides[k * n + i]), fHigh = Float(pSides[(3 + k) * n + i]);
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
    return nMask;
#endif
}

inline void OctreeQueryLayout::ChildPointDistancesSquared(const Node& node, const Wm4::Vector3f& vPoint,
                                                          double afKey[8]) const
{
    const uint32_t n = node.nChildCount;
    const uint32_t* pSides = ChildSides(node);
#if defined(__SSE2__)
    // A step's second lane beyond the last child reads the next word (the
    // words after the last side are padding) and is not stored.
    double afPair[2];
    for (uint32_t nBase = 0; nBase < n; nBase += 2) {
        __m128d vSum = _mm_setzero_pd();
        for (uint32_t k = 0; k < 3; ++k) {
            const __m128d vLow = _mm_cvtps_pd(
                _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pSides + k * n + nBase))));
            const __m128d vHigh = _mm_cvtps_pd(
                _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pSides + (3 + k) * n + nBase))));
            const __m128d vP = _mm_set1_pd(static_cast<double>(vPoint[k]));
            const __m128d vBelow = _mm_cmplt_pd(vP, vLow);
            const __m128d vAbove = _mm_cmpgt_pd(vP, vHigh);
            const __m128d vD = _mm_or_pd(_mm_and_pd(vBelow, _mm_sub_pd(vLow, vP)),
                                         _mm_andnot_pd(vBelow, _mm_and_pd(vAbove, _mm_sub_pd(vP, vHigh))));
            vSum = _mm_add_pd(vSum, _mm_mul_pd(vD, vD));
        }
        _mm_storeu_pd(afPair, vSum);
        afKey[nBase] = afPair[0];
        if (nBase + 1 < n) {
            afKey[nBase + 1] = afPair[1];
        }
    }
#else
    for (uint32_t i = 0; i < n; ++i) {
        double fSum = 0.0;
        for (uint32_t k = 0; k < 3; ++k) {
            const double fLow = Float(pSides[k * n + i]), fHigh = Float(pSides[(3 + k) * n + i]);
            const double fP = vPoint[k];
            const double d = fP < fLow ? fLow - fP : (fP > fHigh ? fP - fHigh : 0.0);
            fSum += d * d;
        }
        afKey[i] = fSum;
    }
#endif
}

inline void OctreeQueryLayout::Prefetch(uint32_t nHandle) const
{
    const Node node = GetNode(nHandle);
    if (node.nChildCount > 0) {
        const char* pGroup = reinterpret_cast<const char*>(m_vWords.data() + node.nChildren);
        const size_t nBytes = node.nChildCount * (RecordWords + 6) * sizeof(uint32_t);
        for (size_t nOffset = 0; nOffset < nBytes; nOffset += 64) {
            PrefetchLine(pGroup + nOffset);
        }
        PrefetchLine(pGroup + nBytes - 1);
    }
    if (node.nTriangleCount > 0) {
        PrefetchLine(GetTriangles(node));
    }
}

}  // namespace xgm
