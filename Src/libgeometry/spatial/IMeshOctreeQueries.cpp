// Queries and walks of the mesh octree: nearest hits of rays, nearest points,
// vertices, edges and triangles, box collection, intersection tests against
// other meshes and octrees, the inside test, and the four traversal walks.
//
// Geometry is read from the mesh at query time, or, by the first hits, all
// hits and nearest points over the compact copy of a VFTriangleMesh's tree,
// from the corners the copy took when it was made; every reported change of
// the tree drops the copy, so both follow the vertex positions the owner has
// reported. Node boxes enclose every triangle filed at or below the node,
// which is what makes the pruning exact.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "base/DebugAssert.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/IMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/LegacyRandom.h"
#include "base/CachePrefetch.h"
#include "spatial/IMeshOctree.h"
#include "spatial/RaySlabTest.h"
#include "spatial/IMeshOctreeTraversals.h"
#include "spatial/OctreeQueryLayout.h"
#include "spatial/OctreeRayTree.h"
#include "spatial/OverlapTests.h"
#include "wm4/Wm4Box3.h"
#include "wm4/Wm4DistRay3Box3.h"
#include "wm4/Wm4DistRay3Triangle3.h"
#include "wm4/Wm4DistSegment3Box3.h"
#include "wm4/Wm4DistSegment3Segment3.h"
#include "wm4/Wm4DistSegment3Triangle3.h"
#include "wm4/Wm4DistTriangle3Triangle3.h"
#include "wm4/Wm4DistVector3Triangle3.h"
#include "wm4/Wm4IntrRay3Triangle3.h"
#include "wm4/Wm4Ray3.h"
#include "wm4/Wm4Triangle3.h"

namespace xgm {

namespace {

using OctreeNode = IMeshOctree::OctreeNode;
using OctreeRay = IMeshOctree::OctreeRay;
using RayHit = IMeshOctree::RayHit;
using V3f = Wm4::Vector3f;
using V3d = Wm4::Vector3d;
using Box3f = Wm4::AxisAlignedBox3f;
using Box3d = Wm4::AxisAlignedBox3d;

constexpr float kInfinity = std::numeric_limits<float>::infinity();


// Closed on every side; false for a coordinate that is not a number.
bool BoxContainsPoint(const Box3f& box, const V3f& p)
{
    for (int k = 0; k < 3; ++k) {
        if (!(box.Min[k] <= p[k] && p[k] <= box.Max[k])) {
            return false;
        }
    }
    return true;
}

// Wild Magic's oriented box for an axis-aligned one: centre, unit axes, half sizes.
template <class Real>
Wm4::Box3<Real> MakeBox3(const Wm4::AxisAlignedBox3<Real>& box)
{
    Wm4::Vector3<Real> vCenter, vExtent;
    for (int k = 0; k < 3; ++k) {
        vCenter[k] = (box.Min[k] + box.Max[k]) * Real(0.5);
        vExtent[k] = (box.Max[k] - box.Min[k]) * Real(0.5);
    }
    return Wm4::Box3<Real>(vCenter, Wm4::Vector3<Real>::UNIT_X, Wm4::Vector3<Real>::UNIT_Y,
                           Wm4::Vector3<Real>::UNIT_Z, vExtent[0], vExtent[1], vExtent[2]);
}

// Centre form of the segment from p to q.
Wm4::Segment3f MakeSegment3(const V3f& p, const V3f& q)
{
    V3f vDirection = q - p;
    const float fLength = vDirection.Normalize();
    return Wm4::Segment3f((p + q) * 0.5f, vDirection, fLength * 0.5f);
}

// Squared distance from a point to a box, 0 inside.
double PointBoxDistanceSquared(const Box3f& box, const V3f& p)
{
    double fSum = 0.0;
    for (int k = 0; k < 3; ++k) {
        double d = 0.0;
        if (p[k] < box.Min[k]) {
            d = static_cast<double>(box.Min[k]) - p[k];
        } else if (p[k] > box.Max[k]) {
            d = static_cast<double>(p[k]) - box.Max[k];
        }
        fSum += d * d;
    }
    return fSum;
}

// Distance between two boxes, 0 when they overlap or touch.
double BoxBoxDistance(const Box3f& a, const Box3f& b)
{
    double fSum = 0.0;
    for (int k = 0; k < 3; ++k) {
        double d = 0.0;
        if (a.Max[k] < b.Min[k]) {
            d = static_cast<double>(b.Min[k]) - a.Max[k];
        } else if (b.Max[k] < a.Min[k]) {
            d = static_cast<double>(a.Min[k]) - b.Max[k];
        }
        fSum += d * d;
    }
    return std::sqrt(fSum);
}

// Segment-box distance: 0 when the box of the end points overlaps the box
// (touching counts), otherwise Wild Magic's segment-box distance.
float SegmentBoxDistance(const Box3f& box, const V3f& p, const V3f& q)
{
    const Box3f segmentBox = TriangleBounds(p, q, q);
    if (TestBoxBoxOverlap(segmentBox, box)) {
        return 0.0f;
    }
    Wm4::DistSegment3Box3f query(MakeSegment3(p, q), MakeBox3(box));
    return query.Get();
}

// The ray node test: the origin lies in the box, or the slab test accepts.
// fEntry is the entry parameter (-inf when the origin is inside).
bool RayEntersBox(const Box3f& box, const OctreeRay& ray, float& fEntry)
{
    if (BoxContainsPoint(box, ray.vOrigin)) {
        fEntry = -kInfinity;
        return true;
    }
    return RaySlabTest(box, ray, fEntry);
}

Wm4::Triangle3d ReadTriangleD(const IMesh* pMesh, unsigned tID)
{
    V3d v[3];
    pMesh->GetTriVertices(tID, v);
    return Wm4::Triangle3d(v);
}

Wm4::Triangle3f ReadTriangleF(const IMesh* pMesh, unsigned tID)
{
    V3f v[3];
    pMesh->GetTriVertices(tID, v);
    return Wm4::Triangle3f(v);
}

// b0 * v0 + b1 * v1 + b2 * v2 summed in single precision from zero.
template <class Real>
V3f BarycentricPoint(const Real afBary[3], const V3f v[3])
{
    V3f vPoint(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 3; ++i) {
        vPoint += v[i] * static_cast<float>(afBary[i]);
    }
    return vPoint;
}

// ---- The two node layouts the walks run over ---------------------------------------------
// The octree's own nodes, and the compact copy of them (OctreeQueryLayout).
// Both give a node's children in octant order with an order key (the octant,
// or the place among the node's children: the same order) and their boxes,
// the children a ray enters with their entry parameters (the node test
// RayEntersBox), and a node's triangle ids in ascending order with their
// place in the node's list.

// A child the ray enters: its entry parameter, order key and handle.
template <class Handle>
struct ChildEntry
{
    float fEntry;
    int nKey;
    Handle child;
};

struct TreeNodes
{
    using Handle = const OctreeNode*;
    // Walking a child's id set ahead of its visit costs more than it saves.
    static constexpr bool PrefetchesChildTriangles = false;

    template <class F>
    void ForEachChild(Handle pNode, F&& f) const
    {
        OctreeNode* const* ppChild = pNode->pChildren.Present();
        for (unsigned nMask = pNode->pChildren.Mask(); nMask != 0; nMask &= nMask - 1) {
            const OctreeNode* pChild = *ppChild++;
            f(pChild, __builtin_ctz(nMask), pChild->Bounds);
        }
    }
    // Each child in octant order with the query's key of its box.
    template <class Query, class F>
    void ForEachChildKey(Handle pNode, const Query& query, F&& f) const
    {
        ForEachChild(pNode, [&](Handle pChild, int, const Box3f& bounds) { f(pChild, query.Key(bounds)); });
    }
    // The children the ray enters, in octant order; returns their number.
    int EnterChildren(Handle pNode, const OctreeRay& ray, ChildEntry<Handle> entries[8]) const
    {
        int nEntered = 0;
        ForEachChild(pNode, [&](Handle pChild, int o, const Box3f& bounds) {
            float fEntry;
            if (RayEntersBox(bounds, ray, fEntry)) {
                entries[nEntered++] = ChildEntry<Handle>{fEntry, o, pChild};
            }
        });
        return nEntered;
    }
    template <class F>
    void ForEachTriangle(Handle pNode, F&& f) const
    {
        size_t nIndex = 0;
        for (unsigned tID : pNode->vTriangles) {
            f(tID, nIndex++);
        }
    }
    void Prefetch(Handle) const {}
    // The tree's nodes hold no corners: they are read from the mesh.
    bool HasCorners() const { return false; }
    void PrefetchCorners(Handle) const {}
    template <class Reader>
    void ReadCorners(Handle, size_t, unsigned tID, const Reader& reader, V3d v[3]) const
    {
        reader.Read(tID, v);
    }
};

struct LayoutNodes
{
    using Handle = uint32_t;
    static constexpr bool PrefetchesChildTriangles = true;

    const OctreeQueryLayout* pLayout;

