// The sharp edges the join rounds off, put back into the welded result.
//
// The join places every vertex of its band on the input surfaces, but it has
// no vertex on their sharp edges: where the band runs over an edge of an input
// (two faces of a box that both inputs' stripped bands covered, or the crease
// where the target meets the tool), a strip of triangles cuts the corner, and
// the result loses a sliver of volume along every such edge. Here each edge of
// the result's band whose two ends lie on input faces of clearly different
// planes and whose middle lies off the inputs they lie on is split at the point of the
// crease line of those two planes nearest to it, provided that point lies on
// an input surface itself. The two halves of each triangle at the edge then
// lie in one input plane each; repeated until no edge qualifies, this embeds
// the crease as a chain of edges. Where the crease passes close by an end of
// the edge, that end is moved onto it instead; along the seam (an edge on one
// input beside a plane of the other) the split point is where the crease
// passes through that plane, a point of the crossing curve. Where the edge's
// ends lie on faces that do not meet (a many-sided cap's rim between them),
// the edge is split where it passes the input's sharp edges, and a triangle
// over an input's corner has its nearest corner moved onto it. Where a split
// would leave a needle or turn a half over, the edge is flipped onto the
// sharp edge when the other diagonal of its triangles lies along it, or its
// end next to the sharp edge is merged into a neighbour on it; at a corner
// of the seam, where a sharp edge of one input passes through a face of the
// other, an end of the seam edge cutting across it moves onto it, and a
// crease point past that corner, on the part of the edge the operation cuts
// away, gives way to the corner; where that end's move would lay a triangle
// flat along a sharp edge through the corner, the edge beside it is flipped
// within its face first. Vertices left on a seam corner where sharp edges of
// both inputs meet, or a needle's length beside it, are merged into the
// corner's vertex. Before all that, seam vertices the join
// left beside one input move onto the inputs' crossing curve. No split,
// flip, merge or move may turn a triangle over, lay it back to back with a
// neighbour or make it cross another.

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "Operators/FlatTriangleMend.h"
#include "Operators/IntrCurveTraversal.h"
#include "Operators/IntrTrisTest.h"
#include "Operators/MeshBoolean.h"
#include "Operators/MeshBooleanTakenRuns.h"
#include "base/DebugAssert.h"
#include "mesh/core/MeshChangeTracker.h"
#include "mesh/core/UVLayerEditMirror.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/ParallelJobs.h"
#include "mesh_processing/ParallelUtils.h"
#include "wm4/Wm4DistVector3Segment3.h"
#include "wm4/Wm4DistVector3Triangle3.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshOctree.h"

namespace xgm {

namespace {

using Wm4::Vector3f;

// Faces whose normals meet at a smaller angle than this (about 20 degrees)
// count as one smooth surface.
const float kSmoothCosine = 0.94f;
// Faces of a many-sided side or of a low-poly sphere turned from each other
// by more than this (about 2.5 degrees): a triangle laid over the edge
// between them, its corners on the two faces, cuts under it. An edge is only
// split there when its middle lies off the inputs as well, which a dense
// mesh's gentle turns never give.
const float kFacetCosine = 0.999f;
// Split positions closer than this fraction to an end of the edge are not
// split: that end is moved onto the sharp edge instead, when it may move.
const float kMinSplitFraction = 0.1f;
// Nor closer than this, where that end may not be moved.
const float kMinNeedleFraction = 0.02f;
const int kMaxPasses = 8;
// Normals of one plane, up to rounding.
const float kSamePlaneCosine = 0.9999f;
// Faces meeting at more than about 60 degrees: a box's edge, a cap's rim.
const float kSharpCosine = 0.5f;
// Neighbouring triangles whose normals meet at more than about 143 degrees
// lie back to back: a fold.
const float kFoldCosine = -0.8f;
// Faces turned from each other by less than about 37 degrees: the faces of a
// many-sided side next to each other.
const float kMatchCosine = 0.8f;
// Faces of a low-poly sphere turned from each other by more than about 10
// degrees (an 80-triangle icosphere's by 18-22), not the many narrow faces
// of a dense side.
const float kCoarseFacetCosine = 0.985f;

// The nearest point of the inputs to a position, with the normal of the input
// triangle it lies on.
struct InputSample
{
    bool bFound = false;
    float fDistance = 0.0f;
    Vector3f vNormal = Vector3f::ZERO;
    Vector3f vNearest = Vector3f::ZERO;
    int nInput = 0;  // 0: the target, 1: the tool
    unsigned nTriangle = IMesh::InvalidID;  // the input triangle it lies on
};

class InputSurfaces
{
public:
    InputSurfaces(IMeshOctree* pTargetOctree, const VFTriangleMesh* pTargetMesh, IMeshOctree* pToolOctree,
                  const VFTriangleMesh* pToolMesh)
        : m_Inputs{{pTargetOctree, pTargetMesh}, {pToolOctree, pToolMesh}}
    {
    }

    // The nearest input point when it lies closer than fWithin; not found
    // when no input comes that near. The tests below ask only whether a
    // point is on the inputs or clearly off them, so a search bounded well
    // beyond their tolerance decides alike and passes over the far input.
    InputSample Sample(const Vector3f& p, float fWithin) const
    {
        InputSample best;
        for (int i = 0; i < 2; ++i) {
            const InputSample one = SampleOne(i, p, fWithin);
            if (one.bFound && (!best.bFound || one.fDistance < best.fDistance)) {
                best = one;
            }
        }
        return best;
    }

    // The same of one input alone.
    InputSample SampleOne(int nInput, const Vector3f& p, float fWithin) const
    {
        InputSample one;
        const auto& input = m_Inputs[nInput];
        Vector3f q;
        unsigned tID = IMesh::InvalidID;
        if (input.first == nullptr || !input.first->FindNearestPointWithin(p, fWithin, q, tID) ||
            !input.second->IsTriangle(tID)) {
            return one;
        }
        one.bFound = true;
        one.fDistance = (q - p).Length();
        one.vNearest = q;
        one.vNormal = input.second->GetTriNormal(tID);
        one.nInput = nInput;
        one.nTriangle = tID;
        return one;
    }

    // The planes of input nInput's triangles passing within fWithin of p,
    // each once (normals of one plane up to rounding count once): those of
    // the nearest triangle and of the triangles sharing a corner with it.
    void PlanesThrough(int nInput, const Vector3f& p, float fWithin, std::vector<Vector3f>& vNormals) const
    {
        PlanesAround(SampleOne(nInput, p, fWithin), p, fWithin, vNormals);
    }

    // The same of the input of a sample of p taken within fWithin.
    void PlanesAround(const InputSample& sample, const Vector3f& p, float fWithin, std::vector<Vector3f>& vNormals) const
    {
        vNormals.clear();
        const VFTriangleMesh* pMesh = m_Inputs[sample.nInput].second;
        // A triangle met again around another corner decides as it did, and
        // one whose plane is listed already adds nothing: neither is measured.
        thread_local std::vector<unsigned> vSeen;
        vSeen.clear();
        ForTrianglesAround(sample, [&](unsigned t) {
            if (std::find(vSeen.begin(), vSeen.end(), t) != vSeen.end()) {
                return;
            }
            vSeen.push_back(t);
            const Vector3f n = pMesh->GetTriNormal(t);
            if (std::any_of(vNormals.begin(), vNormals.end(),
                            [&](const Vector3f& m) { return m.Dot(n) > kSamePlaneCosine; })) {
                return;
            }
            Vector3f c[3];
            pMesh->GetTriVertices(t, c);
            Wm4::DistVector3Triangle3f dist(p, Wm4::Triangle3f(c[0], c[1], c[2]));
            if (dist.Get() <= fWithin) {
                vNormals.push_back(n);
            }
        });
    }

    // The faces of the input triangles sharing a corner with the sample's
    // triangle: a normal and a point of each.
    void FacesAround(const InputSample& sample, std::vector<std::pair<Vector3f, Vector3f>>& vFaces) const
    {
        vFaces.clear();
        const VFTriangleMesh* pMesh = m_Inputs[sample.nInput].second;
        ForTrianglesAround(sample, [&](unsigned t) {
            Vector3f q;
            pMesh->GetVertex(pMesh->GetTriangleVertexIDs(t)[0], q);
            vFaces.emplace_back(pMesh->GetTriNormal(t), q);
        });
    }

    // The point of a sharp edge of the input (its two faces meeting at more
    // than the smooth angle) that passes nearest to the segment a-b within
    // fWithin of it, with the segment's parameter of that nearest approach.
    // A polygon of sharp edges (a many-sided cap's rim) is crossed where it
    // is, whichever of its faces the segment's ends lie on.
    // With a plane (pPlaneNormal through vPlanePoint: the other input's face
    // along the seam), the points where the sharp edges pass through that
    // plane are taken instead, the points of the crossing curve.
    // With bFacetEdges, an edge between faces of a low-poly sphere turned
    // by less than the smooth angle (but more than a dense side's) counts
    // too where one of its faces is the face of an end.
    bool NearestSharpEdgePoint(int nInput, const Vector3f& a, const Vector3f& b, const Vector3f& na,
                               const Vector3f& nb, float fWithin, Vector3f& vPoint, float& fSegmentT,
                               const Vector3f* pPlaneNormal = nullptr, const Vector3f& vPlanePoint = Vector3f::ZERO,
                               bool bFacetEdges = false) const
    {
        const auto& input = m_Inputs[nInput];
        if (input.first == nullptr || input.second == nullptr) {
            return false;
        }
        const VFTriangleMesh& mesh = *input.second;
        Wm4::AxisAlignedBox3f box(std::min(a[0], b[0]) - fWithin, std::max(a[0], b[0]) + fWithin,
                                  std::min(a[1], b[1]) - fWithin, std::max(a[1], b[1]) + fWithin,
                                  std::min(a[2], b[2]) - fWithin, std::max(a[2], b[2]) + fWithin);
        std::vector<unsigned> vNear;
        input.first->CollectTrianglesInBox(box, vNear);
        const Wm4::Vector3d da(a[0], a[1], a[2]), u(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
        const double uu = u.Dot(u);
        if (!(uu > 0.0)) {
            return false;
        }
        double dBest = (double)fWithin;
        bool bFound = false;
        std::vector<unsigned> vEdgeTris;
        for (unsigned t : vNear) {
            if (!mesh.IsTriangle(t)) {
                continue;
            }
            unsigned nEdges[3];
            if (!mesh.GetTriEdges(t, nEdges)) {
                continue;
            }
            for (unsigned eID : nEdges) {
                mesh.GetEdgeTriangles(eID, vEdgeTris);
                vEdgeTris.erase(std::remove(vEdgeTris.begin(), vEdgeTris.end(), IMesh::InvalidID), vEdgeTris.end());
                // Each edge once: from its lower triangle.
                if (vEdgeTris.size() != 2 || std::min(vEdgeTris[0], vEdgeTris[1]) != t) {
                    continue;
                }
                const Vector3f n0 = mesh.GetTriNormal(vEdgeTris[0]), n1 = mesh.GetTriNormal(vEdgeTris[1]);
                // Sharp, and between faces turned about as those of the ends
                // (one each): not another edge of the input nearby.
                const bool bBordersEnd = bFacetEdges && std::fabs(n0.Dot(n1)) <= kCoarseFacetCosine &&
                                         std::max({n0.Dot(na), n1.Dot(na), n0.Dot(nb), n1.Dot(nb)}) > kSamePlaneCosine;
                if ((std::fabs(n0.Dot(n1)) > kSmoothCosine && !bBordersEnd) ||
                    (pPlaneNormal == nullptr && !((n0.Dot(na) > kMatchCosine && n1.Dot(nb) > kMatchCosine) ||
                      (n1.Dot(na) > kMatchCosine && n0.Dot(nb) > kMatchCosine)))) {
                    continue;
                }
                Vector3f e[2];
                mesh.GetEdgeVertices(eID, e);
                const Wm4::Vector3d p(e[0][0], e[0][1], e[0][2]),
                    w(e[1][0] - e[0][0], e[1][1] - e[0][1], e[1][2] - e[0][2]);
                const double ww = w.Dot(w), uw = u.Dot(w);
                const Wm4::Vector3d r = da - p;
                const double ur = u.Dot(r), wr = w.Dot(r);
                const double fDen = uu * ww - uw * uw;
                if (!(ww > 0.0) || !(fDen > 1e-9 * uu * ww)) {
                    continue;
                }
                // Nearest approach of the two lines, then clamped to the
                // input edge (the segment's parameter follows); or where the
                // input edge passes through the plane.
                double sT = (uw * wr - ww * ur) / fDen;
                double rT = (uu * wr - uw * ur) / fDen;
                if (pPlaneNormal != nullptr) {
                    const Wm4::Vector3d n((*pPlaneNormal)[0], (*pPlaneNormal)[1], (*pPlaneNormal)[2]);
                    const Wm4::Vector3d c(vPlanePoint[0], vPlanePoint[1], vPlanePoint[2]);
                    const double nw = n.Dot(w);
                    if (!(std::fabs(nw) > 1e-9 * std::sqrt(ww))) {
                        continue;
                    }
                    rT = n.Dot(c - p) / nw;
                    if (rT < 0.0 || rT > 1.0) {
                        continue;
                    }
                    sT = (uw * rT - ur) / uu;
                } else if (rT < 0.0 || rT > 1.0) {
                    rT = std::min(1.0, std::max(0.0, rT));
                    sT = (uw * rT - ur) / uu;
                }
                // Not at an end: an end lying on a sharp edge is no split.
                if (sT < kMinNeedleFraction || sT > 1.0 - kMinNeedleFraction) {
                    continue;
                }
                const Wm4::Vector3d q = p + w * rT;
                const double d = (da + u * sT - q).Length();
                if (d < dBest) {
                    dBest = d;
                    bFound = true;
                    vPoint = Vector3f((float)q[0], (float)q[1], (float)q[2]);
                    fSegmentT = (float)sT;
                }
            }
        }
        return bFound;
    }

private:
    // Calls visit(t) for each triangle of the sample's input that shares a
    // corner with the sample's triangle (those around each corner in turn,
    // a triangle once for each of those corners it has).
    template <class Visit>
    void ForTrianglesAround(const InputSample& sample, Visit visit) const
    {
        const VFTriangleMesh* pMesh = m_Inputs[sample.nInput].second;
        if (!sample.bFound || pMesh == nullptr || !pMesh->IsTriangle(sample.nTriangle)) {
            return;
        }
        const unsigned* pTri = pMesh->GetTriangleVertexIDs(sample.nTriangle);
        thread_local std::vector<unsigned> vTris;
        for (int j = 0; j < 3; ++j) {
            pMesh->GetVertexTriangles(pTri[j], vTris, false);
            for (unsigned t : vTris) {
                if (pMesh->IsTriangle(t)) {
                    visit(t);
                }
            }
        }
    }

    std::pair<IMeshOctree*, const VFTriangleMesh*> m_Inputs[2];
};

// The inputs' crossing curve, its segments looked up by cells of the reach
// (filed by Index, before the first look-up): the nearest point of the
// curve to a point within the reach of it.
class CrossingCurve
{
public:
    CrossingCurve(const std::vector<Wm4::Segment3f>& vSegments, float fReach) : m_vSegments(vSegments), m_fReach(fReach)
    {
    }

    void Index()
    {
        const std::vector<Wm4::Segment3f>& vSegments = m_vSegments;
        for (size_t i = 0; i < vSegments.size(); ++i) {
            const Wm4::Segment3f& seg = vSegments[i];
            const Vector3f a = seg.Origin - seg.Direction * seg.Extent, b = seg.Origin + seg.Direction * seg.Extent;
            long long lo[3], hi[3];
            for (int k = 0; k < 3; ++k) {
                lo[k] = Cell(std::min(a[k], b[k]));
                hi[k] = Cell(std::max(a[k], b[k]));
            }
            if ((hi[0] - lo[0] + 1) * (hi[1] - lo[1] + 1) * (hi[2] - lo[2] + 1) > 64) {
                m_vLong.push_back(i);
                continue;
            }
            for (long long x = lo[0]; x <= hi[0]; ++x) {
                for (long long y = lo[1]; y <= hi[1]; ++y) {
                    for (long long z = lo[2]; z <= hi[2]; ++z) {
                        m_vCells.push_back({{x, y, z}, i});
                    }
                }
            }
        }
        std::sort(m_vCells.begin(), m_vCells.end());
    }

    bool Nearest(const Vector3f& p, Vector3f& vNearest) const
    {
        float fBest = m_fReach * m_fReach;
        bool bFound = false;
        auto test = [&](size_t i) {
            Wm4::DistVector3Segment3f dist(p, m_vSegments[i]);
            const float d = dist.GetSquared();
            if (d <= fBest) {
                fBest = d;
                vNearest = dist.GetClosestPoint1();
                bFound = true;
            }
        };
        const long long c[3] = {Cell(p[0]), Cell(p[1]), Cell(p[2])};
        for (long long x = c[0] - 1; x <= c[0] + 1; ++x) {
            for (long long y = c[1] - 1; y <= c[1] + 1; ++y) {
                for (long long z = c[2] - 1; z <= c[2] + 1; ++z) {
                    ForSegmentsIn({x, y, z}, test);
                }
            }
        }
        for (size_t i : m_vLong) {
            test(i);
        }
        return bFound;
    }

    // The curve's bend between seam points c and d: of the segments' ends
    // lying between them (along c-d, not next to either, and within 0.7 of
    // its length of the line c-d), the one farthest from that line; false
    // when there is none.
    bool FarthestBetween(const Vector3f& c, const Vector3f& d, Vector3f& vBend, float& fOff) const
    {
        const Vector3f u = d - c;
        const float uu = u.Dot(u);
        if (!(uu > 0.0f)) {
            return false;
        }
        long long lo[3], hi[3];
        long long nCells = 1;
        for (int k = 0; k < 3; ++k) {
            lo[k] = Cell(std::min(c[k], d[k]) - m_fReach);
            hi[k] = Cell(std::max(c[k], d[k]) + m_fReach);
            nCells *= hi[k] - lo[k] + 1;
        }
        bool bFound = false;
        fOff = 0.0f;
        auto test = [&](size_t i) {
            const Wm4::Segment3f& seg = m_vSegments[i];
            for (const Vector3f& q : {seg.Origin - seg.Direction * seg.Extent, seg.Origin + seg.Direction * seg.Extent}) {
                const float t = (q - c).Dot(u) / uu;
                if (!(t > 0.05f && t < 0.95f)) {
                    continue;
                }
                const float f = (q - (c + u * t)).Length();
                if (f > fOff && f * f <= 0.5f * uu) {
                    fOff = f;
                    vBend = q;
                    bFound = true;
                }
            }
        };
        if (nCells > 32768) {
            for (size_t i = 0; i < m_vSegments.size(); ++i) {
                test(i);
            }
            return bFound;
        }
        for (long long x = lo[0]; x <= hi[0]; ++x) {
            for (long long y = lo[1]; y <= hi[1]; ++y) {
                for (long long z = lo[2]; z <= hi[2]; ++z) {
                    ForSegmentsIn({x, y, z}, test);
                }
            }
        }
        for (size_t i : m_vLong) {
            test(i);
        }
        return bFound;
    }

private:
    long long Cell(float x) const { return (long long)std::floor(x / m_fReach); }

    // test(i) for the segments i of the cell, ascending.
    template <class Test>
    void ForSegmentsIn(const std::array<long long, 3>& cell, Test& test) const
    {
        auto it = std::lower_bound(m_vCells.begin(), m_vCells.end(), cell,
                                   [](const std::pair<std::array<long long, 3>, size_t>& e,
                                      const std::array<long long, 3>& c) { return e.first < c; });
        for (; it != m_vCells.end() && it->first == cell; ++it) {
            test(it->second);
        }
    }

