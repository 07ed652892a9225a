#include "Operators/BoundaryBridge.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cfloat>
#include <cmath>
#include <set>

#include "Core/MeshToolsAssert.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh_processing/FaceGroupUtils.h"
#include "mesh_processing/MeshRefinement.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/SimpleHoleFiller.h"

namespace xgm {

namespace {

float Distance(const VFTriangleMesh& mesh, unsigned a, unsigned b)
{
    const Wm4::Vector3f& pa = mesh.GetVertexRef(a);
    const Wm4::Vector3f& pb = mesh.GetVertexRef(b);
    const double dx = static_cast<double>(pa.X()) - pb.X();
    const double dy = static_cast<double>(pa.Y()) - pb.Y();
    const double dz = static_cast<double>(pa.Z()) - pb.Z();
    return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// Every edge of the polygon exists afterwards and every edge along a span has
// gained a second triangle: the fill closed the polygon.
bool FillClosedPolygon(const VFTriangleMesh& mesh, const std::vector<unsigned>& vA, const std::vector<unsigned>& vB,
                       const std::vector<unsigned>& vAdded)
{
    if (vAdded.empty()) {
        return false;
    }
    for (const std::vector<unsigned>* pSpan : {&vA, &vB}) {
        for (size_t k = 0; k + 1 < pSpan->size(); ++k) {
            const unsigned eID = mesh.FindEdge((*pSpan)[k], (*pSpan)[k + 1]);
            if (eID == IMesh::InvalidID || mesh.IsBoundaryEdge(eID)) {
                return false;
            }
        }
    }
    const unsigned vGaps[2][2] = {{vA.back(), vB.back()}, {vB.front(), vA.front()}};
    for (const auto& gap : vGaps) {
        if (gap[0] != gap[1] && mesh.FindEdge(gap[0], gap[1]) == IMesh::InvalidID) {
            return false;
        }
    }
    return true;
}

// Corners of two triangles as doubles.
using Corners = std::array<Wm4::Vector3d, 3>;

Corners CornersOf(const VFTriangleMesh& mesh, unsigned tID)
{
    Wm4::Vector3d p[3];
    mesh.GetTriVertices(tID, p);
    return {p[0], p[1], p[2]};
}

// The area of the overlap of two triangles lying in one plane (normal n),
// by clipping the one by the other's sides.
double CoplanarOverlapArea(const Corners& P, const Corners& Q, const Wm4::Vector3d& n)
{
    // Drop the axis the normal leans on most.
    int nDrop = 0;
    for (int k = 1; k < 3; ++k) {
        if (std::fabs(n[k]) > std::fabs(n[nDrop])) {
            nDrop = k;
        }
    }
    const int i0 = (nDrop + 1) % 3, i1 = (nDrop + 2) % 3;
    using P2 = std::array<double, 2>;
    auto Flat = [&](const Corners& T) {
        std::vector<P2> v{{T[0][i0], T[0][i1]}, {T[1][i0], T[1][i1]}, {T[2][i0], T[2][i1]}};
        const double a = (v[1][0] - v[0][0]) * (v[2][1] - v[0][1]) - (v[1][1] - v[0][1]) * (v[2][0] - v[0][0]);
        if (a < 0.0) {
            std::swap(v[1], v[2]);
        }
        return v;
    };
    std::vector<P2> poly = Flat(P);
    const std::vector<P2> clip = Flat(Q);
    for (size_t k = 0; k < 3 && !poly.empty(); ++k) {
        const P2 a = clip[k], b = clip[(k + 1) % 3];
        auto Side = [&](const P2& p) { return (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]); };
        std::vector<P2> out;
        for (size_t j = 0; j < poly.size(); ++j) {
            const P2 p = poly[j], q = poly[(j + 1) % poly.size()];
            const double sp = Side(p), sq = Side(q);
            if (sp >= 0.0) {
                out.push_back(p);
            }
            if ((sp >= 0.0) != (sq >= 0.0)) {
                const double t = sp / (sp - sq);
                out.push_back({p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1])});
            }
        }
        poly.swap(out);
    }
    double fArea = 0.0;
    for (size_t j = 0; j < poly.size(); ++j) {
        const P2& p = poly[j];
        const P2& q = poly[(j + 1) % poly.size()];
        fArea += p[0] * q[1] - p[1] * q[0];
    }
    // Back from the projection onto the plane's own area.
    const double fLen = n.Length();
    return fLen > 0.0 ? 0.5 * std::fabs(fArea) * fLen / std::fabs(n[nDrop]) : 0.0;
}