    template <class F>
    void ForEachChild(Handle nNode, F&& f) const
    {
        const OctreeQueryLayout::Node node = pLayout->GetNode(nNode);
        for (uint32_t i = 0; i < node.nChildCount; ++i) {
            f(OctreeQueryLayout::Child(node, i), static_cast<int>(i), pLayout->GetChildBounds(node, i));
        }
    }
    // Keys by the point-box distance (queries with PointKey set) are taken
    // for all children at once.
    template <class Query, class F>
    void ForEachChildKey(Handle nNode, const Query& query, F&& f) const
    {
        const OctreeQueryLayout::Node node = pLayout->GetNode(nNode);
        if constexpr (Query::PointKey) {
            double afKey[8];
            pLayout->ChildPointDistancesSquared(node, query.vPoint, afKey);
            for (uint32_t i = 0; i < node.nChildCount; ++i) {
                f(OctreeQueryLayout::Child(node, i), afKey[i]);
            }
        } else {
            for (uint32_t i = 0; i < node.nChildCount; ++i) {
                f(OctreeQueryLayout::Child(node, i), query.Key(pLayout->GetChildBounds(node, i)));
            }
        }
    }
    int EnterChildren(Handle nNode, const OctreeRay& ray, ChildEntry<Handle> entries[8]) const
    {
        const OctreeQueryLayout::Node node = pLayout->GetNode(nNode);
        if (node.nChildCount == 0) {
            return 0;
        }
        float afEntry[8];
        unsigned nMask = pLayout->EnterChildren(node, ray, afEntry);
        int nEntered = 0;
        while (nMask != 0) {
            const int i = __builtin_ctz(nMask);
            nMask &= nMask - 1;
            entries[nEntered++] = ChildEntry<Handle>{afEntry[i], i, OctreeQueryLayout::Child(node, static_cast<uint32_t>(i))};
        }
        return nEntered;
    }
    template <class F>
    void ForEachTriangle(Handle nNode, F&& f) const
    {
        const OctreeQueryLayout::Node node = pLayout->GetNode(nNode);
        const unsigned* pTriangles = pLayout->GetTriangles(node);
        for (uint32_t i = 0; i < node.nTriangleCount; ++i) {
            f(pTriangles[i], static_cast<size_t>(i));
        }
    }
    // Starts loading what a visit of the node reads first (its children's
    // boxes, its triangle ids) while the walk is busy elsewhere.
    void Prefetch(Handle nNode) const { pLayout->Prefetch(nNode); }
    // Whether the copy holds the corners of the triangles; then they are
    // read from it (the mesh's own floats, so the same values) and loaded
    // ahead for a whole node at once.
    bool HasCorners() const { return pLayout->HasCorners(); }
    void PrefetchCorners(Handle nNode) const { pLayout->PrefetchCorners(pLayout->GetNode(nNode)); }
    // The corners of triangle tID, entry nIndex of the node.
    template <class Reader>
    void ReadCorners(Handle nNode, size_t nIndex, unsigned tID, const Reader& reader, V3d v[3]) const
    {
        if (!pLayout->HasCorners()) {
            reader.Read(tID, v);
            return;
        }
        const float* p = pLayout->GetCorners(pLayout->GetNode(nNode), static_cast<uint32_t>(nIndex));
        for (int j = 0; j < 3; ++j) {
            v[j] = V3d(p[3 * j], p[3 * j + 1], p[3 * j + 2]);
        }
    }
};

// Corners of a triangle in double precision. For a mesh that is exactly a
// VFTriangleMesh they are read from its tables directly: the values
// GetTriVertices gives, without the virtual calls.
struct CornerReader
{
    explicit CornerReader(const IMesh* pMeshIn)
        : pMesh(pMeshIn),
          pTables(typeid(*pMeshIn) == typeid(VFTriangleMesh) ? static_cast<const VFTriangleMesh*>(pMeshIn) : nullptr)
    {
    }

    void Read(unsigned tID, V3d v[3]) const
    {
        if (pTables == nullptr) {
            pMesh->GetTriVertices(tID, v);
            return;
        }
        const unsigned* pTri = pTables->GetTriangleVertexIDs(tID);
        for (int j = 0; j < 3; ++j) {
            v[j] = ToDouble(pTables->GetVertexRef(pTri[j]));
        }
    }
    Wm4::Triangle3d ReadTriangle(unsigned tID) const
    {
        V3d v[3];
        Read(tID, v);
        return Wm4::Triangle3d(v);
    }
    // Start loading a triangle's record, and (once the record is there) its
    // corners, so that a node's triangles are fetched together rather than
    // one miss after another.
    void PrefetchRecord(unsigned tID) const
    {
        if (pTables != nullptr) {
            PrefetchLine(pTables->GetTriangleVertexIDs(tID));
        }
    }
    void PrefetchCorners(unsigned tID) const
    {
        if (pTables != nullptr) {
            const unsigned* pTri = pTables->GetTriangleVertexIDs(tID);
            for (int j = 0; j < 3; ++j) {
                PrefetchLine(&pTables->GetVertexRef(pTri[j]));
            }
        }
    }

    const IMesh* pMesh;
    const VFTriangleMesh* pTables;
};

// ---- Nearest hit of a ray -----------------------------------------------------------------

struct RaySearch
{
    const IMeshOctree* pOctree;
    const IMesh* pMesh;
    const OctreeRay* pRay;
    // Ray parameter of the best hit so far (the maximum distance to start with).
    float fBest;
    V3f vHit;
    unsigned tHitID;
    bool bFound;
    // FindAnyRayIntersection: the first improving triangle ends its node.
    bool bStopAtFirst;
};

void NearestHitWalk(const OctreeNode* pNode, RaySearch& search)
{
    const OctreeRay& ray = *search.pRay;
    float fEntry;
    if (!RayEntersBox(pNode->Bounds, ray, fEntry) || fEntry > search.fBest) {
        return;
    }
    const Wm4::Ray3d rayD(ray.vOriginD, ray.vDirectionD);
    for (unsigned tID : pNode->vTriangles) {
        if (!search.pOctree->AcceptTriangle(tID)) {
            continue;
        }
        Wm4::IntrRay3Triangle3d query(rayD, ReadTriangleD(search.pMesh, tID));
        if (!query.Find()) {
            continue;
        }
        const float t = static_cast<float>(query.GetRayT());
        if (search.fBest > t) {
            search.fBest = t;
            search.vHit = ray.vOrigin + ray.vDirection * t;
            search.tHitID = tID;
            search.bFound = true;
            if (search.bStopAtFirst) {
                return;
            }
        }
    }
    for (const OctreeNode* pChild : pNode->pChildren) {
        if (pChild != nullptr) {
            NearestHitWalk(pChild, search);
        }
    }
}

// ---- Nearest hit of a ray, nearer children first --------------------------------------------
// The hit is the one with the smallest ray parameter; among equal parameters
// the triangle that comes first in the pre-order walk (a node's own triangles
// in list order, then its children in octant order) wins. Children are
// visited in order of their entry parameters, so that the first hits found
// are near ones and the boxes beyond the best hit are passed over; each hit's
// pre-order position settles ties, so the answer does not depend on the order
// of the visit.

// Passed over are boxes entered beyond the best hit by more than this
// fraction of its parameter: it covers the rounding of the single-precision
// slab test against the double-precision triangle test.
constexpr float kEntrySlack = 1e-6f;

struct OrderedRaySearch
{
    static constexpr int MaxPath = IMeshOctree::MaxCellDepth + 2;

    OrderedRaySearch(const IMeshOctree* pOctree, const IMesh* pMesh, const OctreeRay* pRayIn)
        : pFilter(pOctree->GetTriangleFilter()), corners(pMesh), pRay(pRayIn), rayD(pRayIn->vOriginD, pRayIn->vDirectionD)
    {
    }

    // IMeshOctree::AcceptTriangle, without a call per triangle.
    bool Accept(unsigned tID) const { return pFilter == nullptr || pFilter->Accept(tID); }

    ITriangleFilter* pFilter;
    CornerReader corners;
    const OctreeRay* pRay;
    Wm4::Ray3d rayD;
    float fBest = FLT_MAX;
    V3f vHit;
    unsigned tHitID = IMesh::InvalidID;
    bool bFound = false;
    // Order keys of the children from the start node down to the node being searched.
    uint8_t nPath[MaxPath] = {};
    int nDepth = 0;
    // Where the best hit was found: its node's path and its place in the node's list.
    uint8_t nBestPath[MaxPath] = {};
    int nBestDepth = 0;
    size_t nBestIndex = 0;