    const std::vector<Wm4::Segment3f>& m_vSegments;
    float m_fReach;
    // The short segments by the cells they touch: (cell, segment), sorted.
    std::vector<std::pair<std::array<long long, 3>, size_t>> m_vCells;
    std::vector<size_t> m_vLong;
};

Vector3f TriangleNormal(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return (b - a).Cross(c - a);
}

// Whether two triangles with these (unnormalized) normals, side by side, lie
// back to back.
bool BackToBack(const Vector3f& n1, const Vector3f& n2)
{
    const float l = n1.Length() * n2.Length();
    return l > 0.0f && n1.Dot(n2) < kFoldCosine * l;
}

// The point where three planes (each a normal and a point on it) meet; false
// when two of them are (nearly) parallel.
bool PlanesMeet(const Vector3f& n1, const Vector3f& q1, const Vector3f& n2, const Vector3f& q2, const Vector3f& n3,
                const Vector3f& q3, Vector3f& vPoint)
{
    const Vector3f c23 = n2.Cross(n3), c31 = n3.Cross(n1), c12 = n1.Cross(n2);
    const float fDet = n1.Dot(c23);
    if (!(std::fabs(fDet) > 1e-3f)) {
        return false;
    }
    vPoint = (c23 * n1.Dot(q1) + c31 * n2.Dot(q2) + c12 * n3.Dot(q3)) / fDet;
    return std::isfinite(vPoint[0]) && std::isfinite(vPoint[1]) && std::isfinite(vPoint[2]);
}

// The point of the line where the planes (n1, through q1) and (n2, through
// q2) meet that lies nearest to p; false when the planes are (nearly)
// parallel.
bool NearestLinePoint(const Vector3f& n1, const Vector3f& q1, const Vector3f& n2, const Vector3f& q2,
                      const Vector3f& p, Vector3f& vLine)
{
    const float c = n1.Dot(n2);
    const float fDet = 1.0f - c * c;
    if (fDet < 1e-6f) {
        return false;
    }
    const float r1 = n1.Dot(q1 - p), r2 = n2.Dot(q2 - p);
    vLine = p + n1 * ((r1 - c * r2) / fDet) + n2 * ((r2 - c * r1) / fDet);
    return std::isfinite(vLine[0]) && std::isfinite(vLine[1]) && std::isfinite(vLine[2]);
}

// The point of the line where the planes (n1, through q1) and (n2, through
// q2) meet that lies nearest to the segment a-b, and the segment's parameter
// of that nearest approach. False when the planes or the segment and the line
// are (nearly) parallel.
bool NearestCreasePoint(const Vector3f& n1, const Vector3f& q1, const Vector3f& n2, const Vector3f& q2,
                        const Vector3f& a, const Vector3f& b, Vector3f& vCrease, float& fSegmentT)
{
    const Vector3f m = (a + b) * 0.5f;
    const float c = n1.Dot(n2);
    const float fDet = 1.0f - c * c;
    if (fDet < 1e-6f) {
        return false;
    }
    // The line point nearest to m: m + alpha n1 + beta n2 on both planes.
    const float r1 = n1.Dot(q1 - m), r2 = n2.Dot(q2 - m);
    const float fAlpha = (r1 - c * r2) / fDet, fBeta = (r2 - c * r1) / fDet;
    const Vector3f x0 = m + n1 * fAlpha + n2 * fBeta;
    Vector3f d = n1.Cross(n2);
    d.Normalize();

    // Nearest approach of a + s u and x0 + r d.
    const Vector3f u = b - a, w = a - x0;
    const float uu = u.Dot(u), ud = u.Dot(d), uw = u.Dot(w), dw = d.Dot(w);
    const float fDen = uu - ud * ud;
    if (!(fDen > 1e-6f * uu)) {
        return false;
    }
    fSegmentT = (ud * dw - uw) / fDen;
    const float r = (uu * dw - ud * uw) / fDen;
    vCrease = x0 + d * r;
    return std::isfinite(fSegmentT) && std::isfinite(r);
}

}  // namespace

bool MeshBoolean::SplitWorkingEdge(unsigned a, unsigned b, float s, const Wm4::Vector3f& vPosition,
                                   bool bAllowBoundary, MeshChangeTracker* pTracker,
                                   VFTriangleMesh::EdgeSplitInfo& info)
{
    VFTriangleMesh& mesh = m_TargetMesh;
    const unsigned eID = mesh.FindEdge(a, b);
    if (eID == IMesh::InvalidID) {
        return false;
    }
    std::vector<unsigned> vEdgeTris;
    mesh.GetEdgeTriangles(eID, vEdgeTris);
    vEdgeTris.erase(std::remove(vEdgeTris.begin(), vEdgeTris.end(), IMesh::InvalidID), vEdgeTris.end());
    if (vEdgeTris.empty() || vEdgeTris.size() > 2) {
        return false;
    }

    // The UV corners of a and b in every layer triangle at the edge, read
    // before the split, so that the layers' new corners can be placed at s.
    struct LayerEdge
    {
        int nCount = 0;
        unsigned uvEdges[2] = {IMesh::InvalidID, IMesh::InvalidID};
        std::map<unsigned, std::pair<unsigned, unsigned>> corners;  // base triangle -> UV ids of a, b
    };
    std::vector<LayerEdge> vLayers(m_TargetUVLayers.size());
    for (size_t k = 0; k < m_TargetUVLayers.size(); ++k) {
        const UVLayerMesh& layer = m_TargetUVLayers[k];
        vLayers[k].nCount = layer.GetUVEdges(vEdgeTris[0], vEdgeTris.size() > 1 ? vEdgeTris[1] : IMesh::InvalidID, a,
                                             b, vLayers[k].uvEdges);
        for (unsigned t : vEdgeTris) {
            if (!layer.IsTriangle(t)) {
                continue;
            }
            const unsigned* pTri = mesh.GetTriangleVertexIDs(t);
            const unsigned* pUV = layer.GetTriangle(t);
            std::pair<unsigned, unsigned> uv(IMesh::InvalidID, IMesh::InvalidID);
            for (int j = 0; j < 3; ++j) {
                uv.first = pTri[j] == a ? pUV[j] : uv.first;
                uv.second = pTri[j] == b ? pUV[j] : uv.second;
            }
            vLayers[k].corners[t] = uv;
        }
    }

    if (pTracker != nullptr) {
        for (unsigned t : vEdgeTris) {
            pTracker->MarkTriangleModified(t);
        }
    }
    if (!mesh.SplitEdge(eID, &info, bAllowBoundary)) {
        return false;
    }
    Wm4::Vector3f vMidpoint, vNormal;
    mesh.GetVertex(info.newV, vMidpoint, &vNormal);
    mesh.SetVertex(info.newV, vPosition, &vNormal);
    for (size_t k = 0; k < m_TargetUVLayers.size(); ++k) {
        UVLayerMesh& layer = m_TargetUVLayers[k];
        layer.SplitEdge(info, vLayers[k].nCount, vLayers[k].uvEdges, nullptr);
        for (size_t i = 0; i < info.origT.size(); ++i) {
            auto it = vLayers[k].corners.find(info.origT[i]);
            if (it == vLayers[k].corners.end() || it->second.first == IMesh::InvalidID ||
                it->second.second == IMesh::InvalidID) {
                continue;
            }
            Wm4::Vector3f uvA, uvB;
            layer.GetVertex(it->second.first, uvA);
            layer.GetVertex(it->second.second, uvB);
            const Wm4::Vector3f uvNew = uvA + (uvB - uvA) * s;
            for (unsigned t : {info.origT[i], i < info.newT.size() ? info.newT[i] : IMesh::InvalidID}) {
                if (t == IMesh::InvalidID || !layer.IsTriangle(t) || !mesh.IsTriangle(t)) {
                    continue;
                }
                const unsigned* pTri = mesh.GetTriangleVertexIDs(t);
                const unsigned* pUV = layer.GetTriangle(t);
                for (int j = 0; j < 3; ++j) {
                    if (pTri[j] == info.newV) {
                        layer.SetVertex(pUV[j], uvNew);
                    }
                }
            }
        }
    }
    return true;
}

namespace {

// Ids walked in runs of this many, and the number of runs over [0, nCount).
const size_t kIdRun = 4096;

size_t IdRuns(size_t nCount)
{
    return (nCount + kIdRun - 1) / kIdRun;
}

// Calls chunk(nFirst, nEnd, k) for the k-th run of ids [nFirst, nEnd) of
// [0, nCount): on the workers when there are any, else one after the
// other. What each run finds, kept by k and joined in order, is what one
// walk over the ids in turn finds.
void ForIdRuns(size_t nCount, IParallelJobManager* pJobs, const std::function<void(size_t, size_t, size_t)>& chunk)
{
    const size_t nRuns = IdRuns(nCount);
    const std::function<void(size_t)> take = [&](size_t k) {
        chunk(k * kIdRun, std::min(nCount, (k + 1) * kIdRun), k);
    };
    if (pJobs == nullptr || nRuns < 2) {
        for (size_t k = 0; k < nRuns; ++k) {
            take(k);
        }
        return;
    }
    BooleanTakenRunsJob job(nRuns, 1, take);
    pJobs->RunJob(&job, nullptr);
}

// The lists of the runs joined in order.
std::vector<unsigned> JoinRuns(std::vector<std::vector<unsigned>>& vRuns)
{
    size_t n = 0;
    for (const auto& v : vRuns) {
        n += v.size();
    }
    std::vector<unsigned> vAll;
    vAll.reserve(n);
    for (auto& v : vRuns) {
        vAll.insert(vAll.end(), v.begin(), v.end());
        std::vector<unsigned>().swap(v);
    }
    return vAll;
}

// Sorts the keys ascending with equal keys next to each other: a radix sort
// by 11-bit digits from the lowest, passing over the digits no key has, for
// the long lists of ids the crease step sorts in every pass (a comparison
// sort spent a fifth of the step on them); a short list by comparison.
template <class Key>
void SortKeys(std::vector<Key>& vKeys)
{
    if (vKeys.size() < 1024) {
        std::sort(vKeys.begin(), vKeys.end());
        return;
    }
    constexpr int kDigitBits = 11;
    constexpr size_t kBuckets = size_t(1) << kDigitBits;
    Key nBits = 0;
    for (Key k : vKeys) {
        nBits |= k;
    }
    std::vector<Key> vOther(vKeys.size());
    std::vector<size_t> vStart(kBuckets);
    for (int nShift = 0; nShift < int(8 * sizeof(Key)) && (nBits >> nShift) != 0; nShift += kDigitBits) {
        if (((nBits >> nShift) & Key(kBuckets - 1)) == 0) {
            continue;
        }
        std::fill(vStart.begin(), vStart.end(), size_t(0));
        for (Key k : vKeys) {
            ++vStart[size_t((k >> nShift) & Key(kBuckets - 1))];
        }
        size_t nAt = 0;
        for (size_t& n : vStart) {
            const size_t nCount = n;
            n = nAt;
            nAt += nCount;
        }
        for (Key k : vKeys) {
            vOther[vStart[size_t((k >> nShift) & Key(kBuckets - 1))]++] = k;
        }
        vKeys.swap(vOther);
    }
}

// The ids ascending, each once.
void SortUnique(std::vector<unsigned>& vIds)
{
    SortKeys(vIds);
    vIds.erase(std::unique(vIds.begin(), vIds.end()), vIds.end());
}

// The pairs ascending (by first, then second), each once.
void SortUnique(std::vector<std::pair<unsigned, unsigned>>& vPairs)
{
    std::vector<uint64_t> vKeys(vPairs.size());
    for (size_t i = 0; i < vPairs.size(); ++i) {
        vKeys[i] = (uint64_t(vPairs[i].first) << 32) | vPairs[i].second;
    }
    SortKeys(vKeys);
    vKeys.erase(std::unique(vKeys.begin(), vKeys.end()), vKeys.end());
    vPairs.resize(vKeys.size());
    for (size_t i = 0; i < vKeys.size(); ++i) {
        vPairs[i] = {unsigned(vKeys[i] >> 32), unsigned(vKeys[i] & 0xffffffffu)};
    }
}

// The cells of a regular grid around the crease step's region that the
// region's triangles, those sharing a corner with them and a cell more on
// every side touch. A box within these cells meets no triangle that touches
// no marked cell, so the crossing tests of the step, whose boxes lie near the
// region, see every triangle they could cross in a tree over the triangles
// touching the marked cells alone.
class RegionCells
{
public:
    // The marked cells of the region; false when there is no grid to make
    // (an empty or flat region). The walks over the mesh's triangles run on
    // the workers when there are any.
    bool Mark(const VFTriangleMesh& mesh, const std::vector<unsigned>& vRegion, IParallelJobManager* pJobs)
    {
        m_Marked.clear();
        const unsigned nMaxV = mesh.GetMaxVertexID();
        std::vector<char> inRegion(nMaxV, 0);
        for (unsigned t : vRegion) {
            if (mesh.IsTriangle(t)) {
                const unsigned* pTri = mesh.GetTriangleVertexIDs(t);
                inRegion[pTri[0]] = inRegion[pTri[1]] = inRegion[pTri[2]] = 1;
            }
        }
        // The triangles sharing a corner with the region, the region's own
        // among them, and their box.
        const size_t nMaxT = mesh.GetMaxTriangleID();
        std::vector<std::vector<unsigned>> vNearRuns(IdRuns(nMaxT));
        std::vector<Box> vRunBoxes(vNearRuns.size());
        ForIdRuns(nMaxT, pJobs, [&](size_t nFirst, size_t nEnd, size_t k) {
            for (unsigned t = unsigned(nFirst); t < nEnd; ++t) {
                if (!mesh.IsTriangle(t)) {
                    continue;
                }
                const unsigned* pTri = mesh.GetTriangleVertexIDs(t);
                if (inRegion[pTri[0]] != 0 || inRegion[pTri[1]] != 0 || inRegion[pTri[2]] != 0) {
                    vNearRuns[k].push_back(t);
                    vRunBoxes[k].Grow(TriangleBox(mesh, t));
                }
            }
        });
        const std::vector<unsigned> vNear = JoinRuns(vNearRuns);
        Box box;
        for (const Box& b : vRunBoxes) {
            box.Grow(b);
        }
        if (vNear.empty()) {
            return false;
        }
        float fExtent = 0.0f;
        for (int k = 0; k < 3; ++k) {
            fExtent = std::max(fExtent, box.vMax[k] - box.vMin[k]);
        }
        m_fCell = fExtent / float(kCellsAcross);
        if (!(m_fCell > 0.0f) || !std::isfinite(m_fCell)) {
            return false;
        }
        for (int k = 0; k < 3; ++k) {
            m_vOrigin[k] = box.vMin[k] - 2.0f * m_fCell;
            m_nCells[k] = 1 + static_cast<int>((box.vMax[k] + 2.0f * m_fCell - m_vOrigin[k]) / m_fCell);
            m_nCells[k] = std::min(std::max(m_nCells[k], 1), kCellsAcross + 6);
        }
        const size_t nGrid = size_t(m_nCells[0]) * m_nCells[1] * m_nCells[2];
        m_Marked.assign(nGrid, false);
        // Large triangles beside a small region (a coarse input's faces) would
        // mark much of the grid, cell by cell: then the grid is given up.
        size_t nVisits = 0;
        for (unsigned t : vNear) {
            int lo[3], hi[3];
            CellRange(TriangleBox(mesh, t), lo, hi);
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::max(lo[k] - 1, 0);
                hi[k] = std::min(hi[k] + 1, m_nCells[k] - 1);
            }
            nVisits += RangeCells(lo, hi);
            if (nVisits > kMaxVisitsPerCell * nGrid) {
                m_Marked.clear();
                return false;
            }
            // Each row of cells at once (a fill of whole words of the bits).
            for (int z = lo[2]; z <= hi[2] && lo[0] <= hi[0]; ++z) {
                for (int y = lo[1]; y <= hi[1]; ++y) {
                    const auto row = m_Marked.begin() + std::ptrdiff_t(Index(0, y, z));
                    std::fill(row + lo[0], row + (hi[0] + 1), true);
                }
            }
        }
        return true;
    }

    // The live triangles of the mesh that touch a marked cell, ascending
    // (looked at on the workers when there are any).
    std::vector<unsigned> Triangles(const VFTriangleMesh& mesh, IParallelJobManager* pJobs) const
    {
        const size_t nMaxT = mesh.GetMaxTriangleID();
        std::vector<std::vector<unsigned>> vRuns(IdRuns(nMaxT));
        ForIdRuns(nMaxT, pJobs, [&](size_t nFirst, size_t nEnd, size_t k) {
            for (unsigned t = unsigned(nFirst); t < nEnd; ++t) {
                if (!mesh.IsTriangle(t)) {
                    continue;
                }
                int lo[3], hi[3];
                CellRange(TriangleBox(mesh, t), lo, hi);
                // A triangle over many cells is taken without looking at
                // them: a triangle too many costs a test, never an answer.
                if (RangeCells(lo, hi) > kMaxCellsLookedAt || AnyMarked(lo, hi)) {
                    vRuns[k].push_back(t);
                }
            }
        });
        return JoinRuns(vRuns);
    }

    // Whether every cell the box touches is marked.
    bool Covers(const Vector3f& vMin, const Vector3f& vMax) const
    {
        int lo[3], hi[3];
        CellRange(Box{vMin, vMax}, lo, hi);
        for (int k = 0; k < 3; ++k) {
            if (lo[k] < 0 || hi[k] >= m_nCells[k] || lo[k] > hi[k]) {
                return false;
            }
        }
        for (int z = lo[2]; z <= hi[2]; ++z) {
            for (int y = lo[1]; y <= hi[1]; ++y) {
                for (int x = lo[0]; x <= hi[0]; ++x) {
                    if (!m_Marked[Index(x, y, z)]) {
                        return false;
                    }
                }
            }
        }
        return true;
    }

private:
    struct Box
    {
        Vector3f vMin = Vector3f(FLT_MAX, FLT_MAX, FLT_MAX);
        Vector3f vMax = Vector3f(-FLT_MAX, -FLT_MAX, -FLT_MAX);
        void Grow(const Box& other)
        {
            for (int k = 0; k < 3; ++k) {
                vMin[k] = std::min(vMin[k], other.vMin[k]);
                vMax[k] = std::max(vMax[k], other.vMax[k]);
            }
        }
    };

    static Box TriangleBox(const VFTriangleMesh& mesh, unsigned t)
    {
        const unsigned* pTri = mesh.GetTriangleVertexIDs(t);
        Box box;
        for (int j = 0; j < 3; ++j) {
            Vector3f p;
            mesh.GetVertex(pTri[j], p);
            for (int k = 0; k < 3; ++k) {
                box.vMin[k] = std::min(box.vMin[k], p[k]);
                box.vMax[k] = std::max(box.vMax[k], p[k]);
            }
        }
        return box;
    }

    // The cell of a coordinate along axis k, clamped a cell beyond the grid
    // on either side (so that far and non-finite values stay outside it).
    // Rounding keeps the order of coordinates, so that two boxes that meet
    // touch a common cell.
    int Cell(float x, int k) const
    {
        const float c = std::floor((x - m_vOrigin[k]) / m_fCell);
        if (!(c >= 0.0f)) {
            return c < 0.0f ? -1 : m_nCells[k];
        }
        return c >= float(m_nCells[k]) ? m_nCells[k] : static_cast<int>(c);
    }

    void CellRange(const Box& box, int lo[3], int hi[3]) const
    {
        for (int k = 0; k < 3; ++k) {
            lo[k] = Cell(box.vMin[k], k);
            hi[k] = Cell(box.vMax[k], k);
        }
    }

    bool AnyMarked(int lo[3], int hi[3]) const
    {
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::max(lo[k], 0);
            hi[k] = std::min(hi[k], m_nCells[k] - 1);
            if (lo[k] > hi[k]) {
                return false;
            }
        }
        for (int z = lo[2]; z <= hi[2]; ++z) {
            for (int y = lo[1]; y <= hi[1]; ++y) {
                for (int x = lo[0]; x <= hi[0]; ++x) {
                    if (m_Marked[Index(x, y, z)]) {
                        return true;
                    }
                }
            }
        }
        return false;
    }