// Whether two triangles meet in more than the corners they share (nShared of
// them) and the edge two shared corners make: a patch of the plane both lie
// in, or a stretch of the line where they pass through each other. fTol is a
// distance, below which a corner counts as on the other's plane and an
// overlap as nothing.
bool TrianglesMeet(const Corners& P, const Corners& Q, int nShared, double fTol, bool bCrossings = true)
{
    for (int k = 0; k < 3; ++k) {
        const double lo = std::min({P[0][k], P[1][k], P[2][k]}), hi = std::max({P[0][k], P[1][k], P[2][k]});
        if (std::min({Q[0][k], Q[1][k], Q[2][k]}) > hi + fTol || std::max({Q[0][k], Q[1][k], Q[2][k]}) < lo - fTol) {
            return false;
        }
    }
    Wm4::Vector3d nP = (P[1] - P[0]).Cross(P[2] - P[0]), nQ = (Q[1] - Q[0]).Cross(Q[2] - Q[0]);
    const double fLenP = nP.Length(), fLenQ = nQ.Length();
    if (fLenP <= fTol * fTol || fLenQ <= fTol * fTol) {
        return false;
    }
    nP /= fLenP;
    nQ /= fLenQ;
    // A corner on the other's plane: within fTol, and within a thousandth of
    // the smaller triangle's size (tiny triangles meeting at an angle are not
    // in one plane).
    const double fPlaneTol = std::min(fTol, 1e-3 * std::sqrt(std::min(fLenP, fLenQ)));
    double dQ[3], dP[3];
    int sQ[3], sP[3];
    for (int k = 0; k < 3; ++k) {
        dQ[k] = nP.Dot(Q[k] - P[0]);
        dP[k] = nQ.Dot(P[k] - Q[0]);
        sQ[k] = dQ[k] > fPlaneTol ? 1 : (dQ[k] < -fPlaneTol ? -1 : 0);
        sP[k] = dP[k] > fPlaneTol ? 1 : (dP[k] < -fPlaneTol ? -1 : 0);
    }
    if (sQ[0] == 0 && sQ[1] == 0 && sQ[2] == 0) {
        // In one plane: they meet where they overlap with an area.
        const double fArea = CoplanarOverlapArea(P, Q, nP);
        return fArea > fTol * std::sqrt(std::min(fLenP, fLenQ));
    }
    if (!bCrossings) {
        return false;
    }
    // They cross only where each has corners on both sides of the other's
    // plane; one on one side of the other only touches it (at a corner, or
    // along an edge where a split vertex lies on an edge of the surface).
    for (const int* s : {sQ, sP}) {
        const bool bAbove = s[0] > 0 || s[1] > 0 || s[2] > 0;
        const bool bBelow = s[0] < 0 || s[1] < 0 || s[2] < 0;
        if (!bAbove || !bBelow) {
            return false;
        }
    }
    if (nShared >= 2) {
        // Two planes through a shared edge meet along that edge only.
        return false;
    }
    // Each triangle's stretch of the line the two planes share.
    const Wm4::Vector3d d = nP.Cross(nQ);
    auto Interval = [&](const Corners& T, const double* dist, const int* sign, double& lo, double& hi) {
        lo = DBL_MAX;
        hi = -DBL_MAX;
        for (int k = 0; k < 3; ++k) {
            if (sign[k] == 0) {
                const double t = d.Dot(T[k]);
                lo = std::min(lo, t);
                hi = std::max(hi, t);
            }
            const int j = (k + 1) % 3;
            if (sign[k] * sign[j] < 0) {
                const Wm4::Vector3d x = T[k] + (T[j] - T[k]) * (dist[k] / (dist[k] - dist[j]));
                lo = std::min(lo, d.Dot(x));
                hi = std::max(hi, d.Dot(x));
            }
        }
        return lo <= hi;
    };
    double loP, hiP, loQ, hiQ;
    if (!Interval(P, dP, sP, loP, hiP) || !Interval(Q, dQ, sQ, loQ, hiQ)) {
        return false;
    }
    return std::min(hiP, hiQ) - std::max(loP, loQ) > fTol * d.Length();
}

}  // namespace

BoundaryBridge::BoundaryBridge() = default;

BoundaryBridge::~BoundaryBridge() = default;

bool BoundaryBridge::IsClosedPatch(const std::vector<ROILoop>& vLoops)
{
    return vLoops.size() == 1 && !vLoops[0].bHasMeshBoundaryEdge && !vLoops[0].bTouchesMeshBoundary &&
           vLoops[0].bManifold && vLoops[0].vLoop.size() >= 3;
}

bool BoundaryBridge::ValidateComponents(std::string& sError)
{
    if (m_vComponents.size() != 2) {
        sError = "You must select two separate regions to create a bridge";
        return false;
    }
    // Two patches painted inside the surface: they are opened and their
    // borders joined by a tube.
    if (IsClosedPatch(m_vComponents[0].vLoops) && IsClosedPatch(m_vComponents[1].vLoops)) {
        // Patches meeting at a corner would leave the tube pinched there.
        const std::vector<unsigned>& vFirst = m_vComponents[0].vLoops[0].vLoop;
        const std::set<unsigned> sFirst(vFirst.begin(), vFirst.end());
        for (unsigned v : m_vComponents[1].vLoops[0].vLoop) {
            if (sFirst.count(v) != 0) {
                sError = "The two regions of a bridge must not touch: leave a gap between them";
                return false;
            }
        }
        return true;
    }
    for (const ComponentInfo& component : m_vComponents) {
        // A strip along a rim has its open rim loop and the loop where it
        // meets the rest: the rim is the loop to bridge.
        if (component.vLoops.size() > 1 && FindBridgeLoop(component.vLoops) < 0) {
            sError = "The input regions to a bridge may not have multiple boundary loops";
            return false;
        }
        if (FindBridgeLoop(component.vLoops) < 0) {
            sError = "The input regions to a bridge must contain boundary edges";
            return false;
        }
    }
    return true;
}

int BoundaryBridge::FindBridgeLoop(const std::vector<ROILoop>& vLoops)
{
    if (vLoops.size() == 1) {
        return vLoops[0].bHasMeshBoundaryEdge ? 0 : -1;
    }
    int nFound = -1;
    for (size_t k = 0; k < vLoops.size(); ++k) {
        if (!vLoops[k].bHasMeshBoundaryEdge) {
            continue;
        }
        // Only a wholly open rim may sit beside other loops, and only one.
        if (vLoops[k].bHasInteriorEdge || nFound >= 0) {
            return -1;
        }
        nFound = static_cast<int>(k);
    }
    return nFound;
}

std::vector<bool> BoundaryBridge::FacingVertices(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop,
                                                 const std::vector<unsigned>& vOther, float fRatio)
{
    std::vector<float> vDistance(vLoop.size(), FLT_MAX);
    float fShortest = FLT_MAX;
    for (size_t k = 0; k < vLoop.size(); ++k) {
        const int i = FindNearestVertex(mesh, vOther, mesh.GetVertexRef(vLoop[k]));
        if (i >= 0) {
            vDistance[k] = Distance(mesh, vLoop[k], vOther[static_cast<size_t>(i)]);
            fShortest = std::min(fShortest, vDistance[k]);
        }
    }
    std::vector<bool> vFacing(vLoop.size(), false);
    for (size_t k = 0; k < vLoop.size(); ++k) {
        vFacing[k] = fShortest < FLT_MAX && vDistance[k] <= fRatio * fShortest + 1e-6f;
    }
    return vFacing;
}