    // Whether triangle nIndex of the current node comes before the best hit
    // in the pre-order walk.
    bool PrecedesBest(size_t nIndex) const
    {
        const int nCommon = std::min(nDepth, nBestDepth);
        for (int i = 0; i < nCommon; ++i) {
            if (nPath[i] != nBestPath[i]) {
                return nPath[i] < nBestPath[i];
            }
        }
        if (nDepth != nBestDepth) {
            return nDepth < nBestDepth;  // an ancestor's triangles come first
        }
        return nIndex < nBestIndex;
    }
};

// bRecordsComing: the parent has started loading the records of the node's
// triangles, so their corners can be asked for at once.
template <class Nodes>
void OrderedHitWalk(const Nodes& nodes, typename Nodes::Handle node, OrderedRaySearch& search,
                    bool bRecordsComing = false)
{
    const OctreeRay& ray = *search.pRay;
    // With the corners in the copy, the parent has asked for them already
    // (bRecordsComing) or they are asked for here, in one stretch.
    const bool bPacked = nodes.HasCorners();
    if (bPacked) {
        if (!bRecordsComing) {
            nodes.PrefetchCorners(node);
        }
    } else if (bRecordsComing) {
        nodes.ForEachTriangle(node, [&](unsigned tID, size_t) { search.corners.PrefetchCorners(tID); });
    } else {
        nodes.ForEachTriangle(node, [&](unsigned tID, size_t) { search.corners.PrefetchRecord(tID); });
    }

    // The children the ray enters, nearest entry first. They do not depend
    // on the hits, so they are found while the triangles are on their way.
    using Entry = ChildEntry<typename Nodes::Handle>;
    Entry entries[8];
    const int nEntered = nodes.EnterChildren(node, ray, entries);
    // Insertion sort: equal entries keep octant order.
    for (int i = 1; i < nEntered; ++i) {
        const Entry entry = entries[i];
        int j = i - 1;
        while (j >= 0 && entries[j].fEntry > entry.fEntry) {
            entries[j + 1] = entries[j];
            --j;
        }
        entries[j + 1] = entry;
    }
    for (int i = 0; i < nEntered; ++i) {
        nodes.Prefetch(entries[i].child);
    }

    if (!bRecordsComing && !bPacked) {
        nodes.ForEachTriangle(node, [&](unsigned tID, size_t) { search.corners.PrefetchCorners(tID); });
    }
    nodes.ForEachTriangle(node, [&](unsigned tID, size_t nIndex) {
        if (!search.Accept(tID)) {
            return;
        }
        V3d v[3];
        nodes.ReadCorners(node, nIndex, tID, search.corners, v);
        Wm4::IntrRay3Triangle3d query(search.rayD, Wm4::Triangle3d(v));
        if (!query.Find()) {
            return;
        }
        const float t = static_cast<float>(query.GetRayT());
        if (search.fBest > t || (search.bFound && search.fBest == t && search.PrecedesBest(nIndex))) {
            search.fBest = t;
            search.vHit = ray.vOrigin + ray.vDirection * t;
            search.tHitID = tID;
            search.bFound = true;
            std::copy(search.nPath, search.nPath + search.nDepth, search.nBestPath);
            search.nBestDepth = search.nDepth;
            search.nBestIndex = nIndex;
        }
    });

    if (search.nDepth >= OrderedRaySearch::MaxPath) {
        lgASSERT(search.nDepth < OrderedRaySearch::MaxPath);
        return;
    }
    auto Beyond = [&](const Entry& entry) { return entry.fEntry > search.fBest + kEntrySlack * std::fabs(search.fBest); };
    // The records of the triangles of every child still to be visited, all
    // at once rather than one child after another (most are leaves, whose
    // visit is nothing but these triangles).
    if (Nodes::PrefetchesChildTriangles) {
        for (int i = 0; i < nEntered && !Beyond(entries[i]); ++i) {
            if (bPacked) {
                nodes.PrefetchCorners(entries[i].child);
            } else {
                nodes.ForEachTriangle(entries[i].child, [&](unsigned tID, size_t) { search.corners.PrefetchRecord(tID); });
            }
        }
    }
    for (int i = 0; i < nEntered; ++i) {
        if (Beyond(entries[i])) {
            break;
        }
        search.nPath[search.nDepth++] = static_cast<uint8_t>(entries[i].nKey);
        OrderedHitWalk(nodes, entries[i].child, search, Nodes::PrefetchesChildTriangles);
        --search.nDepth;
    }
}

// Starts loading what a child of the ray tree holds: its node, or its leaf's
// triangles.
inline void PrefetchChild(const OctreeRayTree& tree, uint32_t nChild)
{
    const char* pFirst;
    size_t nBytes;
    if (OctreeRayTree::IsLeaf(nChild)) {
        pFirst = reinterpret_cast<const char*>(tree.GetLeafPairs(nChild));
        nBytes = OctreeRayTree::LeafPairCount(nChild) * sizeof(OctreeRayTree::TrianglePair);
    } else {
        pFirst = reinterpret_cast<const char*>(&tree.GetNode(nChild));
        nBytes = sizeof(OctreeRayTree::Node);
    }
    for (size_t nOffset = 0; nOffset < nBytes; nOffset += 64) {
        PrefetchLine(pFirst + nOffset);
    }
    PrefetchLine(pFirst + nBytes - 1);
}

// ---- Nearest hit of a ray through the copy's ray tree ---------------------------------------
// The same answer as OrderedHitWalk over the copy: the smallest ray
// parameter, and among equal parameters the triangle whose entry comes first
// in the copy's list, which is the octree's pre-order. Boxes are opened
// nearest entry first from a stack, and one entered beyond the best hit (by
// the walk's slack) is passed over.
void RayTreeHitWalk(const OctreeRayTree& tree, OrderedRaySearch& search)
{
    struct Pending
    {
        uint32_t nChild;
        float fEntry;
    };
    const OctreeRay& ray = *search.pRay;
    const OctreeRayTree::PairRay pairRay(ray);
    Pending stack[OctreeRayTree::StackSize];
    int nStack = 0;
    stack[nStack++] = Pending{OctreeRayTree::Root, -kInfinity};
    uint32_t nBestEntry = 0;
    while (nStack > 0) {
        const Pending pending = stack[--nStack];
        if (pending.fEntry > search.fBest + kEntrySlack * std::fabs(search.fBest)) {
            continue;
        }
        if (OctreeRayTree::IsLeaf(pending.nChild)) {
            const OctreeRayTree::TrianglePair* pPairs = tree.GetLeafPairs(pending.nChild);
            const uint32_t nPairs = OctreeRayTree::LeafPairCount(pending.nChild);
            for (uint32_t k = 0; k < nPairs; ++k) {
                const OctreeRayTree::TrianglePair& pair = pPairs[k];
                const unsigned nLanes = OctreeRayTree::LeafLanes(pending.nChild, k);
                double adT[2];
                unsigned nHit = OctreeRayTree::HitPair(pair, pairRay, nLanes, adT);
                // In lane order, as the triangles were tested one by one.
                for (; nHit != 0; nHit &= nHit - 1) {
                    const int j = __builtin_ctz(nHit);
                    if (!search.Accept(pair.atID[j])) {
                        continue;
                    }
                    const float t = static_cast<float>(adT[j]);
                    if (search.fBest > t || (search.bFound && search.fBest == t && pair.anEntry[j] < nBestEntry)) {
                        search.fBest = t;
                        search.vHit = ray.vOrigin + ray.vDirection * t;
                        search.tHitID = pair.atID[j];
                        search.bFound = true;
                        nBestEntry = pair.anEntry[j];
                    }
                }
            }
            continue;
        }
        const OctreeRayTree::Node& node = tree.GetNode(pending.nChild);
        float afEntry[OctreeRayTree::Width];
        unsigned nMask = OctreeRayTree::EnterChildren(node, ray, afEntry);
        // The entered children go on the stack farthest first, so that the
        // nearest is opened next; those entered beyond the best hit already
        // are passed over now rather than when they come off the stack.
        const float fLimit = search.fBest + kEntrySlack * std::fabs(search.fBest);
        Pending entered[OctreeRayTree::Width];
        int nEntered = 0;
        while (nMask != 0) {
            const int i = __builtin_ctz(nMask);
            nMask &= nMask - 1;
            if (afEntry[i] > fLimit) {
                continue;
            }
            const Pending child{node.anChild[i], afEntry[i]};
            int j = nEntered++;
            while (j > 0 && entered[j - 1].fEntry < child.fEntry) {
                entered[j] = entered[j - 1];
                --j;
            }
            entered[j] = child;
        }
        if (nStack + nEntered > OctreeRayTree::StackSize) {
            lgASSERT(nStack + nEntered <= OctreeRayTree::StackSize);
            return;
        }
        for (int i = 0; i < nEntered; ++i) {
            stack[nStack++] = entered[i];
        }
        // What the entered children hold starts loading now: the nearest is
        // opened next, and the others often soon after.
        for (int i = nEntered; i-- > 0;) {
            PrefetchChild(tree, entered[i].nChild);
        }
    }
}

// ---- Nearest-object searches ------------------------------------------------------------
// Children are visited nearest key first (equal keys in octant order) and the
// visit stops at the first key beyond the best; the node's own triangles come
// after its children. Each query type supplies Key(box), Beyond(key) and Test(tID).

// bRecordsComing: the parent has started loading the records of the node's
// triangles already.
template <class Nodes, class Query>
void NearestWalk(const Nodes& nodes, typename Nodes::Handle node, Query& query, bool bRecordsComing = false)
{
    struct Key
    {
        double fKey;
        typename Nodes::Handle child;
    };
    // Queries that read corners take them from the copy when it has them.
    const bool bPacked = Query::ReadsCorners && nodes.HasCorners();
    if (!bRecordsComing && !bPacked) {
        nodes.ForEachTriangle(node, [&](unsigned tID, size_t) { query.PrefetchRecord(tID); });
    }
    Key keys[8];
    int nChildren = 0;
    nodes.ForEachChildKey(node, query, [&](typename Nodes::Handle child, double fKey) {
        keys[nChildren++] = Key{fKey, child};
    });
    // Insertion sort: stable, so equal keys keep octant order.
    for (int i = 1; i < nChildren; ++i) {
        const Key key = keys[i];
        int j = i - 1;
        while (j >= 0 && keys[j].fKey > key.fKey) {
            keys[j + 1] = keys[j];
            --j;
        }
        keys[j + 1] = key;
    }
    int nVisit = 0;
    while (nVisit < nChildren && !query.Beyond(keys[nVisit].fKey)) {
        nodes.Prefetch(keys[nVisit++].child);
    }
    // The records of the triangles of every child that may be visited, all at
    // once: most children are leaves, whose visit is nothing but these
    // triangles, and their records then arrive together rather than one miss
    // after another.
    if (Nodes::PrefetchesChildTriangles && !bPacked) {
        for (int i = 0; i < nVisit; ++i) {
            nodes.ForEachTriangle(keys[i].child, [&](unsigned tID, size_t) { query.PrefetchRecord(tID); });
        }
    }
    for (int i = 0; i < nVisit; ++i) {
        if (query.Beyond(keys[i].fKey)) {
            break;
        }
        // The next child's corners come in while this child is searched.
        if (Nodes::PrefetchesChildTriangles && i + 1 < nVisit) {
            if (bPacked) {
                nodes.PrefetchCorners(keys[i + 1].child);
            } else {
                nodes.ForEachTriangle(keys[i + 1].child, [&](unsigned tID, size_t) { query.PrefetchCorners(tID); });
            }
        }
        NearestWalk(nodes, keys[i].child, query, Nodes::PrefetchesChildTriangles);
    }
    if constexpr (Query::ReadsCorners) {
        if (bPacked) {
            nodes.PrefetchCorners(node);
        } else {
            nodes.ForEachTriangle(node, [&](unsigned tID, size_t) { query.PrefetchCorners(tID); });
        }
        nodes.ForEachTriangle(node, [&](unsigned tID, size_t nIndex) {
            if (!query.Accept(tID)) {
                return;
            }
            V3d v[3];
            nodes.ReadCorners(node, nIndex, tID, query.corners, v);
            query.TestCorners(tID, v);
        });
    } else {
        nodes.ForEachTriangle(node, [&](unsigned tID, size_t) { query.PrefetchCorners(tID); });
        nodes.ForEachTriangle(node, [&](unsigned tID, size_t) { query.Test(tID); });
    }
}

// Queries that read their triangles some other way start no loads ahead.
// (Queries whose key is the squared point-box distance to vPoint set PointKey.)
struct NoPrefetch
{
    static constexpr bool PointKey = false;
    // Queries with ReadsCorners set test a triangle by its corners
    // (Accept(tID), then TestCorners(tID, v)) and keep a CornerReader in corners.
    static constexpr bool ReadsCorners = false;
    void PrefetchRecord(unsigned) const {}
    void PrefetchCorners(unsigned) const {}
};

// The nearest-object walk from the root, over the compact copy when there is one.
template <class Query>
void NearestSearch(const OctreeNode* pRoot, const OctreeQueryLayout* pLayout, Query& query)
{
    if (pLayout != nullptr) {
        NearestWalk(LayoutNodes{pLayout}, OctreeQueryLayout::Root, query);
    } else {
        NearestWalk(TreeNodes{}, pRoot, query);
    }
}

struct NearestPointQuery
{
    static constexpr bool PointKey = true;
    static constexpr bool ReadsCorners = true;
    explicit NearestPointQuery(const IMesh* pMesh) : corners(pMesh) {}
    void PrefetchRecord(unsigned tID) const { corners.PrefetchRecord(tID); }
    void PrefetchCorners(unsigned tID) const { corners.PrefetchCorners(tID); }

    const IMeshOctree* pOctree = nullptr;
    CornerReader corners;
    V3f vPoint;
    V3d vPointD;
    double fBestSquared = static_cast<double>(FLT_MAX) * FLT_MAX;
    V3f vNearest;
    unsigned tNearestID = IMesh::InvalidID;
    // Whether a triangle tested after the best one was at exactly its distance.
    bool bTie = false;