    // The number of cells of the range (clamped to the grid).
    size_t RangeCells(const int lo[3], const int hi[3]) const
    {
        size_t n = 1;
        for (int k = 0; k < 3; ++k) {
            const int a = std::max(lo[k], 0), b = std::min(hi[k], m_nCells[k] - 1);
            if (a > b) {
                return 0;
            }
            n *= size_t(b - a + 1);
        }
        return n;
    }

    size_t Index(int x, int y, int z) const { return (size_t(z) * m_nCells[1] + y) * m_nCells[0] + x; }

    // Cells across the region's longest side.
    static constexpr int kCellsAcross = 256;
    // The marking's budget, in visits per cell of the grid.
    static constexpr size_t kMaxVisitsPerCell = 2;
    // A triangle over more cells than this is filed unlooked.
    static constexpr size_t kMaxCellsLookedAt = 64;

    Vector3f m_vOrigin = Vector3f::ZERO;
    float m_fCell = 0.0f;
    int m_nCells[3] = {0, 0, 0};
    std::vector<bool> m_Marked;
};

// The crease step over a region of the welded result: the splits and moves
// described at the top of this file, pass after pass until none is made.
// Each vertex's input samples are taken once and kept until it moves.
class CreaseRestorer
{
public:
    // Splits the result's edge a-b at parameter s (from a), the new vertex at
    // the position given; false when the edge could not be split.
    using SplitEdge =
        std::function<bool(unsigned a, unsigned b, float s, const Vector3f& vPosition, VFTriangleMesh::EdgeSplitInfo&)>;
    // Flips the result's edge (by id) to the other diagonal of its two
    // triangles; false when it could not be flipped.
    using FlipEdge = std::function<bool(unsigned eID)>;
    // Merges vertex vErase into its neighbour vKeep, which stays where it is;
    // false, changing nothing, when the two may not be merged.
    using MergeVertex = std::function<bool(unsigned vErase, unsigned vKeep)>;
    // Whether the user cancelled; asked once per unit of work.
    using Cancelled = std::function<bool()>;

    CreaseRestorer(VFTriangleMesh& mesh, const InputSurfaces& inputs, float L, int nOperation,
                   const std::vector<Wm4::Segment3f>* pCrossingCurve, MeshChangeTracker* pTracker, SplitEdge split,
                   FlipEdge flip, MergeVertex merge, Cancelled cancelled, int nVerbosity,
                   IParallelJobManager* pJobManager)
        : m_Mesh(mesh),
          m_Inputs(inputs),
          // Band vertices sit on the inputs up to rounding; a corner-cutting
          // edge's middle lies well off them.
          m_fOnSurface(1e-3f * L),
          m_fOffSurface(5e-3f * L),
          // The search bounds: twice each tolerance, far above the rounding
          // of the distance taken from the found point.
          m_fOnSearch(2.0f * m_fOnSurface),
          m_fOffSearch(2.0f * m_fOffSurface),
          // Seam vertices lie on one input and beside the other, within a
          // small share of the level's edge.
          m_fSeamSearch(5e-2f * L),
          m_fSeamOn(2e-2f * L),
          m_bToolInsideOut(nOperation == MeshBoolean::Difference),
          m_nOperation(nOperation),
          m_pTracker(pTracker),
          // Each change tried is counted (see m_nChanges).
          m_Split([this, split = std::move(split)](unsigned a, unsigned b, float s, const Vector3f& vPosition,
                                                   VFTriangleMesh::EdgeSplitInfo& info) {
              ++m_nChanges;
              return split(a, b, s, vPosition, info);
          }),
          m_Flip([this, flip = std::move(flip)](unsigned eID) {
              ++m_nChanges;
              return flip(eID);
          }),
          m_Merge([this, merge = std::move(merge)](unsigned vErase, unsigned vKeep) {
              ++m_nChanges;
              return merge(vErase, vKeep);
          }),
          m_Cancelled(std::move(cancelled)),
          m_nVerbosity(nVerbosity),
          m_pJobManager(pJobManager)
    {
        if (pCrossingCurve != nullptr && !pCrossingCurve->empty()) {
            m_pCurve = std::make_unique<CrossingCurve>(*pCrossingCurve, m_fSeamSearch);
        }
    }

    // The passes over the region; false when cancelled part way.
    bool Run(const std::vector<unsigned>& vRegion);
    // The vertices made or moved, whose normals are to be estimated again.
    const std::vector<unsigned>& ChangedVertices() const { return m_vNewVertices; }

private:
    // The point a split of edge a-b goes to, and what was learned of the
    // edge's ends on the way.
    struct CreasePoint
    {
        Vector3f vPoint = Vector3f::ZERO;
        float s = 0.0f;
        bool bOneInput = false;
        bool bSeamPlane = false;
        InputSample oa, ob;  // the ends' samples of the other input (one input only)
        // The ends on one input and the point on that input's sharp edge.
        bool bOnOwnEdge = false;
    };

    // Counts a unit of work every kWorkUnit tries; false once cancelled.
    bool Continue();
    void StartPass();
    int SnapSeamVertices();
    int SplitRegionEdges();
    int MoveCornersOfRegion();
    int MergeNeedlesIntoSeamCorners();

    InputSample Sample(unsigned v);
    void PrefetchSamples(const std::vector<unsigned>& vVertices);
    InputSample SampleOn(int nInput, unsigned v);
    CrossingCurve& Curve();
    void EnsureOctree();
    void BuildOctree(std::vector<unsigned>* pNear);
    void RunAhead(size_t nItems, const std::function<void(size_t)>& take);
    bool MayBeSeamCorner(unsigned v, const Vector3f& p, std::vector<Vector3f> vOn[2]) const;
    bool SeamVertexToSnap(const InputSample& s0, const InputSample& s1) const;
    bool MaySnapSeam(const Vector3f& p) const;
    void CollectInBox(const Wm4::AxisAlignedBox3f& box);
    void CollectNearby(const unsigned pTri[3], unsigned vMoved, const Vector3f& vTo, Wm4::Vector3d q[3]);
    bool CrossesOthers(unsigned t, unsigned vMoved, const Vector3f& vTo, unsigned vMergedInto = IMesh::InvalidID);
    bool MoveKeepsTrianglesUpright(unsigned v, const Vector3f& vTo);
    bool MoveFoldsNoNeighbour(unsigned v, const Vector3f& vTo);
    bool TryMove(unsigned v, const Vector3f& vTo);
    bool TrySnap(unsigned v, unsigned w, const InputSample& sv, const InputSample& sw);
    bool TrySplit(unsigned a, unsigned b);
    bool TryCrease(unsigned a, unsigned b, unsigned eID, const InputSample& sa, const InputSample& sb);
    bool IsSeamVertex(unsigned v) const;
    bool LiesWhereCutAway(int nInput, const Vector3f& p, float fReach) const;
    bool TakeCornerOfCutAway(const Vector3f& pa, const Vector3f& pb, const InputSample& sa, const InputSample& sb,
                             CreasePoint& c) const;
    bool TrySplitAtSeamBend(unsigned a, unsigned b, unsigned eID, const InputSample& sa, const InputSample& sb);
    bool TryFlipOntoCrease(unsigned a, unsigned b, unsigned eID, const InputSample& sa, const InputSample& sb);
    bool TryMergeOntoCrease(unsigned v, const InputSample& sv, const InputSample& sw);
    // Merged; not merged, as it would turn a triangle over, fold or cross;
    // or refused by the mesh (nothing changed either way but the first).
    enum class MergeOutcome { Merged, Unsound, Refused };
    MergeOutcome TryMergeInto(unsigned v, unsigned e);
    bool TrySplitAndFlipOntoCrease(unsigned a, unsigned b, const std::vector<unsigned>& vEdgeTris,
                                   const InputSample& sa, const InputSample& sb, const CreasePoint& c);
    bool TrySplitAndFlipAt(unsigned a, unsigned b, const std::vector<unsigned>& vEdgeTris, const InputSample& sa,
                           const InputSample& sb, const CreasePoint& c);
    bool LiesOnInputAsKept(unsigned t, int nInput);
    bool EdgeEnds(unsigned a, unsigned b, Vector3f& pa, Vector3f& pb, Vector3f& u, float& uu) const;
    bool FlipAndKeepTree(unsigned eID);
    bool LiesOnResult(unsigned t);
    bool TryFlipsOntoSeamCorner(unsigned a, unsigned b, unsigned eID, const CreasePoint& c);
    bool InnerEdgeTriangles(unsigned a, unsigned b, unsigned eID, std::vector<unsigned>& vEdgeTris) const;
    bool TryFlipThenSplit(unsigned a, unsigned b, const InputSample& sa, const InputSample& sb, const CreasePoint& c);
    bool TrySplitAtFacetEdge(unsigned a, unsigned b, const InputSample& sa, const InputSample& sb);
    void ForgetSamples(unsigned v);
    bool CandidateCrossesOthers(const unsigned v[3], const std::vector<unsigned>& vReplaced);
    bool TryMoveOntoSeamCorner(unsigned a, unsigned b, const CreasePoint& c);
    bool TryFlipAsideThenMove(unsigned v, const Vector3f& vTo);
    bool FindCreasePoint(const Vector3f& pa, const Vector3f& pb, const InputSample& sa, const InputSample& sb,
                         CreasePoint& c) const;
    void TakeSeamCorner(const Vector3f& pa, const Vector3f& pb, const InputSample& sa, const InputSample& sb, bool bLine,
                        CreasePoint& c) const;
    bool TakeSharpEdgeCrossing(const Vector3f& pa, const Vector3f& pb, const InputSample& sa, const InputSample& sb,
                               bool bLine, CreasePoint& c) const;
    Vector3f KeptNormal(const InputSample& sample) const;
    bool HalvesFaceAsKept(unsigned a, unsigned b, const std::vector<unsigned>& vEdgeTris, const InputSample& sa,
                          const InputSample& sb, const CreasePoint& c);
    bool HalvesFoldNoNeighbour(unsigned a, unsigned b, const std::vector<unsigned>& vEdgeTris,
                               const Vector3f& vCrease) const;
    bool HalvesCrossOthers(unsigned a, unsigned b, const std::vector<unsigned>& vEdgeTris, const Vector3f& vCrease);
    bool SplitAt(unsigned a, unsigned b, const std::vector<unsigned>& vEdgeTris, const CreasePoint& c);
    bool TryCorner(unsigned t);
    bool TrySnapSeam(unsigned v);

    static constexpr unsigned kWorkUnit = 256;

    VFTriangleMesh& m_Mesh;
    const InputSurfaces& m_Inputs;
    const float m_fOnSurface, m_fOffSurface, m_fOnSearch, m_fOffSearch, m_fSeamSearch, m_fSeamOn;
    // A difference keeps the tool's surface turned inside out.
    const bool m_bToolInsideOut;
    const int m_nOperation;
    MeshChangeTracker* m_pTracker;
    SplitEdge m_Split;
    FlipEdge m_Flip;
    MergeVertex m_Merge;
    Cancelled m_Cancelled;
    const int m_nVerbosity;
    IParallelJobManager* const m_pJobManager;
    std::unique_ptr<CrossingCurve> m_pCurve;
    // The curve's cells, filed on a thread of their own while the step
    // starts when there are workers (Curve waits for them).
    std::future<void> m_CurveIndexed;
    unsigned m_nTries = 0;

