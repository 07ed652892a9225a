// The mesh boolean's loop pairing: every cut-loop vertex votes for the loop of
// the other working mesh that holds its nearest loop vertex, and pairs are
// taken greedily by score (votes over the sum of the two loop sizes).

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <map>
#include <memory>
#include <queue>
#include <set>
#include <tuple>

#include "Operators/IntrCurveTraversal.h"
#include "Operators/MeshBoolean.h"
#include "Operators/MeshBooleanCurves.h"
#include "base/DebugAssert.h"
#include "mesh/core/MeshChangeTracker.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/BorderEdgeCurveSet.h"
#include "mesh_processing/MeshBoundaryMerge.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "mesh_processing/ParallelJobs.h"
#include "mesh_processing/ParallelUtils.h"
#include "mesh_processing/SimpleHoleFiller.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

// The loop vertices of one working mesh in a k-d tree (the median point of
// each range splits it along the range's widest axis), for the nearest one
// to a point. Ties in distance go to the earlier loop, as a scan of the
// loops in order would give them.
class LoopVertexTree
{
public:
    LoopVertexTree(const VFTriangleMesh& mesh, const std::vector<std::vector<unsigned>>& vLoops)
    {
        // (Points off the number line, from a broken input, are left out:
        // no distance to them is less than another.)
        for (size_t l = 0; l < vLoops.size(); ++l) {
            for (unsigned v : vLoops[l]) {
                Item item;
                mesh.GetVertex(v, item.p);
                item.nLoop = (unsigned)l;
                if (std::isfinite(item.p[0]) && std::isfinite(item.p[1]) && std::isfinite(item.p[2])) {
                    m_vItems.push_back(item);
                }
            }
        }
        m_vAxis.assign(m_vItems.size(), 0);
        Build(0, m_vItems.size());
    }

    // The loop holding the nearest loop vertex; false without any.
    bool Nearest(const Wm4::Vector3f& p, unsigned& nLoop) const
    {
        if (m_vItems.empty()) {
            return false;
        }
        float fBest = FLT_MAX;
        unsigned nBest = 0;
        bool bFound = false;
        Search(0, m_vItems.size(), p, fBest, nBest, bFound);
        nLoop = nBest;
        return bFound;
    }

private:
    struct Item
    {
        Wm4::Vector3f p;
        unsigned nLoop;
    };

    void Build(size_t nLo, size_t nHi)
    {
        while (nHi - nLo > 1) {
            Wm4::Vector3f vMin = m_vItems[nLo].p, vMax = m_vItems[nLo].p;
            for (size_t i = nLo + 1; i < nHi; ++i) {
                for (int k = 0; k < 3; ++k) {
                    vMin[k] = std::min(vMin[k], m_vItems[i].p[k]);
                    vMax[k] = std::max(vMax[k], m_vItems[i].p[k]);
                }
            }
            int nAxis = 0;
            for (int k = 1; k < 3; ++k) {
                if (vMax[k] - vMin[k] > vMax[nAxis] - vMin[nAxis]) {
                    nAxis = k;
                }
            }
            const size_t nMid = nLo + (nHi - nLo) / 2;
            std::nth_element(m_vItems.begin() + (std::ptrdiff_t)nLo, m_vItems.begin() + (std::ptrdiff_t)nMid,
                             m_vItems.begin() + (std::ptrdiff_t)nHi,
                             [nAxis](const Item& a, const Item& b) { return a.p[nAxis] < b.p[nAxis]; });
            m_vAxis[nMid] = (unsigned char)nAxis;
            Build(nLo, nMid);
            nLo = nMid + 1;
        }
    }

    void Search(size_t nLo, size_t nHi, const Wm4::Vector3f& p, float& fBest, unsigned& nBest, bool& bFound) const
    {
        while (nHi > nLo) {
            const size_t nMid = nLo + (nHi - nLo) / 2;
            const Item& item = m_vItems[nMid];
            // The distance as the scan measured it, so that ties are ties.
            const float d = (item.p - p).SquaredLength();
            if (!bFound || d < fBest || (d == fBest && item.nLoop < nBest)) {
                fBest = d;
                nBest = item.nLoop;
                bFound = true;
            }
            if (nHi - nLo == 1) {
                return;
            }
            const int nAxis = m_vAxis[nMid];
            const double dOffset = (double)p[nAxis] - (double)item.p[nAxis];
            const bool bLowFirst = dOffset < 0.0;
            const size_t nNearLo = bLowFirst ? nLo : nMid + 1, nNearHi = bLowFirst ? nMid : nHi;
            const size_t nFarLo = bLowFirst ? nMid + 1 : nLo, nFarHi = bLowFirst ? nHi : nMid;
            Search(nNearLo, nNearHi, p, fBest, nBest, bFound);
            // The far side only where a point there could come as near (or
            // tie) beyond the rounding of the measured distances.
            if (!(dOffset * dOffset * (1.0 - 1e-5) <= (double)fBest)) {
                return;
            }
            nLo = nFarLo;
            nHi = nFarHi;
        }
    }

    std::vector<Item> m_vItems;
    std::vector<unsigned char> m_vAxis;
};

// For each vertex of each loop, the other mesh's loop that holds its nearest
// loop vertex (0 where the other mesh has none).
void VoteNearestLoops(const VFTriangleMesh& mesh, const std::vector<std::vector<unsigned>>& vLoops,
                      const LoopVertexTree& other, std::vector<std::vector<unsigned>>& vVotes)
{
    vVotes.assign(vLoops.size(), {});
    for (size_t l = 0; l < vLoops.size(); ++l) {
        vVotes[l].assign(vLoops[l].size(), 0);
        for (size_t k = 0; k < vLoops[l].size(); ++k) {
            Wm4::Vector3f p;
            mesh.GetVertex(vLoops[l][k], p);
            unsigned nLoop = 0;
            vVotes[l][k] = other.Nearest(p, nLoop) ? nLoop : 0;
        }
    }
}

// Union-find over the numbers 0 to n - 1; the root of a joined set is its
// least member.
class DisjointSets
{
public:
    explicit DisjointSets(size_t n) : m_vParent(n)
    {
        for (size_t i = 0; i < m_vParent.size(); ++i) {
            m_vParent[i] = (unsigned)i;
        }
    }
    unsigned Find(unsigned i)
    {
        while (m_vParent[i] != i) {
            m_vParent[i] = m_vParent[m_vParent[i]];
            i = m_vParent[i];
        }
        return i;
    }
    void Join(unsigned a, unsigned b)
    {
        a = Find(a);
        b = Find(b);
        if (a != b) {
            m_vParent[std::max(a, b)] = std::min(a, b);
        }
    }

private:
    std::vector<unsigned> m_vParent;
};

