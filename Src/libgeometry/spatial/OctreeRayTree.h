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
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "spatial/IMeshOctree.h"
#include "spatial/RaySlabTest.h"
#include "wm4/Wm4IntrRay3Triangle3.h"
#include "wm4/Wm4Math.h"

namespace xgm {

// Storage for the ray tree's arrays: large ones asked to lie in whole 2 MB
// pages where the system offers them, so that a walk over a tree of tens of
// megabytes does not miss the address cache at nearly every node and leaf it
// opens. An array takes just its own bytes (a page-sized tail of a large
// array would hold a whole 2 MB page of memory for a few bytes); the whole
// 2 MB pages within it get the advice, the part before the first and after
// the last stays in small pages.
template <class T>
struct RayTreeAllocator
{
    using value_type = T;
    static constexpr size_t kHugePage = size_t(2) << 20;
    static constexpr size_t kAlign = alignof(T) > 64 ? alignof(T) : 64;

    RayTreeAllocator() = default;
    template <class U>
    RayTreeAllocator(const RayTreeAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t n)
    {
        const size_t nBytes = n * sizeof(T);
        void* p = ::operator new(nBytes, std::align_val_t(kAlign));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        if (nBytes >= kHugePage) {
            const uintptr_t nBegin = (reinterpret_cast<uintptr_t>(p) + kHugePage - 1) / kHugePage * kHugePage;
            const uintptr_t nEnd = (reinterpret_cast<uintptr_t>(p) + nBytes) / kHugePage * kHugePage;
            if (nEnd > nBegin) {
                madvise(reinterpret_cast<void*>(nBegin), nEnd - nBegin, MADV_HUGEPAGE);
            }
        }
#endif
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) noexcept { ::operator delete(p, std::align_val_t(kAlign)); }
    // An element of a type without a constructor of its own (the leaves'
    // triangle pairs) is left unwritten when a resize makes it: the build
    // writes every one, on the threads that fill the leaves, so the array's
    // pages are first touched there, side by side, and not all by the
    // thread that sizes it. Other types are made as a vector makes them.
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        if constexpr (sizeof...(Args) == 0 && std::is_trivially_default_constructible<U>::value) {
            ::new (static_cast<void*>(p)) U;
        } else {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    }
    template <class U>
    bool operator==(const RayTreeAllocator<U>&) const noexcept
    {
        return true;
    }
    template <class U>
    bool operator!=(const RayTreeAllocator<U>&) const noexcept
    {
        return false;
    }
};

class OctreeRayTree
{
public:
    static constexpr uint32_t Width = 8;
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
    // The triangles are kept two by two, side by side, so that both are
    // tested against a ray at once: afCorners[3 * c + k][j] is coordinate k
    // of corner c of triangle j. The leaves' triangles follow each other
    // through the pairs (slot 2p + j is lane j of pair p), so a leaf may
    // begin or end half-way through a pair; only the last lane of the last
    // pair may be unused (zeros).
    struct TrianglePair
    {
        float afCorners[9][2];
        uint32_t anEntry[2];
        unsigned atID[2];
    };
    // The ray as the exact triangle test of a pair reads it: origin and
    // direction in double precision, and the length of the direction.
    struct PairRay
    {
        explicit PairRay(const IMeshOctree::OctreeRay& ray)
        {
            for (int k = 0; k < 3; ++k) {
                adOrigin[k] = ray.vOriginD[k];
                adDirection[k] = ray.vDirectionD[k];
            }
            dDirectionLength = ray.vDirectionD.Length();
        }
        double adOrigin[3], adDirection[3];
        double dDirectionLength;
    };