    // The region's triangles, sorted and unique at the start of each pass,
    // and whether each triangle (by id) is the region's, kept with it.
    std::vector<unsigned> m_vRegion;
    std::vector<char> m_InRegion;
    // Each vertex's sample, taken once: its slot by vertex id; and its sample
    // of each input, when it lies on that input or is a seam vertex beside
    // it.
    std::vector<InputSample> m_vSamples;
    std::vector<unsigned> m_vSampleSlot;
    // Samples taken ahead on the workers for the vertices of m_vAheadOf
    // (ascending), each with the position it was taken at.
    std::vector<unsigned> m_vAheadOf;
    std::vector<std::pair<Vector3f, InputSample>> m_vAhead;
    std::vector<InputSample> m_vSamplesOn[2];
    std::vector<unsigned> m_vSampleOnSlot[2];
    // The result's triangles, for the crossing tests: those near the region
    // (m_Cells) until a test looks beyond it, then all of them. The tree is
    // made when a test first asks for it (m_bTreeInUse from then on), or
    // ahead on a worker beside the first samples taken ahead
    // (m_bTreeAhead): that tree, made at change count m_nTreeAheadAt, is
    // the one the first test would make only while no change has been tried
    // since; else the test makes it afresh.
    IMeshOctree m_Octree;
    RegionCells m_Cells;
    bool m_bNearRegion = false;
    bool m_bTreeInUse = false;
    bool m_bTreeAhead = false;
    unsigned m_nTreeAheadAt = 0;
    // The splits, flips, merges and moves tried on the mesh so far.
    unsigned m_nChanges = 0;
    // Whether a vertex may be a seam corner, taken ahead on the workers:
    // by vertex id, the position it was decided at and the answer (0 none
    // taken, 1 no corner, 2 to be looked at).
    std::vector<std::pair<Vector3f, char>> m_vCornerAhead;
    std::vector<unsigned> m_vNewVertices;
    // Scratch lists.
    std::vector<unsigned> m_vNearby, m_vAround, m_vRing;
    std::vector<std::pair<unsigned, unsigned>> m_vEdges;
};

CrossingCurve& CreaseRestorer::Curve()
{
    if (m_CurveIndexed.valid()) {
        m_CurveIndexed.get();
    }
    return *m_pCurve;
}

bool CreaseRestorer::Run(const std::vector<unsigned>& vRegion)
{
    if (m_pCurve && m_pJobManager != nullptr) {
        m_CurveIndexed = std::async(std::launch::async, [this]() { m_pCurve->Index(); });
    } else if (m_pCurve) {
        m_pCurve->Index();
    }
    for (unsigned t : vRegion) {
        if (m_Mesh.IsTriangle(t)) {
            m_vRegion.push_back(t);
        }
    }
    int nSplits = 0;
    for (int nPass = 0; nPass < kMaxPasses; ++nPass) {
        StartPass();
        if (nPass == 0 && m_pCurve) {
            const int nSnapped = SnapSeamVertices();
            if (nSnapped < 0) {
                return false;
            }
            if (m_nVerbosity > 1) {
                DebugPrintf("    [MeshBoolean::RestoreInputCreases] %d seam vertices moved onto the crossing curve\n",
                            nSnapped);
            }
        }
        const int nEdgeSplits = SplitRegionEdges();
        const int nCornerMoves = nEdgeSplits < 0 ? -1 : MoveCornersOfRegion();
        if (nCornerMoves < 0) {
            return false;
        }
        const int nNeedles = nCornerMoves < 0 ? -1 : MergeNeedlesIntoSeamCorners();
        if (nNeedles < 0) {
            return false;
        }
        const int nPassSplits = nEdgeSplits + nCornerMoves + nNeedles;
        nSplits += nPassSplits;
        if (nPassSplits == 0) {
            break;
        }
    }
    if (m_nVerbosity > 1) {
        DebugPrintf("    [MeshBoolean::RestoreInputCreases] %d edges split onto input creases\n", nSplits);
    }
    return true;
}

bool CreaseRestorer::Continue()
{
    if (++m_nTries % kWorkUnit != 0) {
        return true;
    }
    return !m_Cancelled();
}

void CreaseRestorer::StartPass()
{
    SortUnique(m_vRegion);
    m_InRegion.assign(m_Mesh.GetMaxTriangleID(), 0);
    for (unsigned t : m_vRegion) {
        m_InRegion[t] = 1;
    }
}

// Where a sharp edge of one input passes through a sharp edge of the other
// (a box and its copy turned on one centre), the seam's corner lies on two
// planes of each input, and the splits and moves may put a vertex on it
// with another left on it too, or a needle's length beside it on the seam
// or on an input's sharp edge through it: the triangles between them have
// no area, and the seam edge past them cuts across the corner, as they stand
// in the way of the flips that lay the seam through it. Such a vertex, every
// plane it lies on passing through the corner, is merged into the corner's
// vertex, when no triangle turns over, folds or crosses another; the count,
// or -1 when cancelled.
int CreaseRestorer::MergeNeedlesIntoSeamCorners()
{
    std::vector<unsigned> vVertices;
    for (unsigned t : m_vRegion) {
        if (m_Mesh.IsTriangle(t)) {
            const unsigned* pTri = m_Mesh.GetTriangleVertexIDs(t);
            vVertices.insert(vVertices.end(), pTri, pTri + 3);
        }
    }
    SortUnique(vVertices);
    // A tenth of the level's edge.
    const float fNeedle = 100.0f * m_fOnSurface;
    // The planes of each input through a point, within the seam's tolerance
    // (seam vertices lie beside the other input by up to that much).
    auto planes = [this](const Vector3f& p, std::vector<Vector3f> vOn[2]) {
        for (int i = 0; i < 2; ++i) {
            m_Inputs.PlanesThrough(i, p, m_fSeamOn, vOn[i]);
        }
    };
    auto among = [](const std::vector<Vector3f>& vPlanes, const std::vector<Vector3f>& vAt) {
        return std::all_of(vPlanes.begin(), vPlanes.end(), [&](const Vector3f& n) {
            return std::any_of(vAt.begin(), vAt.end(), [&](const Vector3f& m) { return m.Dot(n) > kSamePlaneCosine; });
        });
    };
    // Which vertices may be corners, decided ahead on the workers for those
    // not decided at their position yet (in an earlier pass).
    if (m_vCornerAhead.size() < m_Mesh.GetMaxVertexID()) {
        m_vCornerAhead.resize(m_Mesh.GetMaxVertexID(), {Vector3f::ZERO, char(0)});
    }
    auto decided = [this](unsigned v, const Vector3f& p) {
        return m_vCornerAhead[v].second != 0 && std::memcmp(&m_vCornerAhead[v].first, &p, sizeof(p)) == 0;
    };
    if (m_pJobManager != nullptr) {
        std::vector<unsigned> vUndecided;
        for (unsigned v : vVertices) {
            if (!m_Mesh.IsVertex(v) || m_Mesh.IsBoundaryVertex(v)) {
                continue;
            }
            Vector3f p;
            m_Mesh.GetVertex(v, p);
            if (!decided(v, p)) {
                vUndecided.push_back(v);
            }
        }
        if (vUndecided.size() >= 64) {
            RunAhead(vUndecided.size(), [&](size_t i) {
                thread_local std::vector<Vector3f> vOn[2];
                Vector3f p;
                m_Mesh.GetVertex(vUndecided[i], p);
                m_vCornerAhead[vUndecided[i]] = {p, char(MayBeSeamCorner(vUndecided[i], p, vOn) ? 2 : 1)};
            });
        }
    }
    int nMerged = 0;
    std::vector<Vector3f> vAtCorner[2], vAtNeedle[2];
    std::vector<unsigned> vRing;
    for (unsigned s : vVertices) {
        if (!Continue()) {
            return -1;
        }
        if (!m_Mesh.IsVertex(s) || m_Mesh.IsBoundaryVertex(s)) {
            continue;
        }
        Vector3f ps;
        m_Mesh.GetVertex(s, ps);
        if (s < m_vCornerAhead.size() && decided(s, ps) && m_vCornerAhead[s].second == 1) {
            continue;
        }
        const bool bCorner = MayBeSeamCorner(s, ps, vAtCorner);
        if (s < m_vCornerAhead.size()) {
            m_vCornerAhead[s] = {ps, char(bCorner ? 2 : 1)};
        }
        if (!bCorner) {
            continue;
        }
        m_Mesh.GetVertexOneRing(s, vRing, false);
        for (unsigned v : vRing) {
            Vector3f pv;
            m_Mesh.GetVertex(v, pv);
            const float d = (pv - ps).Length();
            if (!(d <= fNeedle) || m_Mesh.IsBoundaryVertex(v)) {
                continue;
            }
            // On fewer planes than the corner (or on the corner itself), and
            // on none that misses it.
            planes(pv, vAtNeedle);
            const size_t nNeedle = vAtNeedle[0].size() + vAtNeedle[1].size();
            if (nNeedle < 2 || (d > m_fOnSurface && nNeedle >= vAtCorner[0].size() + vAtCorner[1].size()) ||
                !among(vAtNeedle[0], vAtCorner[0]) || !among(vAtNeedle[1], vAtCorner[1])) {
                continue;
            }
            if (TryMergeInto(v, s) == MergeOutcome::Merged) {
                ++nMerged;
                break;
            }
        }
    }
    return nMerged;
}

// Whether vertex v, at p, lies within the seam's tolerance of two planes of
// each input, so that it may be a seam corner; when it does, the planes of
// each input in vOn.
bool CreaseRestorer::MayBeSeamCorner(unsigned v, const Vector3f& p, std::vector<Vector3f> vOn[2]) const
{
    vOn[0].clear();
    vOn[1].clear();
    // Both inputs within the tolerance first, the one the vertex was last
    // sampled on (if it was) second: a search of an input farther away ends
    // soon, and most vertices lie far from one input.
    const int nFirst =
        v < m_vSampleSlot.size() && m_vSampleSlot[v] != IMesh::InvalidID && m_vSamples[m_vSampleSlot[v]].bFound
            ? 1 - m_vSamples[m_vSampleSlot[v]].nInput
            : 1;
    InputSample s[2];
    s[nFirst] = m_Inputs.SampleOne(nFirst, p, m_fSeamOn);
    if (!s[nFirst].bFound) {
        return false;
    }
    s[1 - nFirst] = m_Inputs.SampleOne(1 - nFirst, p, m_fSeamOn);
    if (!s[1 - nFirst].bFound) {
        return false;
    }
    m_Inputs.PlanesAround(s[0], p, m_fSeamOn, vOn[0]);
    if (vOn[0].size() < 2) {
        return false;
    }
    m_Inputs.PlanesAround(s[1], p, m_fSeamOn, vOn[1]);
    return vOn[1].size() >= 2;
}

// The region's seam vertices moved onto the crossing curve, in ascending
// order; their count, or -1 when cancelled.
int CreaseRestorer::SnapSeamVertices()
{
    std::vector<unsigned> vVertices;
    for (unsigned t : m_vRegion) {
        const unsigned* pTri = m_Mesh.GetTriangleVertexIDs(t);
        vVertices.insert(vVertices.end(), pTri, pTri + 3);
    }
    SortUnique(vVertices);
    // Which vertices lie as a seam vertex to be snapped does, decided ahead
    // on the workers, each with the position it was decided at: a vertex
    // still there and decided not to is passed over.
    std::vector<std::pair<Vector3f, bool>> vAhead;
    if (m_pJobManager != nullptr && vVertices.size() >= 64) {
        vAhead.resize(vVertices.size());
        RunAhead(vVertices.size(), [&](size_t i) {
            Vector3f p;
            m_Mesh.GetVertex(vVertices[i], p);
            vAhead[i] = {p, MaySnapSeam(p)};
        });
    }
    int nSnapped = 0;
    for (size_t i = 0; i < vVertices.size(); ++i) {
        if (!Continue()) {
            return -1;
        }
        const unsigned v = vVertices[i];
        if (i < vAhead.size() && !vAhead[i].second) {
            Vector3f p;
            m_Mesh.GetVertex(v, p);
            if (std::memcmp(&vAhead[i].first, &p, sizeof(p)) == 0) {
                continue;
            }
        }
        nSnapped += TrySnapSeam(v) ? 1 : 0;
    }
    return nSnapped;
}

// The region's edges, each once in ascending order, split or an end moved
// where they cut a crease; the count, or -1 when cancelled.
int CreaseRestorer::SplitRegionEdges()
{
    m_vEdges.clear();
    for (unsigned t : m_vRegion) {
        if (!m_Mesh.IsTriangle(t)) {
            continue;
        }
        const unsigned* pTri = m_Mesh.GetTriangleVertexIDs(t);
        for (int j = 0; j < 3; ++j) {
            m_vEdges.emplace_back(std::min(pTri[j], pTri[(j + 1) % 3]), std::max(pTri[j], pTri[(j + 1) % 3]));
        }
    }
    SortUnique(m_vEdges);
    // Each edge's ends are sampled as it is tried: those not sampled yet are
    // sampled ahead, side by side.
    std::vector<unsigned> vEnds;
    vEnds.reserve(2 * m_vEdges.size());
    for (const auto& edge : m_vEdges) {
        vEnds.push_back(edge.first);
        vEnds.push_back(edge.second);
    }
    SortUnique(vEnds);
    PrefetchSamples(vEnds);
    std::vector<unsigned>().swap(vEnds);
    int nSplits = 0;
    for (const auto& edge : m_vEdges) {
        if (!Continue()) {
            return -1;
        }
        nSplits += TrySplit(edge.first, edge.second) ? 1 : 0;
    }
    // The edges are tried: what was taken ahead for them goes.
    std::vector<unsigned>().swap(m_vAheadOf);
    std::vector<std::pair<Vector3f, InputSample>>().swap(m_vAhead);
    return nSplits;
}

// The region's triangles over an input's corner (those of the pass's start;
// the splits add more behind them) with a corner moved onto it; the count,
// or -1 when cancelled.
int CreaseRestorer::MoveCornersOfRegion()
{
    int nMoves = 0;
    const size_t nRegion = m_vRegion.size();
    for (size_t k = 0; k < nRegion; ++k) {
        if (!Continue()) {
            return -1;
        }
        nMoves += TryCorner(m_vRegion[k]) ? 1 : 0;
    }
    return nMoves;
}

InputSample CreaseRestorer::Sample(unsigned v)
{
    if (v >= m_vSampleSlot.size()) {
        m_vSampleSlot.resize(std::max<size_t>(v + 1, m_Mesh.GetMaxVertexID()), IMesh::InvalidID);
    }
    if (m_vSampleSlot[v] == IMesh::InvalidID) {
        Vector3f p;
        m_Mesh.GetVertex(v, p);
        m_vSampleSlot[v] = static_cast<unsigned>(m_vSamples.size());
        // A sample taken ahead at this very position is the sample.
        const auto it = std::lower_bound(m_vAheadOf.begin(), m_vAheadOf.end(), v);
        const size_t k = static_cast<size_t>(it - m_vAheadOf.begin());
        const bool bAhead =
            it != m_vAheadOf.end() && *it == v && std::memcmp(&m_vAhead[k].first, &p, sizeof(p)) == 0;
        m_vSamples.push_back(bAhead ? m_vAhead[k].second : m_Inputs.Sample(p, m_fOnSearch));
    }
    return m_vSamples[m_vSampleSlot[v]];
}

// The samples of the vertices not sampled yet, taken on the workers: each
// is what Sample would take at the vertex's position now, and Sample takes
// it only while the vertex is still there.
void CreaseRestorer::PrefetchSamples(const std::vector<unsigned>& vVertices)
{
    m_vAheadOf.clear();
    m_vAhead.clear();
    if (m_pJobManager == nullptr) {
        return;
    }
    for (unsigned v : vVertices) {
        if (m_Mesh.IsVertex(v) && (v >= m_vSampleSlot.size() || m_vSampleSlot[v] == IMesh::InvalidID)) {
            m_vAheadOf.push_back(v);
        }
    }
    if (m_vAheadOf.size() < 64) {
        m_vAheadOf.clear();
        return;
    }
    m_vAhead.resize(m_vAheadOf.size());
    RunAhead(m_vAheadOf.size(), [&](size_t i) {
        Vector3f p;
        m_Mesh.GetVertex(m_vAheadOf[i], p);
        m_vAhead[i] = {p, m_Inputs.Sample(p, m_fOnSearch)};
    });
}

// The vertex's sample of one input, when it lies on that input or is a seam
// vertex beside it (on the other input, within a small share of the level's
// edge of this one; then counted on it).
InputSample CreaseRestorer::SampleOn(int nInput, unsigned v)
{
    std::vector<unsigned>& slots = m_vSampleOnSlot[nInput];
    if (v >= slots.size()) {
        slots.resize(std::max<size_t>(v + 1, m_Mesh.GetMaxVertexID()), IMesh::InvalidID);
    }
    if (slots[v] == IMesh::InvalidID) {
        Vector3f p;
        m_Mesh.GetVertex(v, p);
        InputSample one = m_Inputs.SampleOne(nInput, p, m_fSeamOn);
        if (one.bFound && one.fDistance > m_fOnSurface) {
            const InputSample other = m_Inputs.SampleOne(1 - nInput, p, m_fOnSearch);
            if (other.bFound && other.fDistance <= m_fOnSurface) {
                one.fDistance = 0.0f;
            } else {
                one.bFound = false;
            }
        }
        slots[v] = static_cast<unsigned>(m_vSamplesOn[nInput].size());
        m_vSamplesOn[nInput].push_back(one);
    }
    return m_vSamplesOn[nInput][slots[v]];
}

// The octree over the result's triangles near the region, made when first
// asked for (unless the one made ahead is that tree); over the whole result
// when the region has no cells.
void CreaseRestorer::EnsureOctree()
{
    if (m_bTreeInUse) {
        return;
    }
    m_bTreeInUse = true;
    if (m_bTreeAhead && m_nTreeAheadAt == m_nChanges) {
        return;
    }
    BuildOctree(nullptr);
}

// The tree of EnsureOctree over the mesh as it is now. With pNear, the
// region's cells are marked and the triangles near them listed in pNear
// (over all the result's when there are no cells), the tree left to make.
void CreaseRestorer::BuildOctree(std::vector<unsigned>* pNear)
{
    m_Octree.SetMesh(&m_Mesh);
    m_bNearRegion = m_Cells.Mark(m_Mesh, m_vRegion, m_pJobManager);
    std::vector<unsigned> vNear;
    if (m_bNearRegion) {
        vNear = m_Cells.Triangles(m_Mesh, m_pJobManager);
    }
    if (pNear != nullptr) {
        *pNear = std::move(vNear);
    } else if (m_bNearRegion) {
        m_Octree.Rebuild(&vNear);
    }
}

// take(i) for i in [0, nItems) on the workers; the tree of the crossing
// tests made beside them on a thread of its own when no test has made it
// yet (the workers may be held by the check's measure beside the step, and
// the job then runs on this thread alone).
void CreaseRestorer::RunAhead(size_t nItems, const std::function<void(size_t)>& take)
{
    std::vector<unsigned> vNear;
    std::future<void> tree;
    if (!m_bTreeInUse && !m_bTreeAhead) {
        BuildOctree(&vNear);
        m_bTreeAhead = true;
        m_nTreeAheadAt = m_nChanges;
        tree = std::async(std::launch::async, [this, &vNear]() {
            if (m_bNearRegion) {
                m_Octree.Rebuild(&vNear);
            } else {
                m_Octree.Rebuild();
            }
        });
    }
    BooleanTakenRunsJob job(nItems, 32, take);
    m_pJobManager->RunJob(&job, nullptr);
    if (tree.valid()) {
        tree.get();
    }
}

// The triangles of the result the box may meet, in m_vNearby. A box reaching
// beyond the region's cells sends the tree over the whole result first.
void CreaseRestorer::CollectInBox(const Wm4::AxisAlignedBox3f& box)
{
    EnsureOctree();
    if (m_bNearRegion && !m_Cells.Covers(Vector3f(box.Min[0], box.Min[1], box.Min[2]),
                                         Vector3f(box.Max[0], box.Max[1], box.Max[2]))) {
        m_bNearRegion = false;
        m_Octree.SetMesh(&m_Mesh);
    }
    m_vNearby.clear();
    m_Octree.CollectTrianglesInBox(box, m_vNearby);
}

// The corners of a triangle of these vertices, vertex vMoved (if one of
// them) at vTo, into q, and the result's triangles in their box into
// m_vNearby.
void CreaseRestorer::CollectNearby(const unsigned pTri[3], unsigned vMoved, const Vector3f& vTo, Wm4::Vector3d q[3])
{
    EnsureOctree();
    Vector3f vMin, vMax;
    for (int j = 0; j < 3; ++j) {
        Vector3f p;
        m_Mesh.GetVertex(pTri[j], p);
        p = pTri[j] == vMoved ? vTo : p;
        q[j] = Wm4::Vector3d(p[0], p[1], p[2]);
        for (int k = 0; k < 3; ++k) {
            vMin[k] = j == 0 ? p[k] : std::min(vMin[k], p[k]);
            vMax[k] = j == 0 ? p[k] : std::max(vMax[k], p[k]);
        }
    }
    const Wm4::AxisAlignedBox3f box(vMin[0], vMax[0], vMin[1], vMax[1], vMin[2], vMax[2]);
    CollectInBox(box);
}

// Whether the triangle, with vertex vMoved at vTo, crosses a triangle of the
// result that shares no vertex with it (nor, when vMoved is merged into
// vMergedInto, that vertex).
bool CreaseRestorer::CrossesOthers(unsigned t, unsigned vMoved, const Vector3f& vTo, unsigned vMergedInto)
{
    const unsigned* pTri = m_Mesh.GetTriangleVertexIDs(t);
    Wm4::Vector3d q[3];
    CollectNearby(pTri, vMoved, vTo, q);
    for (unsigned tOther : m_vNearby) {
        if (tOther == t || !m_Mesh.IsTriangle(tOther)) {
            continue;
        }
        const unsigned* pOther = m_Mesh.GetTriangleVertexIDs(tOther);
        bool bShared = false;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                bShared = bShared || pOther[i] == pTri[j];
            }
            bShared = bShared || pOther[i] == vMergedInto;
        }
        if (bShared) {
            continue;
        }
        Wm4::Vector3d o[3];
        m_Mesh.GetTriVertices(tOther, o);
        if (IntrTrisTest::IntersectTrianglePair(q, o, nullptr)) {
            return true;
        }
    }
    return false;
}

// Whether every triangle of vertex v (m_vAround) is the region's and none
// turns over with v at vTo.
bool CreaseRestorer::MoveKeepsTrianglesUpright(unsigned v, const Vector3f& vTo)
{
    for (unsigned t : m_vAround) {
        if (t >= m_InRegion.size() || m_InRegion[t] == 0) {
            return false;
        }
        Vector3f q[3], r[3];
        const unsigned* pTri = m_Mesh.GetTriangleVertexIDs(t);
        for (int j = 0; j < 3; ++j) {
            m_Mesh.GetVertex(pTri[j], q[j]);
            r[j] = pTri[j] == v ? vTo : q[j];
        }
        if (!(TriangleNormal(r[0], r[1], r[2]).Dot(TriangleNormal(q[0], q[1], q[2])) > 0.0f)) {
            return false;
        }
    }
    return true;
}

// Whether no triangle of vertex v (m_vAround), with v at vTo, lies back to
// back with a neighbour it did not lie back to back with before.
bool CreaseRestorer::MoveFoldsNoNeighbour(unsigned v, const Vector3f& vTo)
{
    auto movedNormal = [&](unsigned t) {
        Vector3f r[3];
        const unsigned* pTri = m_Mesh.GetTriangleVertexIDs(t);
        for (int j = 0; j < 3; ++j) {
            m_Mesh.GetVertex(pTri[j], r[j]);
            r[j] = pTri[j] == v ? vTo : r[j];
        }
        return TriangleNormal(r[0], r[1], r[2]);
    };
    for (unsigned t : m_vAround) {
        const Vector3f n = movedNormal(t);
        unsigned nNbrs[3];
        m_Mesh.GetTriNeighbourTris(t, nNbrs);
        for (unsigned u : nNbrs) {
            if (u != IMesh::InvalidID && m_Mesh.IsTriangle(u) && BackToBack(n, movedNormal(u)) &&
                !BackToBack(m_Mesh.GetTriNormal(t), m_Mesh.GetTriNormal(u))) {
                return false;
            }
        }
    }
    return true;
}

// Moves vertex v to vTo when all its triangles are the region's and none of
// them turns over, folds against a neighbour or crosses another.
bool CreaseRestorer::TryMove(unsigned v, const Vector3f& vTo)
{
    if (m_Mesh.IsBoundaryVertex(v)) {
        return false;
    }
    // Onto a neighbour's place (a corner of the seam an earlier split put a
    // vertex on): v is merged into that neighbour instead, when it may be;
    // two vertices at one point would leave the triangles between them
    // without area, and the seam past them cutting across its corner.
    Vector3f p;
    m_Mesh.GetVertex(v, p);
    m_Mesh.GetVertexOneRing(v, m_vRing, false);
    for (unsigned w : m_vRing) {
        Vector3f q;
        m_Mesh.GetVertex(w, q);
        if ((q - vTo).Length() <= m_fOnSurface && (q - p).Length() > m_fOnSurface) {
            if (TryMergeInto(v, w) == MergeOutcome::Merged) {
                return true;
            }
            break;
        }
    }
    m_Mesh.GetVertexTriangles(v, m_vAround, false);
    if (m_vAround.empty() || !MoveKeepsTrianglesUpright(v, vTo) || !MoveFoldsNoNeighbour(v, vTo)) {
        return false;
    }
    for (unsigned t : m_vAround) {
        if (CrossesOthers(t, v, vTo)) {
            return false;
        }
    }
    const std::vector<unsigned> vMoved = m_vAround;
    m_Octree.RemoveTriangles(vMoved);
    if (m_pTracker != nullptr) {
        m_pTracker->MarkVertexModified(v);
    }
    Vector3f vOld, vNormal;
    m_Mesh.GetVertex(v, vOld, &vNormal);
    ++m_nChanges;
    m_Mesh.SetVertex(v, vTo, &vNormal);
    m_Octree.InsertTriangles(vMoved);
    ForgetSamples(v);
    m_vNewVertices.push_back(v);
    return true;
}

void CreaseRestorer::ForgetSamples(unsigned v)
{
    if (v < m_vSampleSlot.size()) {
        m_vSampleSlot[v] = IMesh::InvalidID;
    }
    for (std::vector<unsigned>& slots : m_vSampleOnSlot) {
        if (v < slots.size()) {
            slots[v] = IMesh::InvalidID;
        }
    }
}

// A vertex lying on one face of an input right next to the sharp edge
// between that face and w's (the merge's smoothing slid it off), where it
// may not move onto the edge because a sliver between it and the edge would
// lie flat on the edge: it is merged into its neighbour on the edge nearest
// to where it would go, when its other triangles neither turn over, fold
// against a neighbour nor cross another, and it is no seam vertex.
bool CreaseRestorer::TryMergeOntoCrease(unsigned v, const InputSample& sv, const InputSample& sw)
{
    Vector3f p, vTo;
    m_Mesh.GetVertex(v, p);
    if (m_Mesh.IsBoundaryVertex(v) ||
        !NearestLinePoint(sv.vNormal, sv.vNearest, sw.vNormal, sw.vNearest, p, vTo) ||
        m_Inputs.SampleOne(1 - sv.nInput, p, m_fSeamSearch).bFound) {
        return false;
    }
    m_Mesh.GetVertexTriangles(v, m_vAround, false);
    for (unsigned t : m_vAround) {
        if (t >= m_InRegion.size() || m_InRegion[t] == 0) {
            return false;
        }
    }
    const std::vector<unsigned> vAround = m_vAround;
    // The neighbours on the sharp edge, nearest to vTo first.
    m_Mesh.GetVertexOneRing(v, m_vRing, false);
    std::vector<std::pair<float, unsigned>> vOnEdge;
    for (unsigned w : m_vRing) {
        Vector3f q, vLine;
        m_Mesh.GetVertex(w, q);
        const InputSample on = m_Inputs.SampleOne(sv.nInput, q, m_fOnSearch);
        if (NearestLinePoint(sv.vNormal, sv.vNearest, sw.vNormal, sw.vNearest, q, vLine) &&
            (vLine - q).Length() <= m_fOnSurface && on.bFound && on.fDistance <= m_fOnSurface) {
            vOnEdge.emplace_back((q - vTo).Length(), w);
        }
    }
    std::sort(vOnEdge.begin(), vOnEdge.end());
    for (const auto& candidate : vOnEdge) {
        const MergeOutcome outcome = TryMergeInto(v, candidate.second);
        if (outcome != MergeOutcome::Unsound) {
            return outcome == MergeOutcome::Merged;
        }
    }
    return false;
}