// Joins, in the sets over the segments' end points (2i the negative and
// 2i + 1 the positive end of segment i), the end points that are one point
// of a curve. End points computed from two crossing pairs that share an edge
// agree to float rounding; distinct curves lie much further apart.
void JoinCoincidentEnds(const std::vector<Wm4::Segment3f>& vSegments, DisjointSets& ends)
{
    const size_t n = vSegments.size();
    if (n == 0) {
        return;
    }
    std::vector<Wm4::Vector3f> vEnds(2 * n);
    Wm4::Vector3f vMin(FLT_MAX, FLT_MAX, FLT_MAX), vMax(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (size_t i = 0; i < n; ++i) {
        vEnds[2 * i] = vSegments[i].GetNegEnd();
        vEnds[2 * i + 1] = vSegments[i].GetPosEnd();
        for (int e = 0; e < 2; ++e) {
            for (int k = 0; k < 3; ++k) {
                vMin[k] = std::min(vMin[k], vEnds[2 * i + e][k]);
                vMax[k] = std::max(vMax[k], vEnds[2 * i + e][k]);
            }
        }
    }
    const float fTolerance = std::max(1e-5f * (vMax - vMin).Length(), 1e-7f);
    std::map<std::array<long long, 3>, std::vector<unsigned>> cells;
    auto cellOf = [&](const Wm4::Vector3f& p) {
        return std::array<long long, 3>{(long long)std::floor((p[0] - vMin[0]) / fTolerance),
                                        (long long)std::floor((p[1] - vMin[1]) / fTolerance),
                                        (long long)std::floor((p[2] - vMin[2]) / fTolerance)};
    };
    for (unsigned i = 0; i < (unsigned)vEnds.size(); ++i) {
        cells[cellOf(vEnds[i])].push_back(i);
    }
    for (unsigned i = 0; i < (unsigned)vEnds.size(); ++i) {
        const std::array<long long, 3> c = cellOf(vEnds[i]);
        for (long long dx = -1; dx <= 1; ++dx) {
            for (long long dy = -1; dy <= 1; ++dy) {
                for (long long dz = -1; dz <= 1; ++dz) {
                    auto it = cells.find({c[0] + dx, c[1] + dy, c[2] + dz});
                    if (it == cells.end()) {
                        continue;
                    }
                    for (unsigned j : it->second) {
                        if (j != i && (vEnds[j] - vEnds[i]).Length() <= fTolerance) {
                            ends.Join(i, j);
                        }
                    }
                }
            }
        }
    }
}

unsigned ConnectSegments(const std::vector<Wm4::Segment3f>& vSegments, std::vector<unsigned>& vCurve)
{
    const size_t n = vSegments.size();
    vCurve.assign(n, 0);
    if (n == 0) {
        return 0;
    }
    DisjointSets ends(2 * n);
    for (size_t i = 0; i < n; ++i) {
        ends.Join((unsigned)(2 * i), (unsigned)(2 * i + 1));
    }
    JoinCoincidentEnds(vSegments, ends);
    std::map<unsigned, unsigned> roots;
    for (size_t i = 0; i < n; ++i) {
        const unsigned r = ends.Find((unsigned)(2 * i));
        auto it = roots.emplace(r, (unsigned)roots.size()).first;
        vCurve[i] = it->second;
    }
    return (unsigned)roots.size();
}

// The end points of the segments that are one point of a curve (within the
// rounding tolerance ConnectSegments joins them by) as one node: the node of
// each segment's negative (2i) and positive (2i + 1) end.
std::vector<unsigned> SegmentEndNodes(const std::vector<Wm4::Segment3f>& vSegments)
{
    const size_t n = vSegments.size();
    std::vector<unsigned> vNode(2 * n, 0);
    if (n == 0) {
        return vNode;
    }
    DisjointSets ends(2 * n);
    JoinCoincidentEnds(vSegments, ends);
    std::map<unsigned, unsigned> roots;
    for (size_t e = 0; e < 2 * n; ++e) {
        vNode[e] = roots.emplace(ends.Find((unsigned)e), (unsigned)roots.size()).first->second;
    }
    return vNode;
}

// The segments of the curves that lie within a length along their curve of
// a given segment (measured between their nearer ends, so that the segments
// next to it lie at none).
class AlongCurveReach
{
public:
    AlongCurveReach(const std::vector<Wm4::Segment3f>& vSegments, float fLength)
        : m_vSegments(vSegments), m_fLength(fLength), m_vNode(SegmentEndNodes(vSegments))
    {
        unsigned nNodes = 0;
        for (unsigned v : m_vNode) {
            nNodes = std::max(nNodes, v + 1);
        }
        m_vAtNode.resize(nNodes);
        for (size_t e = 0; e < m_vNode.size(); ++e) {
            m_vAtNode[m_vNode[e]].push_back((unsigned)(e / 2));
        }
        m_vDistance.assign(nNodes, FLT_MAX);
    }

    // The segments within the length of segment i along its curve (i too),
    // sorted.
    std::vector<unsigned> Within(unsigned i)
    {
        std::vector<unsigned> vFound{i}, vTouched;
        using Entry = std::pair<float, unsigned>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
        for (int e = 0; e < 2; ++e) {
            const unsigned v = m_vNode[2 * i + e];
            if (m_vDistance[v] > 0.0f) {
                m_vDistance[v] = 0.0f;
                vTouched.push_back(v);
                queue.emplace(0.0f, v);
            }
        }
        while (!queue.empty()) {
            const Entry top = queue.top();
            queue.pop();
            if (top.first > m_vDistance[top.second]) {
                continue;
            }
            for (unsigned j : m_vAtNode[top.second]) {
                vFound.push_back(j);
                const unsigned w = m_vNode[2 * j] == top.second ? m_vNode[2 * j + 1] : m_vNode[2 * j];
                const float d = top.first + 2.0f * m_vSegments[j].Extent;
                if (d <= m_fLength && d < m_vDistance[w]) {
                    if (m_vDistance[w] == FLT_MAX) {
                        vTouched.push_back(w);
                    }
                    m_vDistance[w] = d;
                    queue.emplace(d, w);
                }
            }
        }
        for (unsigned v : vTouched) {
            m_vDistance[v] = FLT_MAX;
        }
        std::sort(vFound.begin(), vFound.end());
        vFound.erase(std::unique(vFound.begin(), vFound.end()), vFound.end());
        return vFound;
    }

private:
    const std::vector<Wm4::Segment3f>& m_vSegments;
    float m_fLength;
    std::vector<unsigned> m_vNode;
    std::vector<std::vector<unsigned>> m_vAtNode;
    std::vector<float> m_vDistance;
};

// The squared distance from the point to the segment.
float SquaredDistanceToSegment(const Wm4::Vector3f& p, const Wm4::Segment3f& seg)
{
    const float t = std::max(-seg.Extent, std::min(seg.Extent, (p - seg.Origin).Dot(seg.Direction)));
    return (seg.Origin + seg.Direction * t - p).SquaredLength();
}

// The squared distance from the point to the nearest segment.
float SquaredDistanceToSegments(const Wm4::Vector3f& p, const std::vector<Wm4::Segment3f>& vSegments)
{
    float fBest = FLT_MAX;
    for (const Wm4::Segment3f& seg : vSegments) {
        const float t = std::max(-seg.Extent, std::min(seg.Extent, (p - seg.Origin).Dot(seg.Direction)));
        fBest = std::min(fBest, (seg.Origin + seg.Direction * t - p).SquaredLength());
    }
    return fBest;
}

// The loop each vertex of the loops lies on: kNoLoop for none, kSeveralLoops
// for a vertex on more than one.
constexpr int kNoLoop = -1, kSeveralLoops = -2;

std::vector<int> LoopOfVertex(const VFTriangleMesh& mesh, const std::vector<std::vector<unsigned>>& vLoops)
{
    std::vector<int> vOwner(mesh.GetMaxVertexID(), kNoLoop);
    for (size_t i = 0; i < vLoops.size(); ++i) {
        for (unsigned v : vLoops[i]) {
            if (v >= vOwner.size()) {
                vOwner.resize((size_t)v + 1, kNoLoop);
            }
            int& nOwner = vOwner[v];
            nOwner = nOwner == kNoLoop || nOwner == (int)i ? (int)i : kSeveralLoops;
        }
    }
    return vOwner;
}

// The triangles edge-connected to the loop's triangles, when they are at
// most nMaxTriangles, hold no vertex of another of the loops (vOwner, from
// LoopOfVertex) and lie within the cells' reach of the segments; empty
// otherwise.
std::vector<unsigned> IslandOfLoop(const VFTriangleMesh& mesh, const std::vector<std::vector<unsigned>>& vLoops,
                                   const std::vector<int>& vOwner, size_t nLoop, const CurveSegmentCells& cells,
                                   size_t nMaxTriangles)
{
    auto onOtherLoop = [&](unsigned v) {
        const int nOwner = v < vOwner.size() ? vOwner[v] : kNoLoop;
        return nOwner != kNoLoop && nOwner != (int)nLoop;
    };
    std::set<unsigned> region;
    std::vector<unsigned> vStack, vTris;
    for (unsigned v : vLoops[nLoop]) {
        mesh.GetVertexTriangles(v, vTris, false);
        for (unsigned t : vTris) {
            if (region.insert(t).second) {
                vStack.push_back(t);
            }
        }
    }
    std::set<unsigned> checked;
    while (!vStack.empty()) {
        if (region.size() > nMaxTriangles) {
            return {};
        }
        const unsigned t = vStack.back();
        vStack.pop_back();
        const unsigned* pTri = mesh.GetTriangleVertexIDs(t);
        for (int j = 0; j < 3; ++j) {
            if (!checked.insert(pTri[j]).second) {
                continue;
            }
            Wm4::Vector3f p;
            mesh.GetVertex(pTri[j], p);
            if (onOtherLoop(pTri[j]) || !cells.WithinReach(p)) {
                return {};
            }
        }
        unsigned nNbrs[3];
        mesh.GetTriNeighbourTris(t, nNbrs);
        for (unsigned n : nNbrs) {
            if (n != IMesh::InvalidID && mesh.IsTriangle(n) && region.insert(n).second) {
                vStack.push_back(n);
            }
        }
    }
    return std::vector<unsigned>(region.begin(), region.end());
}

// For each of the listed loops, the crossing curve (by ConnectSegments'
// numbering) that most of its vertices lie nearest to, with the loop's
// largest distance from that curve; -1 when no curve holds most of them.
std::vector<std::pair<int, float>> NearestCurveOfLoops(const VFTriangleMesh& mesh,
                                                       const std::vector<std::vector<unsigned>>& vLoops,
                                                       const std::vector<unsigned>& vIndices,
                                                       const std::vector<Wm4::Segment3f>& vSegments,
                                                       const std::vector<unsigned>& vCurve, unsigned nCurves)
{
    std::vector<std::pair<int, float>> vNearest;
    for (unsigned nLoop : vIndices) {
        std::vector<unsigned> vCount(nCurves, 0);
        std::vector<float> vFar(nCurves, 0.0f);
        const std::vector<unsigned>& vLoop = vLoops[nLoop];
        for (unsigned v : vLoop) {
            Wm4::Vector3f p;
            mesh.GetVertex(v, p);
            float fBest = FLT_MAX;
            unsigned nBest = 0;
            for (size_t i = 0; i < vSegments.size(); ++i) {
                const Wm4::Segment3f& seg = vSegments[i];
                const float t = std::max(-seg.Extent, std::min(seg.Extent, (p - seg.Origin).Dot(seg.Direction)));
                const float d = (seg.Origin + seg.Direction * t - p).SquaredLength();
                if (d < fBest) {
                    fBest = d;
                    nBest = vCurve[i];
                }
            }
            ++vCount[nBest];
            vFar[nBest] = std::max(vFar[nBest], std::sqrt(fBest));
        }
        int nCurve = -1;
        for (unsigned c = 0; c < nCurves; ++c) {
            if (2 * vCount[c] > vLoop.size()) {
                nCurve = (int)c;
            }
        }
        vNearest.emplace_back(nCurve, nCurve >= 0 ? vFar[nCurve] : FLT_MAX);
    }
    return vNearest;
}

}  // namespace


