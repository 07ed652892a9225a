#pragma once
// A compact, read-only copy of a built mesh octree for its ray and
// nearest-object queries: every node's children and triangle ids in flat
// arrays, and the boxes of a node's children side by side. The octree's own
// nodes are large (two id sets, eight child pointers, bookkeeping) and
// scattered over its pool; here the boxes of all children of a node lie in
// one group, one array per box side with a float per child, so that the ray
// tests of all of them read two or three cache lines and run four children
// at a time. A node's triangle ids are contiguous.
//
// The copy holds the same boxes, children (in octant order) and triangle ids
// (ascending per node) as the tree it was made from, so a walk over it visits
// exactly what the same walk over the tree would. It does not follow later
// changes of the tree; the octree drops it on every change.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "spatial/IMeshOctree.h"
#include "wm4/Wm4AxisAlignedBox3.h"

namespace xgm {

class OctreeQueryLayout
{
public:
    // A node is named by its place in its parent's group of children: bits
    // 0-2 its lane, bit 3 set in a group of eight, the rest the group's
    // index. The root is alone in group 0 of four.
    struct Node
    {
        // The children, in octant order, are lanes 0 to nChildCount - 1 of
        // the group nChildren names (lane 0).
        uint32_t nChildren = 0;
        uint32_t nChildCount = 0;
        // The node's triangle ids, ascending, are entries nFirstTriangle to
        // nFirstTriangle + nTriangleCount - 1 of the id array.
        uint32_t nFirstTriangle = 0;
        uint32_t nTriangleCount = 0;
    };

    static constexpr uint32_t Root = 0;

    // Copies the tree below pRoot. The counts are the room to reserve (the
    // tree's node count and about its triangle count).
    OctreeQueryLayout(const IMeshOctree::OctreeNode* pRoot, size_t nNodes, size_t nTriangles);

    const Node& GetNode(uint32_t nHandle) const
    {
        return (nHandle & WideBit) != 0 ? m_vWide[nHandle >> 4].aNodes[nHandle & 7]
                                        : m_vNarrow[nHandle >> 4].aNodes[nHandle & 3];
    }
    const unsigned* GetTriangles(const Node& node) const { return m_vTriangles.data() + node.nFirstTriangle; }
    // The box of child i of a node (handle node.nChildren + i), and the
    // root's box, as the tree holds them.
    Wm4::AxisAlignedBox3f GetChildBounds(const Node& node, uint32_t i) const
    {
        const uint32_t nWidth = Width(node.nChildren);
        const float* p = Sides(node.nChildren) + i;
        return Wm4::AxisAlignedBox3f(p[0], p[3 * nWidth], p[nWidth], p[4 * nWidth], p[2 * nWidth], p[5 * nWidth]);
    }
    Wm4::AxisAlignedBox3f GetRootBounds() const { return GetChildBounds(m_RootParent, 0); }

    // The ray test of every child of a node at once: bit i of the result is
    // set when the ray enters the box of child i, and afEntry[i] is then its
    // entry parameter. Exactly the node test of the tree walk: -infinity when
    // the origin lies in the closed box, else the single-precision slab test
    // of RaySlabTest, with the same operations in the same order per box,
    // which only accepts a strictly positive entry.
    unsigned EnterChildren(const Node& node, const IMeshOctree::OctreeRay& ray, float afEntry[8]) const;

    // Starts loading what a visit of the node reads first: its children's
    // group and its triangle ids.
    void Prefetch(uint32_t nHandle) const;

    size_t GetNodeCount() const { return m_nNodeCount; }
    size_t GetTriangleCount() const { return m_vTriangles.size(); }
    // Bytes held by the arrays.
    size_t GetMemoryUsage() const;

private:
    static constexpr uint32_t WideBit = 8;
    // Box sides, one array of a float per lane each: minimum x, y, z, then
    // maximum x, y, z; then the lanes' nodes. Unused lanes hold empty nodes
    // and sides that are not numbers, which no ray test accepts.
    struct alignas(32) NarrowGroup
    {
        float afSides[6][4];
        Node aNodes[4];
    };
    // 320 bytes: five whole cache lines.
    struct alignas(64) WideGroup
    {
        float afSides[6][8];
        Node aNodes[8];
    };

    static uint32_t Width(uint32_t nHandle) { return (nHandle & WideBit) != 0 ? 8 : 4; }
    const float* Sides(uint32_t nGroup) const
    {
        return (nGroup & WideBit) != 0 ? m_vWide[nGroup >> 4].afSides[0] : m_vNarrow[nGroup >> 4].afSides[0];
    }
    const void* Group(uint32_t nGroup) const
    {
        return (nGroup & WideBit) != 0 ? static_cast<const void*>(&m_vWide[nGroup >> 4])
                                       : static_cast<const void*>(&m_vNarrow[nGroup >> 4]);
    }
    // A new group for nChildren boxes; its handle (lane 0).
    uint32_t AllocateGroup(uint32_t nChildren);
    Node& NodeAt(uint32_t nHandle)
    {
        return (nHandle & WideBit) != 0 ? m_vWide[nHandle >> 4].aNodes[nHandle & 7]
                                        : m_vNarrow[nHandle >> 4].aNodes[nHandle & 3];
    }
    float* SidesAt(uint32_t nGroup)
    {
        return (nGroup & WideBit) != 0 ? m_vWide[nGroup >> 4].afSides[0] : m_vNarrow[nGroup >> 4].afSides[0];
    }