// Merges vertex v into its neighbour e, which stays where it is, when all
// v's triangles are the region's and those that stay (those not on the edge
// v-e), with v at e's place, neither turn over nor cross another, nor does
// any fold.
CreaseRestorer::MergeOutcome CreaseRestorer::TryMergeInto(unsigned v, unsigned e)
{
    Vector3f pe;
    m_Mesh.GetVertex(e, pe);
    m_Mesh.GetVertexTriangles(v, m_vAround, false);
    const std::vector<unsigned> vAround = m_vAround;
    std::vector<unsigned> vStaying;
    for (unsigned t : vAround) {
        if (t >= m_InRegion.size() || m_InRegion[t] == 0) {
            return MergeOutcome::Unsound;
        }
        const unsigned* pTri = m_Mesh.GetTriangleVertexIDs(t);
        if (pTri[0] == e || pTri[1] == e || pTri[2] == e) {
            continue;
        }
        vStaying.push_back(t);
        Vector3f q[3], r[3];
        for (int j = 0; j < 3; ++j) {
            m_Mesh.GetVertex(pTri[j], q[j]);
            r[j] = pTri[j] == v ? pe : q[j];
        }
        if (!(TriangleNormal(r[0], r[1], r[2]).Dot(TriangleNormal(q[0], q[1], q[2])) > 0.0f) ||
            CrossesOthers(t, v, pe, e)) {
            return MergeOutcome::Unsound;
        }
    }
    m_Mesh.GetVertexTriangles(v, m_vAround, false);
    if (!MoveFoldsNoNeighbour(v, pe)) {
        return MergeOutcome::Unsound;
    }
    m_Octree.RemoveTriangles(vAround);
    if (!m_Merge(v, e)) {
        m_Octree.InsertTriangles(vAround);
        return MergeOutcome::Refused;
    }
    m_Octree.InsertTriangles(vStaying);
    ForgetSamples(v);
    m_vNewVertices.push_back(e);
    return MergeOutcome::Merged;
}

// The ends of edge a-b, and the vector from a to b with its squared length;
// false for an edge of no length.
bool CreaseRestorer::EdgeEnds(unsigned a, unsigned b, Vector3f& pa, Vector3f& pb, Vector3f& u, float& uu) const
{
    m_Mesh.GetVertex(a, pa);
    m_Mesh.GetVertex(b, pb);
    u = pb - pa;
    uu = u.Dot(u);
    return uu > 0.0f;
}

// Whether the triangle lies on the input (its middle within the tolerance)
// and faces as the result keeps the input there.
bool CreaseRestorer::LiesOnInputAsKept(unsigned t, int nInput)
{
    Vector3f q[3];
    const unsigned* pTri = m_Mesh.GetTriangleVertexIDs(t);
    for (int j = 0; j < 3; ++j) {
        m_Mesh.GetVertex(pTri[j], q[j]);
    }
    const Vector3f n = TriangleNormal(q[0], q[1], q[2]);
    const InputSample on = m_Inputs.SampleOne(nInput, (q[0] + q[1] + q[2]) / 3.0f, m_fOnSearch);
    return n.Length() > 0.0f && on.bFound && on.fDistance <= m_fOnSurface &&
           n.Dot(KeptNormal(on)) > 0.5f * n.Length();
}

// An edge across the sharp edge between two faces of one input whose split
// at the crease point would leave a half running from one face to a corner
// on the other (slivers fan over the sharp edge from the edge's ends), that
// half lying back to back with the triangle across its far edge: where that
// triangle's third corner lies on the sharp edge too, the edge is split and
// the half's edge from the end to the far corner flipped onto the sharp
// edge, so that every triangle at the new vertex lies on one face. When a
// flip is refused, the flips made are turned back and the split undone.
bool CreaseRestorer::TrySplitAndFlipAt(unsigned a, unsigned b, const std::vector<unsigned>& vEdgeTris,
                                       const InputSample& sa, const InputSample& sb, const CreasePoint& c)
{
    Vector3f pa, pb;
    m_Mesh.GetVertex(a, pa);
    m_Mesh.GetVertex(b, pb);
    if (sa.nInput != sb.nInput || IsSeamVertex(a) || IsSeamVertex(b) ||
        LiesWhereCutAway(sa.nInput, c.vPoint, (pb - pa).Length()) || HalvesCrossOthers(a, b, vEdgeTris, c.vPoint) ||
        !HalvesFaceAsKept(a, b, vEdgeTris, sa, sb, c)) {
        return false;
    }
    const int nInput = sa.nInput;
    if (!SplitAt(a, b, vEdgeTris, c)) {
        return false;
    }
    const unsigned w = m_vNewVertices.back();
    // The halves off the input, and the flips of their far edges.
    std::vector<unsigned> vFlipped;
    bool bSound = true;
    std::vector<unsigned> vAroundW;
    m_Mesh.GetVertexTriangles(w, vAroundW, false);
    for (unsigned t : vAroundW) {
        if (!m_Mesh.IsTriangle(t) || LiesOnInputAsKept(t, nInput)) {
            continue;
        }
        const unsigned* pTri = m_Mesh.GetTriangleVertexIDs(t);
        unsigned vEnd = IMesh::InvalidID, vFar = IMesh::InvalidID;
        for (int j = 0; j < 3; ++j) {
            if (pTri[j] == a || pTri[j] == b) {
                vEnd = pTri[j];
            } else if (pTri[j] != w) {
                vFar = pTri[j];
            }
        }
        const unsigned eFar = vEnd == IMesh::InvalidID || vFar == IMesh::InvalidID ? IMesh::InvalidID
                                                                                   : m_Mesh.FindEdge(vEnd, vFar);
        const InputSample sEnd = vEnd == a ? sa : sb;
        const InputSample sFar = eFar == IMesh::InvalidID ? InputSample() : SampleOn(nInput, vFar);
        if (eFar == IMesh::InvalidID || !sFar.bFound || !TryFlipOntoCrease(vEnd, vFar, eFar, sEnd, sFar)) {
            bSound = false;
            break;
        }
        vFlipped.push_back(eFar);
    }
    if (bSound) {
        m_Mesh.GetVertexTriangles(w, vAroundW, false);
        for (unsigned t : vAroundW) {
            bSound = bSound && LiesOnInputAsKept(t, nInput);
        }
    }
    if (bSound) {
        return true;
    }
    // Back as it was: the flips turned back, the new vertex merged into a.
    for (auto it = vFlipped.rbegin(); it != vFlipped.rend(); ++it) {
        std::vector<unsigned> vTris;
        m_Mesh.GetEdgeTriangles(*it, vTris);
        m_Octree.RemoveTriangles(vTris);
        m_Flip(*it);
        m_Octree.InsertTriangles(vTris);
    }
    m_Mesh.GetVertexTriangles(w, vAroundW, false);
    m_Octree.RemoveTriangles(vAroundW);
    const bool bUndone = m_Merge(w, a);
    m_Mesh.GetVertexTriangles(a, m_vAround, false);
    m_Octree.InsertTriangles(m_vAround);
    return !bUndone;
}

// The split and flips at the crease point, or else at a corner of the input
// where the two faces of the edge's ends meet a third face next to them (an
// end on the sharp edge between two faces, its sample on one: a coarse
// cylinder's side edge above the corner of its rim), when that lies on the
// input beside the edge.
bool CreaseRestorer::TrySplitAndFlipOntoCrease(unsigned a, unsigned b, const std::vector<unsigned>& vEdgeTris,
                                               const InputSample& sa, const InputSample& sb, const CreasePoint& c)
{
    if (TrySplitAndFlipAt(a, b, vEdgeTris, sa, sb, c)) {
        return true;
    }
    Vector3f pa, pb, u;
    float uu = 0.0f;
    if (!EdgeEnds(a, b, pa, pb, u, uu)) {
        return false;
    }
    std::vector<std::pair<Vector3f, Vector3f>> vFaces, vMore;
    m_Inputs.FacesAround(sa, vFaces);
    m_Inputs.FacesAround(sb, vMore);
    vFaces.insert(vFaces.end(), vMore.begin(), vMore.end());
    std::vector<Vector3f> vTried;
    for (const auto& face : vFaces) {
        if (std::fabs(face.first.Dot(sa.vNormal)) > kFacetCosine || std::fabs(face.first.Dot(sb.vNormal)) > kFacetCosine) {
            continue;
        }
        CreasePoint corner = c;
        if (!PlanesMeet(sa.vNormal, sa.vNearest, sb.vNormal, sb.vNearest, face.first, face.second, corner.vPoint)) {
            continue;
        }
        corner.s = (corner.vPoint - pa).Dot(u) / uu;
        const InputSample on = m_Inputs.SampleOne(sa.nInput, corner.vPoint, m_fOnSearch);
        bool bTried = false;
        for (const Vector3f& q : vTried) {
            bTried = bTried || (q - corner.vPoint).Length() <= m_fOnSurface;
        }
        if (bTried || (corner.vPoint - c.vPoint).Length() <= m_fOnSurface || !on.bFound ||
            on.fDistance > m_fOnSurface || !(corner.s > kMinNeedleFraction && corner.s < 1.0f - kMinNeedleFraction) ||
            (corner.vPoint - (pa + u * corner.s)).Length() > std::sqrt(uu)) {
            continue;
        }
        vTried.push_back(corner.vPoint);
        // The edge's triangles, made anew where a try was undone.
        const unsigned eID = m_Mesh.FindEdge(a, b);
        std::vector<unsigned> vTris;
        if (eID == IMesh::InvalidID) {
            return true;
        }
        m_Mesh.GetEdgeTriangles(eID, vTris);
        vTris.erase(std::remove(vTris.begin(), vTris.end(), IMesh::InvalidID), vTris.end());
        if (vTris.size() == 2 && TrySplitAndFlipAt(a, b, vTris, sa, sb, corner)) {
            return true;
        }
    }
    return false;
}

// Flips the edge, keeping the crossing tests' tree up to date.
bool CreaseRestorer::FlipAndKeepTree(unsigned eID)
{
    std::vector<unsigned> vTris;
    m_Mesh.GetEdgeTriangles(eID, vTris);
    vTris.erase(std::remove(vTris.begin(), vTris.end(), IMesh::InvalidID), vTris.end());
    m_Octree.RemoveTriangles(vTris);
    const bool bFlipped = m_Flip(eID);
    m_Octree.InsertTriangles(vTris);
    return bFlipped;
}

// An edge whose split at the crease point would turn a half over because
// the point lies past a far edge of one of its triangles (a seam's corner
// beyond the long slanted triangles the merge's remeshing leaves on the far
// side): where the triangle across that far edge lies in the same plane and
// the two make a convex quad, that far edge is flipped first, which leaves
// the surface as it was, and the edge is split when its halves then face as
// kept, fold against no neighbour and cross no other; else the flip is
// turned back.
bool CreaseRestorer::TryFlipThenSplit(unsigned a, unsigned b, const InputSample& sa, const InputSample& sb,
                                      const CreasePoint& c)
{
    const unsigned eID = m_Mesh.FindEdge(a, b);
    std::vector<unsigned> vEdgeTris;
    if (eID == IMesh::InvalidID) {
        return false;
    }
    m_Mesh.GetEdgeTriangles(eID, vEdgeTris);
    vEdgeTris.erase(std::remove(vEdgeTris.begin(), vEdgeTris.end(), IMesh::InvalidID), vEdgeTris.end());
    if (vEdgeTris.size() != 2) {
        return false;
    }
    const std::vector<unsigned> vOriginal = vEdgeTris;
    for (unsigned t : vOriginal) {
        const unsigned* pTri = m_Mesh.GetTriangleVertexIDs(t);
        unsigned x = IMesh::InvalidID;
        for (int j = 0; j < 3; ++j) {
            x = pTri[j] != a && pTri[j] != b ? pTri[j] : x;
        }
        const Vector3f nT = m_Mesh.GetTriNormal(t);
        for (unsigned e : {a, b}) {
            const unsigned o = e == a ? b : a;
            const unsigned eFar = m_Mesh.FindEdge(x, e);
            if (eFar == IMesh::InvalidID || m_Mesh.IsBoundaryEdge(eFar)) {
                continue;
            }
            // The triangle across, in the same plane, and its corner z.
            std::vector<unsigned> vAcross;
            m_Mesh.GetEdgeTriangles(eFar, vAcross);
            unsigned u = IMesh::InvalidID, z = IMesh::InvalidID;
            for (unsigned w : vAcross) {
                if (w != t && w != IMesh::InvalidID && m_Mesh.IsTriangle(w)) {
                    u = w;
                }
            }
            if (u == IMesh::InvalidID || u >= m_InRegion.size() || m_InRegion[u] == 0 ||
                !(m_Mesh.GetTriNormal(u).Dot(nT) > kSamePlaneCosine)) {
                continue;
            }
            const unsigned* pU = m_Mesh.GetTriangleVertexIDs(u);
            for (int j = 0; j < 3; ++j) {
                z = pU[j] != x && pU[j] != e ? pU[j] : z;
            }
            if (z == IMesh::InvalidID || z == o || m_Mesh.FindEdge(o, z) != IMesh::InvalidID) {
                continue;
            }
            // The quad convex: the flip's triangles o-e-z and o-z-x face as
            // the two did.
            Vector3f po, pe, pz, px;
            m_Mesh.GetVertex(o, po);
            m_Mesh.GetVertex(e, pe);
            m_Mesh.GetVertex(z, pz);
            m_Mesh.GetVertex(x, px);
            const Vector3f n1 = TriangleNormal(po, pe, pz), n2 = TriangleNormal(po, pz, px);
            if (!(std::fabs(n1.Dot(nT)) > 0.5f * n1.Length()) || !(std::fabs(n2.Dot(nT)) > 0.5f * n2.Length()) ||
                !(n1.Dot(nT) * n2.Dot(nT) > 0.0f)) {
                continue;
            }
            if (!FlipAndKeepTree(eFar)) {
                continue;
            }
            // Both new triangles upright as the old pair.
            const unsigned eNew = m_Mesh.FindEdge(o, z);
            bool bUpright = eNew != IMesh::InvalidID;
            if (bUpright) {
                std::vector<unsigned> vNew;
                m_Mesh.GetEdgeTriangles(eNew, vNew);
                for (unsigned w : vNew) {
                    bUpright = bUpright && w != IMesh::InvalidID && m_Mesh.IsTriangle(w) &&
                               m_Mesh.GetTriNormal(w).Dot(nT) > kSamePlaneCosine;
                }
            }
            const unsigned eAB = m_Mesh.FindEdge(a, b);
            std::vector<unsigned> vNow;
            if (bUpright && eAB != IMesh::InvalidID) {
                m_Mesh.GetEdgeTriangles(eAB, vNow);
                vNow.erase(std::remove(vNow.begin(), vNow.end(), IMesh::InvalidID), vNow.end());
            }
            if (bUpright && vNow.size() == 2 && HalvesFaceAsKept(a, b, vNow, sa, sb, c) &&
                HalvesFoldNoNeighbour(a, b, vNow, c.vPoint) && !HalvesCrossOthers(a, b, vNow, c.vPoint) &&
                SplitAt(a, b, vNow, c)) {
                m_vNewVertices.insert(m_vNewVertices.end(), {o, z});
                return true;
            }
            // Back as it was.
            const unsigned eBack = m_Mesh.FindEdge(o, z);
            if (eBack == IMesh::InvalidID || !FlipAndKeepTree(eBack) || m_Mesh.FindEdge(x, e) == IMesh::InvalidID) {
                m_vNewVertices.insert(m_vNewVertices.end(), {o, z, x, e});
                return true;
            }
        }
    }
    return false;
}

// An edge whose ends lie on two faces of a low-poly sphere with a third
// face between them (a band edge from the seam at the sphere's vertex on a
// box's edge over to the sphere's face beyond), where the split at the line
// of the two faces' planes is refused: it passes over the faces' edge
// between one end's face and the face between, turned by less than the
// smooth angle, and is split there when it passes within half its length.
// The half from that end then lies on its face, and the other half is
// split again at the next edge as any edge between two faces that meet.
bool CreaseRestorer::TrySplitAtFacetEdge(unsigned a, unsigned b, const InputSample& sa, const InputSample& sb)
{
    // Read afresh: a split tried before and undone leaves the edge with
    // other triangles.
    if (!m_Mesh.IsVertex(a) || !m_Mesh.IsVertex(b)) {
        return false;
    }
    const unsigned eID = m_Mesh.FindEdge(a, b);
    std::vector<unsigned> vEdgeTris;
    if (eID != IMesh::InvalidID) {
        m_Mesh.GetEdgeTriangles(eID, vEdgeTris);
        vEdgeTris.erase(std::remove(vEdgeTris.begin(), vEdgeTris.end(), IMesh::InvalidID), vEdgeTris.end());
    }
    if (vEdgeTris.size() != 2) {
        return false;
    }
    Vector3f pa, pb;
    m_Mesh.GetVertex(a, pa);
    m_Mesh.GetVertex(b, pb);
    CreasePoint c;
    c.bOneInput = true;
    if (!m_Inputs.NearestSharpEdgePoint(sa.nInput, pa, pb, sa.vNormal, sb.vNormal, 0.5f * (pb - pa).Length(),
                                        c.vPoint, c.s, nullptr, Vector3f::ZERO, true) ||
        c.s < kMinSplitFraction || c.s > 1.0f - kMinSplitFraction ||
        LiesWhereCutAway(sa.nInput, c.vPoint, (pb - pa).Length())) {
        return false;
    }
    const InputSample onOwn = m_Inputs.SampleOne(sa.nInput, c.vPoint, m_fOnSearch);
    if (!onOwn.bFound || onOwn.fDistance > m_fOnSurface || !HalvesFaceAsKept(a, b, vEdgeTris, sa, sb, c) ||
        !HalvesFoldNoNeighbour(a, b, vEdgeTris, c.vPoint) || HalvesCrossOthers(a, b, vEdgeTris, c.vPoint)) {
        return false;
    }
    return SplitAt(a, b, vEdgeTris, c);
}

// Whether the triangle lies on an input as the result keeps it, and not on
// the part of it that the operation cuts away.
bool CreaseRestorer::LiesOnResult(unsigned t)
{
    Vector3f q[3];
    const unsigned* pTri = m_Mesh.GetTriangleVertexIDs(t);
    for (int j = 0; j < 3; ++j) {
        m_Mesh.GetVertex(pTri[j], q[j]);
    }
    const Vector3f vMiddle = (q[0] + q[1] + q[2]) / 3.0f;
    const float fReach = std::max({(q[1] - q[0]).Length(), (q[2] - q[1]).Length(), (q[0] - q[2]).Length()});
    for (int nInput = 0; nInput < 2; ++nInput) {
        if (LiesOnInputAsKept(t, nInput) && !LiesWhereCutAway(nInput, vMiddle, fReach)) {
            return true;
        }
    }
    return false;
}