BoundaryBridge::Span BoundaryBridge::FacingRun(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop,
                                               const std::vector<unsigned>& vOther)
{
    const size_t n = vLoop.size();
    const std::vector<bool> vFacing = FacingVertices(mesh, vLoop, vOther, FacingRatio);
    const auto itStart = std::find(vFacing.begin(), vFacing.end(), false);
    if (n < 2 || itStart == vFacing.end() || std::find(vFacing.begin(), vFacing.end(), true) == vFacing.end()) {
        return Span();
    }
    // Runs of facing vertices, walked from a vertex that does not face.
    const size_t nStart = static_cast<size_t>(itStart - vFacing.begin());
    size_t nBestFirst = 0, nBestLength = 0, nFirst = 0, nLength = 0;
    for (size_t s = 1; s <= n; ++s) {
        const size_t k = (nStart + s) % n;
        if (vFacing[k]) {
            nFirst = nLength == 0 ? k : nFirst;
            ++nLength;
            if (nLength > nBestLength) {
                nBestFirst = nFirst;
                nBestLength = nLength;
            }
        } else {
            nLength = 0;
        }
    }
    Span run;
    for (size_t s = 0; s < nBestLength; ++s) {
        run.push_back(vLoop[(nBestFirst + s) % n]);
    }
    if (run.size() == 1) {
        // A lone corner: the span takes the neighbour nearer to the other side.
        const unsigned vPrev = vLoop[(nBestFirst + n - 1) % n];
        const unsigned vNext = vLoop[(nBestFirst + 1) % n];
        auto Gap = [&](unsigned v) {
            const int i = FindNearestVertex(mesh, vOther, mesh.GetVertexRef(v));
            return i < 0 ? FLT_MAX : Distance(mesh, v, vOther[static_cast<size_t>(i)]);
        };
        if (Gap(vPrev) < Gap(vNext)) {
            run.insert(run.begin(), vPrev);
        } else {
            run.push_back(vNext);
        }
    }
    return run;
}

bool BoundaryBridge::BuildBridgeTube(VFTriangleMesh& mesh, const std::vector<unsigned>& vA,
                                     const std::vector<unsigned>& vB, float fRefine, std::vector<unsigned>* pNewFaces,
                                     int nGroupID)
{
    const size_t n = vA.size(), m = vB.size();
    if (n < 3 || m < 3) {
        return false;
    }
    // B's vertex across from A[0], and the way round B that runs along A.
    const size_t nHalf = n / 2;
    const int b0 = FindNearestVertex(mesh, vB, mesh.GetVertexRef(vA[0]));
    const int bh = FindNearestVertex(mesh, vB, mesh.GetVertexRef(vA[nHalf]));
    if (b0 < 0 || bh < 0 || b0 == bh) {
        return false;
    }
    const Wm4::Vector3f& p1 = mesh.GetVertexRef(vA[1]);
    const bool bForward = (mesh.GetVertexRef(vB[(static_cast<size_t>(b0) + 1) % m]) - p1).SquaredLength() <=
                          (mesh.GetVertexRef(vB[(static_cast<size_t>(b0) + m - 1) % m]) - p1).SquaredLength();
    auto Run = [&](size_t from, size_t to) {
        std::vector<unsigned> vRun{vB[from]};
        for (size_t k = from; k != to;) {
            k = bForward ? (k + 1) % m : (k + m - 1) % m;
            vRun.push_back(vB[k]);
        }
        return vRun;
    };
    std::vector<unsigned> vA1(vA.begin(), vA.begin() + static_cast<long>(nHalf) + 1);
    std::vector<unsigned> vA2(vA.begin() + static_cast<long>(nHalf), vA.end());
    vA2.push_back(vA[0]);
    const std::vector<unsigned> vB1 = Run(static_cast<size_t>(b0), static_cast<size_t>(bh));
    const std::vector<unsigned> vB2 = Run(static_cast<size_t>(bh), static_cast<size_t>(b0));
    std::vector<unsigned> vFaces1, vFaces2;
    if (!BuildBridgeFaces(mesh, vA1, vB1, fRefine, &vFaces1, nGroupID) ||
        !BuildBridgeFaces(mesh, vA2, vB2, fRefine, &vFaces2, nGroupID)) {
        return false;
    }
    if (pNewFaces != nullptr) {
        *pNewFaces = vFaces1;
        pNewFaces->insert(pNewFaces->end(), vFaces2.begin(), vFaces2.end());
    }
    return true;
}