    // A child is an inner node (its index) or a leaf: LeafBit, then the slot
    // of its first triangle and its triangle count less one in the low two
    // bits.
    static constexpr uint32_t LeafBit = 0x80000000u;
    static constexpr uint32_t LeafCountBits = 2;
    static constexpr uint32_t Root = 0;
    static bool IsLeaf(uint32_t nChild) { return (nChild & LeafBit) != 0; }
    static uint32_t LeafFirst(uint32_t nChild) { return (nChild & ~LeafBit) >> LeafCountBits; }
    static uint32_t LeafCount(uint32_t nChild) { return (nChild & ((1u << LeafCountBits) - 1u)) + 1u; }
    // The pairs a leaf's triangles lie in, and which lanes of the k-th of
    // them are the leaf's (bit j for lane j).
    static uint32_t LeafPairCount(uint32_t nChild)
    {
        return (LeafFirst(nChild) + LeafCount(nChild) - 1u) / 2u - LeafFirst(nChild) / 2u + 1u;
    }
    static unsigned LeafLanes(uint32_t nChild, uint32_t k)
    {
        const uint32_t nFirst = LeafFirst(nChild), nEnd = nFirst + LeafCount(nChild);
        const uint32_t nSlot = (nFirst / 2u + k) * 2u;
        return (nSlot >= nFirst && nSlot < nEnd ? 1u : 0u) | (nSlot + 1u >= nFirst && nSlot + 1u < nEnd ? 2u : 0u);
    }

    // From nEntries entries: their corners, nine floats each, and their ids.
    // No entries (or too many to name) give an empty tree. With pParallel,
    // the build runs its parts on the threads that gives and makes the very
    // same tree, node for node and slot for slot.
    OctreeRayTree(const float* pCorners, const unsigned* pIds, size_t nEntries,
                  const IMeshOctree::BuildParallelFor* pParallel = nullptr);