CurveSegmentCells::CurveSegmentCells(const std::vector<Wm4::Segment3f>& vSegments, float fReach) : m_fReach(fReach)
{
    const float fGrow = fReach * 1.001f;
    for (const Wm4::Segment3f& segment : vSegments) {
        const Wm4::Vector3f a = segment.GetNegEnd(), b = segment.GetPosEnd();
        std::array<long long, 3> lo, hi;
        for (int k = 0; k < 3; ++k) {
            lo[k] = Cell(std::min(a[k], b[k]) - fGrow);
            hi[k] = Cell(std::max(a[k], b[k]) + fGrow);
        }
        // A segment far longer than the reach (along a coarse box's face)
        // is listed apart instead: every point measures it.
        const double dCells = (double)(hi[0] - lo[0] + 1) * (double)(hi[1] - lo[1] + 1) * (double)(hi[2] - lo[2] + 1);
        if (!(dCells <= 512.0)) {
            m_vEverywhere.push_back(&segment);
            continue;
        }
        for (long long x = lo[0]; x <= hi[0]; ++x) {
            for (long long y = lo[1]; y <= hi[1]; ++y) {
                for (long long z = lo[2]; z <= hi[2]; ++z) {
                    m_Cells[{x, y, z}].push_back(&segment);
                }
            }
        }
    }
}

bool CurveSegmentCells::WithinReach(const Wm4::Vector3f& p) const
{
    const float fReach2 = m_fReach * m_fReach;
    auto near = [&](const Wm4::Segment3f* pSeg) {
        const float t = std::max(-pSeg->Extent, std::min(pSeg->Extent, (p - pSeg->Origin).Dot(pSeg->Direction)));
        return (pSeg->Origin + pSeg->Direction * t - p).SquaredLength() <= fReach2;
    };
    for (const Wm4::Segment3f* pSeg : m_vEverywhere) {
        if (near(pSeg)) {
            return true;
        }
    }
    auto it = m_Cells.find({Cell(p[0]), Cell(p[1]), Cell(p[2])});
    if (it != m_Cells.end()) {
        for (const Wm4::Segment3f* pSeg : it->second) {
            if (near(pSeg)) {
                return true;
            }
        }
    }
    return false;
}

long long CurveSegmentCells::Cell(float x) const
{
    // (Clamped, so that no coordinate gives a cell out of range.)
    const double c = std::floor((double)x / (double)m_fReach);
    return c > -1e15 && c < 1e15 ? (long long)c : c >= 1e15 ? (long long)1e15 : (long long)-1e15;
}

unsigned ConnectIntersectionSegments(const std::vector<Wm4::Segment3f>& vSegments, std::vector<unsigned>& vCurve)
{
    return ConnectSegments(vSegments, vCurve);
}

std::vector<float> IntersectionCurveGaps(const std::vector<Wm4::Segment3f>& vSegments, float fReach,
                                         const std::vector<char>* pMeasured, bool bBesideItself)
{
    const size_t n = vSegments.size();
    std::vector<float> vGap(n, FLT_MAX);
    std::vector<unsigned> vCurve;
    if (!(fReach > 0.0f) || !std::isfinite(fReach) || n == 0) {
        return vGap;
    }
    if (ConnectSegments(vSegments, vCurve) < 2 && !bBesideItself) {
        return vGap;
    }
    // Two stretches of one curve count as two curves where they lie further
    // apart along it than twice the reach: there the curve comes back beside
    // itself (round a narrow tongue of one surface), which no turn of a
    // curve within the reach does.
    AlongCurveReach along(vSegments, 2.0f * fReach);
    std::map<unsigned, std::vector<unsigned>> nearAlong;
    auto farAlong = [&](unsigned i, unsigned j) {
        auto it = nearAlong.find(i);
        if (it == nearAlong.end()) {
            it = nearAlong.emplace(i, along.Within(i)).first;
        }
        return !std::binary_search(it->second.begin(), it->second.end(), j);
    };
    // The segments' boxes swept along the axis their centres spread furthest
    // on: only pairs of distinct curves (or stretches) whose boxes come
    // within the reach of each other are measured.
    std::vector<Wm4::Vector3f> vLo(n), vHi(n);
    Wm4::Vector3f vCentreLo(FLT_MAX, FLT_MAX, FLT_MAX), vCentreHi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (size_t i = 0; i < n; ++i) {
        const Wm4::Vector3f a = vSegments[i].GetNegEnd(), b = vSegments[i].GetPosEnd();
        for (int k = 0; k < 3; ++k) {
            vLo[i][k] = std::min(a[k], b[k]);
            vHi[i][k] = std::max(a[k], b[k]);
            vCentreLo[k] = std::min(vCentreLo[k], vSegments[i].Origin[k]);
            vCentreHi[k] = std::max(vCentreHi[k], vSegments[i].Origin[k]);
        }
    }
    int nAxis = 0;
    for (int k = 1; k < 3; ++k) {
        if (vCentreHi[k] - vCentreLo[k] > vCentreHi[nAxis] - vCentreLo[nAxis]) {
            nAxis = k;
        }
    }
    std::vector<unsigned> vOrder(n);
    for (size_t i = 0; i < n; ++i) {
        vOrder[i] = (unsigned)i;
    }
    std::sort(vOrder.begin(), vOrder.end(), [&](unsigned a, unsigned b) {
        return vLo[a][nAxis] < vLo[b][nAxis] || (vLo[a][nAxis] == vLo[b][nAxis] && a < b);
    });
    const float fReach2 = fReach * fReach;
    auto measured = [pMeasured](unsigned i) { return pMeasured == nullptr || (i < pMeasured->size() && (*pMeasured)[i] != 0); };
    for (size_t k = 0; k < n; ++k) {
        const unsigned i = vOrder[k];
        if (!measured(i)) {
            continue;
        }
        const float fEnd = vHi[i][nAxis] + fReach;
        for (size_t m = k + 1; m < n && vLo[vOrder[m]][nAxis] <= fEnd; ++m) {
            const unsigned j = vOrder[m];
            if (!measured(j)) {
                continue;
            }
            bool bApart = false;
            for (int c = 0; c < 3 && !bApart; ++c) {
                bApart = vLo[j][c] > vHi[i][c] + fReach || vLo[i][c] > vHi[j][c] + fReach;
            }
            if (bApart || (vCurve[i] == vCurve[j] && (!bBesideItself || !farAlong(i, j)))) {
                continue;
            }
            const float fD2 = std::min(std::min(SquaredDistanceToSegment(vSegments[i].GetNegEnd(), vSegments[j]),
                                                SquaredDistanceToSegment(vSegments[i].GetPosEnd(), vSegments[j])),
                                       std::min(SquaredDistanceToSegment(vSegments[j].GetNegEnd(), vSegments[i]),
                                                SquaredDistanceToSegment(vSegments[j].GetPosEnd(), vSegments[i])));
            if (fD2 < fReach2) {
                vGap[i] = std::min(vGap[i], fD2);
                vGap[j] = std::min(vGap[j], fD2);
            }
        }
    }
    for (float& fGap : vGap) {
        if (fGap < FLT_MAX) {
            fGap = std::sqrt(fGap);
        }
    }
    return vGap;
}