bool BoundaryBridge::ApplyEdit(EditROI& eroi, unsigned nROI)
{
    if (nROI == 0) {
        MeshUtils::EstimateNormals(eroi.EditMesh, 1, false);
        return true;
    }
    if (nROI != 1) {
        return false;
    }
    m_FirstToSecondMap = IDMap(m_FirstToSecondMap.GetMode());
    m_vBridgeFaces.clear();
    // Region 0 must have been edited (copied) before: otherwise there is
    // nothing to join.
    if (!BothRegionsReady() || m_vROIs[0].vLoops.empty() || m_vROIs[1].vLoops.empty()) {
        return false;
    }
    if (IsClosedPatch(m_vROIs[0].vLoops) && IsClosedPatch(m_vROIs[1].vLoops)) {
        return BridgePatches(eroi);
    }
    const VFTriangleMesh& mesh = Mesh();
    const int nLoop0 = FindBridgeLoop(m_vROIs[0].vLoops);
    const int nLoop1 = FindBridgeLoop(m_vROIs[1].vLoops);
    if (nLoop0 < 0 || nLoop1 < 0) {
        return false;
    }
    const ROILoop& loop0 = m_vROIs[0].vLoops[static_cast<size_t>(nLoop0)];
    const ROILoop& loop1 = m_vROIs[1].vLoops[static_cast<size_t>(nLoop1)];
    // A wholly open loop (a whole sheet, a rim) has no run of open edges
    // that ends: it faces the other region all round or only on one side.
    const bool bWhole0 = !loop0.bHasInteriorEdge;
    const bool bWhole1 = !loop1.bHasInteriorEdge;
    const auto AllFacing = [&mesh](const std::vector<unsigned>& vLoop, const std::vector<unsigned>& vOther) {
        const std::vector<bool> v = FacingVertices(mesh, vLoop, vOther, FacingRatio);
        return std::find(v.begin(), v.end(), false) == v.end();
    };
    const bool bTube = bWhole0 && bWhole1 && AllFacing(loop0.vLoop, loop1.vLoop) && AllFacing(loop1.vLoop, loop0.vLoop);
    std::vector<Span> vSpans0, vSpans1;
    if (!bTube) {
        if (!bWhole0 && !FindBoundarySpans(mesh, loop0.vLoop, vSpans0)) {
            return false;
        }
        if (!bWhole1 && !FindBoundarySpans(mesh, loop1.vLoop, vSpans1)) {
            return false;
        }
        const auto SpanVertices = [](const std::vector<Span>& vSpans, const std::vector<unsigned>& vLoop) {
            std::vector<unsigned> v;
            for (const Span& span : vSpans) {
                v.insert(v.end(), span.begin(), span.end());
            }
            return v.empty() ? vLoop : v;
        };
        const std::vector<unsigned> vFacing1 = SpanVertices(vSpans1, loop1.vLoop);
        if (bWhole0) {
            vSpans0.push_back(FacingRun(mesh, loop0.vLoop, vFacing1));
        }
        if (bWhole1) {
            vSpans1.push_back(FacingRun(mesh, loop1.vLoop, SpanVertices(vSpans0, loop0.vLoop)));
        }
        if (vSpans0.back().size() < 2 || vSpans1.back().size() < 2) {
            return false;
        }
    }
    int iBest1 = 0, iBest2 = 0;
    if (!bTube) {
        SelectClosestSpanPair(mesh, vSpans0, vSpans1, iBest1, iBest2);
        if (iBest1 < 0 || iBest2 < 0) {
            return false;
        }
    }

    AppendFirstRegion();
    std::vector<unsigned> vA, vB;
    for (unsigned v : bTube ? loop0.vLoop : vSpans0[static_cast<size_t>(iBest1)]) {
        vA.push_back(m_FirstToSecondMap.GetNew(m_vROIs[0].ROIVertexMap.GetNew(v)));
    }
    for (unsigned v : bTube ? loop1.vLoop : vSpans1[static_cast<size_t>(iBest2)]) {
        vB.push_back(m_vROIs[1].ROIVertexMap.GetNew(v));
    }
    bool bFilled =
        bTube ? BuildBridgeTube(eroi.EditMesh, vA, vB, m_fRefine, &m_vBridgeFaces, m_vExtROIs[1].nGroupID)
              : BuildBridgeFaces(eroi.EditMesh, vA, vB, m_fRefine, &m_vBridgeFaces, m_vExtROIs[1].nGroupID);
    if (bFilled) {
        // Every loop vertex of both regions is welded back onto the surface.
        std::map<unsigned, unsigned> mapWelded;
        for (const ROILoop& loop : m_vROIs[0].vLoops) {
            for (unsigned v : loop.vLoop) {
                mapWelded[m_FirstToSecondMap.GetNew(m_vROIs[0].ROIVertexMap.GetNew(v))] = v;
            }
        }
        for (const ROILoop& loop : m_vROIs[1].vLoops) {
            for (unsigned v : loop.vLoop) {
                mapWelded[m_vROIs[1].ROIVertexMap.GetNew(v)] = v;
            }
        }
        bFilled = SplitEdgesTheSurfaceHas(eroi.EditMesh, mapWelded, m_vBridgeFaces);
    }
    m_vEditedROIs[0].EditMesh.Clear(false);
    MeshUtils::EstimateNormals(eroi.EditMesh, 1, false);
    if (!bFilled) {
        m_vBridgeFaces.clear();
    }
    return bFilled;
}