    double Key(const Box3f& box) const { return PointBoxDistanceSquared(box, vPoint); }
    bool Beyond(double fKey) const { return fKey > fBestSquared; }
    // Whether the triangle's box alone shows that the triangle cannot come
    // nearer than the best so far, so that the exact test may be passed
    // over. The box distance bounds the triangle distance from below; the
    // margin, far above the rounding of the exact test (whose terms are at
    // most about the squared lengths of the triangle's edges and of the
    // offset of its first corner), keeps every triangle the exact test
    // could find strictly nearer.
    bool CannotImprove(const V3d v[3]) const
    {
        double fBoxSquared = 0.0, fScale = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double fLow = std::min(v[0][k], std::min(v[1][k], v[2][k]));
            const double fHigh = std::max(v[0][k], std::max(v[1][k], v[2][k]));
            const double d = vPointD[k] < fLow ? fLow - vPointD[k] : (vPointD[k] > fHigh ? vPointD[k] - fHigh : 0.0);
            fBoxSquared += d * d;
            const double fSpan = std::max(fHigh - vPointD[k], vPointD[k] - fLow);
            fScale += fSpan * fSpan;
        }
        return fBoxSquared > fBestSquared + 1e-12 * fScale;
    }
    bool Accept(unsigned tID) const { return pOctree->AcceptTriangle(tID); }
    void TestCorners(unsigned tID, const V3d v[3])
    {
        if (CannotImprove(v)) {
            return;
        }
        Wm4::DistVector3Triangle3d query(vPointD, Wm4::Triangle3d(v));
        const double fSquared = query.GetSquared();
        if (fBestSquared > fSquared) {
            fBestSquared = fSquared;
            const double afBary[3] = {query.GetTriangleBary(0), query.GetTriangleBary(1), query.GetTriangleBary(2)};
            const V3f vf[3] = {ToFloat(v[0]), ToFloat(v[1]), ToFloat(v[2])};
            vNearest = BarycentricPoint(afBary, vf);
            tNearestID = tID;
            bTie = false;
        } else if (fBestSquared == fSquared) {
            bTie = true;
        }
    }
};

// ---- Nearest point through the copy's ray tree ----------------------------------------------
// Finds the smallest distance the walk over the octree finds, and the same
// triangle whenever no other one lies at exactly that distance: every box is
// passed over only when each triangle in it would be passed over by the
// exact test's own bound (CannotImprove: its box, by the same arithmetic, is
// no nearer, and its margin no larger), so every triangle at the smallest
// distance is tested. Which of several equally near triangles the octree's
// walk gives depends on the order of its visit; the caller then asks that
// walk (query.bTie says so). Boxes are opened nearest first from a stack.
void RayTreeNearestWalk(const OctreeRayTree& tree, NearestPointQuery& query)
{
    struct Pending
    {
        double fNear;
        double fFar;
        uint32_t nChild;
    };
    // A box is passed over when it lies beyond the best by more than the
    // margin of CannotImprove for the farthest triangle it could hold.
    auto Beyond = [&](double fNear, double fFar) { return fNear > query.fBestSquared + 1e-12 * fFar; };
    const double adPoint[3] = {query.vPointD[0], query.vPointD[1], query.vPointD[2]};
    Pending stack[OctreeRayTree::StackSize];
    int nStack = 0;
    stack[nStack++] = Pending{0.0, 0.0, OctreeRayTree::Root};
    while (nStack > 0) {
        const Pending pending = stack[--nStack];
        if (Beyond(pending.fNear, pending.fFar)) {
            continue;
        }
        if (OctreeRayTree::IsLeaf(pending.nChild)) {
            const uint32_t nCount = OctreeRayTree::LeafCount(pending.nChild);
            for (uint32_t i = 0; i < nCount; ++i) {
                const OctreeRayTree::Triangle triangle = tree.GetLeafTriangle(pending.nChild, i);
                if (!query.Accept(triangle.tID)) {
                    continue;
                }
                const float* p = triangle.afCorners;
                const V3d v[3] = {V3d(p[0], p[1], p[2]), V3d(p[3], p[4], p[5]), V3d(p[6], p[7], p[8])};
                query.TestCorners(triangle.tID, v);
            }
            continue;
        }
        const OctreeRayTree::Node& node = tree.GetNode(pending.nChild);
        double afNear[OctreeRayTree::Width], afFar[OctreeRayTree::Width];
        OctreeRayTree::PointDistancesSquared(node, adPoint, afNear, afFar);
        // The children not beyond the best go on the stack farthest first,
        // so that the nearest is opened next.
        Pending entered[OctreeRayTree::Width];
        int nEntered = 0;
        for (unsigned nMask = node.nMask; nMask != 0; nMask &= nMask - 1) {
            const int i = __builtin_ctz(nMask);
            if (Beyond(afNear[i], afFar[i])) {
                continue;
            }
            const Pending child{afNear[i], afFar[i], node.anChild[i]};
            int j = nEntered++;
            while (j > 0 && entered[j - 1].fNear < child.fNear) {
                entered[j] = entered[j - 1];
                --j;
            }
            entered[j] = child;
        }
        if (nStack + nEntered > OctreeRayTree::StackSize) {
            lgASSERT(nStack + nEntered <= OctreeRayTree::StackSize);
            return;
        }
        for (int i = 0; i < nEntered; ++i) {
            stack[nStack++] = entered[i];
        }
        for (int i = nEntered; i-- > 0;) {
            PrefetchChild(tree, entered[i].nChild);
        }
    }
}

// The nearest-point search from the root: through the copy's ray tree when
// the copy has one over finite corners (and the octree's walk settles ties
// among equally near triangles), else over the copy or the tree.
void NearestPointSearch(const OctreeNode* pRoot, const OctreeQueryLayout* pLayout, NearestPointQuery& query)
{
    const OctreeRayTree* pRayTree = pLayout != nullptr ? pLayout->GetRayTree() : nullptr;
    const bool bFinitePoint =
        std::isfinite(query.vPointD[0]) && std::isfinite(query.vPointD[1]) && std::isfinite(query.vPointD[2]);
    if (pRayTree == nullptr || !pRayTree->HasFiniteCorners() || !bFinitePoint) {
        NearestSearch(pRoot, pLayout, query);
        return;
    }
    const double fStartSquared = query.fBestSquared;
    RayTreeNearestWalk(*pRayTree, query);
    if (query.bTie && query.tNearestID != IMesh::InvalidID) {
        NearestPointQuery again(query.corners.pMesh);
        again.pOctree = query.pOctree;
        again.vPoint = query.vPoint;
        again.vPointD = query.vPointD;
        again.fBestSquared = fStartSquared;
        NearestSearch(pRoot, pLayout, again);
        query = again;
    }
}

struct NearestVertexQuery : NoPrefetch
{
    static constexpr bool PointKey = true;
    const IMeshOctree* pOctree;
    const IMesh* pMesh;
    V3f vPoint;
    float fBestSquared = kInfinity;
    unsigned vNearestID = IMesh::InvalidID;

    double Key(const Box3f& box) const { return PointBoxDistanceSquared(box, vPoint); }
    bool Beyond(double fKey) const { return fKey > fBestSquared; }
    void Test(unsigned tID)
    {
        if (!pOctree->AcceptTriangle(tID)) {
            return;
        }
        unsigned nVertices[3];
        pMesh->GetTriangle(tID, nVertices);
        for (unsigned vID : nVertices) {
            V3f v;
            pMesh->GetVertex(vID, v);
            const float fSquared = (v - vPoint).SquaredLength();
            if (fBestSquared > fSquared) {
                fBestSquared = fSquared;
                vNearestID = vID;
            }
        }
    }
};

struct NearestToSegmentQuery : NoPrefetch
{
    const IMesh* pMesh;
    Wm4::Segment3f segment;
    V3f vEnd0, vEnd1;
    Wm4::Segment3d segmentD;
    double fBest = FLT_MAX;
    V3f vOnSegment, vOnMesh;
    unsigned tNearestID = IMesh::InvalidID;

    double Key(const Box3f& box) const { return SegmentBoxDistance(box, vEnd0, vEnd1); }
    bool Beyond(double fKey) const { return fKey > fBest; }
    void Test(unsigned tID)
    {
        Wm4::DistSegment3Triangle3d query(segmentD, ReadTriangleD(pMesh, tID));
        const double fDistance = query.Get();
        if (fBest > fDistance) {
            fBest = fDistance;
            vOnSegment = ToFloat(query.GetClosestPoint0());
            vOnMesh = ToFloat(query.GetClosestPoint1());
            tNearestID = tID;
        }
    }
};

struct NearestToTriangleQuery : NoPrefetch
{
    const IMesh* pMesh;
    Wm4::Triangle3f triangle;
    Box3f triangleBox;
    double fBest = FLT_MAX;
    V3f vOnQuery, vOnMesh;
    unsigned tNearestID = IMesh::InvalidID;

    // The distance between the query triangle's box and the node box: 0 when
    // they overlap, and a true lower bound of the triangle-node distance
    // otherwise, so no nearer triangle is ever pruned.
    double Key(const Box3f& box) const { return BoxBoxDistance(triangleBox, box); }
    bool Beyond(double fKey) const { return fKey > fBest; }
    void Test(unsigned tID)
    {
        Wm4::DistTriangle3Triangle3f query(triangle, ReadTriangleF(pMesh, tID));
        const double fDistance = query.Get();
        if (fBest > fDistance) {
            fBest = fDistance;
            vOnQuery = query.GetClosestPoint0();
            vOnMesh = query.GetClosestPoint1();
            tNearestID = tID;
        }
    }
};

struct NearestEdgeQuery : NoPrefetch
{
    const IMeshOctree* pOctree;
    const VFTriangleMesh* pMesh;
    Wm4::Segment3d segmentD;
    V3f vEnd0, vEnd1;
    double fBest = FLT_MAX;
    V3f vOnSegment, vOnEdge;
    unsigned eNearestID = IMesh::InvalidID;

    double Key(const Box3f& box) const { return SegmentBoxDistance(box, vEnd0, vEnd1); }
    bool Beyond(double fKey) const { return fKey > fBest; }
    void Test(unsigned tID)
    {
        if (!pOctree->AcceptTriangle(tID)) {
            return;
        }
        unsigned nEdges[3];
        if (!pMesh->GetTriEdges(tID, nEdges)) {
            return;
        }
        for (unsigned eID : nEdges) {
            if (eID == IMesh::InvalidID) {
                continue;
            }
            V3f vEdge[2];
            pMesh->GetEdgeVertices(eID, vEdge);
            const V3d a = ToDouble(vEdge[0]), b = ToDouble(vEdge[1]);
            V3d vDirection = b - a;
            const double fLength = vDirection.Length();
            // A zero-length edge is the point itself; any unit direction with
            // extent 0 describes it without the huge values an undefined
            // direction would feed into the query.
            vDirection = fLength > 0.0 ? vDirection * (1.0 / fLength) : V3d::UNIT_X;
            const Wm4::Segment3d edge((a + b) * 0.5, vDirection, fLength * 0.5);
            Wm4::DistSegment3Segment3d query(segmentD, edge);
            const double fDistance = query.Get();
            if (fBest > fDistance) {
                fBest = fDistance;
                vOnSegment = ToFloat(query.GetClosestPoint0());
                vOnEdge = ToFloat(query.GetClosestPoint1());
                eNearestID = eID;
            }
        }
    }
};

struct NearestToRayQuery : NoPrefetch
{
    const IMesh* pMesh;
    Wm4::Ray3f ray;
    Wm4::Ray3d rayD;
    double fBest = FLT_MAX;
    V3f vNearest;
    unsigned tNearestID = IMesh::InvalidID;