float LargestCurveExtent(const std::vector<Wm4::Segment3f>& vSegments, const std::vector<char>& vMeasured)
{
    std::vector<unsigned> vCurve;
    const unsigned nCurves = ConnectSegments(vSegments, vCurve);
    std::vector<Wm4::Vector3f> vLo(nCurves, Wm4::Vector3f(FLT_MAX, FLT_MAX, FLT_MAX)),
        vHi(nCurves, Wm4::Vector3f(-FLT_MAX, -FLT_MAX, -FLT_MAX));
    std::vector<bool> vAny(nCurves, false);
    for (size_t i = 0; i < vSegments.size(); ++i) {
        if (!vMeasured.empty() && (i >= vMeasured.size() || vMeasured[i] == 0)) {
            continue;
        }
        const unsigned c = vCurve[i];
        vAny[c] = true;
        for (const Wm4::Vector3f& p : {vSegments[i].GetNegEnd(), vSegments[i].GetPosEnd()}) {
            for (int k = 0; k < 3; ++k) {
                vLo[c][k] = std::min(vLo[c][k], p[k]);
                vHi[c][k] = std::max(vHi[c][k], p[k]);
            }
        }
    }
    float fLargest = -1.0f;
    for (unsigned c = 0; c < nCurves; ++c) {
        if (vAny[c]) {
            fLargest = std::max(fLargest, (vHi[c] - vLo[c]).Length());
        }
    }
    return fLargest >= 0.0f ? fLargest : FLT_MAX;
}

void MeshBoolean::DropCutIslands()
{
    // Long thin crossing triangles (a many-sided prism's sides, a fan cap's
    // spokes) strip a band around the intersection curve so ragged that
    // small patches of kept triangles are left inside it, each with a cut
    // loop of its own that runs beside no loop of the other side: the loop
    // counts differ, or the votes split, and the join fails at every level.
    // Such a patch lies within the band (near the curve, away from every
    // other loop) on a side with more loops than the intersection has
    // curves. It is taken into the band: the merge bridges the band there
    // as it does everywhere else.
    m_nDroppedPatches = 0;
    if (!m_pTarget || !m_pTool || m_pTarget->GetMesh() == nullptr || m_pTool->GetMesh() == nullptr) {
        return;
    }
    if (m_TargetLoops.size() == m_ToolLoops.size() && m_TargetLoops.size() < 2) {
        return;
    }
    ValidateIntersection(true);
    if (!m_pInputIntersection || !m_pInputIntersection->m_pSegments || m_pInputIntersection->m_pSegments->empty()) {
        DebugPrintf("    [MeshBoolean::FindJoinLoopPairs] no intersection curves\n");
        return;
    }
    const std::vector<Wm4::Segment3f>& vSegments = *m_pInputIntersection->m_pSegments;
    // The patch test measures each vertex against every segment: dense
    // overlaps, whose bands are narrow and leave no such patches, are left
    // as they are.
    if (vSegments.size() > 20000) {
        return;
    }
    std::vector<unsigned> vCurve;
    const unsigned nCurves = ConnectSegments(vSegments, vCurve);
    // The band reaches out from the curve by about the crossing triangles'
    // size, refined to the level's edge.
    const float fReach = 3.0f * m_fTargetEdgeLength;
    std::unique_ptr<CurveSegmentCells> pCells;
    // Cuts away the patch of a loop's kept triangles when it lies within
    // the band (see IslandOfLoop); false when it does not, or when it is a
    // pinched piece of kept surface to keep.
    auto dropPatch = [&](VFTriangleMesh& mesh, std::vector<UVLayerMesh>& vLayers,
                         const std::vector<std::vector<unsigned>>& vLoops, const std::vector<int>& vOwner, size_t nLoop,
                         MeshChangeTracker* pTracker) {
        if (!pCells) {
            pCells = std::make_unique<CurveSegmentCells>(vSegments, fReach);
        }
        const std::vector<unsigned> vIsland = IslandOfLoop(mesh, vLoops, vOwner, nLoop, *pCells, 5000);
        if (vIsland.empty()) {
            return false;
        }
        if (m_bKeepPinchedPatches) {
            // Debris of the cut band lies along its loop, every triangle
            // touching it; a patch with triangles inside (away from the
            // loop) is a piece of kept surface that the crossing curve,
            // passing close by itself, pinched off.
            const std::set<unsigned> loopVertices(vLoops[nLoop].begin(), vLoops[nLoop].end());
            bool bAllTouch = true;
            for (size_t i = 0; i < vIsland.size() && bAllTouch; ++i) {
                const unsigned* pTri = mesh.GetTriangleVertexIDs(vIsland[i]);
                bAllTouch = loopVertices.count(pTri[0]) != 0 || loopVertices.count(pTri[1]) != 0 ||
                            loopVertices.count(pTri[2]) != 0;
            }
            if (!bAllTouch) {
                DebugPrintf("    [MeshBoolean::FindJoinLoopPairs] a pinched patch of %d triangles is kept\n",
                            (int)vIsland.size());
                return false;
            }
        }
        DebugPrintf("    [MeshBoolean::FindJoinLoopPairs] a patch of %d triangles inside the cut band is cut away\n",
                    (int)vIsland.size());
        RemoveTriangles(mesh, vLayers, vIsland, pTracker);
        ++m_nDroppedPatches;
        return true;
    };
    auto keepUndropped = [](std::vector<std::vector<unsigned>>& vLoops, const std::vector<bool>& vDrop) {
        std::vector<std::vector<unsigned>> vKept;
        for (size_t i = 0; i < vLoops.size(); ++i) {
            if (!vDrop[i]) {
                vKept.push_back(std::move(vLoops[i]));
            }
        }
        vLoops.swap(vKept);
    };
    auto dropSide = [&](VFTriangleMesh& mesh, std::vector<UVLayerMesh>& vLayers,
                        std::vector<std::vector<unsigned>>& vLoops, MeshChangeTracker* pTracker) {
        DebugPrintf("    [MeshBoolean::FindJoinLoopPairs] %d loops beside %d curves\n", (int)vLoops.size(), (int)nCurves);
        if (vLoops.size() <= nCurves || !(fReach > 0.0f)) {
            return;
        }
        // The shortest loops first; at least one loop per curve stays.
        std::vector<std::pair<float, size_t>> vOrder;
        for (size_t i = 0; i < vLoops.size(); ++i) {
            vOrder.emplace_back(MeshUtils::GetLoopLength(mesh, vLoops[i]), i);
        }
        std::sort(vOrder.begin(), vOrder.end());
        std::vector<bool> vDrop(vLoops.size(), false);
        size_t nLeft = vLoops.size();
        const std::vector<int> vOwner = LoopOfVertex(mesh, vLoops);
        for (const auto& entry : vOrder) {
            if (nLeft <= nCurves) {
                break;
            }
            if (dropPatch(mesh, vLayers, vLoops, vOwner, entry.second, pTracker)) {
                vDrop[entry.second] = true;
                --nLeft;
            }
        }
        keepUndropped(vLoops, vDrop);
    };
    dropSide(m_TargetMesh, m_TargetUVLayers, m_TargetLoops, m_bTrackChanges ? m_pChangeTracker.get() : nullptr);
    dropSide(m_ToolMesh, m_ToolUVLayers, m_ToolLoops, nullptr);
    if (nCurves < 2 || !(fReach > 0.0f)) {
        return;
    }
    // A side may keep no more loops than curves and still hold a patch of
    // the band: where the other curve is small and that side's piece there
    // lay wholly within its crossing triangles (no loop there), the patch's
    // loop runs beside the main curve next to the side's own loop round it,
    // and the two sides' loops sit round different curves. Where one side
    // has more loops round a curve than the other, its shortest extra loops
    // there are cut away as above, down to the other side's count (at least
    // one).
    std::vector<unsigned> vAll;
    auto curvesOf = [&](const VFTriangleMesh& mesh, const std::vector<std::vector<unsigned>>& vLoops) {
        vAll.resize(vLoops.size());
        for (size_t i = 0; i < vLoops.size(); ++i) {
            vAll[i] = (unsigned)i;
        }
        return NearestCurveOfLoops(mesh, vLoops, vAll, vSegments, vCurve, nCurves);
    };
    const std::vector<std::pair<int, float>> vTargetCurves = curvesOf(m_TargetMesh, m_TargetLoops);
    const std::vector<std::pair<int, float>> vToolCurves = curvesOf(m_ToolMesh, m_ToolLoops);
    auto countPerCurve = [&](const std::vector<std::pair<int, float>>& vCurves) {
        std::vector<size_t> vCount(nCurves, 0);
        for (const auto& c : vCurves) {
            if (c.first >= 0) {
                ++vCount[c.first];
            }
        }
        return vCount;
    };
    const std::vector<size_t> vTargetCount = countPerCurve(vTargetCurves), vToolCount = countPerCurve(vToolCurves);
    auto dropExtra = [&](VFTriangleMesh& mesh, std::vector<UVLayerMesh>& vLayers,
                         std::vector<std::vector<unsigned>>& vLoops, const std::vector<std::pair<int, float>>& vCurves,
                         const std::vector<size_t>& vOwn, const std::vector<size_t>& vOther,
                         MeshChangeTracker* pTracker) {
        std::vector<bool> vDrop(vLoops.size(), false);
        bool bAny = false;
        std::unique_ptr<std::vector<int>> pOwner;
        for (unsigned c = 0; c < nCurves; ++c) {
            const size_t nKeep = std::max<size_t>(1, vOther[c]);
            if (vOwn[c] <= nKeep) {
                continue;
            }
            std::vector<std::pair<float, size_t>> vOrder;
            for (size_t i = 0; i < vLoops.size(); ++i) {
                if (vCurves[i].first == (int)c) {
                    vOrder.emplace_back(MeshUtils::GetLoopLength(mesh, vLoops[i]), i);
                }
            }
            std::sort(vOrder.begin(), vOrder.end());
            size_t nLeft = vOrder.size();
            if (!pOwner) {
                pOwner = std::make_unique<std::vector<int>>(LoopOfVertex(mesh, vLoops));
            }
            DebugPrintf("    [MeshBoolean::FindJoinLoopPairs] %d loops round curve %d beside %d of the other side\n",
                        (int)vOwn[c], (int)c, (int)vOther[c]);
            for (const auto& entry : vOrder) {
                if (nLeft <= nKeep) {
                    break;
                }
                if (dropPatch(mesh, vLayers, vLoops, *pOwner, entry.second, pTracker)) {
                    vDrop[entry.second] = true;
                    bAny = true;
                    --nLeft;
                }
            }
        }
        if (bAny) {
            keepUndropped(vLoops, vDrop);
        }
    };
    dropExtra(m_TargetMesh, m_TargetUVLayers, m_TargetLoops, vTargetCurves, vTargetCount, vToolCount,
              m_bTrackChanges ? m_pChangeTracker.get() : nullptr);
    dropExtra(m_ToolMesh, m_ToolUVLayers, m_ToolLoops, vToolCurves, vToolCount, vTargetCount, nullptr);
}