bool BoundaryBridge::ZipLoops(VFTriangleMesh& mesh, const std::vector<unsigned>& vA, const std::vector<unsigned>& vB,
                              float fRefine, std::vector<unsigned>* pNewFaces, int nGroupID)
{
    const size_t n = vA.size(), m = vB.size();
    if (n < 3 || m < 3) {
        return false;
    }
    // B's vertex nearest A[0] starts the zip. The surface runs A[i] -> A[i+1]
    // and B[j] -> B[j+1]; a band triangle runs each loop edge the other way,
    // so the zip goes forward along A and backward along B.
    const int b0 = FindNearestVertex(mesh, vB, mesh.GetVertexRef(vA[0]));
    if (b0 < 0) {
        return false;
    }
    std::vector<unsigned> vBand;
    size_t i = 0, j = 0;
    auto B = [&](size_t k) { return vB[(static_cast<size_t>(b0) + m - (k % m)) % m]; };
    // The zip walks from (0, 0) to (n, m), each step a triangle on the
    // diagonal A[i] B(j). The last column (n, j) is the first one again and
    // the last row (i, m) the first row: a walk that reached (n, j) or (i, m)
    // where its first run (i0 steps along A, or j0 along B, before it first
    // turned) had been would use a diagonal twice, and the band would fold
    // into two fans on one edge. So the walk ends a loop only past that run.
    size_t i0 = 0, j0 = 0;
    bool bTurned = false;
    while (i < n || j < m) {
        const unsigned a = vA[i % n], aNext = vA[(i + 1) % n], b = B(j), bNext = B(j + 1);
        const bool bMayAdvanceA = i < n && (i + 1 < n || j > j0);
        const bool bMayAdvanceB = j < m && (j + 1 < m || i > i0);
        // Advance along the side whose new diagonal is shorter.
        const bool bAdvanceA =
            !bMayAdvanceB || (bMayAdvanceA && Distance(mesh, aNext, b) <= Distance(mesh, a, bNext));
        if (!bTurned) {
            if ((bAdvanceA && j > 0) || (!bAdvanceA && i > 0)) {
                bTurned = true;
            } else {
                (bAdvanceA ? i0 : j0) += 1;
            }
        }
        const unsigned tID = bAdvanceA ? mesh.AppendTriangleInGroup(aNext, a, b, static_cast<unsigned>(nGroupID), 0)
                                       : mesh.AppendTriangleInGroup(a, b, bNext, static_cast<unsigned>(nGroupID), 0);
        if (tID == IMesh::InvalidID) {
            for (unsigned t : vBand) {
                mesh.RemoveTriangle(t);
            }
            return false;
        }
        vBand.push_back(tID);
        (bAdvanceA ? i : j) += 1;
    }
    if (fRefine > 0.0f) {
        float fLength = 0.0f;
        for (size_t k = 0; k < n; ++k) {
            fLength += Distance(mesh, vA[k], vA[(k + 1) % n]);
        }
        for (size_t k = 0; k < m; ++k) {
            fLength += Distance(mesh, vB[k], vB[(k + 1) % m]);
        }
        const float fMean = fLength / static_cast<float>(n + m);
        const float L = fMean * 1.3f * (1.0f - fRefine) + fMean * 0.5f * fRefine;
        MeshRefinement refine;
        refine.Initialize(&mesh, nullptr);
        refine.SetROI(vBand, false);
        // Long edges across the gap are split, none collapsed (a collapse in
        // a band one triangle wide can fold two triangles onto each other).
        refine.SetCollapseTest(MeshRefinement::CollapseTestPlainLength);
        refine.SetEdgeLengthRange(0.0f, 1.3333334f * L);
        refine.SetSmoothingAlpha(1.0f);
        refine.SetBoundaryMode(MeshRefinement::BoundarySplitOnly);
        // The borders stay as they are, edge for edge with the surface.
        refine.SetPreserveROIBoundary(true);
        for (int k = 0; k < 20; ++k) {
            refine.RefineStep(nullptr);
        }
        vBand = refine.GetROI();
    }
    FaceGroupUtils::SetTrianglesGroup(mesh, vBand, static_cast<unsigned>(nGroupID));
    if (pNewFaces != nullptr) {
        *pNewFaces = vBand;
    }
    return true;
}

bool BoundaryBridge::BridgePatches(EditROI& eroi)
{
    m_sTubeRefusal.clear();
    AppendFirstRegion();
    VFTriangleMesh& E = eroi.EditMesh;
    // The borders as the surface around the patches runs them, so that the
    // tube, built on the far side of each border from the surface, takes the
    // patches' place with the surface's winding.
    std::vector<unsigned> vA, vB;
    for (unsigned v : m_vROIs[0].vLoops[0].vLoop) {
        vA.push_back(m_FirstToSecondMap.GetNew(m_vROIs[0].ROIVertexMap.GetNew(v)));
    }
    for (unsigned v : m_vROIs[1].vLoops[0].vLoop) {
        vB.push_back(m_vROIs[1].ROIVertexMap.GetNew(v));
    }
    std::reverse(vA.begin(), vA.end());
    std::reverse(vB.begin(), vB.end());
    for (const std::vector<unsigned>* pLoop : {&vA, &vB}) {
        for (unsigned v : *pLoop) {
            if (!E.IsVertex(v)) {
                return false;
            }
        }
    }
    // The patches are opened: their triangles go, their borders stay.
    for (const std::vector<unsigned>* pLoop : {&vA, &vB}) {
        for (unsigned v : *pLoop) {
            E.IncrementVertexRefCount(v);
        }
    }
    std::vector<unsigned> vPatch;
    MeshIndexUtil::GetAllTriangles(E, vPatch);
    for (unsigned tID : vPatch) {
        E.RemoveTriangle(tID);
    }
    bool bFilled = ZipLoops(E, vA, vB, m_fRefine, &m_vBridgeFaces, m_vExtROIs[1].nGroupID);
    std::map<unsigned, unsigned> mapWelded;
    if (bFilled) {
        for (unsigned k = 0; k < 2; ++k) {
            const std::vector<unsigned>& vLoop = m_vROIs[k].vLoops[0].vLoop;
            const std::vector<unsigned>& vEdit = k == 0 ? vA : vB;
            for (size_t i = 0; i < vLoop.size(); ++i) {
                // vA and vB run their loops backwards.
                mapWelded[vEdit[vLoop.size() - 1 - i]] = vLoop[i];
            }
        }
        bFilled = SplitEdgesTheSurfaceHas(E, mapWelded, m_vBridgeFaces, true);
    }
    if (bFilled) {
        // On a coarse model the borders' vertices can lie in the planes of
        // the faces left around the patches (two opposite faces of a box
        // selected whole): a tube between them runs on those faces, back to
        // back with them, and encloses nothing there.
        unsigned nBand = 0, nSurface = 0;
        CountTubeOnSurface(E, mapWelded, m_vBridgeFaces, nBand, nSurface);
        if (nBand > 0) {
            char sText[400];
            std::snprintf(sText, sizeof(sText),
                          "The tube between the two regions would lie on the model's own surface: %u of its %zu "
                          "triangles lie on or pass through %u of the triangles left around the regions. Select "
                          "regions further apart, each with surface left all round it.",
                          nBand, m_vBridgeFaces.size(), nSurface);
            m_sTubeRefusal = sText;
            m_sError = m_sTubeRefusal;
            bFilled = false;
        }
    }
    for (const std::vector<unsigned>* pLoop : {&vA, &vB}) {
        for (unsigned v : *pLoop) {
            E.DecrementVertexRefCount(v);
        }
    }
    m_vEditedROIs[0].EditMesh.Clear(false);
    MeshUtils::EstimateNormals(E, 1, false);
    if (!bFilled) {
        m_vBridgeFaces.clear();
    }
    return bFilled;
}