// A seam edge a-b cutting across the corner of the seam where a sharp edge
// of one input passes through a face of the other, where a vertex s already
// lies on that corner one edge away: the triangle a-b-x at the edge reaches
// over the corner (s lies across its edge x-e, e an end of a-b), and the
// other, a-b-y, runs from one face of an input to the other across its sharp
// edge. The edge x-e is flipped onto s, then a-b itself (to s-y), so that
// the seam runs through s and each triangle at s lies on one input's face,
// when each does as the result keeps it, folds against no neighbour and
// crosses no other; else both flips are turned back.
// The two triangles of the edge eID between a and b, or false where the
// edge has fewer or eID no longer names it (a split tried before and merged
// back makes the edge anew under another id).
bool CreaseRestorer::InnerEdgeTriangles(unsigned a, unsigned b, unsigned eID, std::vector<unsigned>& vEdgeTris) const
{
    lgASSERT(m_Mesh.FindEdge(a, b) == eID);
    vEdgeTris.clear();
    if (eID == IMesh::InvalidID || m_Mesh.FindEdge(a, b) != eID) {
        return false;
    }
    m_Mesh.GetEdgeTriangles(eID, vEdgeTris);
    vEdgeTris.erase(std::remove(vEdgeTris.begin(), vEdgeTris.end(), IMesh::InvalidID), vEdgeTris.end());
    return vEdgeTris.size() == 2;
}

bool CreaseRestorer::TryFlipsOntoSeamCorner(unsigned a, unsigned b, unsigned eID, const CreasePoint& c)
{
    std::vector<unsigned> vEdgeTris;
    if (!InnerEdgeTriangles(a, b, eID, vEdgeTris)) {
        return false;
    }
    if (!c.bSeamPlane || !IsSeamVertex(a) || !IsSeamVertex(b)) {
        return false;
    }
    Vector3f pa, pb;
    m_Mesh.GetVertex(a, pa);
    m_Mesh.GetVertex(b, pb);
    // The corners off the edge.
    unsigned vOff[2] = {IMesh::InvalidID, IMesh::InvalidID};
    for (size_t i = 0; i < 2; ++i) {
        const unsigned* pTri = m_Mesh.GetTriangleVertexIDs(vEdgeTris[i]);
        for (int j = 0; j < 3; ++j) {
            vOff[i] = pTri[j] != a && pTri[j] != b ? pTri[j] : vOff[i];
        }
    }
    if (vOff[0] == IMesh::InvalidID || vOff[1] == IMesh::InvalidID || vOff[0] == vOff[1]) {
        return false;
    }
    for (size_t i = 0; i < 2; ++i) {
        const unsigned x = vOff[i], y = vOff[1 - i];
        for (unsigned e : {a, b}) {
            const unsigned o = e == a ? b : a;
            // The triangle across x-e, its third corner on the seam's corner.
            const unsigned eXE = m_Mesh.FindEdge(x, e);
            if (eXE == IMesh::InvalidID) {
                continue;
            }
            std::vector<unsigned> vAcross;
            m_Mesh.GetEdgeTriangles(eXE, vAcross);
            unsigned s = IMesh::InvalidID;
            for (unsigned u : vAcross) {
                if (u == vEdgeTris[i] || u == IMesh::InvalidID || !m_Mesh.IsTriangle(u) || u >= m_InRegion.size() ||
                    m_InRegion[u] == 0) {
                    continue;
                }
                const unsigned* pU = m_Mesh.GetTriangleVertexIDs(u);
                for (int j = 0; j < 3; ++j) {
                    Vector3f q;
                    m_Mesh.GetVertex(pU[j], q);
                    if (pU[j] != x && pU[j] != e && (q - c.vPoint).Length() <= m_fOnSurface) {
                        s = pU[j];
                    }
                }
            }
            if (s == IMesh::InvalidID || s == o || s == y || m_Mesh.FindEdge(s, o) != IMesh::InvalidID ||
                m_Mesh.FindEdge(s, y) != IMesh::InvalidID) {
                continue;
            }
            // x-e becomes s-o, then a-b becomes s-y.
            if (!FlipAndKeepTree(eXE)) {
                continue;
            }
            const unsigned eAB = m_Mesh.FindEdge(a, b);
            const bool bSecond = eAB != IMesh::InvalidID && FlipAndKeepTree(eAB) &&
                                 m_Mesh.FindEdge(s, y) != IMesh::InvalidID && m_Mesh.FindEdge(s, o) != IMesh::InvalidID;
            bool bSound = bSecond;
            if (bSound) {
                std::vector<unsigned> vTris;
                m_Mesh.GetVertexTriangles(s, vTris, false);
                for (unsigned u : vTris) {
                    const unsigned* pU = m_Mesh.GetTriangleVertexIDs(u);
                    bool bNew = false;
                    for (int j = 0; j < 3; ++j) {
                        bNew = bNew || pU[j] == a || pU[j] == b;
                    }
                    if (!bNew) {
                        continue;
                    }
                    const bool bOn = LiesOnResult(u);
                    const bool bCross = bOn && CrossesOthers(u, IMesh::InvalidID, Vector3f::ZERO);
                    bSound = bSound && bOn && !bCross;
                    unsigned nNbrs[3];
                    m_Mesh.GetTriNeighbourTris(u, nNbrs);
                    for (unsigned w : nNbrs) {
                        if (w != IMesh::InvalidID && m_Mesh.IsTriangle(w) &&
                            BackToBack(m_Mesh.GetTriNormal(u), m_Mesh.GetTriNormal(w))) {
                            bSound = false;
                        }
                    }
                }
            }
            if (bSound) {
                m_vNewVertices.insert(m_vNewVertices.end(), {a, b, s, x, y});
                return true;
            }
            // Back as it was: s-y to a-b, then s-o to x-e.
            bool bBack = true;
            if (bSecond) {
                const unsigned eSY = m_Mesh.FindEdge(s, y);
                bBack = eSY != IMesh::InvalidID && FlipAndKeepTree(eSY) && m_Mesh.FindEdge(a, b) != IMesh::InvalidID;
            }
            const unsigned eSO = m_Mesh.FindEdge(s, o);
            bBack = bBack && eSO != IMesh::InvalidID && FlipAndKeepTree(eSO) && m_Mesh.FindEdge(x, e) != IMesh::InvalidID;
            if (!bBack) {
                m_vNewVertices.insert(m_vNewVertices.end(), {a, b, s, x, y});
                return true;
            }
            return false;
        }
    }
    return false;
}

// Moves vertex v, which lies on one input next to the sharp edge between its
// plane and that of w, onto that edge, when it may move and is no seam
// vertex.
bool CreaseRestorer::TrySnap(unsigned v, unsigned w, const InputSample& sv, const InputSample& sw)
{
    Vector3f p, pw;
    m_Mesh.GetVertex(v, p);
    m_Mesh.GetVertex(w, pw);
    Vector3f vTo;
    if (!NearestLinePoint(sv.vNormal, sv.vNearest, sw.vNormal, sw.vNearest, p, vTo) ||
        (vTo - p).Length() > 2.0f * kMinSplitFraction * (pw - p).Length()) {
        return false;
    }
    const InputSample onLine = m_Inputs.SampleOne(sv.nInput, vTo, m_fOnSearch);
    if (!onLine.bFound || onLine.fDistance > m_fOnSurface ||
        m_Inputs.SampleOne(1 - sv.nInput, p, m_fSeamSearch).bFound) {
        return false;
    }
    return TryMove(v, vTo);
}

bool CreaseRestorer::TrySplit(unsigned a, unsigned b)
{
    const unsigned eID = m_Mesh.FindEdge(a, b);
    if (eID == IMesh::InvalidID || m_Mesh.IsBoundaryEdge(eID)) {
        return false;
    }
    const unsigned nChangesAtStart = m_nChanges;
    const InputSample sa = Sample(a);
    const InputSample sb = Sample(b);
    if (TryCrease(a, b, eID, sa, sb)) {
        return true;
    }
    // A seam vertex lies on both inputs, and the nearer one need not be the
    // one whose sharp edge the edge cuts across (a triangle of the tool's
    // side from the seam over an edge of a box, a seam edge over the edge
    // between two faces of a low-poly sphere): each input both ends lie on is
    // tried as well, where its planes there are not one.
    for (int nInput = 0; nInput < 2; ++nInput) {
        if (sa.bFound && sb.bFound && sa.nInput == nInput && sb.nInput == nInput) {
            continue;
        }
        const InputSample xa = SampleOn(nInput, a);
        const InputSample xb = SampleOn(nInput, b);
        // A try refused above may have split the edge and merged the split
        // back, which makes it anew under another id: it is read again, when
        // any change was tried since (only splits, flips and merges change
        // the mesh's edges, and each is counted).
        const unsigned eNow = m_nChanges == nChangesAtStart ? eID : m_Mesh.FindEdge(a, b);
        if (eNow == IMesh::InvalidID || m_Mesh.IsBoundaryEdge(eNow)) {
            return false;
        }
        if (xa.bFound && xb.bFound && std::fabs(xa.vNormal.Dot(xb.vNormal)) < kFacetCosine &&
            TryCrease(a, b, eNow, xa, xb)) {
            return true;
        }
    }
    return false;
}

// Splits the edge a-b, whose ends lie on the inputs as sampled, at the
// crease of the two planes they lie on (or moves an end onto it).
bool CreaseRestorer::TryCrease(unsigned a, unsigned b, unsigned eID, const InputSample& sa, const InputSample& sb)
{
    if (!sa.bFound || !sb.bFound || sa.fDistance > m_fOnSurface || sb.fDistance > m_fOnSurface ||
        std::fabs(sa.vNormal.Dot(sb.vNormal)) > kFacetCosine) {
        return false;
    }
    Vector3f pa, pb;
    m_Mesh.GetVertex(a, pa);
    m_Mesh.GetVertex(b, pb);
    CreasePoint c;
    if (!FindCreasePoint(pa, pb, sa, sb, c)) {
        if (sa.nInput != sb.nInput && TrySplitAtSeamBend(a, b, eID, sa, sb)) {
            return true;
        }
        return false;
    }
    // A point past the seam's corner, on the part of the sharp edge the
    // operation cuts away, gives way to the corner where one is found (else
    // it stays: refusing the split there leaves the corner cut deeper).
    if (c.bOneInput && LiesWhereCutAway(sa.nInput, c.vPoint, (pb - pa).Length())) {
        TakeCornerOfCutAway(pa, pb, sa, sb, c);
    }
    const float s = c.s;
    if (s >= 0.0f && s <= 1.0f && (s < kMinSplitFraction || s > 1.0f - kMinSplitFraction)) {
        // The sharp edge passes next to an end: that end goes onto it, or
        // where it may not move, the edge is split all the same unless the
        // split would leave a needle.
        if (s < 0.5f ? TrySnap(a, b, sa, sb) : TrySnap(b, a, sb, sa)) {
            return true;
        }
    }
    if (s < kMinNeedleFraction || s > 1.0f - kMinNeedleFraction ||
        (c.vPoint - (pa + (pb - pa) * s)).Length() > (pb - pa).Length()) {
        return TryMoveOntoSeamCorner(a, b, c) || TryFlipOntoCrease(a, b, eID, sa, sb) ||
               (c.bOneInput ? (s < 0.5f ? TryMergeOntoCrease(a, sa, sb) : TryMergeOntoCrease(b, sb, sa))
                            : TrySplitAtSeamBend(a, b, eID, sa, sb));
    }
    const InputSample onCrease = m_Inputs.Sample(c.vPoint, m_fOnSearch);
    if (!onCrease.bFound || onCrease.fDistance > m_fOnSurface) {
        return false;
    }
    // Ends on the two inputs: the line of their planes is the crossing
    // curve's only where it lies on both. Past the faces' ends it runs on
    // over one input alone (a seam vertex at a low-poly sphere's vertex on a
    // box's edge, sampled on a sphere face the box covers, and the box's
    // side): a split there leaves a vertex on that input off the seam, and
    // the triangles from it to the other input's face cut across the hollow
    // between them. Such an edge is left to the splits of each input alone.
    if (!c.bOneInput) {
        const InputSample onOther = m_Inputs.SampleOne(1 - onCrease.nInput, c.vPoint, m_fSeamSearch);
        if (!onOther.bFound || onOther.fDistance > m_fSeamOn) {
            return false;
        }
    }
    if (c.bOneInput) {
        const InputSample onOwn = m_Inputs.SampleOne(sa.nInput, c.vPoint, m_fOnSearch);
        c.bOnOwnEdge = onOwn.bFound && onOwn.fDistance <= m_fOnSurface;
    }
    std::vector<unsigned> vEdgeTris;
    m_Mesh.GetEdgeTriangles(eID, vEdgeTris);
    vEdgeTris.erase(std::remove(vEdgeTris.begin(), vEdgeTris.end(), IMesh::InvalidID), vEdgeTris.end());
    if (vEdgeTris.size() != 2 || !HalvesFaceAsKept(a, b, vEdgeTris, sa, sb, c) ||
        !HalvesFoldNoNeighbour(a, b, vEdgeTris, c.vPoint) || HalvesCrossOthers(a, b, vEdgeTris, c.vPoint)) {
        if (vEdgeTris.size() != 2) {
            return false;
        }
        if (TryMoveOntoSeamCorner(a, b, c) || TryFlipOntoCrease(a, b, eID, sa, sb) ||
            (!c.bOneInput && TrySplitAtSeamBend(a, b, eID, sa, sb)) ||
            (c.bOnOwnEdge && TrySplitAndFlipOntoCrease(a, b, vEdgeTris, sa, sb, c))) {
            return true;
        }
        // A split and flips tried above and refused are undone by merging the
        // new vertex back into a, which makes the edge a-b anew under another
        // id (eID is then free, or another edge once it is taken again): the
        // tries below read the edge afresh by its ends.
        const unsigned eNow = m_Mesh.FindEdge(a, b);
        return eNow != IMesh::InvalidID && (TryFlipsOntoSeamCorner(a, b, eNow, c) || TryFlipThenSplit(a, b, sa, sb, c) ||
                                            (c.bOneInput && TrySplitAtFacetEdge(a, b, sa, sb)));
    }
    return SplitAt(a, b, vEdgeTris, c);
}

// Whether the vertex lies on both inputs: on one, and within a small share of
// the level's edge of the other.
bool CreaseRestorer::IsSeamVertex(unsigned v) const
{
    Vector3f p;
    m_Mesh.GetVertex(v, p);
    const InputSample s0 = m_Inputs.SampleOne(0, p, m_fSeamSearch), s1 = m_Inputs.SampleOne(1, p, m_fSeamSearch);
    return s0.bFound && s1.bFound && std::min(s0.fDistance, s1.fDistance) <= m_fOnSurface &&
           std::max(s0.fDistance, s1.fDistance) <= m_fSeamOn;
}

// Whether a point of input nInput lies clearly (beyond the seam's own
// tolerance) on the side of the other input that the operation cuts that
// input away on: inside the other for a union, inside the tool or outside
// the target for a difference, outside the other for an intersection. The
// other input is looked at within fReach; a point farther from it is kept.
// Past a corner of the seam, an input's sharp edge runs on into the part cut
// away: a crease point there lies on the input, and a split or move onto it
// would lay the result's surface along the edge where the other input's face
// should be (a nick into the other's side).
bool CreaseRestorer::LiesWhereCutAway(int nInput, const Vector3f& p, float fReach) const
{
    const InputSample other = m_Inputs.SampleOne(1 - nInput, p, fReach);
    if (!other.bFound || other.fDistance <= m_fSeamOn) {
        return false;
    }
    const bool bInside = (p - other.vNearest).Dot(other.vNormal) < 0.0f;
    const bool bKeepsInside = m_nOperation == MeshBoolean::Intersection ||
                              (m_nOperation == MeshBoolean::Difference && nInput == 1);
    return bInside != bKeepsInside;
}

// A crease point on the part of its input's sharp edge that the operation
// cuts away: the edge is split where that sharp edge passes through the
// other input's face nearest the point instead (the corner of the seam),
// when that lies on both inputs and beside the edge. False, leaving the
// point as it was, when it does not.
bool CreaseRestorer::TakeCornerOfCutAway(const Vector3f& pa, const Vector3f& pb, const InputSample& sa,
                                         const InputSample& sb, CreasePoint& c) const
{
    const InputSample other = m_Inputs.SampleOne(1 - sa.nInput, c.vPoint, (pb - pa).Length());
    Vector3f vCorner;
    if (!other.bFound ||
        !PlanesMeet(sa.vNormal, sa.vNearest, sb.vNormal, sb.vNearest, other.vNormal, other.vNearest, vCorner)) {
        return false;
    }
    const InputSample on0 = m_Inputs.SampleOne(0, vCorner, m_fOnSearch), on1 = m_Inputs.SampleOne(1, vCorner, m_fOnSearch);
    const Vector3f u = pb - pa;
    const float uu = u.Dot(u);
    if (!on0.bFound || !on1.bFound || on0.fDistance > m_fOnSurface || on1.fDistance > m_fOnSurface || !(uu > 0.0f)) {
        return false;
    }
    const float sCorner = (vCorner - pa).Dot(u) / uu;
    if ((vCorner - (pa + u * sCorner)).Length() > u.Length()) {
        return false;
    }
    c.vPoint = vCorner;
    c.s = sCorner;
    c.bSeamPlane = true;
    return true;
}

// An edge from one input to the other, its two triangles each running from
// a vertex of one input over the crossing curve to a vertex of the other:
// the merge's remeshing left the seam without its vertex where the crossing
// curve bends over a sharp edge of one input (a box's edge through a facet
// of a cylinder), and the two seam vertices beside the bend, the corners off
// the edge, lie on different faces of that input. The edge is split at the
// bend (where the two faces of the one input and the face of the other meet,
// or the crossing curve's own point between the two seam vertices farthest
// from the straight seam), so that each of the four triangles lies on one
// input's face, when that point lies on both inputs near the edge and no
// triangle turns over, folds or crosses another.
bool CreaseRestorer::TrySplitAtSeamBend(unsigned a, unsigned b, unsigned eID, const InputSample& sa,
                                       const InputSample& sb)
{
    std::vector<unsigned> vEdgeTris;
    if (!InnerEdgeTriangles(a, b, eID, vEdgeTris)) {
        return false;
    }
    if (sa.nInput == sb.nInput || !sa.bFound || !sb.bFound ||
        sa.fDistance > m_fOnSurface || sb.fDistance > m_fOnSurface) {
        return false;
    }
    unsigned vOff[2] = {IMesh::InvalidID, IMesh::InvalidID};
    for (size_t i = 0; i < 2; ++i) {
        const unsigned* pTri = m_Mesh.GetTriangleVertexIDs(vEdgeTris[i]);
        for (int j = 0; j < 3; ++j) {
            if (pTri[j] != a && pTri[j] != b) {
                vOff[i] = pTri[j];
            }
        }
    }
    if (vOff[0] == IMesh::InvalidID || vOff[1] == IMesh::InvalidID || vOff[0] == vOff[1]) {
        return false;
    }
    // Both corners off the edge on both inputs; their faces of each input.
    InputSample vOn[2][2];
    for (size_t i = 0; i < 2; ++i) {
        Vector3f p;
        m_Mesh.GetVertex(vOff[i], p);
        for (int nInput = 0; nInput < 2; ++nInput) {
            vOn[i][nInput] = m_Inputs.SampleOne(nInput, p, m_fOnSearch);
            if (!vOn[i][nInput].bFound || vOn[i][nInput].fDistance > m_fOnSurface) {
                return false;
            }
        }
    }
    Vector3f pa, pb, u;
    float uu = 0.0f;
    if (!EdgeEnds(a, b, pa, pb, u, uu)) {
        return false;
    }
    // The edge's middle off both inputs: the edge crosses from one to the
    // other over neither.
    const InputSample mid = m_Inputs.Sample((pa + pb) * 0.5f, m_fOffSearch);
    if (mid.bFound && mid.fDistance < m_fOffSurface) {
        return false;
    }
    // The third face: one of the off corners' faces of either input that is
    // not the face its end of the edge lies on.
    CreasePoint best;
    float fBest = std::sqrt(uu);
    bool bFound = false;
    for (size_t i = 0; i < 2; ++i) {
        for (int nInput = 0; nInput < 2; ++nInput) {
            const InputSample& own = sa.nInput == nInput ? sa : sb;
            const InputSample& third = vOn[i][nInput];
            if (std::fabs(third.vNormal.Dot(own.vNormal)) > kSmoothCosine) {
                continue;
            }
            Vector3f vBend;
            if (!PlanesMeet(sa.vNormal, sa.vNearest, sb.vNormal, sb.vNearest, third.vNormal, third.vNearest, vBend)) {
                continue;
            }
            const float sBend = (vBend - pa).Dot(u) / uu;
            const float fOff = (vBend - (pa + u * sBend)).Length();
            if (!(sBend > kMinNeedleFraction && sBend < 1.0f - kMinNeedleFraction) || !(fOff < fBest)) {
                continue;
            }
            const InputSample on0 = m_Inputs.SampleOne(0, vBend, m_fOnSearch);
            const InputSample on1 = m_Inputs.SampleOne(1, vBend, m_fOnSearch);
            if (!on0.bFound || !on1.bFound || on0.fDistance > m_fOnSurface || on1.fDistance > m_fOnSurface) {
                continue;
            }
            fBest = fOff;
            best.vPoint = vBend;
            best.s = sBend;
            bFound = true;
        }
    }
    // The crossing curve itself, where it is known: its bend between the two
    // seam vertices.
    Vector3f pc, pd, vCurveBend;
    m_Mesh.GetVertex(vOff[0], pc);
    m_Mesh.GetVertex(vOff[1], pd);
    float fCurveOff = 0.0f;
    if (m_pCurve && Curve().FarthestBetween(pc, pd, vCurveBend, fCurveOff) && fCurveOff > m_fOnSurface) {
        const float sBend = (vCurveBend - pa).Dot(u) / uu;
        const float fOff = (vCurveBend - (pa + u * sBend)).Length();
        if (sBend > kMinNeedleFraction && sBend < 1.0f - kMinNeedleFraction && fOff < std::sqrt(uu)) {
            best.vPoint = vCurveBend;
            best.s = sBend;
            bFound = true;
        }
    }
    if (!bFound) {
        return false;
    }
    best.bOnOwnEdge = true;
    if (!HalvesFaceAsKept(a, b, vEdgeTris, sa, sb, best) || !HalvesFoldNoNeighbour(a, b, vEdgeTris, best.vPoint) ||
        HalvesCrossOthers(a, b, vEdgeTris, best.vPoint)) {
        return false;
    }
    return SplitAt(a, b, vEdgeTris, best);
}