bool MeshBoolean::CapUnpairedLoops(const std::vector<unsigned>& vTargetLoops, const std::vector<unsigned>& vToolLoops)
{
    // Where one input's convex corner or edge just grazes through a face of
    // the other, the inputs cross along a second, small curve beside the
    // main one. One side keeps a piece there no wider than its cut band, so
    // the cut takes all of it, and no loop of that side runs beside the
    // other side's loop round the same curve: that loop pairs with nothing
    // at any level. The hole it bounds is closed by a patch laid on the
    // surface the operation keeps there (the piece the cut took, or the
    // side's own surface where that runs out to the curve), and the patch
    // is checked with the rest of the result.
    if (vTargetLoops.empty() == vToolLoops.empty() || m_pTargetOctreeInput == nullptr ||
        m_pToolOctreeInput == nullptr || !(m_fTargetEdgeLength > 0.0f)) {
        return false;
    }
    if (!m_pInputIntersection || !m_pInputIntersection->m_pSegments || m_pInputIntersection->m_pSegments->empty() ||
        m_pInputIntersection->m_pSegments->size() > 20000) {
        return false;
    }
    const bool bTarget = !vTargetLoops.empty();
    VFTriangleMesh& mesh = bTarget ? m_TargetMesh : m_ToolMesh;
    // Patches carry no UV triangles: surfaces with UV layers are left to
    // the finer levels.
    if (!(bTarget ? m_TargetUVLayers : m_ToolUVLayers).empty()) {
        return false;
    }
    const std::vector<std::vector<unsigned>>& vLoops = bTarget ? m_TargetLoops : m_ToolLoops;
    const std::vector<unsigned>& vIndices = bTarget ? vTargetLoops : vToolLoops;
    const std::vector<Wm4::Segment3f>& vSegments = *m_pInputIntersection->m_pSegments;
    // Only a loop that runs round a small curve, within the band's reach of
    // it all round, is the rim of such a hole.
    const float fReach = 3.0f * m_fTargetEdgeLength;
    for (unsigned nLoop : vIndices) {
        if (nLoop >= vLoops.size() || vLoops[nLoop].size() < 3) {
            return false;
        }
        for (unsigned v : vLoops[nLoop]) {
            Wm4::Vector3f p;
            mesh.GetVertex(v, p);
            if (SquaredDistanceToSegments(p, vSegments) > fReach * fReach) {
                DebugPrintf("    [MeshBoolean::FindJoinLoopPairs] an unpaired loop of %d vertices runs away from the "
                            "curves\n",
                            (int)vLoops[nLoop].size());
                return false;
            }
        }
    }
    // Where the operation keeps each input's surface: the target's outside
    // the tool for a union or a difference, the tool's outside the target
    // for a union only.
    auto kept = [this](bool bOnTarget, const Wm4::Vector3f& p) {
        IMeshOctree& other = bOnTarget ? *m_pToolOctreeInput : *m_pTargetOctreeInput;
        const bool bWantInside = bOnTarget ? m_nOperationType == Intersection : m_nOperationType != Union;
        return other.IsInside(p, 32, IMeshOctree::InsideByParity) == bWantInside;
    };
    MeshChangeTracker* pTracker = bTarget && m_bTrackChanges ? m_pChangeTracker.get() : nullptr;
    std::vector<unsigned>& vCaps = bTarget ? m_vTargetCapTriangles : m_vToolCapTriangles;
    for (unsigned nLoop : vIndices) {
        const std::vector<unsigned>& vLoop = vLoops[nLoop];
        SimpleHoleFiller filler;
        filler.SetMesh(&mesh);
        SimpleHoleFiller::FillOptions options;
        options.bRefine = true;
        filler.FillHole(vLoop, options);
        std::vector<unsigned> vAdded;
        filler.GetAddedTriangles(vAdded, true);
        if (vAdded.empty()) {
            return false;
        }
        const std::set<unsigned> rim(vLoop.begin(), vLoop.end());
        std::set<unsigned> inner;
        for (unsigned t : vAdded) {
            if (mesh.IsTriangle(t)) {
                const unsigned* pTri = mesh.GetTriangleVertexIDs(t);
                for (int j = 0; j < 3; ++j) {
                    if (rim.count(pTri[j]) == 0) {
                        inner.insert(pTri[j]);
                    }
                }
            }
        }
        for (unsigned v : inner) {
            Wm4::Vector3f p, vOnTarget, vOnTool;
            mesh.GetVertex(v, p);
            unsigned tNearest = IMesh::InvalidID;
            const bool bHasTarget = m_pTargetOctreeInput->FindNearestPoint(p, vOnTarget, tNearest);
            const bool bHasTool = m_pToolOctreeInput->FindNearestPoint(p, vOnTool, tNearest);
            if (!bHasTarget || !bHasTool) {
                continue;
            }
            const float dTarget = (vOnTarget - p).SquaredLength(), dTool = (vOnTool - p).SquaredLength();
            const bool bTargetKept = kept(true, vOnTarget), bToolKept = kept(false, vOnTool);
            Wm4::Vector3f q = dTarget <= dTool ? vOnTarget : vOnTool;
            if (bTargetKept != bToolKept) {
                q = bTargetKept ? vOnTarget : vOnTool;
            }
            if (pTracker != nullptr) {
                pTracker->MarkVertexModified(v);
            }
            mesh.SetVertex(v, q);
        }
        std::vector<unsigned> vVertices(rim.begin(), rim.end());
        vVertices.insert(vVertices.end(), inner.begin(), inner.end());
        if (pTracker != nullptr) {
            pTracker->MarkVerticesModified(vVertices);
        }
        ParallelUtils::EstimateNormals(&mesh, vVertices, m_pJobManager);
        DebugPrintf("    [MeshBoolean::FindJoinLoopPairs] an unpaired loop of %d vertices is closed by a patch of %d "
                    "triangles\n",
                    (int)vLoop.size(), (int)vAdded.size());
        vCaps.insert(vCaps.end(), vAdded.begin(), vAdded.end());
    }
    return true;
}