void BoundaryBridge::CountTubeOnSurface(const VFTriangleMesh& E, const std::map<unsigned, unsigned>& mapWelded,
                                        const std::vector<unsigned>& vBand, unsigned& nBand,
                                        unsigned& nSurface) const
{
    nBand = nSurface = 0;
    const VFTriangleMesh& surface = Mesh();
    const double fTol = 1e-5 * static_cast<double>(BoxDimensions(surface.GetBounds()).Length());
    struct BandTriangle
    {
        const unsigned* pIDs;
        unsigned vSurface[3];  // the welded corners' surface ids
        Corners P;
    };
    std::vector<BandTriangle> vTube;
    for (unsigned tID : vBand) {
        if (!E.IsTriangle(tID)) {
            continue;
        }
        BandTriangle t{E.GetTriangle(tID), {}, CornersOf(E, tID)};
        for (int j = 0; j < 3; ++j) {
            const auto itWelded = mapWelded.find(t.pIDs[j]);
            t.vSurface[j] = itWelded != mapWelded.end() ? itWelded->second : IMesh::InvalidID;
        }
        vTube.push_back(t);
    }
    if (vTube.empty()) {
        return;
    }
    // A grid over the band's box, cells about the size of its triangles, so
    // that each triangle is tested only against those near it.
    Wm4::Vector3d lo = vTube[0].P[0], hi = lo;
    double fSizes = 0.0;
    for (const BandTriangle& t : vTube) {
        double fSize = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double a = std::min({t.P[0][k], t.P[1][k], t.P[2][k]}), b = std::max({t.P[0][k], t.P[1][k], t.P[2][k]});
            lo[k] = std::min(lo[k], a);
            hi[k] = std::max(hi[k], b);
            fSize = std::max(fSize, b - a);
        }
        fSizes += fSize;
    }
    double fCell = std::max(fSizes / static_cast<double>(vTube.size()), fTol);
    int nCells[3];
    for (;;) {
        long nTotal = 1;
        for (int k = 0; k < 3; ++k) {
            nCells[k] = std::max(1, static_cast<int>(std::ceil((hi[k] - lo[k] + 2.0 * fTol) / fCell)));
            nTotal *= nCells[k];
        }
        if (nTotal <= 1L << 20) {
            break;
        }
        fCell *= 2.0;
    }
    // The cells a box (expanded by fTol) covers; false when it misses the grid.
    const auto CellRange = [&](const Corners& T, int* c0, int* c1) {
        for (int k = 0; k < 3; ++k) {
            const double a = std::min({T[0][k], T[1][k], T[2][k]}) - fTol, b = std::max({T[0][k], T[1][k], T[2][k]}) + fTol;
            if (b < lo[k] - fTol || a > hi[k] + fTol) {
                return false;
            }
            c0[k] = std::max(0, std::min(nCells[k] - 1, static_cast<int>((a - lo[k] + fTol) / fCell)));
            c1[k] = std::max(0, std::min(nCells[k] - 1, static_cast<int>((b - lo[k] + fTol) / fCell)));
        }
        return true;
    };
    std::vector<std::vector<unsigned>> vGrid(static_cast<size_t>(nCells[0]) * nCells[1] * nCells[2]);
    const auto Cell = [&](int i, int j, int k) {
        return (static_cast<size_t>(k) * nCells[1] + static_cast<size_t>(j)) * nCells[0] + static_cast<size_t>(i);
    };
    for (unsigned n = 0; n < vTube.size(); ++n) {
        int c0[3], c1[3];
        CellRange(vTube[n].P, c0, c1);
        for (int k = c0[2]; k <= c1[2]; ++k) {
            for (int j = c0[1]; j <= c1[1]; ++j) {
                for (int i = c0[0]; i <= c1[0]; ++i) {
                    vGrid[Cell(i, j, k)].push_back(n);
                }
            }
        }
    }
    // The band triangles near a box, each once.
    std::vector<unsigned> vStamp(vTube.size(), 0);
    unsigned nStamp = 0;
    std::vector<unsigned> vCandidates;
    const auto Near = [&](const Corners& T) {
        vCandidates.clear();
        int c0[3], c1[3];
        if (!CellRange(T, c0, c1)) {
            return;
        }
        ++nStamp;
        for (int k = c0[2]; k <= c1[2]; ++k) {
            for (int j = c0[1]; j <= c1[1]; ++j) {
                for (int i = c0[0]; i <= c1[0]; ++i) {
                    for (unsigned n : vGrid[Cell(i, j, k)]) {
                        if (vStamp[n] != nStamp) {
                            vStamp[n] = nStamp;
                            vCandidates.push_back(n);
                        }
                    }
                }
            }
        }
    };
    std::vector<char> vMeets(vTube.size(), 0);
    // The surface triangles that stay, against the band near them.
    for (auto it = surface.TrianglesBegin(); it != surface.TrianglesEnd(); ++it) {
        if (m_vROIs[0].sTriangles.count(*it) != 0 || m_vROIs[1].sTriangles.count(*it) != 0) {
            continue;
        }
        const Corners Q = CornersOf(surface, *it);
        Near(Q);
        if (vCandidates.empty()) {
            continue;
        }
        const unsigned* q = surface.GetTriangle(*it);
        bool bMet = false;
        for (unsigned n : vCandidates) {
            int nShared = 0;
            for (unsigned v : vTube[n].vSurface) {
                nShared += v != IMesh::InvalidID && std::find(q, q + 3, v) != q + 3 ? 1 : 0;
            }
            if (TrianglesMeet(vTube[n].P, Q, nShared, fTol)) {
                vMeets[n] = 1;
                bMet = true;
            }
        }
        nSurface += bMet ? 1 : 0;
    }
    // Nor may the tube fold back onto itself (a coarse gap, where the
    // refinement's smoothing lays one band triangle over its neighbour).
    for (unsigned m = 0; m < vTube.size(); ++m) {
        Near(vTube[m].P);
        for (unsigned n : vCandidates) {
            if (n <= m) {
                continue;
            }
            const unsigned* a = vTube[m].pIDs;
            const unsigned* b = vTube[n].pIDs;
            int nShared = 0;
            for (int k = 0; k < 3; ++k) {
                nShared += std::find(b, b + 3, a[k]) != b + 3 ? 1 : 0;
            }
            if (TrianglesMeet(vTube[m].P, vTube[n].P, nShared, fTol, false)) {
                vMeets[m] = vMeets[n] = 1;
            }
        }
    }
    nBand = static_cast<unsigned>(std::count(vMeets.begin(), vMeets.end(), 1));
}