// A seam edge that cuts across the corner of the seam where a sharp edge of
// one input passes through a face of the other, when the split there would
// turn a half over (the band's triangles on the far side run long and
// slanted past the corner, as the merge's remeshing leaves them): an end of
// the edge, nearer first, moves along the seam onto the corner instead, when
// it may move.
bool CreaseRestorer::TryMoveOntoSeamCorner(unsigned a, unsigned b, const CreasePoint& c)
{
    if (!c.bSeamPlane) {
        return false;
    }
    const InputSample on0 = m_Inputs.SampleOne(0, c.vPoint, m_fOnSearch), on1 = m_Inputs.SampleOne(1, c.vPoint, m_fOnSearch);
    if (!on0.bFound || !on1.bFound || on0.fDistance > m_fOnSurface || on1.fDistance > m_fOnSurface ||
        !IsSeamVertex(a) || !IsSeamVertex(b)) {
        return false;
    }
    Vector3f pa, pb;
    m_Mesh.GetVertex(a, pa);
    m_Mesh.GetVertex(b, pb);
    const bool bAFirst = (pa - c.vPoint).Length() <= (pb - c.vPoint).Length();
    const unsigned vFirst = bAFirst ? a : b, vSecond = bAFirst ? b : a;
    return TryMove(vFirst, c.vPoint) || TryMove(vSecond, c.vPoint) || TryFlipAsideThenMove(vFirst, c.vPoint) ||
           TryFlipAsideThenMove(vSecond, c.vPoint);
}

// A seam vertex v that may not move onto the seam's corner vTo because one
// of its triangles, v-p-q, would then lie flat: p and q lie on the sharp
// edge of an input that passes through the corner (two band vertices on a
// turned box's edge, the corner further along it, past q). The edge from v
// to the farther one, p, is flipped first, to q-r, within the plane of its
// two triangles (which leaves the surface as it was), and then v moves.
// When the move is refused, or a triangle at v then lies off the result or
// where the operation cuts away, v goes back and the flip is turned back.
bool CreaseRestorer::TryFlipAsideThenMove(unsigned v, const Vector3f& vTo)
{
    if (m_Mesh.IsBoundaryVertex(v)) {
        return false;
    }
    std::vector<unsigned> vAround;
    m_Mesh.GetVertexTriangles(v, vAround, false);
    for (unsigned t : vAround) {
        if (t >= m_InRegion.size() || m_InRegion[t] == 0) {
            return false;
        }
    }
    Vector3f pv;
    m_Mesh.GetVertex(v, pv);
    for (unsigned t : vAround) {
        const unsigned* pTri = m_Mesh.GetTriangleVertexIDs(t);
        int j = 0;
        while (j < 3 && pTri[j] != v) {
            ++j;
        }
        if (j == 3) {
            continue;
        }
        unsigned p = pTri[(j + 1) % 3], q = pTri[(j + 2) % 3];
        Vector3f pp, pq;
        m_Mesh.GetVertex(p, pp);
        m_Mesh.GetVertex(q, pq);
        // Flat with v at the corner: the corner on the line through p and q,
        // past one of them (q after the swap below) and on neither.
        const Vector3f u = pq - pp;
        const float uu = u.Dot(u);
        if (!(uu > 0.0f) || (vTo - pp).Length() <= m_fOnSurface || (vTo - pq).Length() <= m_fOnSurface) {
            continue;
        }
        const float s = (vTo - pp).Dot(u) / uu;
        if ((vTo - (pp + u * s)).Length() > m_fOnSurface || (s > 0.0f && s < 1.0f)) {
            continue;
        }
        if (s <= 0.0f) {
            std::swap(p, q);
        }
        // The triangle across v-p, in the plane of v-p-q.
        const unsigned eVP = m_Mesh.FindEdge(v, p);
        std::vector<unsigned> vEdgeTris;
        if (eVP == IMesh::InvalidID) {
            continue;
        }
        m_Mesh.GetEdgeTriangles(eVP, vEdgeTris);
        vEdgeTris.erase(std::remove(vEdgeTris.begin(), vEdgeTris.end(), IMesh::InvalidID), vEdgeTris.end());
        if (vEdgeTris.size() != 2) {
            continue;
        }
        const unsigned w = vEdgeTris[0] == t ? vEdgeTris[1] : vEdgeTris[0];
        if (w == t || w >= m_InRegion.size() || m_InRegion[w] == 0 ||
            !(m_Mesh.GetTriNormal(w).Dot(m_Mesh.GetTriNormal(t)) > kSamePlaneCosine)) {
            continue;
        }
        unsigned r = IMesh::InvalidID;
        const unsigned* pW = m_Mesh.GetTriangleVertexIDs(w);
        for (int k = 0; k < 3; ++k) {
            r = pW[k] != v && pW[k] != p ? pW[k] : r;
        }
        if (r == IMesh::InvalidID || r == q || m_Mesh.FindEdge(q, r) != IMesh::InvalidID || !FlipAndKeepTree(eVP)) {
            continue;
        }
        bool bSound = m_Mesh.FindEdge(q, r) != IMesh::InvalidID && TryMove(v, vTo);
        if (bSound && !m_Mesh.IsVertex(v)) {
            // Merged into a neighbour on the corner: that stays.
            return true;
        }
        if (bSound) {
            m_Mesh.GetVertexTriangles(v, m_vAround, false);
            const std::vector<unsigned> vMoved = m_vAround;
            for (unsigned x : vMoved) {
                bSound = bSound && LiesOnResult(x);
            }
            if (!bSound) {
                // v back where it was.
                m_Octree.RemoveTriangles(vMoved);
                Vector3f vAt, vNormal;
                m_Mesh.GetVertex(v, vAt, &vNormal);
                ++m_nChanges;
                m_Mesh.SetVertex(v, pv, &vNormal);
                m_Octree.InsertTriangles(vMoved);
                ForgetSamples(v);
            }
        }
        if (bSound) {
            m_vNewVertices.insert(m_vNewVertices.end(), {v, p, q, r});
            return true;
        }
        const unsigned eBack = m_Mesh.FindEdge(q, r);
        if (eBack == IMesh::InvalidID || !FlipAndKeepTree(eBack) || m_Mesh.FindEdge(v, p) == IMesh::InvalidID) {
            m_vNewVertices.insert(m_vNewVertices.end(), {v, p, q, r});
            return true;
        }
        return false;
    }
    return false;
}

// Where the edge pa-pb, its ends on two planes of the inputs meeting at a
// sharp angle and its middle off the inputs, would be split: the point of the
// crease of those planes nearest to it, or along the seam where the crease
// passes through the other input, or where it crosses an input's sharp edge.
// False when the edge's middle lies on the inputs or no such point is found.
bool CreaseRestorer::FindCreasePoint(const Vector3f& pa, const Vector3f& pb, const InputSample& sa,
                                     const InputSample& sb, CreasePoint& c) const
{
    // Nothing of the inputs within the bound: the middle is off them. An edge
    // whose ends lie on one input need only leave that one: along the seam
    // the edge runs on the other input and cuts across a sharp edge of the
    // first where the crossing curve bends over it.
    c.bOneInput = sa.nInput == sb.nInput;
    const Vector3f vMiddle = (pa + pb) * 0.5f;
    const InputSample mid = c.bOneInput ? m_Inputs.SampleOne(sa.nInput, vMiddle, m_fOffSearch)
                                        : m_Inputs.Sample(vMiddle, m_fOffSearch);
    if (mid.bFound && mid.fDistance < m_fOffSurface) {
        return false;
    }
    const bool bLine = NearestCreasePoint(sa.vNormal, sa.vNearest, sb.vNormal, sb.vNearest, pa, pb, c.vPoint, c.s);
    if (!bLine && !c.bOneInput) {
        return false;
    }
    if (!c.bOneInput) {
        return true;
    }
    TakeSeamCorner(pa, pb, sa, sb, bLine, c);
    return TakeSharpEdgeCrossing(pa, pb, sa, sb, bLine, c);
}

// An edge with both ends on one input and beside the other: a seam edge
// (both ends beside one plane of the other input) is split where the sharp
// edge passes through that plane, the point of the crossing curve; where the
// ends lie beside two faces of the other input, the crossing curve bends
// over an edge of each, and the sharp edge passes through the other input on
// one of the two faces.
void CreaseRestorer::TakeSeamCorner(const Vector3f& pa, const Vector3f& pb, const InputSample& sa,
                                    const InputSample& sb, bool bLine, CreasePoint& c) const
{
    c.oa = m_Inputs.SampleOne(1 - sa.nInput, pa, m_fSeamSearch);
    c.ob = m_Inputs.SampleOne(1 - sa.nInput, pb, m_fSeamSearch);
    c.bSeamPlane = c.oa.bFound && c.ob.bFound && c.oa.vNormal.Dot(c.ob.vNormal) > kSamePlaneCosine;
    Vector3f vCorner;
    if (c.bSeamPlane &&
        PlanesMeet(sa.vNormal, sa.vNearest, sb.vNormal, sb.vNearest, c.oa.vNormal, c.oa.vNearest, vCorner)) {
        const Vector3f u = pb - pa;
        const float uu = u.Dot(u);
        const float sCorner = uu > 0.0f ? (vCorner - pa).Dot(u) / uu : -1.0f;
        if (bLine && (vCorner - c.vPoint).Length() <= (pb - pa).Length()) {
            c.vPoint = vCorner;
            c.s = sCorner;
        }
    } else if (bLine && c.oa.bFound && c.ob.bFound) {
        const Vector3f u = pb - pa;
        const float uu = u.Dot(u);
        float fBest = (pb - pa).Length();
        for (const InputSample* pOther : {&c.oa, &c.ob}) {
            if (!PlanesMeet(sa.vNormal, sa.vNearest, sb.vNormal, sb.vNearest, pOther->vNormal, pOther->vNearest,
                            vCorner) ||
                !(uu > 0.0f)) {
                continue;
            }
            const InputSample onOther = m_Inputs.SampleOne(1 - sa.nInput, vCorner, m_fOnSearch);
            const float sCorner = (vCorner - pa).Dot(u) / uu;
            const float fOff = (vCorner - (pa + u * sCorner)).Length();
            if (onOther.bFound && onOther.fDistance <= m_fOnSurface && fOff < fBest) {
                fBest = fOff;
                c.vPoint = vCorner;
                c.s = sCorner;
            }
        }
    }
}

// The two faces the ends lie on need not meet: between them the edge crosses
// a polygon of sharp edges (a many-sided cap's rim beside other faces of the
// side), and the line of their planes runs off the input there. The edge is
// split where it passes that polygon instead, when that lies nearer the edge
// than the crease point or the crease point lies off the input. False when
// neither point will do.
bool CreaseRestorer::TakeSharpEdgeCrossing(const Vector3f& pa, const Vector3f& pb, const InputSample& sa,
                                           const InputSample& sb, bool bLine, CreasePoint& c) const
{
    bool bOnLine = bLine;
    if (bOnLine) {
        const InputSample onLine = m_Inputs.Sample(c.vPoint, m_fOnSearch);
        bOnLine = onLine.bFound && onLine.fDistance <= m_fOnSurface;
    }
    Vector3f vEdgePoint;
    float sEdge = 0.0f;
    const float fWithin = 0.5f * (pb - pa).Length();
    const bool bEdge = c.bSeamPlane ? m_Inputs.NearestSharpEdgePoint(sa.nInput, pa, pb, sa.vNormal, sb.vNormal, fWithin,
                                                                    vEdgePoint, sEdge, &c.oa.vNormal, c.oa.vNearest)
                                    : m_Inputs.NearestSharpEdgePoint(sa.nInput, pa, pb, sa.vNormal, sb.vNormal, fWithin,
                                                                    vEdgePoint, sEdge);
    auto offSegment = [&](const Vector3f& q, float t) { return (q - (pa + (pb - pa) * t)).Length(); };
    if (bEdge && (!bOnLine || offSegment(vEdgePoint, sEdge) < offSegment(c.vPoint, c.s))) {
        c.vPoint = vEdgePoint;
        c.s = sEdge;
        return true;
    }
    return bOnLine;
}

// An edge whose ends lie on two faces of one input, cutting across the sharp
// edge between them, where the other diagonal of its two triangles lies on
// that sharp edge (a split would leave a needle or turn a half over): the
// edge is flipped onto the sharp edge, so that each new triangle lies in one
// face, when each faces as its face is kept and neither folds against a
// neighbour nor crosses another triangle.
bool CreaseRestorer::TryFlipOntoCrease(unsigned a, unsigned b, unsigned eID, const InputSample& sa,
                                       const InputSample& sb)
{
    std::vector<unsigned> vEdgeTris;
    if (!InnerEdgeTriangles(a, b, eID, vEdgeTris)) {
        return false;
    }
    // The corners off the edge, c of the triangle running a, b, c round and
    // d of the other.
    unsigned c = IMesh::InvalidID, d = IMesh::InvalidID;
    for (unsigned t : vEdgeTris) {
        const unsigned* pTri = m_Mesh.GetTriangleVertexIDs(t);
        for (int j = 0; j < 3; ++j) {
            if (pTri[j] == a && pTri[(j + 1) % 3] == b) {
                c = pTri[(j + 2) % 3];
            } else if (pTri[j] == b && pTri[(j + 1) % 3] == a) {
                d = pTri[(j + 2) % 3];
            }
        }
    }
    if (c == IMesh::InvalidID || d == IMesh::InvalidID || c == d || m_Mesh.FindEdge(c, d) != IMesh::InvalidID) {
        return false;
    }
    // Both on the sharp edge: on the line of the two faces, and on the input.
    // Where the ends lie on different inputs, that line is the crossing
    // curve's there and both lie on the two inputs: the merge's remeshing
    // turned the seam edge between them across it, so that its two triangles
    // each run from one input to the other.
    for (unsigned v : {c, d}) {
        Vector3f p, vLine;
        m_Mesh.GetVertex(v, p);
        if (!NearestLinePoint(sa.vNormal, sa.vNearest, sb.vNormal, sb.vNearest, p, vLine) ||
            (vLine - p).Length() > m_fOnSurface) {
            return false;
        }
        for (int nInput : {sa.nInput, sb.nInput}) {
            const InputSample on = m_Inputs.SampleOne(nInput, p, m_fOnSearch);
            if (!on.bFound || on.fDistance > m_fOnSurface) {
                return false;
            }
        }
    }
    // The flip's triangles (b, c, d) on b's face and (a, d, c) on a's.
    const unsigned vNew[2][3] = {{b, c, d}, {a, d, c}};
    const Vector3f vKept[2] = {KeptNormal(sb), KeptNormal(sa)};
    for (int i = 0; i < 2; ++i) {
        Vector3f q[3];
        for (int j = 0; j < 3; ++j) {
            m_Mesh.GetVertex(vNew[i][j], q[j]);
        }
        const Vector3f n = TriangleNormal(q[0], q[1], q[2]);
        if (!(n.Dot(vKept[i]) > 0.5f * n.Length()) || CandidateCrossesOthers(vNew[i], vEdgeTris)) {
            return false;
        }
        // Nor back to back with the triangles across its edges from c and d.
        for (unsigned w : {c, d}) {
            const unsigned eOuter = m_Mesh.FindEdge(vNew[i][0], w);
            std::vector<unsigned> vAcross;
            if (eOuter != IMesh::InvalidID) {
                m_Mesh.GetEdgeTriangles(eOuter, vAcross);
            }
            for (unsigned u : vAcross) {
                if (u != IMesh::InvalidID && u != vEdgeTris[0] && u != vEdgeTris[1] && m_Mesh.IsTriangle(u) &&
                    BackToBack(n, m_Mesh.GetTriNormal(u))) {
                    return false;
                }
            }
        }
    }
    m_Octree.RemoveTriangles(vEdgeTris);
    if (!m_Flip(eID)) {
        m_Octree.InsertTriangles(vEdgeTris);
        return false;
    }
    m_Octree.InsertTriangles(vEdgeTris);
    m_vNewVertices.insert(m_vNewVertices.end(), {a, b, c, d});
    return true;
}

// Whether a triangle of these corners (at their places now) would cross a
// triangle of the result that shares no corner with it, other than those it
// replaces.
bool CreaseRestorer::CandidateCrossesOthers(const unsigned v[3], const std::vector<unsigned>& vReplaced)
{
    Wm4::Vector3d q[3];
    CollectNearby(v, IMesh::InvalidID, Vector3f::ZERO, q);
    for (unsigned tOther : m_vNearby) {
        if (!m_Mesh.IsTriangle(tOther) || std::find(vReplaced.begin(), vReplaced.end(), tOther) != vReplaced.end()) {
            continue;
        }
        const unsigned* pOther = m_Mesh.GetTriangleVertexIDs(tOther);
        bool bShared = false;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                bShared = bShared || pOther[i] == v[j];
            }
        }
        if (bShared) {
            continue;
        }
        Wm4::Vector3d o[3];
        m_Mesh.GetTriVertices(tOther, o);
        if (IntrTrisTest::IntersectTrianglePair(q, o, nullptr)) {
            return true;
        }
    }
    return false;
}

// The normal of the input face a sample lies on, as the result keeps that
// face.
Vector3f CreaseRestorer::KeptNormal(const InputSample& sample) const
{
    return sample.nInput == 1 && m_bToolInsideOut ? -sample.vNormal : sample.vNormal;
}