    bool IsEmpty() const { return m_vNodes.empty(); }
    // Whether every corner is a finite number (then every box encloses its
    // triangles wholly).
    bool HasFiniteCorners() const { return m_bFiniteCorners; }
    const Node& GetNode(uint32_t nIndex) const { return m_vNodes[nIndex]; }
    const TrianglePair* GetLeafPairs(uint32_t nChild) const { return m_vPairs.data() + LeafFirst(nChild) / 2u; }
    // Triangle i (below LeafCount) of a leaf.
    Triangle GetLeafTriangle(uint32_t nChild, uint32_t i) const
    {
        const uint32_t nSlot = LeafFirst(nChild) + i;
        const TrianglePair& pair = m_vPairs[nSlot / 2u];
        Triangle triangle;
        for (int j = 0; j < 9; ++j) {
            triangle.afCorners[j] = pair.afCorners[j][nSlot % 2u];
        }
        triangle.nEntry = pair.anEntry[nSlot % 2u];
        triangle.tID = pair.atID[nSlot % 2u];
        return triangle;
    }
    size_t GetNodeCount() const { return m_vNodes.size(); }
    size_t GetMemoryUsage() const
    {
        return m_vNodes.capacity() * sizeof(Node) + m_vPairs.capacity() * sizeof(TrianglePair);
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

    // The exact ray test (Wm4::IntrRay3Triangle3d, the octree walk's test)
    // of both triangles of a pair at once, in double precision from the
    // pair's floats with the same operations in the same order, so that it
    // gives the same answers bit for bit: bit j is set when triangle j is
    // hit, and adT[j] is then its ray parameter. Only the lanes of nLanes
    // (bit j for lane j) are answered.
    static unsigned HitPair(const TrianglePair& pair, const PairRay& ray, unsigned nLanes, double adT[2]);

private:
    std::vector<Node, RayTreeAllocator<Node>> m_vNodes;
    std::vector<TrianglePair, RayTreeAllocator<TrianglePair>> m_vPairs;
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
    __m128 vOrigin[3], vInv[3];
    for (int k = 0; k < 3; ++k) {
        vOrigin[k] = _mm_set1_ps(ray.vOrigin[k]);
        vInv[k] = _mm_set1_ps(ray.vInvDirection[k]);
    }
    unsigned nAccepted = 0;
    for (uint32_t nBase = 0; nBase < Width; nBase += 4) {
        __m128 vInside = _mm_castsi128_ps(_mm_set1_epi32(-1));
        __m128 vReject = _mm_setzero_ps();
        __m128 vMin = vMinusInf, vMax = vInf;
        for (int k = 0; k < 3; ++k) {
            const __m128 vLow = _mm_load_ps(node.afMin[k] + nBase);
            const __m128 vHigh = _mm_load_ps(node.afMax[k] + nBase);
            vInside = _mm_and_ps(vInside, _mm_and_ps(_mm_cmple_ps(vLow, vOrigin[k]), _mm_cmple_ps(vOrigin[k], vHigh)));
            const __m128 vNear = ray.nSign[k] != 0 ? vHigh : vLow;
            const __m128 vFar = ray.nSign[k] != 0 ? vLow : vHigh;
            __m128 t0 = _mm_mul_ps(_mm_sub_ps(vNear, vOrigin[k]), vInv[k]);
            __m128 t1 = _mm_mul_ps(_mm_sub_ps(vFar, vOrigin[k]), vInv[k]);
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
        _mm_storeu_ps(afEntry + nBase, _mm_or_ps(_mm_and_ps(vInside, vMinusInf), _mm_andnot_ps(vInside, vMin)));
        nAccepted |= static_cast<unsigned>(_mm_movemask_ps(vAccept)) << nBase;
    }
    return nAccepted & node.nMask;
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

inline unsigned OctreeRayTree::HitPair(const TrianglePair& pair, const PairRay& ray, unsigned nLanes, double adT[2])
{
#if defined(__SSE2__)
    auto Load = [&](int j) {
        return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pair.afCorners[j]))));
    };
    const __m128d v0x = Load(0), v0y = Load(1), v0z = Load(2);
    const __m128d dx = _mm_sub_pd(_mm_set1_pd(ray.adOrigin[0]), v0x);
    const __m128d dy = _mm_sub_pd(_mm_set1_pd(ray.adOrigin[1]), v0y);
    const __m128d dz = _mm_sub_pd(_mm_set1_pd(ray.adOrigin[2]), v0z);
    const __m128d e1x = _mm_sub_pd(Load(3), v0x), e1y = _mm_sub_pd(Load(4), v0y), e1z = _mm_sub_pd(Load(5), v0z);
    const __m128d e2x = _mm_sub_pd(Load(6), v0x), e2y = _mm_sub_pd(Load(7), v0y), e2z = _mm_sub_pd(Load(8), v0z);
    const __m128d Dx = _mm_set1_pd(ray.adDirection[0]);
    const __m128d Dy = _mm_set1_pd(ray.adDirection[1]);
    const __m128d Dz = _mm_set1_pd(ray.adDirection[2]);
    auto Mul = [](__m128d a, __m128d b) { return _mm_mul_pd(a, b); };
    auto Dot = [&](__m128d ax, __m128d ay, __m128d az, __m128d bx, __m128d by, __m128d bz) {
        return _mm_add_pd(_mm_add_pd(Mul(ax, bx), Mul(ay, by)), Mul(az, bz));
    };
    // N = E1 x E2.
    const __m128d nx = _mm_sub_pd(Mul(e1y, e2z), Mul(e1z, e2y));
    const __m128d ny = _mm_sub_pd(Mul(e1z, e2x), Mul(e1x, e2z));
    const __m128d nz = _mm_sub_pd(Mul(e1x, e2y), Mul(e1y, e2x));
    const __m128d vZero = _mm_setzero_pd();
    const __m128d vOne = _mm_set1_pd(1.0);
    __m128d DdN = Dot(Dx, Dy, Dz, nx, ny, nz);
    const __m128d vPositive = _mm_cmpgt_pd(DdN, vZero);
    const __m128d vNegative = _mm_cmplt_pd(DdN, vZero);
    const __m128d vSign = _mm_or_pd(_mm_and_pd(vPositive, vOne), _mm_andnot_pd(vPositive, _mm_set1_pd(-1.0)));
    const __m128d vMinusSign = _mm_or_pd(_mm_and_pd(vPositive, _mm_set1_pd(-1.0)), _mm_andnot_pd(vPositive, vOne));
    // |D.N| for the lanes that go on (a sign flip where it is negative).
    DdN = _mm_or_pd(_mm_and_pd(vPositive, DdN), _mm_andnot_pd(vPositive, _mm_xor_pd(DdN, _mm_set1_pd(-0.0))));
    __m128d vOk = _mm_or_pd(vPositive, vNegative);
    // Q x E2 and E1 x Q, with Q = origin - V0.
    const __m128d qx = _mm_sub_pd(Mul(dy, e2z), Mul(dz, e2y));
    const __m128d qy = _mm_sub_pd(Mul(dz, e2x), Mul(dx, e2z));
    const __m128d qz = _mm_sub_pd(Mul(dx, e2y), Mul(dy, e2x));
    const __m128d DdQxE2 = Mul(vSign, Dot(Dx, Dy, Dz, qx, qy, qz));
    vOk = _mm_and_pd(vOk, _mm_cmpge_pd(DdQxE2, vZero));
    const __m128d rx = _mm_sub_pd(Mul(e1y, dz), Mul(e1z, dy));
    const __m128d ry = _mm_sub_pd(Mul(e1z, dx), Mul(e1x, dz));
    const __m128d rz = _mm_sub_pd(Mul(e1x, dy), Mul(e1y, dx));
    const __m128d DdE1xQ = Mul(vSign, Dot(Dx, Dy, Dz, rx, ry, rz));
    vOk = _mm_and_pd(vOk, _mm_cmpge_pd(DdE1xQ, vZero));
    vOk = _mm_and_pd(vOk, _mm_cmple_pd(_mm_add_pd(DdQxE2, DdE1xQ), DdN));
    const __m128d QdN = Mul(vMinusSign, Dot(dx, dy, dz, nx, ny, nz));
    vOk = _mm_and_pd(vOk, _mm_cmpge_pd(QdN, vZero));
    unsigned nHit = static_cast<unsigned>(_mm_movemask_pd(vOk)) & nLanes;
    if (nHit == 0) {
        return 0;
    }
    const __m128d vScale = Mul(_mm_set1_pd(ray.dDirectionLength), _mm_sqrt_pd(Dot(nx, ny, nz, nx, ny, nz)));
    vOk = _mm_and_pd(_mm_cmpgt_pd(vScale, vZero), _mm_cmpgt_pd(DdN, Mul(_mm_set1_pd(Wm4::Math<double>::ZERO_TOLERANCE), vScale)));
    nHit &= static_cast<unsigned>(_mm_movemask_pd(vOk));
    _mm_storeu_pd(adT, Mul(QdN, _mm_div_pd(vOne, DdN)));
    return nHit;
#else
    unsigned nHit = 0;
    const Wm4::Ray3d rayD(Wm4::Vector3d(ray.adOrigin[0], ray.adOrigin[1], ray.adOrigin[2]),
                          Wm4::Vector3d(ray.adDirection[0], ray.adDirection[1], ray.adDirection[2]));
    for (uint32_t j = 0; j < 2; ++j) {
        if ((nLanes & (1u << j)) == 0) {
            continue;
        }
        Wm4::Vector3d v[3];
        for (int c = 0; c < 3; ++c) {
            v[c] = Wm4::Vector3d(pair.afCorners[3 * c][j], pair.afCorners[3 * c + 1][j], pair.afCorners[3 * c + 2][j]);
        }
        Wm4::IntrRay3Triangle3d query(rayD, Wm4::Triangle3d(v));
        if (query.Find()) {
            nHit |= 1u << j;
            adT[j] = query.GetRayT();
        }
    }
    return nHit;
#endif
}

}  // namespace xgm