bool BoundaryBridge::SplitEdgesTheSurfaceHas(VFTriangleMesh& E, const std::map<unsigned, unsigned>& mapWelded,
                                             std::vector<unsigned>& vBand, bool bInward) const
{
    const VFTriangleMesh& surface = Mesh();
    std::set<unsigned> sSurfaceVertices;
    for (const auto& welded : mapWelded) {
        if (!sSurfaceVertices.insert(welded.second).second) {
            return false;
        }
    }
    // The surface's triangles on an edge that stay: those of neither region.
    const auto OutsideTriangles = [&](unsigned sa, unsigned sb) {
        const unsigned eID = surface.FindEdge(sa, sb);
        if (eID == IMesh::InvalidID) {
            return 0;
        }
        std::vector<unsigned> vTris;
        surface.GetEdgeTriangles(eID, vTris);
        int n = 0;
        for (unsigned tID : vTris) {
            n += tID != IMesh::InvalidID && m_vROIs[0].sTriangles.count(tID) == 0 &&
                         m_vROIs[1].sTriangles.count(tID) == 0
                     ? 1
                     : 0;
        }
        return n;
    };
    // A split makes only edges to its new vertex, so a few rounds settle it.
    std::vector<unsigned> vTris;
    for (int nRound = 0; nRound < 4; ++nRound) {
        std::set<std::pair<unsigned, unsigned>> sConflicts;
        for (unsigned tID : vBand) {
            if (!E.IsTriangle(tID)) {
                continue;
            }
            const unsigned* t = E.GetTriangle(tID);
            for (int j = 0; j < 3; ++j) {
                const unsigned a = std::min(t[j], t[(j + 1) % 3]), b = std::max(t[j], t[(j + 1) % 3]);
                const auto itA = mapWelded.find(a), itB = mapWelded.find(b);
                if (itA == mapWelded.end() || itB == mapWelded.end()) {
                    continue;
                }
                vTris.clear();
                E.GetEdgeTriangles(E.FindEdge(a, b), vTris);
                const long nEdit = std::count_if(vTris.begin(), vTris.end(),
                                                 [](unsigned tri) { return tri != IMesh::InvalidID; });
                if (nEdit + OutsideTriangles(itA->second, itB->second) > 2) {
                    sConflicts.insert({a, b});
                }
            }
        }
        if (sConflicts.empty()) {
            return true;
        }
        for (const auto& edge : sConflicts) {
            const unsigned eID = E.FindEdge(edge.first, edge.second);
            VFTriangleMesh::EdgeSplitInfo info;
            if (eID == IMesh::InvalidID || E.IsBoundaryEdge(eID) || !E.SplitEdge(eID, &info)) {
                return false;
            }
            if (bInward && info.newV != IMesh::InvalidID) {
                // The split vertex would lie on the surface's edge, and the
                // band triangles at it in the planes of the surface's
                // triangles there: it goes a fifth of the edge inwards.
                const unsigned sa = mapWelded.at(edge.first), sb = mapWelded.at(edge.second);
                std::vector<unsigned> vSurfaceTris;
                surface.GetEdgeTriangles(surface.FindEdge(sa, sb), vSurfaceTris);
                Wm4::Vector3f n(0, 0, 0);
                for (unsigned tID : vSurfaceTris) {
                    if (tID != IMesh::InvalidID) {
                        Wm4::Vector3f p[3];
                        surface.GetTriVertices(tID, p);
                        n += (p[1] - p[0]).Cross(p[2] - p[0]);
                    }
                }
                const float fLen = n.Normalize();
                if (fLen > 0.0f) {
                    const float fEdge = (E.GetVertexRef(edge.first) - E.GetVertexRef(edge.second)).Length();
                    E.SetVertex(info.newV, E.GetVertexRef(info.newV) - 0.2f * fEdge * n);
                }
            }
            for (unsigned tNew : info.newT) {
                if (tNew != IMesh::InvalidID) {
                    vBand.push_back(tNew);
                }
            }
        }
    }
    return false;
}

bool BoundaryBridge::FindBoundarySpans(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop,
                                       std::vector<Span>& vSpans)
{
    const size_t n = vLoop.size();
    if (n < 2) {
        return false;
    }
    std::vector<bool> vMarked(n);
    for (size_t k = 0; k < n; ++k) {
        vMarked[k] = mesh.IsBoundaryEdge(vLoop[k], vLoop[(k + 1) % n]);
    }
    // Every edge may start the walk: a loop whose only interior edge is its
    // last one still has its span.
    const auto itStart = std::find(vMarked.begin(), vMarked.end(), false);
    if (itStart == vMarked.end()) {
        return false;
    }
    const size_t nStart = static_cast<size_t>(itStart - vMarked.begin());
    Span current;
    bool bOpen = false;
    for (size_t j = (nStart + 1) % n; j != nStart; j = (j + 1) % n) {
        if (vMarked[j]) {
            current.push_back(vLoop[j]);
            bOpen = true;
        } else if (bOpen) {
            current.push_back(vLoop[j]);
            vSpans.push_back(current);
            current.clear();
            bOpen = false;
        }
    }
    if (bOpen) {
        current.push_back(vLoop[nStart]);
        vSpans.push_back(current);
    }
    return !vSpans.empty();
}

