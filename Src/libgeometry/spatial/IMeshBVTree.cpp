#include "spatial/IMeshBVTree.h"
#include "base/CachePrefetch.h"
#include "spatial/RaySlabTest.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <limits>
#include <typeinfo>

#include "base/DebugAssert.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "wm4/Wm4DistVector3Triangle3.h"
#include "wm4/Wm4IntrRay3Triangle3.h"
#include "wm4/Wm4Triangle3.h"

namespace xgm {

namespace {

using BVNode = IMeshBVTree::IMeshBVNode;
using V3f = Wm4::Vector3f;
using Box3f = Wm4::AxisAlignedBox3f;

constexpr unsigned kNodeBlockSize = 1170;
// List indices live in 31 bits of a node's data and leaf data is a triangle id
// with bit 31 clear, so the tree indexes meshes whose triangle ids stay below this.
constexpr uint32_t kMaxIndexableID = 0x7FFFFFFFu;

Box3f EmptyBox()
{
    return Box3f(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
}

// 0 inside (closed), otherwise the Euclidean distance to the box.
float PointBoxDistance(const Box3f& box, const V3f& p)
{
    float d[3];
    bool bInside = true;
    for (int k = 0; k < 3; ++k) {
        if (p[k] > box.Max[k]) {
            d[k] = p[k] - box.Max[k];
            bInside = false;
        } else if (p[k] < box.Min[k]) {
            d[k] = box.Min[k] - p[k];
            bInside = false;
        } else {
            d[k] = 0.0f;
        }
    }
    return bInside ? 0.0f : std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

bool BoxContainsPoint(const Box3f& box, const V3f& p)
{
    for (int k = 0; k < 3; ++k) {
        if (!(box.Min[k] <= p[k] && p[k] <= box.Max[k])) {
            return false;
        }
    }
    return true;
}

V3f Centroid(const V3f v[3])
{
    return (v[0] + v[1] + v[2]) * 0.33333334f;
}

}  // namespace

IMeshBVTree::BVRay::BVRay(const V3f& vOriginIn, const V3f& vDirectionIn)
    : Ray(vOriginIn, vDirectionIn), vOrigin(vOriginIn), vDirection(vDirectionIn)
{
    for (int k = 0; k < 3; ++k) {
        vInvDirection[k] = 1.0f / vDirection[k];
        nSign[k] = vInvDirection[k] < 0.0f ? 1 : 0;
    }
    fDirectionLength = vDirection.Length();
}

IMeshBVTree::IMeshBVTree() : IMeshBVTree(nullptr) {}

IMeshBVTree::IMeshBVTree(const VFTriangleMesh* pMesh)
    : m_pMesh(pMesh),
      m_fNearestDistance(FLT_MAX),
      m_NodePool(kNodeBlockSize),
      m_pRoot(nullptr),
      m_nNextNodeID(1),
      m_nTriListCount(0)
{
}

IMeshBVTree::~IMeshBVTree() = default;

void IMeshBVTree::SetMesh(const VFTriangleMesh* pMesh)
{
    Clear();
    m_pMesh = pMesh;
}

void IMeshBVTree::Clear()
{
    m_vTriList.clear();
    m_nTriListCount = 0;
    m_NodePool.Clear();
    m_pRoot = nullptr;
    m_nNextNodeID = 1;
}

IMeshBVTree::IMeshBVNode* IMeshBVTree::AllocateNode()
{
    return LazyBV::AllocateNode(m_NodePool, m_nNextNodeID, EmptyBox());
}

void IMeshBVTree::Build()
{
    Clear();
    if (m_pMesh == nullptr) {
        return;
    }
    uint32_t nCount = 0;
    for (auto it = m_pMesh->BeginTriangles(), itEnd = m_pMesh->EndTriangles(); it != itEnd; ++it) {
        ++nCount;
    }
    if (nCount == 0) {
        return;
    }
    if (m_pMesh->GetMaxTriangleID() > kMaxIndexableID) {
        lgASSERT(m_pMesh->GetMaxTriangleID() <= kMaxIndexableID);
        return;
    }
    m_vTriList.resize(nCount);
    m_nTriListCount = nCount;
    m_pRoot = AllocateNode();
    const uint32_t nRootID = static_cast<uint32_t>(m_pRoot->m_nID);
    uint32_t k = 0;
    for (auto it = m_pMesh->BeginTriangles(), itEnd = m_pMesh->EndTriangles(); it != itEnd; ++it, ++k) {
        m_vTriList[k] = TriListEntry{nRootID, 1, *it};
    }
    if (nCount == 1) {
        // A single triangle is a leaf: the root answers queries itself instead
        // of leaving the mesh without a tree.
        m_pRoot->SetTriangle(m_vTriList[0].tID);
    } else {
        m_pRoot->SetListIndex(0);
    }
    ComputeNodeBounds(m_pRoot);
}

uint32_t IMeshBVTree::NextListEntry(uint32_t nIndex, uint32_t nOwner) const
{
    return LazyBV::NextEntry(m_vTriList, m_nTriListCount, nIndex, nOwner);
}

void IMeshBVTree::GetNodeTriangles(const IMeshBVNode* pNode, std::vector<unsigned>& vTriangles) const
{
    const size_t nBefore = vTriangles.size();
    std::vector<const IMeshBVNode*> vStack;
    if (pNode != nullptr) {
        vStack.push_back(pNode);
    }
    while (!vStack.empty()) {
        const IMeshBVNode* pCur = vStack.back();
        vStack.pop_back();
        if (pCur->IsLeaf()) {
            vTriangles.push_back(pCur->GetData());
        } else if (pCur->IsSplit()) {
            vStack.push_back(pCur->m_pRight);
            vStack.push_back(pCur->m_pLeft);
        } else {
            const uint32_t nOwner = static_cast<uint32_t>(pCur->m_nID);
            for (uint32_t i = pCur->GetListIndex(); i < m_nTriListCount; i = NextListEntry(i, nOwner)) {
                vTriangles.push_back(m_vTriList[i].tID);
            }
        }
    }
    // Subtrees come out in tree order; callers get ascending ids.
    std::sort(vTriangles.begin() + static_cast<std::ptrdiff_t>(nBefore), vTriangles.end());
}

void IMeshBVTree::ComputeNodeBounds(IMeshBVNode* pNode)
{
    pNode->m_Box = EmptyBox();
    V3f v[3];
    if (pNode->IsLeaf()) {
        m_pMesh->GetTriVertices(pNode->GetData(), v);
        pNode->m_Box = TriangleBounds(v[0], v[1], v[2]);
        return;
    }
    const uint32_t nOwner = static_cast<uint32_t>(pNode->m_nID);
    for (uint32_t i = pNode->GetListIndex(); i < m_nTriListCount; i = NextListEntry(i, nOwner)) {
        m_pMesh->GetTriVertices(m_vTriList[i].tID, v);
        LazyBV::GrowBox(pNode->m_Box, v[0]);
        LazyBV::GrowBox(pNode->m_Box, v[1]);
        LazyBV::GrowBox(pNode->m_Box, v[2]);
    }
}

void IMeshBVTree::SplitNode(IMeshBVNode* pNode)
{
    IMeshBVNode* pChildren[2] = {AllocateNode(), AllocateNode()};
    pNode->m_pLeft = pChildren[0];
    pNode->m_pRight = pChildren[1];
    const uint32_t nOwner = static_cast<uint32_t>(pNode->m_nID);

    // One pass over the mesh: each entry's centroid and box, and the mean centroid.
    using SplitEntry = LazyBV::SplitEntry<V3f, Box3f>;
    std::vector<SplitEntry> vEntries;
    V3f vSum(0.0f, 0.0f, 0.0f);
    V3f v[3];
    for (uint32_t i = pNode->GetListIndex(); i < m_nTriListCount; i = NextListEntry(i, nOwner)) {
        m_pMesh->GetTriVertices(m_vTriList[i].tID, v);
        vEntries.push_back(SplitEntry{i, Centroid(v), TriangleBounds(v[0], v[1], v[2])});
        vSum += vEntries.back().vCentroid;
    }
    const V3f vMean = vSum * (1.0f / static_cast<float>(vEntries.size()));

    // Longest side of the box; ties go to x, then to z over y.
    const float dx = pNode->m_Box.Max[0] - pNode->m_Box.Min[0];
    const float dy = pNode->m_Box.Max[1] - pNode->m_Box.Min[1];
    const float dz = pNode->m_Box.Max[2] - pNode->m_Box.Min[2];
    const float fLongest = std::max(dx, std::max(dy, dz));
    const int nAxis = fLongest == dx ? 0 : (fLongest == dz ? 2 : 1);

    LazyBV::FileSplitEntries(m_vTriList, m_nTriListCount, pChildren, vEntries, nAxis, vMean,
                             [this](IMeshBVNode* pChild) { ComputeNodeBounds(pChild); });
}

Wm4::AxisAlignedBox3f IMeshBVTree::GetBounds()
{
    if (m_pRoot == nullptr) {
        Build();
    }
    return m_pRoot != nullptr ? m_pRoot->m_Box : EmptyBox();
}

bool IMeshBVTree::FindNearestPoint(const V3f& vPoint, V3f& vNearest, unsigned& tNearestID)
{
    m_fNearestDistance = FLT_MAX;
    if (m_pRoot == nullptr) {
        Build();
    }
    if (m_pRoot == nullptr) {
        return false;
    }
    // The answer is the smallest distance and, among leaves at that distance,
    // the first one in first-child-first order: the leaf a plain first-child-
    // first search would keep, since a replacement needs a strictly smaller
    // distance. Visiting the nearer child first finds it far sooner (a search
    // that always starts with the first child wanders through the far half of
    // the mesh first); the path of each node (0 first child, 1 second) then
    // settles ties in first-child-first order.
    struct StackEntry
    {
        IMeshBVNode* pNode;
        uint32_t nDepth;
        uint8_t nBit;
        float fBoxDistance;  // of the node's box, measured when it was pushed
    };
    float fBest = FLT_MAX;
    bool bFound = false;
    // The stack and the two paths keep their memory from one query to the
    // next on this thread: a query on a small mesh costs less than
    // allocating them.
    // The current path is the first nPath entries of vPath.
    thread_local std::vector<uint8_t> vPath, vBestPath;
    size_t nPath = 0;
    vBestPath.clear();
    // A node whose path orders after the best leaf's holds only later leaves.
    auto ComesAfterBest = [&]() {
        const size_t n = std::min(nPath, vBestPath.size());
        for (size_t i = 0; i < n; ++i) {
            if (vPath[i] != vBestPath[i]) {
                return vPath[i] > vBestPath[i];
            }
        }
        return false;
    };
    // An explicit stack: lazy splits of skewed data can make the tree deep.
    thread_local std::vector<StackEntry> vStack;
    vStack.assign(1, StackEntry{m_pRoot, 0, 0, PointBoxDistance(m_pRoot->m_Box, vPoint)});
    // Corners as GetTriVertices gives them; for a mesh that is exactly a
    // VFTriangleMesh read from its tables without the virtual calls.
    const bool bPlainMesh = typeid(*m_pMesh) == typeid(VFTriangleMesh);
    auto ReadCorners = [&](unsigned tID, V3f v[3]) {
        if (!bPlainMesh) {
            m_pMesh->GetTriVertices(tID, v);
            return;
        }
        const unsigned* pTri = m_pMesh->GetTriangleVertexIDs(tID);
        for (int j = 0; j < 3; ++j) {
            v[j] = m_pMesh->GetVertexRef(pTri[j]);
        }
    };
    while (!vStack.empty()) {
        const StackEntry entry = vStack.back();
        vStack.pop_back();
        if (vPath.size() < entry.nDepth) {
            vPath.resize(entry.nDepth);
        }
        nPath = entry.nDepth;
        if (entry.nDepth > 0) {
            vPath[entry.nDepth - 1] = entry.nBit;
        }
        IMeshBVNode* pNode = entry.pNode;
        const float fBoxDistance = entry.fBoxDistance;
        if (!(fBoxDistance <= fBest) || (bFound && fBoxDistance == fBest && ComesAfterBest())) {
            continue;
        }
        if (!pNode->IsLeaf()) {
            if (!pNode->IsSplit()) {
                SplitNode(pNode);
            }
            const float fLeft = PointBoxDistance(pNode->m_pLeft->m_Box, vPoint);
            const float fRight = PointBoxDistance(pNode->m_pRight->m_Box, vPoint);
            const bool bSecondFirst = fRight < fLeft;
            const StackEntry first{pNode->m_pLeft, entry.nDepth + 1, 0, fLeft};
            const StackEntry second{pNode->m_pRight, entry.nDepth + 1, 1, fRight};
            vStack.push_back(bSecondFirst ? first : second);
            vStack.push_back(bSecondFirst ? second : first);
            continue;
        }
        V3f v[3];
        ReadCorners(pNode->GetData(), v);
        Wm4::DistVector3Triangle3f query(vPoint, Wm4::Triangle3f(v));
        const float fDistance = query.Get();
        if (std::isfinite(fDistance) &&
            (fDistance < fBest || (bFound && fDistance == fBest && !ComesAfterBest()))) {
            fBest = fDistance;
            vNearest = v[0] * query.GetTriangleBary(0) + v[1] * query.GetTriangleBary(1) +
                       v[2] * query.GetTriangleBary(2);
            tNearestID = pNode->GetData();
            vBestPath.assign(vPath.begin(), vPath.begin() + static_cast<std::ptrdiff_t>(nPath));
            bFound = true;
        }
    }
    m_fNearestDistance = fBest;
    return bFound;
}

bool IMeshBVTree::FindRayIntersection(const V3f& vOrigin, const V3f& vDirection, V3f& vHit, unsigned& tHitID)
{
    if (m_pRoot == nullptr) {
        Build();
    }
    if (m_pRoot == nullptr) {
        return false;
    }
    const BVRay ray(vOrigin, vDirection);
    // Hits are ranked by Euclidean distance; the slab entry is a ray
    // parameter, which the direction's length turns into a distance (for a
    // unit direction the two agree). The answer is the nearest hit and, among
    // hits at that distance, the first leaf in first-child-first order. The
    // child the ray enters first is searched first, so that near hits are
    // found early and boxes entered beyond the best hit are passed over; the
    // path of each node (0 first child, 1 second) settles ties, as in
    // FindNearestPoint.
    struct StackEntry
    {
        IMeshBVNode* pNode;
        uint32_t nDepth;
        uint8_t nBit;
        float fEntryDistance;
    };
    // Distance at which the ray enters the box; 0 when the origin lies inside.
    auto EntryDistance = [&](const IMeshBVNode* pNode, float& fDistance) {
        if (BoxContainsPoint(pNode->m_Box, vOrigin)) {
            fDistance = 0.0f;
            return true;
        }
        float fEntry;
        if (!RaySlabTest(pNode->m_Box, ray, fEntry)) {
            return false;
        }
        fDistance = fEntry * ray.fDirectionLength;
        return true;
    };
    float fBest = FLT_MAX;
    bool bFound = false;
    std::vector<uint8_t> vPath, vBestPath;
    auto ComesAfterBest = [&]() {
        const size_t n = std::min(vPath.size(), vBestPath.size());
        for (size_t i = 0; i < n; ++i) {
            if (vPath[i] != vBestPath[i]) {
                return vPath[i] > vBestPath[i];
            }
        }
        return false;
    };
    // Passed over are boxes entered beyond the best hit by more than a
    // millionth of its distance: the margin covers the rounding of the slab
    // test against the triangle test.
    auto Beyond = [&](float fEntryDistance) { return fEntryDistance > fBest + 1e-6f * fBest; };

    // Corners as GetTriVertices gives them; for a mesh that is exactly a
    // VFTriangleMesh read from its tables without the virtual calls.
    const bool bPlainMesh = typeid(*m_pMesh) == typeid(VFTriangleMesh);
    auto ReadCorners = [&](unsigned tID, V3f v[3]) {
        if (!bPlainMesh) {
            m_pMesh->GetTriVertices(tID, v);
            return;
        }
        const unsigned* pTri = m_pMesh->GetTriangleVertexIDs(tID);
        for (int j = 0; j < 3; ++j) {
            v[j] = m_pMesh->GetVertexRef(pTri[j]);
        }
    };
    // A child about to be pushed: start loading what its visit reads, its
    // children's boxes or its triangle's record.
    auto PrefetchVisit = [&](const IMeshBVNode* pNode) {
        if (pNode->IsLeaf()) {
            if (bPlainMesh) {
                PrefetchLine(m_pMesh->GetTriangleVertexIDs(pNode->GetData()));
            }
        } else if (pNode->IsSplit()) {
            PrefetchLine(pNode->m_pLeft);
            PrefetchLine(pNode->m_pRight);
        }
    };

    float fRootEntry;
    if (!EntryDistance(m_pRoot, fRootEntry)) {
        return false;
    }
    // An explicit stack: lazy splits of skewed data can make the tree deep.
    std::vector<StackEntry> vStack(1, StackEntry{m_pRoot, 0, 0, fRootEntry});
    while (!vStack.empty()) {
        const StackEntry entry = vStack.back();
        vStack.pop_back();
        if (Beyond(entry.fEntryDistance)) {
            continue;
        }
        vPath.resize(entry.nDepth);
        if (entry.nDepth > 0) {
            vPath[entry.nDepth - 1] = entry.nBit;
        }
        IMeshBVNode* pNode = entry.pNode;
        if (!pNode->IsLeaf()) {
            if (!pNode->IsSplit()) {
                SplitNode(pNode);
            }
            StackEntry first{pNode->m_pLeft, entry.nDepth + 1, 0, 0.0f};
            StackEntry second{pNode->m_pRight, entry.nDepth + 1, 1, 0.0f};
            const bool bFirst = EntryDistance(first.pNode, first.fEntryDistance);
            const bool bSecond = EntryDistance(second.pNode, second.fEntryDistance);
            if (bFirst) {
                PrefetchVisit(first.pNode);
            }
            if (bSecond) {
                PrefetchVisit(second.pNode);
            }
            if (bFirst && bSecond) {
                // The one entered first is popped first; the first child on equal entries.
                const bool bSecondFirst = second.fEntryDistance < first.fEntryDistance;
                vStack.push_back(bSecondFirst ? first : second);
                vStack.push_back(bSecondFirst ? second : first);
            } else if (bFirst) {
                vStack.push_back(first);
            } else if (bSecond) {
                vStack.push_back(second);
            }
            continue;
        }
        V3f v[3];
        ReadCorners(pNode->GetData(), v);
        Wm4::IntrRay3Triangle3f query(ray.Ray, Wm4::Triangle3f(v));
        if (!query.Find()) {
            continue;
        }
        const V3f vPoint = vOrigin + vDirection * query.GetRayT();
        const float fDistance = static_cast<float>(std::sqrt(static_cast<double>((vPoint - vOrigin).SquaredLength())));
        if (fDistance < fBest || (bFound && fDistance == fBest && !ComesAfterBest())) {
            fBest = fDistance;
            vHit = vPoint;
            tHitID = pNode->GetData();
            vBestPath = vPath;
            bFound = true;
        }
    }
    return bFound;
}

bool IMeshBVTree::FindNearestVertex(const V3f& vPoint, unsigned& vNearestID)
{
    m_fNearestDistance = FLT_MAX;
    V3f vNearest;
    unsigned tID;
    if (!FindNearestPoint(vPoint, vNearest, tID)) {
        return false;
    }
    unsigned nVertices[3];
    m_pMesh->GetTriangle(tID, nVertices);
    V3f v[3];
    m_pMesh->GetTriVertices(tID, v);
    float fBest = std::min((v[0] - vPoint).SquaredLength(), FLT_MAX);
    int nBest = 0;
    for (int i = 1; i < 3; ++i) {
        const float fSquared = (v[i] - vPoint).SquaredLength();
        if (fSquared < fBest) {
            fBest = fSquared;
            nBest = i;
        }
    }
    vNearestID = nVertices[nBest];
    m_fNearestDistance = std::sqrt(fBest);
    return true;
}

void IMeshBVTree::ExpandAll()
{
    if (m_pRoot == nullptr) {
        Build();
    }
    if (m_pRoot == nullptr) {
        return;
    }
    LazyBV::ExpandAll(m_pRoot, [this](IMeshBVNode* pNode) { SplitNode(pNode); });
}

void IMeshBVTree::RemoveTriangles(const std::vector<unsigned>&)
{
    lgDebugBreak();
}

void IMeshBVTree::InsertTriangles(const std::vector<unsigned>&, unsigned)
{
    lgDebugBreak();
}

}  // namespace xgm
