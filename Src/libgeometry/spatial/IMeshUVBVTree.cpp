/*
 * Answers nearest-point, containment and box queries over the UVs of a mesh's triangles with a
 * tree that is built and split only as queries need it. A null root means "not built", so the
 * first query runs Build, which files each triangle with three UVs in one flat list owned by the
 * root. The walks then call SplitNode on list nodes they descend into; it shares the node's
 * entries between two children, whose boxes prune the rest of the walk. List, node pool and node
 * ids refer to each other, so they are reset together in Clear.
 */
#include "spatial/IMeshUVBVTree.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/DebugAssert.h"
#include "mesh/core/IUVSource.h"
#include "mesh/core/VFTriangleMesh.h"
#include "wm4/Wm4DistVector3Triangle3.h"
#include "wm4/Wm4Triangle3.h"

namespace xgm {

namespace {

using UVNode = IMeshUVBVTree::IMeshUVBVNode;
using V2f = Wm4::Vector2f;
using Box2f = Wm4::AxisAlignedBox2f;

// About 64 kB of nodes per pool block.
constexpr unsigned kNodeBlockSize = 1365;
// List indices use 31 bits of a node's data and leaf data is a triangle id
// with bit 31 clear.
constexpr uint32_t kMaxIndexableID = 0x7FFFFFFFu;

// The inverted box is the neutral start for growing: the first point added replaces both bounds on
// each axis. Left as it is, it contains no point, so a node without readable UVs is not entered by
// a containment query.
Box2f EmptyBox()
{
    return Box2f(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
}

Box2f TriangleBox(const V2f uv[3])
{
    Box2f box = EmptyBox();
    LazyBV::GrowBox(box, uv[0]);
    LazyBV::GrowBox(box, uv[1]);
    LazyBV::GrowBox(box, uv[2]);
    return box;
}

// 0 inside (closed), otherwise the Euclidean distance to the box.
float PointBoxDistance(const Box2f& box, const V2f& p)
{
    // Only the axes on which the point lies outside add to the sum. For a box from (0, 0) to (1,
    // 1) and the point (4, 5) the parts are 3 and 4, giving 5.
    float d2 = 0.0f;
    for (int k = 0; k < 2; ++k) {
        float d = 0.0f;
        if (p[k] < box.Min[k]) {
            d = box.Min[k] - p[k];
        } else if (p[k] > box.Max[k]) {
            d = p[k] - box.Max[k];
        }
        d2 += d * d;
    }
    return d2 == 0.0f ? 0.0f : std::sqrt(d2);
}

// Half-open: min <= p < max on both axes.
bool InBox(const Box2f& box, const V2f& p)
{
    // With a box from 0 to 1, u = 0 is in and u = 1 is out. A box with no width on one axis
    // therefore contains nothing.
    return box.Min[0] <= p[0] && p[0] < box.Max[0] && box.Min[1] <= p[1] && p[1] < box.Max[1];
}

bool BoxesOverlap(const Box2f& a, const Box2f& b)
{
    // Closed on both sides, unlike InBox: boxes that merely share an edge or a corner overlap.
    return a.Min[0] <= b.Max[0] && b.Min[0] <= a.Max[0] && a.Min[1] <= b.Max[1] && b.Min[1] <= a.Max[1];
}

// Convex-polygon test in corner order: counter-clockwise triangles contain
// their interior and edges, clockwise ones nothing.
bool PointInTriangle(const V2f uv[3], const V2f& p)
{
    for (int i = 0; i < 3; ++i) {
        const V2f& a = uv[(i + 2) % 3];
        const V2f& b = uv[i];
        // Positive when p lies to the right of the edge from a to b. For a = (0, 0) and b = (1,
        // 0), p = (0, 1) gives -1 and passes, p = (0, -1) gives 1 and is rejected; 0 is on the
        // edge's line and passes.
        if ((b[1] - a[1]) * (p[0] - a[0]) + (p[1] - a[1]) * (a[0] - b[0]) > 0.0f) {
            return false;
        }
    }
    return true;
}

}  // namespace

IMeshUVBVTree::IMeshUVBVTree() : IMeshUVBVTree(nullptr, nullptr) {}

IMeshUVBVTree::IMeshUVBVTree(const VFTriangleMesh* pMesh, const IUVSource* pUVSource)
    : m_pMesh(pMesh),
      m_pUVSource(pUVSource),
      m_NodePool(kNodeBlockSize),
      m_pRoot(nullptr),
      m_nNextNodeID(1),
      m_nTriListCount(0)
{
}

IMeshUVBVTree::~IMeshUVBVTree() = default;

void IMeshUVBVTree::SetMesh(const VFTriangleMesh* pMesh, const IUVSource* pUVSource)
{
    Clear();
    m_pMesh = pMesh;
    m_pUVSource = pUVSource;
}

void IMeshUVBVTree::Clear()
{
    // List entries name their owner by node id, so restarting the ids is sound only with the list
    // emptied too. The root lives in the pool and must be dropped with it; the null root also
    // makes the next query build again.
    m_vTriList.clear();
    m_nTriListCount = 0;
    m_NodePool.Clear();
    m_pRoot = nullptr;
    m_nNextNodeID = 1;
}

IMeshUVBVTree::IMeshUVBVNode* IMeshUVBVTree::AllocateNode()
{
    return LazyBV::AllocateNode(m_NodePool, m_nNextNodeID, EmptyBox());
}

bool IMeshUVBVTree::GetUVs(unsigned tID, V2f uv[3]) const
{
    return m_pUVSource != nullptr && m_pUVSource->GetTriangleUVs(tID, uv);
}

void IMeshUVBVTree::Build()
{
    Clear();
    // The root exists even when nothing qualifies, so that an empty tree is
    // not rebuilt by every query.
    m_pRoot = AllocateNode();
    if (m_pMesh == nullptr || m_pUVSource == nullptr) {
        return;
    }
    // A larger id would not fit in a leaf's data. The tree then keeps its bare root and a count of
    // 0, so queries report nothing and do not try to build again until Clear.
    if (m_pMesh->GetMaxTriangleID() > kMaxIndexableID) {
        lgASSERT(m_pMesh->GetMaxTriangleID() <= kMaxIndexableID);
        return;
    }
    const uint32_t nRootID = static_cast<uint32_t>(m_pRoot->m_nID);
    for (auto it = m_pMesh->BeginTriangles(), itEnd = m_pMesh->EndTriangles(); it != itEnd; ++it) {
        unsigned nVertices[3];
        m_pMesh->GetTriangle(*it, nVertices);
        if (m_pUVSource->HasVertexUV(nVertices[0]) && m_pUVSource->HasVertexUV(nVertices[1]) &&
            m_pUVSource->HasVertexUV(nVertices[2])) {
            // Each entry starts with the root as owner and a skip of 1, so the root's walk goes
            // through the list in sequence: with three triangles 0, 1, 2, then 3, which equals the
            // count and ends it.
            m_vTriList.push_back(TriListEntry{nRootID, 1, *it});
        }
    }
    m_nTriListCount = static_cast<uint32_t>(m_vTriList.size());
    if (m_nTriListCount == 0) {
        return;
    }
    if (m_nTriListCount == 1) {
        // A single triangle is a leaf, as in the triangle tree.
        m_pRoot->SetTriangle(m_vTriList[0].tID);
    } else {
        m_pRoot->SetListIndex(0);
    }
    // The root needs its box before the first walk, both for the entry test and for SplitNode's
    // choice of axis.
    ComputeNodeBounds(m_pRoot);
}

uint32_t IMeshUVBVTree::NextListEntry(uint32_t nIndex, uint32_t nOwner) const
{
    return LazyBV::NextEntry(m_vTriList, m_nTriListCount, nIndex, nOwner);
}

// A leaf takes the box of its one triangle, a list node the union over the entries it owns.
// Triangles whose UVs cannot be read add nothing, so the box may stay empty.
void IMeshUVBVTree::ComputeNodeBounds(IMeshUVBVNode* pNode)
{
    pNode->m_Box = EmptyBox();
    V2f uv[3];
    if (pNode->IsLeaf()) {
        if (GetUVs(pNode->GetData(), uv)) {
            pNode->m_Box = TriangleBox(uv);
        }
        return;
    }
    const uint32_t nOwner = static_cast<uint32_t>(pNode->m_nID);
    for (uint32_t i = pNode->GetListIndex(); i < m_nTriListCount; i = NextListEntry(i, nOwner)) {
        if (GetUVs(m_vTriList[i].tID, uv)) {
            LazyBV::GrowBox(pNode->m_Box, TriangleBox(uv));
        }
    }
}

void IMeshUVBVTree::SplitNode(IMeshUVBVNode* pNode)
{
    IMeshUVBVNode* pChildren[2] = {AllocateNode(), AllocateNode()};
    pNode->m_pLeft = pChildren[0];
    pNode->m_pRight = pChildren[1];
    const uint32_t nOwner = static_cast<uint32_t>(pNode->m_nID);

    using SplitEntry = LazyBV::SplitEntry<V2f, Box2f>;
    std::vector<SplitEntry> vEntries;
    V2f vSum(0.0f, 0.0f);
    V2f uv[3];
    // All entries are gathered before any is filed, because the mean that divides them is known
    // only after the last one. An entry with unreadable UVs is kept with centroid (0, 0), so that
    // it is still handed on with the others.
    for (uint32_t i = pNode->GetListIndex(); i < m_nTriListCount; i = NextListEntry(i, nOwner)) {
        SplitEntry entry{i, V2f(0.0f, 0.0f), EmptyBox()};
        if (GetUVs(m_vTriList[i].tID, uv)) {
            entry.vCentroid = (uv[0] + uv[1] + uv[2]) * 0.33333334f;
            entry.box = TriangleBox(uv);
        } else {
            lgDebugBreak();
        }
        vSum += entry.vCentroid;
        vEntries.push_back(entry);
    }
    // The split value is the mean of the centroids, not the middle of the box: centroids at u =
    // 0.2, 0.4 and 0.9 divide at 0.5. The lower limit of 1 avoids a division by zero for an empty
    // list.
    const V2f vMean = vSum * (1.0f / static_cast<float>(std::max<size_t>(vEntries.size(), 1)));

    // u only when its extent is strictly larger; ties go to v.
    const float du = pNode->m_Box.Max[0] - pNode->m_Box.Min[0];
    const float dv = pNode->m_Box.Max[1] - pNode->m_Box.Min[1];
    const int nAxis = du > dv ? 0 : 1;

    LazyBV::FileSplitEntries(m_vTriList, m_nTriListCount, pChildren, vEntries, nAxis, vMean,
                             [this](IMeshUVBVNode* pChild) { ComputeNodeBounds(pChild); });
}

bool IMeshUVBVTree::FindNearestUV(const V2f& uv, V2f& vNearestUV, unsigned& tNearestID)
{
    tNearestID = IMesh::InvalidID;
    if (m_pRoot == nullptr) {
        Build();
    }
    if (IsEmpty()) {
        return false;
    }
    // Shared by both lambdas below: each closer triangle lowers it and so prunes more of the
    // remaining walk. At 0 no further list node is entered, since no distance is below 0.
    float fBest = FLT_MAX;
    bool bFound = false;
    // First child before second; a node is skipped once it cannot beat the
    // best. Leaves are entered regardless: a containing triangle is taken
    // before its box distance is looked at.
    auto Enter = [&](const IMeshUVBVNode* pNode) {
        return pNode->IsLeaf() || PointBoxDistance(pNode->m_Box, uv) < fBest;
    };
    auto VisitLeaf = [&](const IMeshUVBVNode* pNode) {
        V2f tri[3];
        if (!GetUVs(pNode->GetData(), tri)) {
            return;
        }
        // Once a containing triangle is found nothing can replace it.
        if (fBest > 0.0f && InBox(pNode->m_Box, uv) && PointInTriangle(tri, uv)) {
            fBest = 0.0f;
            vNearestUV = uv;
            tNearestID = pNode->GetData();
            bFound = true;
            return;
        }
        // Points refused above, such as one inside a clockwise triangle or on the box's max side,
        // go on to the exact distance, which can still be 0. The box distance is never more than
        // the triangle's, so this check only saves useless queries.
        if (!(PointBoxDistance(pNode->m_Box, uv) < fBest)) {
            return;
        }
        // Placing everything at z = 0 lets the 3D distance query serve the plane; the closest
        // point then loses only a zero coordinate.
        const Wm4::Vector3f v[3] = {Wm4::Vector3f(tri[0][0], tri[0][1], 0.0f),
                                    Wm4::Vector3f(tri[1][0], tri[1][1], 0.0f),
                                    Wm4::Vector3f(tri[2][0], tri[2][1], 0.0f)};
        Wm4::DistVector3Triangle3f query(Wm4::Vector3f(uv[0], uv[1], 0.0f), Wm4::Triangle3f(v));
        const float fDistance = query.Get();
        if (fDistance < fBest) {
            fBest = fDistance;
            const Wm4::Vector3f& c = query.GetClosestPoint1();
            vNearestUV = V2f(c[0], c[1]);
            tNearestID = pNode->GetData();
            bFound = true;
        }
    };
    LazyBV::Walk(m_pRoot, [this](IMeshUVBVNode* pNode) { SplitNode(pNode); }, Enter, VisitLeaf);
    return bFound;
}

bool IMeshUVBVTree::FindContainingTriangle(const V2f& uv, unsigned& tContainingID)
{
    tContainingID = IMesh::InvalidID;
    if (m_pRoot == nullptr) {
        Build();
    }
    if (IsEmpty()) {
        return false;
    }
    bool bFound = false;
    LazyBV::Walk(
        m_pRoot, [this](IMeshUVBVNode* pNode) { SplitNode(pNode); },
        [&](const IMeshUVBVNode* pNode) { return InBox(pNode->m_Box, uv); },
        [&](const IMeshUVBVNode* pNode) {
            V2f tri[3];
            if (GetUVs(pNode->GetData(), tri) && PointInTriangle(tri, uv)) {
                // The walk goes on after a hit and later leaves overwrite earlier ones: if
                // triangles 7 and then 12 contain the point, 12 is returned. FindNearestUV keeps
                // the first instead.
                tContainingID = pNode->GetData();
                bFound = true;
            }
        });
    return bFound;
}

bool IMeshUVBVTree::FindTrianglesInBox(const Box2f& box, std::vector<unsigned>& vTriangles)
{
    vTriangles.clear();
    if (m_pRoot == nullptr) {
        Build();
    }
    if (IsEmpty()) {
        return false;
    }
    LazyBV::Walk(
        m_pRoot, [this](IMeshUVBVNode* pNode) { SplitNode(pNode); },
        [&](const IMeshUVBVNode* pNode) { return BoxesOverlap(pNode->m_Box, box); },
        [&](const IMeshUVBVNode* pNode) {
            V2f tri[3];
            if (GetUVs(pNode->GetData(), tri)) {
                vTriangles.push_back(pNode->GetData());
            }
        });
    return !vTriangles.empty();
}

void IMeshUVBVTree::ExpandAll()
{
    if (m_pRoot == nullptr) {
        Build();
    }
    if (IsEmpty()) {
        return;
    }
    LazyBV::ExpandAll(m_pRoot, [this](IMeshUVBVNode* pNode) { SplitNode(pNode); });
}

}  // namespace xgm