    double Key(const Box3f& box) const
    {
        Wm4::DistRay3Box3f query(ray, MakeBox3(box));
        return query.Get();
    }
    bool Beyond(double fKey) const { return fKey > fBest; }
    void Test(unsigned tID)
    {
        V3d v[3];
        pMesh->GetTriVertices(tID, v);
        // Cheap screen: the distance to the triangle's box bounds the distance
        // to the triangle from below.
        Wm4::DistRay3Box3d boxQuery(rayD, MakeBox3(TriangleBounds(v[0], v[1], v[2])));
        if (boxQuery.Get() > fBest) {
            return;
        }
        Wm4::DistRay3Triangle3d query(rayD, Wm4::Triangle3d(v));
        const double fDistance = query.Get();
        if (fBest > fDistance) {
            fBest = fDistance;
            const double afBary[3] = {query.GetTriangleBary(0), query.GetTriangleBary(1), query.GetTriangleBary(2)};
            const V3f vf[3] = {ToFloat(v[0]), ToFloat(v[1]), ToFloat(v[2])};
            vNearest = BarycentricPoint(afBary, vf);
            tNearestID = tID;
        }
    }
};

// ---- All hits ------------------------------------------------------------------------------

// Pre-order over the nodes the ray enters: a node's triangles in list
// order, then its children in octant order. The caller tests the start node.
// The children the ray enters are found, and their groups and triangle
// records asked for, while the node's own triangles are on their way.
template <class Nodes>
void AllHitsWalk(const Nodes& nodes, typename Nodes::Handle node, const CornerReader& corners, const OctreeRay& ray,
                 const Wm4::Ray3d& rayD, std::vector<RayHit>& vHits, bool bRecordsComing = false)
{
    const bool bPacked = nodes.HasCorners();
    if (bPacked) {
        if (!bRecordsComing) {
            nodes.PrefetchCorners(node);
        }
    } else if (bRecordsComing) {
        nodes.ForEachTriangle(node, [&](unsigned tID, size_t) { corners.PrefetchCorners(tID); });
    } else {
        nodes.ForEachTriangle(node, [&](unsigned tID, size_t) { corners.PrefetchRecord(tID); });
    }
    ChildEntry<typename Nodes::Handle> entries[8];
    const int nEntered = nodes.EnterChildren(node, ray, entries);
    for (int i = 0; i < nEntered; ++i) {
        nodes.Prefetch(entries[i].child);
    }
    if (!bRecordsComing && !bPacked) {
        nodes.ForEachTriangle(node, [&](unsigned tID, size_t) { corners.PrefetchCorners(tID); });
    }
    nodes.ForEachTriangle(node, [&](unsigned tID, size_t nIndex) {
        V3d v[3];
        nodes.ReadCorners(node, nIndex, tID, corners, v);
        Wm4::IntrRay3Triangle3d query(rayD, Wm4::Triangle3d(v));
        if (query.Find()) {
            RayHit hit;
            hit.vHit = ray.vOrigin + ray.vDirection * static_cast<float>(query.GetRayT());
            hit.tID = tID;
            vHits.push_back(hit);
        }
    });
    if (Nodes::PrefetchesChildTriangles) {
        for (int i = 0; i < nEntered; ++i) {
            if (bPacked) {
                nodes.PrefetchCorners(entries[i].child);
            } else {
                nodes.ForEachTriangle(entries[i].child, [&](unsigned tID, size_t) { corners.PrefetchRecord(tID); });
            }
        }
    }
    for (int i = 0; i < nEntered; ++i) {
        AllHitsWalk(nodes, entries[i].child, corners, ray, rayD, vHits, Nodes::PrefetchesChildTriangles);
    }
}

// Every hit of the ray through the copy's ray tree, appended in the order
// the walk over the copy gives them (the entries' order, the octree's
// pre-order).
void RayTreeAllHits(const OctreeRayTree& tree, const OctreeRay& ray, std::vector<RayHit>& vHits)
{
    struct EntryHit
    {
        uint32_t nEntry;
        RayHit hit;
    };
    constexpr size_t kLocal = 16;
    EntryHit aLocal[kLocal];
    std::vector<EntryHit> vMore;
    size_t nFound = 0;
    const OctreeRayTree::PairRay pairRay(ray);
    unsigned nPairHits = 0;
    double adPairT[2] = {0.0, 0.0};
    uint32_t stack[OctreeRayTree::StackSize];
    int nStack = 0;
    stack[nStack++] = OctreeRayTree::Root;
    while (nStack > 0) {
        const uint32_t nChild = stack[--nStack];
        if (OctreeRayTree::IsLeaf(nChild)) {
            const OctreeRayTree::TrianglePair* pPairs = tree.GetLeafPairs(nChild);
            const uint32_t nSlots = 2 * OctreeRayTree::LeafPairCount(nChild);
            for (uint32_t i = 0; i < nSlots; ++i) {
                const OctreeRayTree::TrianglePair& pair = pPairs[i / 2];
                const uint32_t j = i % 2;
                if (j == 0) {
                    nPairHits = OctreeRayTree::HitPair(pair, pairRay, OctreeRayTree::LeafLanes(nChild, i / 2), adPairT);
                }
                if ((nPairHits & (1u << j)) == 0) {
                    continue;
                }
                EntryHit found;
                found.nEntry = pair.anEntry[j];
                found.hit.vHit = ray.vOrigin + ray.vDirection * static_cast<float>(adPairT[j]);
                found.hit.tID = pair.atID[j];
                if (nFound < kLocal) {
                    aLocal[nFound] = found;
                } else {
                    vMore.push_back(found);
                }
                ++nFound;
            }
            continue;
        }
        const OctreeRayTree::Node& node = tree.GetNode(nChild);
        float afEntry[OctreeRayTree::Width];
        unsigned nMask = OctreeRayTree::EnterChildren(node, ray, afEntry);
        if (nStack + static_cast<int>(OctreeRayTree::Width) > OctreeRayTree::StackSize) {
            lgASSERT(nStack + static_cast<int>(OctreeRayTree::Width) <= OctreeRayTree::StackSize);
            break;
        }
        while (nMask != 0) {
            const int i = __builtin_ctz(nMask);
            nMask &= nMask - 1;
            stack[nStack++] = node.anChild[i];
            PrefetchLine(OctreeRayTree::IsLeaf(node.anChild[i])
                             ? static_cast<const void*>(tree.GetLeafPairs(node.anChild[i]))
                             : static_cast<const void*>(&tree.GetNode(node.anChild[i])));
        }
    }
    auto ByEntry = [](const EntryHit& a, const EntryHit& b) { return a.nEntry < b.nEntry; };
    if (nFound <= kLocal) {
        std::sort(aLocal, aLocal + nFound, ByEntry);
        for (size_t i = 0; i < nFound; ++i) {
            vHits.push_back(aLocal[i].hit);
        }
        return;
    }
    vMore.insert(vMore.begin(), aLocal, aLocal + kLocal);
    std::sort(vMore.begin(), vMore.end(), ByEntry);
    for (const EntryHit& found : vMore) {
        vHits.push_back(found.hit);
    }
}

void AxisHitsWalk(const OctreeNode* pNode, const IMesh* pMesh, const V3f& vOrigin, int nAxis,
                  std::vector<RayHit>& vHits)
{
    const int a = nAxis, b = (nAxis + 1) % 3, c = (nAxis + 2) % 3;
    const Box3f& box = pNode->Bounds;
    if (!(box.Max[a] >= vOrigin[a]) || !(box.Min[b] <= vOrigin[b] && vOrigin[b] <= box.Max[b]) ||
        !(box.Min[c] <= vOrigin[c] && vOrigin[c] <= box.Max[c])) {
        return;
    }
    V3d vAxis(0.0, 0.0, 0.0);
    vAxis[a] = 1.0;
    V3f vAxisF(0.0f, 0.0f, 0.0f);
    vAxisF[a] = 1.0f;
    const Wm4::Ray3d rayD(ToDouble(vOrigin), vAxis);
    for (unsigned tID : pNode->vTriangles) {
        V3d v[3];
        pMesh->GetTriVertices(tID, v);
        if (v[0][a] < vOrigin[a] && v[1][a] < vOrigin[a] && v[2][a] < vOrigin[a]) {
            continue;
        }
        bool bOutside = false;
        for (int k : {b, c}) {
            const double fMin = std::min(v[0][k], std::min(v[1][k], v[2][k]));
            const double fMax = std::max(v[0][k], std::max(v[1][k], v[2][k]));
            if (!(fMin <= vOrigin[k] && vOrigin[k] <= fMax)) {
                bOutside = true;
            }
        }
        if (bOutside) {
            continue;
        }
        Wm4::IntrRay3Triangle3d query(rayD, Wm4::Triangle3d(v));
        if (query.Find()) {
            RayHit hit;
            hit.vHit = vOrigin + vAxisF * static_cast<float>(query.GetRayT());
            hit.tID = tID;
            vHits.push_back(hit);
        }
    }
    for (const OctreeNode* pChild : pNode->pChildren) {
        if (pChild != nullptr) {
            AxisHitsWalk(pChild, pMesh, vOrigin, nAxis, vHits);
        }
    }
}

// ---- Walks ------------------------------------------------------------------------------------

void NodeWalk(OctreeNode* pNode, OctreeNode* pParent, IMeshOctree::ITraversal& traversal)
{
    if (!traversal.VisitNode(pNode, pParent)) {
        return;
    }
    for (unsigned tID : pNode->vTriangles) {
        traversal.VisitTriangle(tID);
    }
    for (OctreeNode* pChild : pNode->pChildren) {
        if (pChild != nullptr) {
            NodeWalk(pChild, pNode, traversal);
        }
    }
}

void TriangleWalk(const IMeshOctree& octree, const OctreeNode* pNode, IMeshOctree::ITriangleTraversal& traversal)
{
    if (!traversal.VisitNode(pNode)) {
        return;
    }
    const Box3f& box = pNode->Bounds;
    V3d vHalf, vCenter;
    for (int k = 0; k < 3; ++k) {
        vCenter[k] = (static_cast<double>(box.Min[k]) + box.Max[k]) * 0.5;
        vHalf[k] = (static_cast<double>(box.Max[k]) - box.Min[k]) * 0.5;
    }
    if (!TestTriangleBoxOverlapCentered(vHalf, vCenter, traversal.m_vTriangle[0], traversal.m_vTriangle[1],
                                        traversal.m_vTriangle[2])) {
        return;
    }
    for (unsigned tID : pNode->vTriangles) {
        if (octree.AcceptTriangle(tID)) {
            traversal.VisitTriangle(tID);
        }
    }
    for (const OctreeNode* pChild : pNode->pChildren) {
        if (pChild != nullptr) {
            TriangleWalk(octree, pChild, traversal);
        }
    }
}

float BoxVolume(const Box3f& box)
{
    return (box.Max[0] - box.Min[0]) * (box.Max[1] - box.Min[1]) * (box.Max[2] - box.Min[2]);
}

void PairWalk(const OctreeNode* pNodeA, const OctreeNode* pNodeB, IMeshOctree::IIntersectionTraversal& traversal)
{
    if (!TestBoxBoxOverlap(pNodeA->Bounds, pNodeB->Bounds) || !traversal.VisitNodePair(pNodeA, pNodeB)) {
        return;
    }
    const bool bChildrenA = !IMeshOctree::IsLeaf(pNodeA);
    const bool bChildrenB = !IMeshOctree::IsLeaf(pNodeB);
    if (!bChildrenA && !bChildrenB) {
        return;
    }
    const bool bSplitA = bChildrenA && (!bChildrenB || BoxVolume(pNodeA->Bounds) > BoxVolume(pNodeB->Bounds));
    if (bSplitA) {
        for (const OctreeNode* pChild : pNodeA->pChildren) {
            if (pChild != nullptr) {
                PairWalk(pChild, pNodeB, traversal);
            }
        }
    } else {
        for (const OctreeNode* pChild : pNodeB->pChildren) {
            if (pChild != nullptr) {
                PairWalk(pNodeA, pChild, traversal);
            }
        }
    }
}

// A point on the unit sphere from the Windows-sequence generator: a uniform
// angle and a uniform height in [-1, 1] (uniform on the sphere by Archimedes'
// theorem), normalised in double precision; a vector shorter than 1e-12
// becomes zero.
V3f RandomDirection(LegacyRandom& random)
{
    const double fAngle = 2.0 * 3.14159265358979323846 * random.NextUnit();
    const double fHeight = 2.0 * random.NextUnit() - 1.0;
    const double fRing = std::sqrt(std::fabs(1.0 - fHeight * fHeight));
    V3d v(fHeight, fRing * std::cos(fAngle), fRing * std::sin(fAngle));
    const double fLength = v.Length();
    v = fLength < 1e-12 ? V3d(0.0, 0.0, 0.0) : v * (1.0 / fLength);
    return ToFloat(v);
}

V3d HitNormal(const IMesh* pMesh, unsigned tID)
{
    V3d v[3];
    pMesh->GetTriVertices(tID, v);
    return TriangleNormal(v[0], v[1], v[2]);
}

}  // namespace