void MeshBoolean::FindNearestLoopPerVertex(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop,
                                           const VFTriangleMesh& otherMesh,
                                           const std::vector<std::vector<unsigned>>& vOtherLoops,
                                           std::vector<unsigned>& vVotes)
{
    std::vector<std::vector<unsigned>> vAll;
    VoteNearestLoops(mesh, {vLoop}, LoopVertexTree(otherMesh, vOtherLoops), vAll);
    vVotes = vAll[0];
}

void MeshBoolean::FindSplitVoteGroups(const std::vector<std::vector<unsigned>>& vVotes1,
                                      const std::vector<std::vector<unsigned>>& vVotes2,
                                      std::vector<std::vector<unsigned>>& vGroups1,
                                      std::vector<std::vector<unsigned>>& vGroups2)
{
    vGroups1.clear();
    vGroups2.clear();
    const size_t n1 = vVotes1.size(), n2 = vVotes2.size();
    if (n1 < 2 || n2 < 2) {
        return;
    }
    // Two loops run beside each other when a fair share of either's
    // vertices (a tenth of the two loops' vertices, and at least three)
    // vote for the other: a stray vote or two where loops pass close by
    // each other does not count.
    std::map<std::pair<unsigned, unsigned>, int> votes;
    for (size_t i = 0; i < n1; ++i) {
        for (unsigned j : vVotes1[i]) {
            if (j < n2) {
                ++votes[{(unsigned)i, j}];
            }
        }
    }
    for (size_t j = 0; j < n2; ++j) {
        for (unsigned i : vVotes2[j]) {
            if (i < n1) {
                ++votes[{i, (unsigned)j}];
            }
        }
    }
    // Union-find over the loops of both sides (side 2 after side 1).
    DisjointSets loops(n1 + n2);
    std::vector<int> vLinks(n1 + n2, 0);
    for (const auto& vote : votes) {
        const unsigned i = vote.first.first, j = vote.first.second;
        const double dSizes = (double)(vVotes1[i].size() + vVotes2[j].size());
        if (vote.second < 3 || (double)vote.second < 0.1 * dSizes) {
            continue;
        }
        ++vLinks[i];
        ++vLinks[n1 + j];
        loops.Join(i, (unsigned)(n1 + j));
    }
    std::map<unsigned, size_t> groupOf;
    std::vector<std::vector<unsigned>> vAll1, vAll2;
    std::vector<bool> vSplit;
    for (size_t k = 0; k < n1 + n2; ++k) {
        if (vLinks[k] == 0) {
            continue;
        }
        auto it = groupOf.emplace(loops.Find((unsigned)k), vAll1.size()).first;
        if (it->second == vAll1.size()) {
            vAll1.emplace_back();
            vAll2.emplace_back();
            vSplit.push_back(false);
        }
        if (k < n1) {
            vAll1[it->second].push_back((unsigned)k);
        } else {
            vAll2[it->second].push_back((unsigned)(k - n1));
        }
        // A loop beside two or more of the other side's.
        vSplit[it->second] = vSplit[it->second] || vLinks[k] > 1;
    }
    // Only groups where every loop runs beside two or more of the other
    // side's are merged together: a group where some loop has one partner
    // (two curves lying close, whose loops each see a little of the other's
    // neighbour) is left to the one-to-one pairing.
    for (size_t g = 0; g < vAll1.size(); ++g) {
        bool bAllSplit = vSplit[g] && vAll1[g].size() >= 2 && vAll2[g].size() >= 2;
        for (unsigned i : vAll1[g]) {
            bAllSplit = bAllSplit && vLinks[i] > 1;
        }
        for (unsigned j : vAll2[g]) {
            bAllSplit = bAllSplit && vLinks[n1 + j] > 1;
        }
        if (bAllSplit) {
            vGroups1.push_back(vAll1[g]);
            vGroups2.push_back(vAll2[g]);
        }
    }
}

bool MeshBoolean::FindBestPairCorrespondences(const std::vector<std::vector<unsigned>>& vVotes1,
                                              const std::vector<std::vector<unsigned>>& vVotes2,
                                              std::vector<std::pair<unsigned, unsigned>>& vPairs)
{
    vPairs.clear();
    if (vVotes1.empty() || vVotes2.empty()) {
        return false;
    }
    const size_t nSet1Count = vVotes1.size(), nSet2Count = vVotes2.size();
    std::map<std::pair<unsigned, unsigned>, int> votes;
    for (size_t vi = 0; vi < nSet1Count; ++vi) {
        for (size_t k = 0; k < vVotes1[vi].size(); ++k) {
            // A vote for a loop merged in a group is no vote here.
            const bool bOK = vVotes1[vi][k] < nSet2Count;
            if (bOK) {
                ++votes[{(unsigned)vi, vVotes1[vi][k]}];
            }
        }
    }
    for (size_t vi = 0; vi < nSet2Count; ++vi) {
        for (size_t k = 0; k < vVotes2[vi].size(); ++k) {
            const bool bOK = vVotes2[vi][k] < nSet1Count;
            if (bOK) {
                ++votes[{vVotes2[vi][k], (unsigned)vi}];
            }
        }
    }
    DebugPrintf("    [FindBestPairCorrespondences] votes\n");
    std::set<std::tuple<float, unsigned, unsigned>> candidates;
    for (const auto& vote : votes) {
        const unsigned l1 = vote.first.first, l2 = vote.first.second;
        const size_t nSize1 = vVotes1[l1].size(), nSize2 = vVotes2[l2].size();
        const float fScore = (float)vote.second / (float)(nSize2 + nSize1);
        candidates.insert(std::make_tuple(fScore, l1, l2));
        DebugPrintf("      %2d <--> %2d - votes %d - score %f  (sizes are %d and %d)\n", (int)l1, (int)l2, vote.second,
                    fScore, (int)nSize1, (int)nSize2);
    }
    const size_t n = std::min(nSet1Count, nSet2Count);
    DebugPrintf("    [FindBestPairCorrespondences] matches\n");
    std::vector<bool> vTaken1(nSet1Count, false), vTaken2(nSet2Count, false);
    for (auto it = candidates.rbegin(); it != candidates.rend() && vPairs.size() < n; ++it) {
        const unsigned l1 = std::get<1>(*it), l2 = std::get<2>(*it);
        if (vTaken1[l1] || vTaken2[l2]) {
            continue;
        }
        DebugPrintf("      Adding match %d <--> %d  (score %f)\n", (int)l1, (int)l2, std::get<0>(*it));
        vTaken1[l1] = vTaken2[l2] = true;
        vPairs.emplace_back(l1, l2);
    }
    return !vPairs.empty();
}