void BoundaryBridge::SelectClosestSpanPair(const VFTriangleMesh& mesh, const std::vector<Span>& vSpans1,
                                           const std::vector<Span>& vSpans2, int& iBest1, int& iBest2)
{
    iBest1 = iBest2 = -1;
    if (vSpans1.size() == 1 && vSpans2.size() == 1) {
        iBest1 = iBest2 = 0;
        return;
    }
    float fBest = FLT_MAX;
    for (size_t i = 0; i < vSpans1.size(); ++i) {
        for (size_t j = 0; j < vSpans2.size(); ++j) {
            const float s = SpanDistance(mesh, vSpans1[i], vSpans2[j]);
            if (s < fBest) {
                fBest = s;
                iBest1 = static_cast<int>(i);
                iBest2 = static_cast<int>(j);
            }
        }
    }
    fcASSERT_AS(iBest1 != -1 && iBest2 != -1, "iBest1 != -1 && iBest2 != -1");
}

float BoundaryBridge::SpanDistance(const VFTriangleMesh& mesh, const Span& vA, const Span& vB)
{
    const size_t a = vA.size(), b = vB.size();
    if (a < 2 || b < 2) {
        return FLT_MAX;
    }
    const float c = Distance(mesh, vA[0], vB[0]);
    const float f = Distance(mesh, vA[0], vB[b - 1]);
    const float l = Distance(mesh, vA[a - 1], vB[0]);
    const float u = Distance(mesh, vA[a - 1], vB[b - 1]);
    float fSum = (l + f > u + c) ? u + c : l + f;
    for (size_t k = 1; k + 1 < a; ++k) {
        const int i = FindNearestVertex(mesh, vB, mesh.GetVertexRef(vA[k]));
        fSum += Distance(mesh, vA[k], vB[static_cast<size_t>(i)]);
    }
    for (size_t k = 1; k + 1 < b; ++k) {
        const int i = FindNearestVertex(mesh, vA, mesh.GetVertexRef(vB[k]));
        fSum += Distance(mesh, vB[k], vA[static_cast<size_t>(i)]);
    }
    return fSum / static_cast<float>(a + b - 2);
}

int BoundaryBridge::FindNearestVertex(const VFTriangleMesh& mesh, const std::vector<unsigned>& vList,
                                      const Wm4::Vector3f& p)
{
    int nBest = -1;
    float fBest = FLT_MAX;
    for (size_t k = 0; k < vList.size(); ++k) {
        const float d = (mesh.GetVertexRef(vList[k]) - p).SquaredLength();
        if (nBest < 0 || d < fBest) {
            fBest = d;
            nBest = static_cast<int>(k);
        }
    }
    return nBest;
}

bool BoundaryBridge::BuildBridgeFaces(VFTriangleMesh& mesh, std::vector<unsigned> vA, std::vector<unsigned> vB,
                                      float fRefine, std::vector<unsigned>* pNewFaces, int nGroupID)
{
    if (vA.size() < 2 || vB.size() < 2) {
        return false;
    }
    const size_t a = vA.size(), b = vB.size();
    // B[0] faces A[0]: reversed when the crossed pairing of the ends is cheaper.
    if (Distance(mesh, vA[a - 1], vB[b - 1]) + Distance(mesh, vA[0], vB[0]) >
        Distance(mesh, vB[0], vA[a - 1]) + Distance(mesh, vB[b - 1], vA[0])) {
        std::reverse(vB.begin(), vB.end());
    }
    std::vector<unsigned> vPolygon(vA);
    vPolygon.insert(vPolygon.end(), vB.rbegin(), vB.rend());

    SimpleHoleFiller filler;
    filler.SetMesh(&mesh);
    SimpleHoleFiller::FillOptions options;
    options.bRefine = false;
    options.nRefineIterations = 10;
    options.fSmoothAlpha = 1.0f;
    options.fEdgeLengthScale = 1.0f;
    options.bProjectToInitialFill = false;
    // The gap sides of the polygon are not edges yet.
    options.bAllowMissingSides = true;
    filler.FillHole(vPolygon, options);
    std::vector<unsigned> vBand;
    filler.GetAddedTriangles(vBand, false);
    if (!FillClosedPolygon(mesh, vA, vB, vBand)) {
        return false;
    }

    if (fRefine > 0.0f) {
        MeshRefinement refine;
        refine.Initialize(&mesh, nullptr);
        refine.SetROI(vBand, false);
        float fLength = 0.0f;
        for (size_t k = 0; k + 1 < a; ++k) {
            fLength += Distance(mesh, vA[k], vA[k + 1]);
        }
        for (size_t k = 0; k + 1 < b; ++k) {
            fLength += Distance(mesh, vB[k], vB[k + 1]);
        }
        const float fMean = fLength / static_cast<float>(a + b - 2);
        const float L = fMean * 1.3f * (1.0f - fRefine) + fMean * 0.5f * fRefine;
        refine.SetCollapseTest(MeshRefinement::CollapseTestPlainLength);
        refine.SetEdgeLengthRange(0.8f * L, 1.3333334f * L);
        refine.SetSmoothingAlpha(1.0f);
        refine.SetBoundaryMode(MeshRefinement::BoundarySplitOnly);
        // The band's border (the spans and the two gap edges) stays as the
        // fill made it, so the spans keep meeting the regions edge for edge.
        refine.SetPreserveROIBoundary(true);
        for (int k = 0; k < 20; ++k) {
            refine.RefineStep(nullptr);
        }
        vBand = refine.GetROI();
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
    FaceGroupUtils::SetTrianglesGroup(mesh, vBand, static_cast<unsigned>(nGroupID));
    if (pNewFaces != nullptr) {
        *pNewFaces = vBand;
    }
    return true;
}

}  // namespace xgm