// Neither half of a triangle at the edge may turn over, nor fold back over
// the input face its end of the edge lies on (more than 120 degrees from that
// face's normal as the result keeps it: a difference turns the tool's inside
// out). A half laid on that face's plane facing the other way is a sliver
// lying over its neighbours back to back, which no crossing test sees and the
// lit view shows as a wedge of the wrong shade.
bool CreaseRestorer::HalvesFaceAsKept(unsigned a, unsigned b, const std::vector<unsigned>& vEdgeTris,
                                      const InputSample& sa, const InputSample& sb, const CreasePoint& c)
{
    const Vector3f vKeptA = KeptNormal(sa), vKeptB = KeptNormal(sb);
    for (unsigned t : vEdgeTris) {
        Vector3f p[3];
        const unsigned* pTri = m_Mesh.GetTriangleVertexIDs(t);
        for (int j = 0; j < 3; ++j) {
            m_Mesh.GetVertex(pTri[j], p[j]);
        }
        const Vector3f n = TriangleNormal(p[0], p[1], p[2]);
        // Along the seam the triangle on the far side lies on the other
        // input's plane: its halves face as the result keeps that plane.
        bool bOtherSide = false;
        Vector3f vOtherKept = Vector3f::ZERO;
        if (c.bSeamPlane || (c.bOneInput && c.oa.bFound && c.ob.bFound)) {
            for (int j = 0; j < 3; ++j) {
                if (pTri[j] != a && pTri[j] != b) {
                    const InputSample sc = Sample(pTri[j]);
                    bOtherSide = sc.bFound && sc.fDistance <= m_fOnSurface && sc.nInput != sa.nInput;
                    vOtherKept = c.bSeamPlane ? KeptNormal(c.oa) : KeptNormal(sc);
                }
            }
        }
        for (unsigned vReplaced : {a, b}) {
            Vector3f q[3] = {p[0], p[1], p[2]};
            for (int j = 0; j < 3; ++j) {
                if (pTri[j] == vReplaced) {
                    q[j] = c.vPoint;
                }
            }
            const Vector3f vHalf = TriangleNormal(q[0], q[1], q[2]);
            // The half that keeps b when a is replaced, and a otherwise.
            const float fKept = vHalf.Dot(bOtherSide ? vOtherKept : vReplaced == a ? vKeptB : vKeptA);
            // A triangle over a right-angled edge of one input may stand
            // nearly square to one of its halves (its far corners at one
            // height over that face): split on that edge, a half facing as
            // its face is kept, within 60 degrees, has not turned over
            // whatever the whole triangle faced.
            const bool bUpright = vHalf.Dot(n) > 0.0f || (c.bOnOwnEdge && fKept > 0.5f * vHalf.Length());
            if (!bUpright || !(fKept > -0.5f * vHalf.Length())) {
                return false;
            }
        }
    }
    return true;
}

// Nor may a half lie back to back with a neighbour: the other half of its
// triangle, the half beside it across the split edge, or the triangle across
// its own edge of the original.
bool CreaseRestorer::HalvesFoldNoNeighbour(unsigned a, unsigned b, const std::vector<unsigned>& vEdgeTris,
                                           const Vector3f& vCrease) const
{
    Vector3f vHalves[2][2], vWhole[2];
    for (size_t i = 0; i < 2; ++i) {
        vWhole[i] = m_Mesh.GetTriNormal(vEdgeTris[i]);
        const unsigned* pTri = m_Mesh.GetTriangleVertexIDs(vEdgeTris[i]);
        Vector3f p[3];
        unsigned c = IMesh::InvalidID;
        for (int j = 0; j < 3; ++j) {
            m_Mesh.GetVertex(pTri[j], p[j]);
            c = pTri[j] != a && pTri[j] != b ? pTri[j] : c;
        }
        for (int r = 0; r < 2; ++r) {
            const unsigned vReplaced = r == 0 ? a : b;
            Vector3f q[3] = {p[0], p[1], p[2]};
            for (int j = 0; j < 3; ++j) {
                q[j] = pTri[j] == vReplaced ? vCrease : q[j];
            }
            vHalves[i][r] = TriangleNormal(q[0], q[1], q[2]);
            // The original edge this half keeps: from its kept end of the
            // split edge to the triangle's third corner.
            const unsigned eKept = m_Mesh.FindEdge(r == 0 ? b : a, c);
            if (eKept == IMesh::InvalidID) {
                continue;
            }
            std::vector<unsigned> vAcross;
            m_Mesh.GetEdgeTriangles(eKept, vAcross);
            for (unsigned u : vAcross) {
                if (u != IMesh::InvalidID && u != vEdgeTris[i] && m_Mesh.IsTriangle(u) &&
                    BackToBack(vHalves[i][r], m_Mesh.GetTriNormal(u)) && !BackToBack(vWhole[i], m_Mesh.GetTriNormal(u))) {
                    return false;
                }
            }
        }
    }
    const bool bWholeFolded = BackToBack(vWhole[0], vWhole[1]);
    return !(BackToBack(vHalves[0][0], vHalves[0][1]) || BackToBack(vHalves[1][0], vHalves[1][1]) ||
             (!bWholeFolded && (BackToBack(vHalves[0][0], vHalves[1][0]) || BackToBack(vHalves[0][1], vHalves[1][1]))));
}

// Whether a half of a triangle at the edge would cross any other triangle of
// the result.
bool CreaseRestorer::HalvesCrossOthers(unsigned a, unsigned b, const std::vector<unsigned>& vEdgeTris,
                                       const Vector3f& vCrease)
{
    for (unsigned t : vEdgeTris) {
        const unsigned* pTri = m_Mesh.GetTriangleVertexIDs(t);
        for (unsigned vReplaced : {a, b}) {
            Wm4::Vector3d q[3];
            CollectNearby(pTri, vReplaced, vCrease, q);
            for (unsigned tOther : m_vNearby) {
                const unsigned* pOther = m_Mesh.GetTriangleVertexIDs(tOther);
                bool bShared = false;
                for (int i = 0; i < 3; ++i) {
                    for (int j = 0; j < 3; ++j) {
                        bShared = bShared || (pOther[i] == pTri[j] && pTri[j] != vReplaced);
                    }
                }
                if (bShared || tOther == vEdgeTris[0] || tOther == vEdgeTris[1]) {
                    continue;
                }
                Wm4::Vector3d o[3];
                m_Mesh.GetTriVertices(tOther, o);
                if (IntrTrisTest::IntersectTrianglePair(q, o, nullptr)) {
                    return true;
                }
            }
        }
    }
    return false;
}

// Splits the edge at the crease point; the new triangles join the region.
bool CreaseRestorer::SplitAt(unsigned a, unsigned b, const std::vector<unsigned>& vEdgeTris, const CreasePoint& c)
{
    m_Octree.RemoveTriangles(vEdgeTris);
    VFTriangleMesh::EdgeSplitInfo info;
    if (!m_Split(a, b, c.s, c.vPoint, info)) {
        m_Octree.InsertTriangles(vEdgeTris);
        return false;
    }
    std::vector<unsigned> vChanged = info.origT;
    for (unsigned t : info.newT) {
        if (t != IMesh::InvalidID) {
            vChanged.push_back(t);
        }
    }
    m_Octree.InsertTriangles(vChanged);
    m_vRegion.insert(m_vRegion.end(), vChanged.begin(), vChanged.end());
    for (unsigned t : vChanged) {
        if (t >= m_InRegion.size()) {
            m_InRegion.resize(t + 1, 0);
        }
        m_InRegion[t] = 1;
    }
    m_vNewVertices.push_back(info.newV);
    return true;
}

// A triangle whose corners lie on three faces of one input meeting at sharp
// edges spans the input's corner where those faces meet (a box's corner the
// join rounded off): no split of an edge puts that corner back, so the
// triangle's corner nearest to it moves onto it, when it may move and is no
// seam vertex.
bool CreaseRestorer::TryCorner(unsigned t)
{
    if (!m_Mesh.IsTriangle(t)) {
        return false;
    }
    const unsigned* pTri = m_Mesh.GetTriangleVertexIDs(t);
    const unsigned v[3] = {pTri[0], pTri[1], pTri[2]};
    InputSample sv[3];
    Vector3f p[3];
    for (int j = 0; j < 3; ++j) {
        sv[j] = Sample(v[j]);
        m_Mesh.GetVertex(v[j], p[j]);
        if (!sv[j].bFound || sv[j].fDistance > m_fOnSurface || sv[j].nInput != sv[0].nInput) {
            return false;
        }
    }
    for (int j = 0; j < 3; ++j) {
        if (std::fabs(sv[j].vNormal.Dot(sv[(j + 1) % 3].vNormal)) > kSmoothCosine) {
            return false;
        }
    }
    // A triangle lying on the input, its corners on the input's own edges
    // and corners (each sampled on another face: a coarse cylinder's side
    // triangle from rim to rim), cuts no corner off: moving one of its
    // corners onto where those faces' planes meet would take it off the
    // input, as far as the next corner of the rim.
    const InputSample onMiddle = m_Inputs.SampleOne(sv[0].nInput, (p[0] + p[1] + p[2]) / 3.0f, m_fOnSearch);
    if (onMiddle.bFound && onMiddle.fDistance <= m_fOnSurface) {
        return false;
    }
    Vector3f vCorner;
    if (!PlanesMeet(sv[0].vNormal, sv[0].vNearest, sv[1].vNormal, sv[1].vNearest, sv[2].vNormal, sv[2].vNearest,
                    vCorner)) {
        return false;
    }
    int nNearest = 0;
    float fLongest = 0.0f;
    for (int j = 0; j < 3; ++j) {
        fLongest = std::max(fLongest, (p[(j + 1) % 3] - p[j]).Length());
        if ((p[j] - vCorner).Length() < (p[nNearest] - vCorner).Length()) {
            nNearest = j;
        }
    }
    // Already on the corner, or too far from it to be this triangle's.
    if ((p[nNearest] - vCorner).Length() <= m_fOnSurface || (p[nNearest] - vCorner).Length() > fLongest) {
        return false;
    }
    const InputSample onCorner = m_Inputs.SampleOne(sv[0].nInput, vCorner, m_fOnSearch);
    if (!onCorner.bFound || onCorner.fDistance > m_fOnSurface ||
        m_Inputs.SampleOne(1 - sv[0].nInput, p[nNearest], m_fSeamSearch).bFound) {
        return false;
    }
    return TryMove(v[nNearest], vCorner);
}

// Whether a point of these samples of the two inputs lies on one input and
// only beside the other.
bool CreaseRestorer::SeamVertexToSnap(const InputSample& s0, const InputSample& s1) const
{
    return !(!s0.bFound || !s1.bFound || std::min(s0.fDistance, s1.fDistance) > m_fOnSurface ||
             std::max(s0.fDistance, s1.fDistance) <= m_fOnSurface);
}

// Whether a vertex at p lies as a seam vertex to be snapped does.
bool CreaseRestorer::MaySnapSeam(const Vector3f& p) const
{
    return SeamVertexToSnap(m_Inputs.SampleOne(0, p, m_fSeamSearch), m_Inputs.SampleOne(1, p, m_fSeamSearch));
}

// A seam vertex (its triangles on both inputs) that lies on one input and
// only beside the other moves onto the inputs' crossing curve, when it may
// move: the join leaves it a small share of the level's edge off.
bool CreaseRestorer::TrySnapSeam(unsigned v)
{
    Vector3f p;
    m_Mesh.GetVertex(v, p);
    const InputSample s0 = m_Inputs.SampleOne(0, p, m_fSeamSearch), s1 = m_Inputs.SampleOne(1, p, m_fSeamSearch);
    if (!SeamVertexToSnap(s0, s1)) {
        return false;
    }
    // Neighbours on each input alone.
    m_Mesh.GetVertexOneRing(v, m_vRing, false);
    bool bOn[2] = {false, false};
    for (unsigned w : m_vRing) {
        const InputSample sw = Sample(w);
        Vector3f pw;
        m_Mesh.GetVertex(w, pw);
        if (sw.bFound && sw.fDistance <= m_fOnSurface && !m_Inputs.SampleOne(1 - sw.nInput, pw, m_fOnSearch).bFound) {
            bOn[sw.nInput] = true;
        }
    }
    // At a corner of the seam the neighbours on one side may all be seam
    // vertices themselves: a triangle at v lying along that input's face,
    // its other corners on that input, puts v on that side's loop as well.
    const InputSample sOn[2] = {s0, s1};
    m_Mesh.GetVertexTriangles(v, m_vAround, false);
    for (unsigned t : m_vAround) {
        const unsigned* pTri = m_Mesh.GetTriangleVertexIDs(t);
        Vector3f c[3];
        for (int j = 0; j < 3; ++j) {
            m_Mesh.GetVertex(pTri[j], c[j]);
        }
        Vector3f n = TriangleNormal(c[0], c[1], c[2]);
        n.Normalize();
        for (int k = 0; k < 2; ++k) {
            if (bOn[k] || !(n.Dot(KeptNormal(sOn[k])) > kSmoothCosine) ||
                n.Dot(KeptNormal(sOn[1 - k])) > kSmoothCosine) {
                continue;
            }
            bool bCornersOn = true;
            for (int j = 0; j < 3; ++j) {
                if (pTri[j] != v) {
                    const InputSample sw = m_Inputs.SampleOne(k, c[j], m_fOnSearch);
                    bCornersOn = bCornersOn && sw.bFound && sw.fDistance <= m_fOnSurface;
                }
            }
            bOn[k] = bCornersOn;
        }
    }
    Vector3f q;
    if (!bOn[0] || !bOn[1] || !Curve().Nearest(p, q)) {
        return false;
    }
    return TryMove(v, q);
}

}  // namespace

bool MeshBoolean::FlipWorkingEdge(unsigned eID, MeshChangeTracker* pTracker)
{
    VFTriangleMesh& mesh = m_TargetMesh;
    VFTriangleMesh::EdgeNbrhood nbrhood;
    if (!mesh.GetEdgeNbrhood(eID, nbrhood)) {
        return false;
    }
    // A UV layer holds only the triangles it maps: the flip is made where
    // every layer holds both triangles or neither, and repeated in those
    // that hold them.
    std::vector<UVLayerMesh*> vLayers;
    vLayers.reserve(m_TargetUVLayers.size());
    for (UVLayerMesh& layer : m_TargetUVLayers) {
        vLayers.push_back(&layer);
    }
    if (!UVLayerEditMirror::CanFlipInLayers(vLayers, nbrhood.tEdge[0], nbrhood.tEdge[1])) {
        return false;
    }
    if (pTracker != nullptr) {
        pTracker->MarkTriangleModified(nbrhood.tEdge[0]);
        pTracker->MarkTriangleModified(nbrhood.tEdge[1]);
    }
    return UVLayerEditMirror::FlipEdge(mesh, vLayers, eID);
}

bool MeshBoolean::MergeWorkingVertex(unsigned vErase, unsigned vKeep, MeshChangeTracker* pTracker)
{
    VFTriangleMesh& mesh = m_TargetMesh;
    const unsigned eID = mesh.FindEdge(vErase, vKeep);
    if (eID == IMesh::InvalidID) {
        return false;
    }
    VFTriangleMesh::EdgeCollapseInfo info;
    mesh.FillCollapseInfo(eID, info, false, vKeep);
    info.bAllowBoundary = false;
    info.bKeepFixed = true;
    if (!mesh.CanCollapseEdge(eID, &info, false)) {
        return false;
    }
    std::vector<std::vector<unsigned>> vUVEdges(m_TargetUVLayers.size());
    for (size_t i = 0; i < m_TargetUVLayers.size(); ++i) {
        if (!m_TargetUVLayers[i].CanCollapseEdge(info, vUVEdges[i])) {
            return false;
        }
    }
    if (pTracker != nullptr) {
        pTracker->MarkVertexTrianglesModified(vErase);
        pTracker->MarkVertexTrianglesModified(vKeep);
    }
    Vector3f vKeepAt, vKeepNormal;
    mesh.GetVertex(vKeep, vKeepAt, &vKeepNormal);
    unsigned vRemoved = IMesh::InvalidID, vKept = IMesh::InvalidID;
    mesh.CollapseEdge(eID, &vRemoved, &vKept, false, &info);
    // The mesh stops short, unchanged, where the merge would duplicate a
    // triangle.
    if (vRemoved != vErase || mesh.IsVertex(vRemoved) || vKept != vKeep) {
        return false;
    }
    for (size_t i = 0; i < m_TargetUVLayers.size(); ++i) {
        m_TargetUVLayers[i].CollapseEdges(info, vUVEdges[i]);
    }
    mesh.SetVertex(vKeep, vKeepAt, &vKeepNormal);
    return true;
}

void MeshBoolean::MendFlatTriangles(MeshChangeTracker* pTracker)
{
    const double dHeight = FlatHeight(m_TargetMesh);
    std::unique_ptr<std::set<FlatKey>> pInputFlat;
    FlatTriangleMend mend(
        m_TargetMesh, dHeight, [this, pTracker](unsigned eID) { return FlipWorkingEdge(eID, pTracker); },
        [this, pTracker](unsigned vErase, unsigned vKeep) { return MergeWorkingVertex(vErase, vKeep, pTracker); });
    mend.Run([&](unsigned t) { return IsFlatJoinTriangle(t, dHeight, pInputFlat); });
    if (mend.GetMended() + mend.GetLeft() > 0) {
        DebugPrintf("[MeshBoolean::ComputeResultChange] %d flat triangles mended, %d left\n", mend.GetMended(),
                    mend.GetLeft());
    }
}

void MeshBoolean::RestoreInputCreases(const std::vector<unsigned>& vRegion, MeshChangeTracker* pTracker)
{
    const float L = m_fTargetEdgeLength;
    if (m_pTargetOctreeInput == nullptr || m_pToolOctreeInput == nullptr || !(L > 0.0f) || !std::isfinite(L)) {
        return;
    }
    const InputSurfaces inputs(m_pTargetOctreeInput, m_pTarget->GetMesh(), m_pToolOctreeInput, m_pTool->GetMesh());
    const std::vector<Wm4::Segment3f>* pCurve =
        m_pInputIntersection && m_pInputIntersection->m_pSegments ? m_pInputIntersection->m_pSegments.get() : nullptr;
    auto split = [this, pTracker](unsigned a, unsigned b, float s, const Vector3f& vPosition,
                                  VFTriangleMesh::EdgeSplitInfo& info) {
        return SplitWorkingEdge(a, b, s, vPosition, false, pTracker, info);
    };
    auto flip = [this, pTracker](unsigned eID) { return FlipWorkingEdge(eID, pTracker); };
    auto merge = [this, pTracker](unsigned vErase, unsigned vKeep) {
        return MergeWorkingVertex(vErase, vKeep, pTracker);
    };
    // Each unit of the step's work is counted with the weld's, so that a
    // cancel is heard where the work stands.
    auto cancelled = [this]() {
        if (CheckCancelled()) {
            return true;
        }
        ++m_nCreaseWork;
        m_nCheckWork.fetch_add(1, std::memory_order_relaxed);
        return false;
    };
    CreaseRestorer restorer(m_TargetMesh, inputs, L, m_nOperationType, pCurve, pTracker, split, flip,
                            merge, cancelled, m_nVerbosity, m_pJobManager);
    if (!restorer.Run(vRegion) || restorer.ChangedVertices().empty()) {
        return;
    }

    // The normals around the new and moved vertices.
    std::set<unsigned> around;
    std::vector<unsigned> vTris;
    for (unsigned v : restorer.ChangedVertices()) {
        if (!m_TargetMesh.IsVertex(v)) {
            continue;
        }
        m_TargetMesh.GetVertexTriangles(v, vTris, false);
        for (unsigned t : vTris) {
            const unsigned* pTri = m_TargetMesh.GetTriangleVertexIDs(t);
            around.insert(pTri, pTri + 3);
        }
    }
    const std::vector<unsigned> vVertices(around.begin(), around.end());
    if (pTracker != nullptr) {
        pTracker->MarkVerticesModified(vVertices);
    }
    ParallelUtils::EstimateNormals(&m_TargetMesh, vVertices, m_pJobManager);
}

}  // namespace xgm