void MeshBoolean::SetLoopsForMatching(const VFTriangleMesh& targetMesh,
                                      const std::vector<std::vector<unsigned>>& vTargetLoops,
                                      const VFTriangleMesh& toolMesh,
                                      const std::vector<std::vector<unsigned>>& vToolLoops)
{
    m_TargetMesh.Copy(targetMesh, false);
    m_ToolMesh.Copy(toolMesh, false);
    m_TargetUVLayers.clear();
    m_ToolUVLayers.clear();
    m_TargetLoops = vTargetLoops;
    m_ToolLoops = vToolLoops;
    m_UnmatchedTargetLoops.clear();
    m_UnmatchedToolLoops.clear();
}

void MeshBoolean::PrintLoopCounts() const
{
    const size_t nTool = m_ToolLoops.size(), nTarget = m_TargetLoops.size();
    DebugPrintf("[MeshBoolean::FindJoinLoopPairs] have %d loops on Tool and %d loops on Target\n", (int)nTool,
                (int)nTarget);
    if (nTool != nTarget) {
        for (size_t i = 0; i < nTool; ++i) {
            DebugPrintf("    Tool Loop %d - size %d\n", (int)i, (int)m_ToolLoops[i].size());
        }
        for (size_t i = 0; i < nTarget; ++i) {
            DebugPrintf("    Target Loop %d - size %d\n", (int)i, (int)m_TargetLoops[i].size());
        }
    }
}

MeshBoundaryMerge& MeshBoolean::StartLoopMerge()
{
    m_pMerge = std::make_unique<MeshBoundaryMerge>();
    MeshBoundaryMerge& merge = *m_pMerge;
    if (m_pJobManager != nullptr) {
        merge.m_pJobManager = m_pJobManager;
    }
    if (m_pChangeTracker && m_bTrackChanges) {
        merge.SetChangeTracker(&m_TargetMesh, m_pChangeTracker.get());
    }
    if (m_bConstrainBoundaries) {
        merge.SetConstrainBoundaryEdges(true);
    }
    merge.SetPreserveGroupBoundaries(m_bPreserveGroupBoundaryEdges);
    merge.SetRefineRings(m_nMergeRings);
    merge.SetPreventNormalFlips(m_bMergeKeepsOrientation);
    merge.SetKeepLoopMovesUpright(m_bMergeMovesUpright);
    return merge;
}

MeshBoolean::LoopMergeSources MeshBoolean::GatherLoopMergeSources()
{
    LoopMergeSources sources;
    sources.vTargetLayers = LayerPointers(m_TargetUVLayers);
    sources.vToolLayers = LayerPointers(m_ToolUVLayers);
    if (m_pTarget) {
        for (unsigned k = 0; k < m_pTarget->GetUVLayerCount(); ++k) {
            sources.vTargetSource.push_back(m_pTarget->GetUVLayer(k, false));
        }
    }
    if (m_pTool) {
        for (unsigned k = 0; k < m_pTool->GetUVLayerCount(); ++k) {
            sources.vToolSource.push_back(m_pTool->GetUVLayer(k, false));
        }
    }
    sources.pProject1 = m_nSolutionType != 0 ? m_pTargetOctreeInput : nullptr;
    sources.pProject2 = m_nSolutionType != 0 ? m_pToolOctreeInput : nullptr;
    if ((m_bUseIntersectionCurves || m_bCoarseInputs) && m_pInputIntersection) {
        sources.pSeam = m_pInputIntersection->m_pSegments;
    }
    return sources;
}

void MeshBoolean::AddLoopPairToMerge(const LoopMergeSources& sources, unsigned nTargetLoop, unsigned nToolLoop)
{
    m_pMerge->AddLoopPair(&m_TargetMesh, sources.vTargetLayers, m_TargetLoops[nTargetLoop], &m_ToolMesh,
                          sources.vToolLayers, m_ToolLoops[nToolLoop], sources.pProject1, sources.pProject2,
                          sources.vTargetSource.empty() ? nullptr : &sources.vTargetSource,
                          sources.vToolSource.empty() ? nullptr : &sources.vToolSource, m_pTargetGroupBorders,
                          m_pToolGroupBorders, sources.pSeam);
}

bool MeshBoolean::MergeSplitVoteGroups(const LoopMergeSources& sources,
                                       std::vector<std::vector<unsigned>>& vTargetVotes,
                                       std::vector<std::vector<unsigned>>& vToolVotes,
                                       std::vector<bool>& vTargetGrouped, std::vector<bool>& vToolGrouped)
{
    const size_t nTool = m_ToolLoops.size(), nTarget = m_TargetLoops.size();
    vTargetGrouped.assign(nTarget, false);
    vToolGrouped.assign(nTool, false);
    // Loops whose votes split between several loops of the other side (the
    // kept pieces of both inputs meet at points where an edge of one crosses
    // an edge of the other, and each piece's loop runs beside stretches of
    // several loops of the other side) are merged as one group; the other
    // loops are paired one to one.
    std::vector<std::vector<unsigned>> vGroupTarget, vGroupTool;
    FindSplitVoteGroups(vTargetVotes, vToolVotes, vGroupTarget, vGroupTool);
    for (size_t g = 0; g < vGroupTarget.size(); ++g) {
        std::vector<std::vector<unsigned>> vLoops1, vLoops2;
        for (unsigned i : vGroupTarget[g]) {
            vTargetGrouped[i] = true;
            vLoops1.push_back(m_TargetLoops[i]);
        }
        for (unsigned i : vGroupTool[g]) {
            vToolGrouped[i] = true;
            vLoops2.push_back(m_ToolLoops[i]);
        }
        DebugPrintf("    [MeshBoolean::FindJoinLoopPairs] %d target and %d tool loops beside each other in turn are "
                    "merged as one group\n",
                    (int)vLoops1.size(), (int)vLoops2.size());
        m_pMerge->AddLoopGroup(&m_TargetMesh, sources.vTargetLayers, vLoops1, &m_ToolMesh, sources.vToolLayers,
                               vLoops2, sources.pProject1, sources.pProject2, sources.pSeam);
    }
    if (vGroupTarget.empty()) {
        return false;
    }
    // The votes of the loops left, among themselves.
    for (size_t i = 0; i < nTarget; ++i) {
        for (unsigned& nVote : vTargetVotes[i]) {
            nVote = vToolGrouped[nVote] ? (unsigned)nTool : nVote;
        }
        if (vTargetGrouped[i]) {
            vTargetVotes[i].clear();
        }
    }
    for (size_t i = 0; i < nTool; ++i) {
        for (unsigned& nVote : vToolVotes[i]) {
            nVote = vTargetGrouped[nVote] ? (unsigned)nTarget : nVote;
        }
        if (vToolGrouped[i]) {
            vToolVotes[i].clear();
        }
    }
    return std::count(vTargetGrouped.begin(), vTargetGrouped.end(), false) == 0 &&
           std::count(vToolGrouped.begin(), vToolGrouped.end(), false) == 0;
}