// ---- OctreeRay ---------------------------------------------------------------------------

IMeshOctree::OctreeRay::OctreeRay(const V3f& vOriginIn, const V3f& vDirectionIn)
    : vOrigin(vOriginIn), vDirection(vDirectionIn), vOriginD(ToDouble(vOriginIn)), vDirectionD(ToDouble(vDirectionIn))
{
    for (int k = 0; k < 3; ++k) {
        vInvDirection[k] = 1.0f / vDirection[k];
        nSign[k] = vInvDirection[k] < 0.0f ? 1 : 0;
    }
}

// ---- Ray queries ---------------------------------------------------------------------------

bool IMeshOctree::FindRayIntersection(const V3f& vOrigin, const V3f& vDirection, V3f& vHit, unsigned& tHitID)
{
    if (m_pRoot == nullptr) {
        Rebuild();
    }
    if (m_pRoot == nullptr) {
        return false;
    }
    return FindRayIntersection(vOrigin, vDirection, vHit, tHitID, m_pRoot);
}

bool IMeshOctree::FindRayIntersection(const V3f& vOrigin, const V3f& vDirection, V3f& vHit, unsigned& tHitID,
                                      OctreeNode* pStartNode)
{
    lgASSERT(m_pRoot);
    if (m_pRoot == nullptr || pStartNode == nullptr) {
        return false;
    }
    const OctreeRay ray(vOrigin, vDirection);
    float fEntry;
    if (!RayEntersBox(pStartNode->Bounds, ray, fEntry)) {
        return false;
    }
    OrderedRaySearch search(this, m_pMesh, &ray);
    const OctreeQueryLayout* pLayout = pStartNode == m_pRoot ? QueryLayout() : nullptr;
    const OctreeRayTree* pRayTree = pLayout != nullptr ? pLayout->GetRayTree() : nullptr;
    if (pRayTree != nullptr) {
        RayTreeHitWalk(*pRayTree, search);
    } else if (pLayout != nullptr) {
        OrderedHitWalk(LayoutNodes{pLayout}, OctreeQueryLayout::Root, search);
    } else {
        OrderedHitWalk(TreeNodes{}, static_cast<const OctreeNode*>(pStartNode), search);
    }
    if (!search.bFound) {
        return false;
    }
    vHit = search.vHit;
    tHitID = search.tHitID;
    return true;
}

bool IMeshOctree::FindAnyRayIntersection(const V3f& vOrigin, const V3f& vDirection, V3f& vHit, unsigned& tHitID,
                                         float fMaxDistance)
{
    if (m_pRoot == nullptr) {
        Rebuild();
    }
    if (m_pRoot == nullptr) {
        return false;
    }
    const OctreeRay ray(vOrigin, vDirection);
    RaySearch search{this, m_pMesh, &ray, fMaxDistance, V3f(), IMesh::InvalidID, false, true};
    NearestHitWalk(m_pRoot, search);
    if (!search.bFound) {
        return false;
    }
    vHit = search.vHit;
    tHitID = search.tHitID;
    return true;
}

bool IMeshOctree::FindAllRayIntersections(const V3f& vOrigin, const V3f& vDirection, std::vector<RayHit>& vHits,
                                          bool bSort)
{
    if (m_pRoot == nullptr) {
        Rebuild();
    }
    if (m_pRoot == nullptr) {
        return false;
    }
    const size_t nBefore = vHits.size();
    const OctreeRay ray(vOrigin, vDirection);
    const Wm4::Ray3d rayD(ray.vOriginD, ray.vDirectionD);
    const CornerReader corners(m_pMesh);
    const OctreeQueryLayout* pLayout = QueryLayout();
    float fEntry;
    if (RayEntersBox(m_pRoot->Bounds, ray, fEntry)) {
        const OctreeRayTree* pRayTree = pLayout != nullptr ? pLayout->GetRayTree() : nullptr;
        if (pRayTree != nullptr) {
            RayTreeAllHits(*pRayTree, ray, vHits);
        } else if (pLayout != nullptr) {
            AllHitsWalk(LayoutNodes{pLayout}, OctreeQueryLayout::Root, corners, ray, rayD, vHits);
        } else {
            AllHitsWalk(TreeNodes{}, static_cast<const OctreeNode*>(m_pRoot), corners, ray, rayD, vHits);
        }
    }
    if (bSort) {
        std::stable_sort(vHits.begin(), vHits.end(), [&](const RayHit& a, const RayHit& b) {
            return a.vHit.Dot(vDirection) < b.vHit.Dot(vDirection);
        });
    }
    return vHits.size() > nBefore;
}

bool IMeshOctree::FindAllAxisRayIntersections(const V3f& vOrigin, int nAxis, std::vector<RayHit>& vHits, bool bSort)
{
    if (m_pRoot == nullptr) {
        Rebuild();
    }
    if (m_pRoot == nullptr || nAxis < 0 || nAxis > 2) {
        return false;
    }
    const size_t nBefore = vHits.size();
    AxisHitsWalk(m_pRoot, m_pMesh, vOrigin, nAxis, vHits);
    if (bSort) {
        std::stable_sort(vHits.begin(), vHits.end(),
                         [nAxis](const RayHit& a, const RayHit& b) { return a.vHit[nAxis] < b.vHit[nAxis]; });
    }
    return vHits.size() > nBefore;
}

// ---- Nearest-object queries ------------------------------------------------------------------

bool IMeshOctree::FindNearestPoint(const V3f& vPoint, V3f& vNearest, unsigned& tNearestID)
{
    if (m_pRoot == nullptr) {
        Rebuild();
    }
    if (m_pRoot == nullptr) {
        return false;
    }
    NearestPointQuery query(m_pMesh);
    query.pOctree = this;
    query.vPoint = vPoint;
    query.vPointD = ToDouble(vPoint);
    NearestPointSearch(m_pRoot, QueryLayout(), query);
    if (query.tNearestID == IMesh::InvalidID) {
        return false;
    }
    vNearest = query.vNearest;
    tNearestID = query.tNearestID;
    return true;
}

bool IMeshOctree::FindNearestPointWithin(const V3f& vPoint, float fMaxDistance, V3f& vNearest, unsigned& tNearestID)
{
    if (!(fMaxDistance > 0.0f)) {
        return false;
    }
    if (m_pRoot == nullptr) {
        Rebuild();
    }
    if (m_pRoot == nullptr) {
        return false;
    }
    // Starting from the bound as the best so far passes over every node and
    // triangle farther than it; the rest are visited in the same order as
    // without it, so the first nearest one reached is the same.
    NearestPointQuery query(m_pMesh);
    query.pOctree = this;
    query.vPoint = vPoint;
    query.vPointD = ToDouble(vPoint);
    query.fBestSquared = static_cast<double>(fMaxDistance) * fMaxDistance;
    NearestPointSearch(m_pRoot, QueryLayout(), query);
    if (query.tNearestID == IMesh::InvalidID) {
        return false;
    }
    vNearest = query.vNearest;
    tNearestID = query.tNearestID;
    return true;
}

bool IMeshOctree::FindNearestVertex(const V3f& vPoint, unsigned& vNearestID)
{
    if (m_pRoot == nullptr) {
        Rebuild();
    }
    if (m_pRoot == nullptr) {
        return false;
    }
    NearestVertexQuery query;
    query.pOctree = this;
    query.pMesh = m_pMesh;
    query.vPoint = vPoint;
    NearestSearch(m_pRoot, QueryLayout(), query);
    if (query.vNearestID == IMesh::InvalidID) {
        return false;
    }
    vNearestID = query.vNearestID;
    return true;
}

bool IMeshOctree::FindNearestTriangleToSegment(const Wm4::Segment3f& segment, V3f& vNearestOnSegment,
                                               V3f& vNearestOnMesh, unsigned& tNearestID)
{
    if (m_pRoot == nullptr) {
        Rebuild();
    }
    if (m_pRoot == nullptr) {
        return false;
    }
    NearestToSegmentQuery query;
    query.pMesh = m_pMesh;
    query.segment = segment;
    query.vEnd0 = segment.GetNegEnd();
    query.vEnd1 = segment.GetPosEnd();
    query.segmentD = Wm4::Segment3d(ToDouble(segment.Origin), ToDouble(segment.Direction), segment.Extent);
    NearestSearch(m_pRoot, QueryLayout(), query);
    if (query.tNearestID != IMesh::InvalidID) {
        vNearestOnSegment = query.vOnSegment;
        vNearestOnMesh = query.vOnMesh;
        tNearestID = query.tNearestID;
    }
    return true;
}