    std::vector<NarrowGroup> m_vNarrow;
    std::vector<WideGroup> m_vWide;
    std::vector<unsigned> m_vTriangles;
    size_t m_nNodeCount = 0;
    // A parent of the root: its one child is the root.
    Node m_RootParent{Root, 1, 0, 0};
};

// ---- Inline ray test of a node's children -----------------------------------------------

inline unsigned OctreeQueryLayout::EnterChildren(const Node& node, const IMeshOctree::OctreeRay& ray,
                                                 float afEntry[8]) const
{
    const uint32_t nWidth = Width(node.nChildren);
    const float* pSides = Sides(node.nChildren);
    unsigned nMask = 0;
#if defined(__SSE2__)
    const __m128 vInf = _mm_set1_ps(std::numeric_limits<float>::infinity());
    const __m128 vMinusInf = _mm_set1_ps(-std::numeric_limits<float>::infinity());
    const __m128 vZero = _mm_setzero_ps();
    for (uint32_t nBase = 0; nBase < nWidth; nBase += 4) {
        __m128 vInside = _mm_castsi128_ps(_mm_set1_epi32(-1));
        __m128 vReject = _mm_setzero_ps();
        __m128 vMin = vMinusInf, vMax = vInf;
        for (int k = 0; k < 3; ++k) {
            const __m128 vLow = _mm_loadu_ps(pSides + k * nWidth + nBase);
            const __m128 vHigh = _mm_loadu_ps(pSides + (3 + k) * nWidth + nBase);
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
            vReject = _mm_or_ps(vReject, _mm_or_ps(_mm_cmpgt_ps(vMin, t1), _mm_cmpgt_ps(t0, vMax)));
            // max(t0, min) is t0 only where t0 > min, as the scalar update.
            vMin = _mm_max_ps(t0, vMin);
            vMax = _mm_min_ps(t1, vMax);
        }
        const __m128 vAccept = _mm_or_ps(vInside, _mm_andnot_ps(vReject, _mm_cmpgt_ps(vMin, vZero)));
        _mm_storeu_ps(afEntry + nBase, _mm_or_ps(_mm_and_ps(vInside, vMinusInf), _mm_andnot_ps(vInside, vMin)));
        nMask |= static_cast<unsigned>(_mm_movemask_ps(vAccept)) << nBase;
    }
#else
    constexpr float kInf = std::numeric_limits<float>::infinity();
    for (uint32_t i = 0; i < nWidth; ++i) {
        bool bInside = true, bReject = false;
        float tMin = -kInf, tMax = kInf;
        for (int k = 0; k < 3; ++k) {
            const float fLow = pSides[k * nWidth + i], fHigh = pSides[(3 + k) * nWidth + i];
            bInside = bInside && fLow <= ray.vOrigin[k] && ray.vOrigin[k] <= fHigh;
            float t0 = ((ray.nSign[k] != 0 ? fHigh : fLow) - ray.vOrigin[k]) * ray.vInvDirection[k];
            float t1 = ((ray.nSign[k] != 0 ? fLow : fHigh) - ray.vOrigin[k]) * ray.vInvDirection[k];
            t0 = t0 != t0 ? -kInf : t0;
            t1 = t1 != t1 ? kInf : t1;
            bReject = bReject || tMin > t1 || t0 > tMax;
            tMin = t0 > tMin ? t0 : tMin;
            tMax = t1 < tMax ? t1 : tMax;
        }
        afEntry[i] = bInside ? -kInf : tMin;
        nMask |= (bInside || (!bReject && tMin > 0.0f)) ? (1u << i) : 0u;
    }
#endif
    return nMask & ((1u << node.nChildCount) - 1u);
}

inline void OctreeQueryLayout::Prefetch(uint32_t nHandle) const
{
    const Node& node = GetNode(nHandle);
    if (node.nChildCount > 0) {
        const char* pGroup = static_cast<const char*>(Group(node.nChildren));
        const size_t nBytes = (node.nChildren & WideBit) != 0 ? sizeof(WideGroup) : sizeof(NarrowGroup);
        for (size_t nOffset = 0; nOffset < nBytes; nOffset += 64) {
            __builtin_prefetch(pGroup + nOffset);
        }
    }
    if (node.nTriangleCount > 0) {
        __builtin_prefetch(GetTriangles(node));
    }
}

}  // namespace xgm