void MeshBoolean::ListUnpairedLoops(const std::vector<std::pair<unsigned, unsigned>>& vPairs,
                                    const std::vector<bool>& vTargetGrouped, const std::vector<bool>& vToolGrouped)
{
    std::vector<bool> vTarget(vTargetGrouped), vTool(vToolGrouped);
    for (const auto& pair : vPairs) {
        vTarget[pair.first] = true;
        vTool[pair.second] = true;
    }
    for (size_t i = 0; i < vTarget.size(); ++i) {
        if (!vTarget[i]) {
            m_UnmatchedTargetLoops.push_back((unsigned)i);
        }
    }
    for (size_t i = 0; i < vTool.size(); ++i) {
        if (!vTool[i]) {
            m_UnmatchedToolLoops.push_back((unsigned)i);
        }
    }
}

bool MeshBoolean::GroupUnpairedLoopsWithNeighbours(const LoopMergeSources& sources,
                                                  const std::vector<std::vector<unsigned>>& vTargetVotes,
                                                  const std::vector<std::vector<unsigned>>& vToolVotes,
                                                  std::vector<std::pair<unsigned, unsigned>>& vPairs,
                                                  bool bApply)
{
    const bool bTargetLeft = !m_UnmatchedTargetLoops.empty();
    if (bTargetLeft == !m_UnmatchedToolLoops.empty()) {
        return false;
    }
    const std::vector<unsigned>& vLeft = bTargetLeft ? m_UnmatchedTargetLoops : m_UnmatchedToolLoops;
    const std::vector<std::vector<unsigned>>& vOwnVotes = bTargetLeft ? vTargetVotes : vToolVotes;
    const std::vector<std::vector<unsigned>>& vOtherVotes = bTargetLeft ? vToolVotes : vTargetVotes;
    // The paired loop of the other side each loop left runs beside (the
    // share of votes FindSplitVoteGroups links loops by).
    std::map<size_t, std::vector<unsigned>> joined;  // pair index -> loops left beside its loop
    for (unsigned nLeft : vLeft) {
        int nBest = -1, nBestVotes = 0;
        for (size_t k = 0; k < vPairs.size(); ++k) {
            const unsigned nOther = bTargetLeft ? vPairs[k].second : vPairs[k].first;
            int nVotes = 0;
            for (unsigned v : vOwnVotes[nLeft]) {
                nVotes += v == nOther ? 1 : 0;
            }
            for (unsigned v : vOtherVotes[nOther]) {
                nVotes += v == nLeft ? 1 : 0;
            }
            const double dSizes = (double)(vOwnVotes[nLeft].size() + vOtherVotes[nOther].size());
            if (nVotes >= 3 && (double)nVotes >= 0.1 * dSizes && nVotes > nBestVotes) {
                nBest = (int)k;
                nBestVotes = nVotes;
            }
        }
        if (nBest < 0) {
            return false;
        }
        joined[(size_t)nBest].push_back(nLeft);
    }
    if (!bApply) {
        return true;
    }
    std::vector<std::pair<unsigned, unsigned>> vKept;
    for (size_t k = 0; k < vPairs.size(); ++k) {
        auto it = joined.find(k);
        if (it == joined.end()) {
            vKept.push_back(vPairs[k]);
            continue;
        }
        std::vector<std::vector<unsigned>> vLoops1, vLoops2;
        vLoops1.push_back(m_TargetLoops[vPairs[k].first]);
        vLoops2.push_back(m_ToolLoops[vPairs[k].second]);
        for (unsigned nLeft : it->second) {
            (bTargetLeft ? vLoops1 : vLoops2).push_back((bTargetLeft ? m_TargetLoops : m_ToolLoops)[nLeft]);
        }
        DebugPrintf("    [MeshBoolean::FindJoinLoopPairs] %d target and %d tool loops, one left unpaired beside "
                    "the other side's loop, are merged as one group\n",
                    (int)vLoops1.size(), (int)vLoops2.size());
        m_pMerge->AddLoopGroup(&m_TargetMesh, sources.vTargetLayers, vLoops1, &m_ToolMesh, sources.vToolLayers,
                               vLoops2, sources.pProject1, sources.pProject2, sources.pSeam);
    }
    vPairs.swap(vKept);
    m_UnmatchedTargetLoops.clear();
    m_UnmatchedToolLoops.clear();
    return true;
}

int MeshBoolean::FindJoinLoopPairs()
{
    m_vTargetCapTriangles.clear();
    m_vToolCapTriangles.clear();
    m_bUnpairedLoopsGroupable = false;
    DropCutIslands();
    PrintLoopCounts();
    const size_t nTool = m_ToolLoops.size(), nTarget = m_TargetLoops.size();
    StartLoopMerge();
    const LoopMergeSources sources = GatherLoopMergeSources();
    if (nTool == 1 && nTarget == 1) {
        AddLoopPairToMerge(sources, 0, 0);
        return AllLoopsPaired;
    }
    if ((nTool > nTarget ? nTool - nTarget : nTarget - nTool) > 100) {
        return LoopCountsTooDifferent;
    }

    // Each loop vertex votes for the other side's loop nearest to it.
    std::vector<std::vector<unsigned>> vToolVotes, vTargetVotes;
    VoteNearestLoops(m_ToolMesh, m_ToolLoops, LoopVertexTree(m_TargetMesh, m_TargetLoops), vToolVotes);
    VoteNearestLoops(m_TargetMesh, m_TargetLoops, LoopVertexTree(m_ToolMesh, m_ToolLoops), vTargetVotes);
    std::vector<bool> vTargetGrouped, vToolGrouped;
    if (MergeSplitVoteGroups(sources, vTargetVotes, vToolVotes, vTargetGrouped, vToolGrouped)) {
        return AllLoopsPaired;
    }
    std::vector<std::pair<unsigned, unsigned>> vPairs;
    if (!FindBestPairCorrespondences(vTargetVotes, vToolVotes, vPairs)) {
        DebugPrintf("    [MeshBoolean::FindJoinLoopPairs] FindBestPairCorrespondences failed internally (bOK = "
                    "false)\n");
        return MatchingFailed;
    }
    int nResult = AllLoopsPaired;
    const size_t nUngroupedTarget = (size_t)std::count(vTargetGrouped.begin(), vTargetGrouped.end(), false);
    const size_t nUngroupedTool = (size_t)std::count(vToolGrouped.begin(), vToolGrouped.end(), false);
    if (vPairs.size() != nUngroupedTool || vPairs.size() != nUngroupedTarget) {
        nResult = SomeLoopsUnpaired;
        ListUnpairedLoops(vPairs, vTargetGrouped, vToolGrouped);
    }
    // Loops left unpaired on one side that run beside a paired loop of the
    // other side are capped (below) at first; the level is joined again
    // with them merged with that pair when the capped result is unsound.
    bool bGroupable = false;
    if (nResult == SomeLoopsUnpaired) {
        bGroupable = GroupUnpairedLoopsWithNeighbours(sources, vTargetVotes, vToolVotes, vPairs, false);
        if (bGroupable && m_bGroupUnpairedLoops) {
            GroupUnpairedLoopsWithNeighbours(sources, vTargetVotes, vToolVotes, vPairs, true);
            nResult = AllLoopsPaired;
        }
    }
    DebugPrintf("    [MeshBoolean::FindJoinLoopPairs] Matched %d loops, out of %d target and %d tool\n",
                (int)vPairs.size(), (int)nTarget, (int)nTool);
    for (size_t j = 0; j < vPairs.size(); ++j) {
        const unsigned M = vPairs[j].first, L = vPairs[j].second;
        const size_t nA = m_TargetLoops[M].size(), nB = m_ToolLoops[L].size();
        const float fRatio = (float)std::max(nA, nB) / (float)std::max<size_t>(1, std::min(nA, nB));
        DebugPrintf("      Match %d:  targetloop %d (%d verts) <--> toolloop %d (%d verts)  - ratio %f\n", (int)j,
                    (int)M, (int)nA, (int)L, (int)nB, fRatio);
        AddLoopPairToMerge(sources, M, L);
    }
    // Loops left unpaired on one side only, round small crossing curves,
    // are closed on their own.
    if (nResult == SomeLoopsUnpaired && CapUnpairedLoops(m_UnmatchedTargetLoops, m_UnmatchedToolLoops)) {
        m_UnmatchedTargetLoops.clear();
        m_UnmatchedToolLoops.clear();
        nResult = AllLoopsPaired;
        m_bUnpairedLoopsGroupable = bGroupable;
    }
    return nResult;
}

}  // namespace xgm