bool IMeshOctree::FindNearestTriangleToTriangle(const V3f& v0, const V3f& v1, const V3f& v2, V3f& vNearestOnQuery,
                                                V3f& vNearestOnMesh, unsigned& tNearestID)
{
    if (m_pRoot == nullptr) {
        Rebuild();
    }
    if (m_pRoot == nullptr) {
        return false;
    }
    NearestToTriangleQuery query;
    query.pMesh = m_pMesh;
    query.triangle = Wm4::Triangle3f(v0, v1, v2);
    query.triangleBox = TriangleBounds(v0, v1, v2);
    NearestSearch(m_pRoot, QueryLayout(), query);
    if (query.tNearestID != IMesh::InvalidID) {
        vNearestOnQuery = query.vOnQuery;
        vNearestOnMesh = query.vOnMesh;
        tNearestID = query.tNearestID;
    }
    return true;
}

bool IMeshOctree::FindNearestEdgeToSegment(const Wm4::Segment3f& segment, V3f& vNearestOnSegment, V3f& vNearestOnEdge,
                                           unsigned& eNearestID)
{
    if (m_pRoot == nullptr) {
        Rebuild();
    }
    if (m_pRoot == nullptr) {
        return false;
    }
    // Edges exist only in the concrete mesh.
    const VFTriangleMesh* pMesh = dynamic_cast<const VFTriangleMesh*>(m_pMesh);
    if (pMesh == nullptr) {
        return true;
    }
    NearestEdgeQuery query;
    query.pOctree = this;
    query.pMesh = pMesh;
    query.vEnd0 = segment.GetNegEnd();
    query.vEnd1 = segment.GetPosEnd();
    query.segmentD = Wm4::Segment3d(ToDouble(segment.Origin), ToDouble(segment.Direction), segment.Extent);
    NearestSearch(m_pRoot, QueryLayout(), query);
    if (query.eNearestID != IMesh::InvalidID) {
        vNearestOnSegment = query.vOnSegment;
        vNearestOnEdge = query.vOnEdge;
        eNearestID = query.eNearestID;
    }
    return true;
}

bool IMeshOctree::FindNearestTriangleToRay(const V3f& vOrigin, const V3f& vDirection, V3f& vNearestOnMesh,
                                           unsigned& tNearestID)
{
    if (m_pRoot == nullptr) {
        Rebuild();
    }
    if (m_pRoot == nullptr) {
        return false;
    }
    // Distances do not depend on the direction's length; Wild Magic's ray
    // queries take a unit direction.
    V3d vUnit = ToDouble(vDirection);
    vUnit.Normalize();
    NearestToRayQuery query;
    query.pMesh = m_pMesh;
    query.ray = Wm4::Ray3f(vOrigin, ToFloat(vUnit));
    query.rayD = Wm4::Ray3d(ToDouble(vOrigin), vUnit);
    NearestSearch(m_pRoot, QueryLayout(), query);
    if (query.tNearestID != IMesh::InvalidID) {
        vNearestOnMesh = query.vNearest;
        tNearestID = query.tNearestID;
    }
    return true;
}

// ---- Boxes ------------------------------------------------------------------------------------

bool IMeshOctree::TestBoxIntersection(const OctreeNode* pNode, const Box3f& box)
{
    if (pNode == nullptr || m_pMesh == nullptr || !TestBoxBoxOverlap(pNode->Bounds, box)) {
        return false;
    }
    for (unsigned tID : pNode->vTriangles) {
        V3f v[3];
        m_pMesh->GetTriVertices(tID, v);
        if (TestBoxBoxOverlap(TriangleBounds(v[0], v[1], v[2]), box) && TestTriangleBoxOverlap(box, v[0], v[1], v[2])) {
            return true;
        }
    }
    for (const OctreeNode* pChild : pNode->pChildren) {
        if (pChild != nullptr && TestBoxIntersection(pChild, box)) {
            return true;
        }
    }
    return false;
}

bool IMeshOctree::TestBoxIntersection(const Box3f& box)
{
    if (m_pRoot == nullptr) {
        Rebuild();
    }
    return m_pRoot != nullptr && TestBoxIntersection(m_pRoot, box);
}

bool IMeshOctree::CollectTrianglesInBox(const OctreeNode* pNode, const Box3f& box, std::vector<unsigned>& vTriangles)
{
    if (pNode == nullptr || m_pMesh == nullptr || !TestBoxBoxOverlap(pNode->Bounds, box)) {
        return false;
    }
    if (TestBoxContainsBox(box, pNode->Bounds)) {
        return CollectSubtreeTriangles(pNode, vTriangles);
    }
    const size_t nBefore = vTriangles.size();
    const Box3d boxD = ToDouble(box);
    for (unsigned tID : pNode->vTriangles) {
        V3d v[3];
        m_pMesh->GetTriVertices(tID, v);
        if (TestBoxBoxOverlap(TriangleBounds(v[0], v[1], v[2]), boxD) &&
            TestTriangleBoxOverlap(boxD, v[0], v[1], v[2])) {
            vTriangles.push_back(tID);
        }
    }
    for (const OctreeNode* pChild : pNode->pChildren) {
        if (pChild != nullptr) {
            CollectTrianglesInBox(pChild, box, vTriangles);
        }
    }
    return vTriangles.size() > nBefore;
}

bool IMeshOctree::CollectTrianglesInBox(const Box3f& box, std::vector<unsigned>& vTriangles)
{
    if (m_pRoot == nullptr) {
        Rebuild();
    }
    if (m_pRoot == nullptr) {
        return false;
    }
    CollectTrianglesInBox(m_pRoot, box, vTriangles);
    return !vTriangles.empty();
}

bool IMeshOctree::CollectSubtreeTriangles(const OctreeNode* pNode, std::vector<unsigned>& vTriangles)
{
    if (pNode == nullptr) {
        return false;
    }
    const size_t nBefore = vTriangles.size();
    vTriangles.insert(vTriangles.end(), pNode->vTriangles.begin(), pNode->vTriangles.end());
    for (const OctreeNode* pChild : pNode->pChildren) {
        if (pChild != nullptr) {
            CollectSubtreeTriangles(pChild, vTriangles);
        }
    }
    return vTriangles.size() > nBefore;
}

// ---- Intersections with other meshes and octrees --------------------------------------------------

bool IMeshOctree::TestMeshIntersection(const IMesh* pMesh, bool bBuildOctree)
{
    if (m_pRoot == nullptr) {
        Rebuild();
    }
    if (m_pRoot == nullptr || pMesh == nullptr) {
        return false;
    }
    if (bBuildOctree) {
        IMeshOctree octree;
        octree.SetMaxDepthFromTriangleCount(pMesh->GetTriangleCount());
        octree.SetMesh(pMesh);
        octree.Rebuild();
        return TestOctreeIntersection(&octree);
    }
    for (IMesh::ITriIterator it(pMesh, true), itEnd(pMesh, false); it != itEnd; ++it) {
        V3d v[3];
        pMesh->GetTriVertices(*it, v);
        TriangleIntersectionTest test;
        test.SetQuery(v[0], v[1], v[2], m_pMesh);
        DoTriangleTraversal(test, m_pRoot);
        if (test.m_bFound) {
            return true;
        }
    }
    return false;
}

bool IMeshOctree::TestOctreeIntersection(IMeshOctree* pOther)
{
    if (pOther == nullptr) {
        return false;
    }
    GetBounds();
    pOther->GetBounds();
    TriangleIntersectionTraversal traversal;
    traversal.m_pMeshA = m_pMesh;
    traversal.m_pMeshB = pOther->m_pMesh;
    traversal.m_pOctreeA = this;
    traversal.m_pOctreeB = pOther;
    DoIntersectionTraversal(traversal, pOther);
    return traversal.m_bFound;
}

bool IMeshOctree::FindIntersectingTrianglePairs(const IMesh* pMesh, std::vector<std::pair<unsigned, unsigned>>& vPairs)
{
    if (m_pRoot == nullptr) {
        Rebuild();
    }
    if (m_pRoot == nullptr || pMesh == nullptr) {
        return false;
    }
    const size_t nBefore = vPairs.size();
    for (IMesh::ITriIterator it(pMesh, true), itEnd(pMesh, false); it != itEnd; ++it) {
        V3d v[3];
        pMesh->GetTriVertices(*it, v);
        TriangleAllIntersectionsTest test;
        test.SetQuery(v[0], v[1], v[2], m_pMesh);
        DoTriangleTraversal(test, m_pRoot);
        for (unsigned uID : test.m_vTriangles) {
            vPairs.emplace_back(*it, uID);
        }
    }
    return vPairs.size() > nBefore;
}

// ---- Inside test ---------------------------------------------------------------------------------

bool IMeshOctree::IsInside(const V3f& vPoint, int nRays, int nMode)
{
    if (m_pRoot == nullptr) {
        Rebuild();
    }
    if (m_pRoot == nullptr) {
        return false;
    }
    if (nMode == InsideByAxisCrossingBalance) {
        nRays = std::min(nRays, 3);
    }
    if (nRays <= 0) {
        return false;
    }
    // A generator of its own, seeded as the C library starts: no shared state,
    // and the same point always gets the same directions.
    LegacyRandom random(1);
    std::vector<RayHit> vHits;
    int nInside = 0;
    for (int i = 0; i < nRays; ++i) {
        V3f vDirection;
        if (nMode == InsideByAxisCrossingBalance) {
            vDirection = V3f(0.0f, 0.0f, 0.0f);
            vDirection[i] = 1.0f;
        } else {
            vDirection = RandomDirection(random);
        }
        vHits.clear();
        switch (nMode) {
            case InsideByParity:
                FindAllRayIntersections(vPoint, vDirection, vHits, true);
                if (vHits.size() % 2 == 1) {
                    ++nInside;
                }
                break;
            case InsideByFirstHitNormal: {
                V3f vHit;
                unsigned tHitID;
                if (FindRayIntersection(vPoint, vDirection, vHit, tHitID) &&
                    HitNormal(m_pMesh, tHitID).Dot(ToDouble(vDirection)) > 0.0) {
                    ++nInside;
                }
                break;
            }
            case InsideByCrossingBalance:
            case InsideByAxisCrossingBalance: {
                if (nMode == InsideByCrossingBalance) {
                    FindAllRayIntersections(vPoint, vDirection, vHits, false);
                } else {
                    FindAllAxisRayIntersections(vPoint, i, vHits, false);
                }
                int nSum = 0;
                for (const RayHit& hit : vHits) {
                    nSum += HitNormal(m_pMesh, hit.tID).Dot(ToDouble(vDirection)) > 0.0 ? 1 : -1;
                }
                if (!vHits.empty() && nSum > 0) {
                    ++nInside;
                }
                break;
            }
            default:
                break;
        }
    }
    return static_cast<float>(nInside) / static_cast<float>(nRays) > 0.5f;
}

// Calls fAdd with every vertex of pMesh that lies inside this octree's mesh
// (four-ray parity test), in ascending id order.
template <class AddFunction>
void IMeshOctree::ForEachInsideVertex(const IMesh* pMesh, AddFunction fAdd)
{
    if (pMesh == nullptr) {
        return;
    }
    for (IMesh::IVtxIterator it(pMesh, true), itEnd(pMesh, false); it != itEnd; ++it) {
        V3f v;
        pMesh->GetVertex(*it, v);
        if (IsInside(v, 4, InsideByParity)) {
            fAdd(*it);
        }
    }
}

void IMeshOctree::FindInsideVertices(const IMesh* pMesh, std::set<unsigned>& vInside)
{
    ForEachInsideVertex(pMesh, [&vInside](unsigned vID) { vInside.insert(vID); });
}

void IMeshOctree::FindInsideVertexList(const IMesh* pMesh, std::vector<unsigned>& vInside)
{
    ForEachInsideVertex(pMesh, [&vInside](unsigned vID) { vInside.push_back(vID); });
}

void IMeshOctree::FindEnclosedTriangles(const IMesh* pMesh, std::vector<unsigned>& vTriangles)
{
    if (pMesh == nullptr) {
        return;
    }
    std::set<unsigned> vInside;
    FindInsideVertices(pMesh, vInside);
    for (IMesh::ITriIterator it(pMesh, true), itEnd(pMesh, false); it != itEnd; ++it) {
        unsigned nVertices[3];
        pMesh->GetTriangle(*it, nVertices);
        if (vInside.count(nVertices[0]) != 0 && vInside.count(nVertices[1]) != 0 && vInside.count(nVertices[2]) != 0) {
            vTriangles.push_back(*it);
        }
    }
}

void IMeshOctree::InsertMappedTriangles(const IMesh* pMesh, const IDMap& triangleMap)
{
    if (pMesh == nullptr) {
        return;
    }
    std::vector<unsigned> vMapped;
    for (IMesh::ITriIterator it(pMesh, true), itEnd(pMesh, false); it != itEnd; ++it) {
        const unsigned tNew = triangleMap.GetNew(*it);
        if (tNew != IMesh::InvalidID) {
            vMapped.push_back(tNew);
        }
    }
    InsertTriangles(vMapped, IMesh::InvalidID);
}

// ---- Walks --------------------------------------------------------------------------------------

void IMeshOctree::DoTraversal(ITraversal& traversal)
{
    if (traversal.ChangesNodes()) {
        DropQueryLayout();
    }
    if (m_pRoot == nullptr) {
        Rebuild();
    }
    if (m_pRoot == nullptr) {
        return;
    }
    traversal.Begin(nullptr);
    NodeWalk(m_pRoot, nullptr, traversal);
    traversal.End();
}

bool IMeshOctree::DoTraversal(ITraversal& traversal, OctreeNode* pStartNode)
{
    if (traversal.ChangesNodes()) {
        DropQueryLayout();
    }
    traversal.Begin(pStartNode);
    if (pStartNode != nullptr) {
        NodeWalk(pStartNode, nullptr, traversal);
    }
    return traversal.End();
}

void IMeshOctree::DoTriangleTraversal(ITriangleTraversal& traversal)
{
    if (m_pRoot == nullptr) {
        Rebuild();
    }
    if (m_pRoot == nullptr) {
        return;
    }
    traversal.Begin();
    TriangleWalk(*this, m_pRoot, traversal);
    traversal.End();
}

bool IMeshOctree::DoTriangleTraversal(ITriangleTraversal& traversal, const OctreeNode* pStartNode)
{
    traversal.Begin();
    if (pStartNode != nullptr) {
        TriangleWalk(*this, pStartNode, traversal);
    }
    return traversal.End();
}

void IMeshOctree::DoIntersectionTraversal(IIntersectionTraversal& traversal, IMeshOctree* pOther)
{
    if (pOther == nullptr) {
        return;
    }
    if (m_pRoot == nullptr) {
        Rebuild();
    }
    if (pOther->m_pRoot == nullptr) {
        pOther->Rebuild();
    }
    if (m_pRoot == nullptr || pOther->m_pRoot == nullptr) {
        return;
    }
    traversal.Begin();
    PairWalk(m_pRoot, pOther->m_pRoot, traversal);
    traversal.End();
}

void IMeshOctree::DoFrustumTraversal(IFrustumTraversal& traversal)
{
    if (m_pRoot == nullptr) {
        Rebuild();
    }
    if (m_pRoot == nullptr) {
        return;
    }
    DoFrustumTraversal(traversal, m_pRoot);
}

bool IMeshOctree::DoFrustumTraversal(IFrustumTraversal& traversal, const OctreeNode* pStartNode)
{
    // Begin needs the root box: without a tree there is nothing to walk.
    if (m_pRoot == nullptr) {
        return false;
    }
    traversal.m_Frustum.GetPlaneBoxCorners(traversal.m_nPlaneCorners);
    const int nRootClass = traversal.m_Frustum.ClassifyBox(m_pRoot->Bounds, traversal.m_nPlaneCorners);
    traversal.Begin(m_pRoot->Bounds, traversal.m_nPlaneCorners, nRootClass);
    if (pStartNode != nullptr) {
        FrustumWalk(pStartNode, false, traversal);
    }
    return traversal.End();
}

void IMeshOctree::FrustumWalk(const OctreeNode* pNode, bool bInside, IFrustumTraversal& traversal)
{
    if (!traversal.VisitNode(pNode, bInside)) {
        return;
    }
    if (!bInside) {
        const int nClass = traversal.m_Frustum.ClassifyBox(pNode->Bounds, traversal.m_nPlaneCorners);
        if (nClass < 0) {
            return;
        }
        bInside = nClass == 0;
    }
    if (m_pDisplacement == nullptr) {
        for (unsigned tID : pNode->vTriangles) {
            traversal.VisitTriangle(tID);
        }
    } else {
        // Triangles filed at displaced positions are drawn from there; their
        // regular filing is stale until the displacement is applied.
        for (unsigned tID : pNode->vDisplacedTriangles) {
            traversal.VisitTriangle(tID);
        }
        for (unsigned tID : pNode->vTriangles) {
            if (!HasDisplacedFiling(tID)) {
                traversal.VisitTriangle(tID);
            }
        }
    }
    for (const OctreeNode* pChild : pNode->pChildren) {
        if (pChild != nullptr) {
            FrustumWalk(pChild, bInside, traversal);
        }
    }
}

// ---- Concrete traversals ----------------------------------------------------------------------------

bool IncrementDepthTraversal::VisitNode(IMeshOctree::OctreeNode* pNode, IMeshOctree::OctreeNode* pParent)
{
    if (pParent == nullptr) {
        return true;
    }
    for (int o = 0; o < 8; ++o) {
        if (pParent->pChildren[o] == pNode) {
            pNode->nDepth = pParent->nDepth + 1;
            pNode->nCellX = 2 * pParent->nCellX + (o & 1);
            pNode->nCellY = 2 * pParent->nCellY + ((o >> 1) & 1);
            pNode->nCellZ = 2 * pParent->nCellZ + ((o >> 2) & 1);
            break;
        }
    }
    return true;
}

void TriangleIntersectionTest::SetQuery(const V3d& v0, const V3d& v1, const V3d& v2, const IMesh* pMesh)
{
    m_vTriangle[0] = v0;
    m_vTriangle[1] = v1;
    m_vTriangle[2] = v2;
    m_Box = TriangleBounds(v0, v1, v2);
    m_pMesh = pMesh;
}

void TriangleIntersectionTest::Begin()
{
    m_bFound = false;
}

bool TriangleIntersectionTest::VisitNode(const IMeshOctree::OctreeNode* pNode)
{
    return !m_bFound && TestBoxBoxOverlap(m_Box, pNode->Bounds);
}

void TriangleIntersectionTest::VisitTriangle(unsigned tID)
{
    if (m_bFound) {
        return;
    }
    V3d v[3];
    m_pMesh->GetTriVertices(tID, v);
    if (TestBoxBoxOverlap(m_Box, TriangleBounds(v[0], v[1], v[2])) &&
        TestTriangleTriangleIntersection(m_vTriangle[0], m_vTriangle[1], m_vTriangle[2], v[0], v[1], v[2])) {
        m_bFound = true;
        m_tHitID = tID;
    }
}

void TriangleAllIntersectionsTest::SetQuery(const V3d& v0, const V3d& v1, const V3d& v2, const IMesh* pMesh)
{
    m_vTriangle[0] = v0;
    m_vTriangle[1] = v1;
    m_vTriangle[2] = v2;
    m_Box = TriangleBounds(v0, v1, v2);
    m_pMesh = pMesh;
}

bool TriangleAllIntersectionsTest::VisitNode(const IMeshOctree::OctreeNode* pNode)
{
    return TestBoxBoxOverlap(m_Box, pNode->Bounds);
}

void TriangleAllIntersectionsTest::VisitTriangle(unsigned tID)
{
    V3d v[3];
    m_pMesh->GetTriVertices(tID, v);
    if (TestBoxBoxOverlap(m_Box, TriangleBounds(v[0], v[1], v[2])) &&
        TestTriangleTriangleIntersection(m_vTriangle[0], m_vTriangle[1], m_vTriangle[2], v[0], v[1], v[2])) {
        m_vTriangles.push_back(tID);
    }
}

void TriangleIntersectionTraversal::Begin()
{
    m_bFound = false;
}

bool TriangleIntersectionTraversal::VisitNodePair(const IMeshOctree::OctreeNode* pNodeA,
                                                  const IMeshOctree::OctreeNode* pNodeB)
{
    if (m_bFound) {
        return false;
    }
    for (unsigned tID : pNodeA->vTriangles) {
        m_bFound = TestTriangle(pNodeA, m_pMeshA, pNodeB, m_pMeshB, tID);
        if (m_bFound) {
            break;
        }
    }
    return !m_bFound;
}

bool TriangleIntersectionTraversal::TestTriangle(const IMeshOctree::OctreeNode* /*pNodeA*/, const IMesh* pMeshA,
                                                 const IMeshOctree::OctreeNode* pNodeB, const IMesh* pMeshB,
                                                 unsigned tID)
{
    if (!m_pOctreeA->AcceptTriangle(tID)) {
        return false;
    }
    V3d v[3];
    pMeshA->GetTriVertices(tID, v);
    TriangleIntersectionTest test;
    test.SetQuery(v[0], v[1], v[2], pMeshB);
    m_pOctreeB->DoTriangleTraversal(test, pNodeB);
    return test.m_bFound;
}

}  // namespace xgm
