// Curve selection: the user draws a closed curve on the surface in one or
// more strokes; each stroke is joined onto the curve drawn so far, the curve
// closes when its ends meet, and the closed curve is traced across the mesh
// into a wall of triangles whose smaller side becomes the selection.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <iterator>
#include <queue>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/DebugAssert.h"
#include "geometry/Polygon2.h"
#include "geometry/VectorUtil.h"
#include "mesh/selection/SurfaceAreaSelection.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshSpatialDS.h"

namespace xgm {

namespace {

// Samples per segment of the fallback search between two triangles that share
// neither an edge nor a neighbour.
const int kFullSearchSamples = 25;
// Crossing search: samples per attempt and attempts.
const int kCrossingSamples = 24;
const float kCrossingStep = 0.04f;
const int kCrossingAttempts = 10;

bool IsEdgeNeighbour(const unsigned nNbrs[3], unsigned tID)
{
    return tID != IMesh::InvalidID && (nNbrs[0] == tID || nNbrs[1] == tID || nNbrs[2] == tID);
}

Wm4::Vector3f Lerp(const Wm4::Vector3f& a, const Wm4::Vector3f& b, float t)
{
    return a + (b - a) * t;
}

// The curve's origins as a closed polyline, points that repeat the one
// before (the closing point of a loop ended on its start) left out.
std::vector<Wm4::Vector3f> LoopPoints(const std::vector<Frame3f>& vCurve)
{
    std::vector<Wm4::Vector3f> vLoop;
    for (const Frame3f& frame : vCurve) {
        if (vLoop.empty() || (frame.GetOrigin() - vLoop.back()).SquaredLength() > 0.0f) {
            vLoop.push_back(frame.GetOrigin());
        }
    }
    while (vLoop.size() > 1 && (vLoop.back() - vLoop.front()).SquaredLength() == 0.0f) {
        vLoop.pop_back();
    }
    return vLoop;
}

// On which side of the closed polyline p lies, seen against the normal n:
// positive on the left of the way it runs, negative on its right. The side
// is taken at the nearest point of the polyline, across the bisector of the
// two segments there when that point is a corner, so that it is the same
// all round a corner.
float SideOfLoop(const std::vector<Wm4::Vector3f>& vLoop, const Wm4::Vector3f& p, const Wm4::Vector3f& n)
{
    const size_t nCount = vLoop.size();
    float fBest = FLT_MAX;
    size_t nBest = 0;
    float fBestT = 0.0f;
    for (size_t i = 0; i < nCount; ++i) {
        const Wm4::Vector3f& a = vLoop[i];
        const Wm4::Vector3f d = vLoop[(i + 1) % nCount] - a;
        const float fLength2 = d.SquaredLength();
        const float t = fLength2 > 0.0f ? std::min(1.0f, std::max(0.0f, (p - a).Dot(d) / fLength2)) : 0.0f;
        const float fSquared = (a + d * t - p).SquaredLength();
        if (fSquared < fBest) {
            fBest = fSquared;
            nBest = i;
            fBestT = t;
        }
    }
    const auto direction = [&](size_t i) {
        return Normalized<float>(vLoop[(i + 1) % nCount] - vLoop[i % nCount]);
    };
    Wm4::Vector3f vTangent = direction(nBest);
    if (fBestT <= 0.0f) {
        vTangent += direction(nBest + nCount - 1);
    } else if (fBestT >= 1.0f) {
        vTangent += direction(nBest + 1);
    }
    const Wm4::Vector3f a = vLoop[nBest];
    const Wm4::Vector3f q = a + (vLoop[(nBest + 1) % nCount] - a) * fBestT;
    return (p - q).Dot(n.Cross(vTangent));
}

// Half the sum of the cross products of the closed polyline's edges about
// its first point: its area times the normal it winds round.
Wm4::Vector3f VectorArea(const std::vector<Wm4::Vector3f>& vLoop)
{
    Wm4::Vector3f vArea(0.0f, 0.0f, 0.0f);
    for (size_t i = 1; i + 1 < vLoop.size(); ++i) {
        vArea += (vLoop[i] - vLoop[0]).Cross(vLoop[i + 1] - vLoop[0]) * 0.5f;
    }
    return vArea;
}

// Whether the closed polyline, projected onto the plane through p across
// the unit normal n, winds round p.
bool LoopWindsRound(const std::vector<Wm4::Vector3f>& vLoop, const Wm4::Vector3f& p, const Wm4::Vector3f& n)
{
    const Wm4::Vector3f vAxis = std::fabs(n.X()) < 0.6f   ? Wm4::Vector3f(1.0f, 0.0f, 0.0f)
                                : std::fabs(n.Y()) < 0.6f ? Wm4::Vector3f(0.0f, 1.0f, 0.0f)
                                                          : Wm4::Vector3f(0.0f, 0.0f, 1.0f);
    const Wm4::Vector3f u = Normalized<float>(n.Cross(vAxis));
    const Wm4::Vector3f v = n.Cross(u);
    std::vector<Wm4::Vector2f> vPlane;
    vPlane.reserve(vLoop.size());
    for (const Wm4::Vector3f& q : vLoop) {
        vPlane.emplace_back((q - p).Dot(u), (q - p).Dot(v));
    }
    return Polygon2f(vPlane).Contains(Wm4::Vector2f(0.0f, 0.0f));
}

// A wall triangle sees a loop face on when its normal lies within 60 degrees
// of the loop's (either way round).
const float kFaceOnCosine = 0.5f;

// Triangles a gap between two wall triangles may be searched through.
const size_t kMaxGapSearch = 20000;

// The triangles of a shortest way across edges from tFrom to tTo, both left
// out, measured between centroids (A* towards tTo's centroid; ties go to the
// lower id). False when tTo is not reached within kMaxGapSearch triangles.
bool FindEdgePath(const VFTriangleMesh& mesh, unsigned tFrom, unsigned tTo, std::vector<unsigned>& vPath)
{
    struct Visit
    {
        float fCost;
        unsigned tParent;
        bool bDone;
    };
    using Entry = std::pair<float, unsigned>;
    const Wm4::Vector3f vGoal = mesh.GetTriCentroid(tTo);
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    std::unordered_map<unsigned, Visit> visits;
    visits[tFrom] = Visit{0.0f, IMesh::InvalidID, false};
    open.emplace((mesh.GetTriCentroid(tFrom) - vGoal).Length(), tFrom);
    while (!open.empty() && visits.size() < kMaxGapSearch) {
        const unsigned tID = open.top().second;
        open.pop();
        Visit& visit = visits[tID];
        if (visit.bDone) {
            continue;
        }
        visit.bDone = true;
        if (tID == tTo) {
            vPath.clear();
            for (unsigned t = visits[tTo].tParent; t != tFrom && t != IMesh::InvalidID; t = visits[t].tParent) {
                vPath.push_back(t);
            }
            std::reverse(vPath.begin(), vPath.end());
            return true;
        }
        const float fCost = visit.fCost;
        const Wm4::Vector3f vCentroid = mesh.GetTriCentroid(tID);
        unsigned nNbrs[3];
        mesh.GetTriNeighbourTris(tID, nNbrs);
        for (unsigned tNbr : nNbrs) {
            if (tNbr == IMesh::InvalidID) {
                continue;
            }
            const Wm4::Vector3f vNbr = mesh.GetTriCentroid(tNbr);
            const float fNbrCost = fCost + (vNbr - vCentroid).Length();
            auto found = visits.find(tNbr);
            if (found != visits.end() && (found->second.bDone || found->second.fCost <= fNbrCost)) {
                continue;
            }
            visits[tNbr] = Visit{fNbrCost, tID, false};
            open.emplace(fNbrCost + (vNbr - vGoal).Length(), tNbr);
        }
    }
    return false;
}

// Whether the triangles form one disc: connected across edges, with Euler
// characteristic V - E + F of 1. A ring of triangles (a curve's wall round
// a handle) has 0, a disc with holes less.
bool IsDisc(const VFTriangleMesh& mesh, const std::set<unsigned>& triangles)
{
    std::set<unsigned> vertices;
    std::set<std::pair<unsigned, unsigned>> edges;
    long nFaces = 0;
    for (unsigned tID : triangles) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        ++nFaces;
        unsigned nTri[3];
        mesh.GetTriangle(tID, nTri);
        for (int j = 0; j < 3; ++j) {
            vertices.insert(nTri[j]);
            edges.insert(std::minmax(nTri[j], nTri[(j + 1) % 3]));
        }
    }
    if (nFaces == 0 || static_cast<long>(vertices.size()) - static_cast<long>(edges.size()) + nFaces != 1) {
        return false;
    }
    // Connected: one flood across edges within the set reaches all of it.
    std::set<unsigned> reached;
    std::vector<unsigned> vStack;
    for (unsigned tID : triangles) {
        if (mesh.IsTriangle(tID)) {
            vStack.push_back(tID);
            reached.insert(tID);
            break;
        }
    }
    while (!vStack.empty()) {
        const unsigned tID = vStack.back();
        vStack.pop_back();
        unsigned nNbrs[3];
        mesh.GetTriNeighbourTris(tID, nNbrs);
        for (unsigned tNbr : nNbrs) {
            if (tNbr != IMesh::InvalidID && triangles.count(tNbr) != 0 && mesh.IsTriangle(tNbr) &&
                reached.insert(tNbr).second) {
                vStack.push_back(tNbr);
            }
        }
    }
    return static_cast<long>(reached.size()) == nFaces;
}

}  // namespace

// ---- Strokes -----------------------------------------------------------------------

void SurfaceAreaSelection::AddStrokePoint(const Frame3f& point)
{
    if (!m_bCurveClosed) {
        m_vStroke.push_back(point);
    }
}

void SurfaceAreaSelection::ClearStroke()
{
    m_vStroke.clear();
}

void SurfaceAreaSelection::EndStroke()
{
    std::vector<Frame3f> vStroke;
    vStroke.swap(m_vStroke);
    if (m_bCurveClosed || vStroke.empty()) {
        return;
    }

    if (m_vCurve.empty()) {
        m_vCurve = vStroke;
    } else {
        // Where does the stroke start on the curve? Index 0 is never a join
        // point, and among equally near points the latest one wins.
        const Wm4::Vector3f& p = vStroke.front().GetOrigin();
        size_t nBest = 0;
        float fBestSquared = FLT_MAX;
        for (size_t i = m_vCurve.size() - 1; i >= 1; --i) {
            const float fSquared = (m_vCurve[i].GetOrigin() - p).SquaredLength();
            if (fSquared < fBestSquared) {
                fBestSquared = fSquared;
                nBest = i;
            }
        }
        if (nBest == 0 || fBestSquared > m_fJoinDistance * m_fJoinDistance) {
            return;  // too far from the curve: the stroke is dropped
        }
        const Wm4::Vector3f vMid = (p + m_vCurve[nBest].GetOrigin()) * 0.5f;
        Wm4::Vector3f vNearest;
        unsigned tNearest = IMesh::InvalidID;
        if (!QueryNearest(vMid, vNearest, tNearest)) {
            return;
        }
        // Redrawing: everything drawn after the join point goes.
        m_vCurve.resize(nBest + 1);
        m_vCurve[nBest] = Frame3f(vNearest);
        m_vCurve.insert(m_vCurve.end(), vStroke.begin(), vStroke.end());
    }
    TryCloseCurve();
}

bool SurfaceAreaSelection::FindSurfaceFrame(const Wm4::Vector3f& vPoint, Frame3f& frame)
{
    Wm4::Vector3f q;
    unsigned tID = IMesh::InvalidID;
    if (!QueryNearest(vPoint, q, tID)) {
        return false;
    }
    Wm4::Vector3f vTri[3];
    Wm4::Vector3f vNormals[3];
    m_pMesh->GetTriVertices(tID, vTri, vNormals);
    float b0 = 0.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    BarycentricCoords<float>(vTri[0], vTri[1], vTri[2], q, b0, b1, b2);
    Wm4::Vector3f vNormal = Normalized<float>(vNormals[0] * b0 + vNormals[1] * b1 + vNormals[2] * b2);
    const bool bUsable = std::isfinite(vNormal[0]) && std::isfinite(vNormal[1]) && std::isfinite(vNormal[2]) &&
                         vNormal.SquaredLength() > 0.0f;
    if (!bUsable) {
        // A degenerate triangle has no barycentric coordinates; its face
        // normal (or none at all) is the best we have.
        vNormal = TriangleNormal<float>(vTri[0], vTri[1], vTri[2]);
    }
    Frame3f result(q);
    if (vNormal.SquaredLength() > 0.0f) {
        result.AlignZAxis(vNormal);
    }
    frame = result;
    return true;
}

void SurfaceAreaSelection::TryCloseCurve()
{
    if (m_bCurveClosed || m_vCurve.empty()) {
        return;
    }
    const Wm4::Vector3f& vFirst = m_vCurve.front().GetOrigin();
    const Wm4::Vector3f& vLast = m_vCurve.back().GetOrigin();
    const float fSquared = (vLast - vFirst).SquaredLength();
    // The squared gap is held against a tenth of the join distance itself,
    // not of its square: on a model of the scene's size (a few units across,
    // as opened) the ends meet within about the join distance, a gap a hand
    // drawing a loop leaves. A tenth of the join distance (half a percent of
    // the model) left most freehand loops open, drawn and selecting nothing.
    if (fSquared > 0.1f * m_fJoinDistance) {
        return;
    }
    Frame3f closing;
    if (!FindSurfaceFrame((vFirst + vLast) * 0.5f, closing)) {
        return;
    }
    m_vCurve.back() = closing;
    m_bCurveClosed = true;
    m_vClosedCurve = m_vCurve;
    SelectEnclosedRegion();
}

void SurfaceAreaSelection::CloseCurve()
{
    if (m_bCurveClosed || m_vCurve.empty()) {
        return;
    }
    m_bCurveClosed = true;
    m_vClosedCurve = m_vCurve;
    SelectEnclosedRegion();
}

void SurfaceAreaSelection::CloseCurve(const std::vector<Frame3f>& vLoop)
{
    if (m_bCurveClosed || vLoop.empty()) {
        return;
    }
    m_vCurve = vLoop;
    CloseCurve();
}

void SurfaceAreaSelection::ClearCurve()
{
    m_vStroke.clear();
    m_vCurve.clear();
    m_vClosedCurve.clear();
    m_bCurveClosed = false;
    m_MarkedTriangles.clear();
    m_bDisplayListValid = false;
}

// ---- Tracing -------------------------------------------------------------------------

bool SurfaceAreaSelection::TraceCurveTriangles()
{
    m_MarkedTriangles.clear();
    if (m_pMesh == nullptr) {
        return false;
    }
    const VFTriangleMesh& mesh = *m_pMesh;
    std::vector<unsigned> vTriangles;
    std::vector<Wm4::Vector3f> vPoints;
    int nFullSearches = 0;
    const size_t n = m_vCurve.size();

    for (size_t i = 0; i < n; ++i) {
        const Wm4::Vector3f& A = m_vCurve[i].GetOrigin();
        const Wm4::Vector3f& B = m_vCurve[(i + 1) % n].GetOrigin();
        Wm4::Vector3f qa;
        Wm4::Vector3f qb;
        unsigned tA = IMesh::InvalidID;
        unsigned tB = IMesh::InvalidID;
        if (!QueryNearest(A, qa, tA) || !QueryNearest(B, qb, tB)) {
            m_MarkedTriangles.clear();
            return false;
        }
        if (vTriangles.empty()) {
            lgASSERT(tA != IMesh::InvalidID);
            vTriangles.push_back(tA);
            vPoints.push_back(qa);
        }
        if (tA == tB) {
            continue;
        }
        unsigned tNbrsA[3];
        mesh.GetTriNeighbourTris(tA, tNbrsA);
        if (IsEdgeNeighbour(tNbrsA, tB)) {
            vTriangles.push_back(tB);
            vPoints.push_back(qb);
            continue;
        }

        // A triangle adjacent to both ends bridges the gap.
        unsigned tNbrsB[3];
        mesh.GetTriNeighbourTris(tB, tNbrsB);
        bool bBridged = false;
        for (int ai = 0; ai < 3 && !bBridged; ++ai) {
            if (tNbrsA[ai] == IMesh::InvalidID) {
                continue;
            }
            for (int bi = 0; bi < 3; ++bi) {
                if (tNbrsB[bi] != tNbrsA[ai]) {
                    continue;
                }
                lgASSERT(tNbrsA[ai] != IMesh::InvalidID);
                vTriangles.push_back(tNbrsA[ai]);
                lgASSERT(tNbrsB[bi] != IMesh::InvalidID);
                vTriangles.push_back(tNbrsB[bi]);
                lgASSERT(tB != IMesh::InvalidID);
                vTriangles.push_back(tB);
                vPoints.push_back(qb);
                bBridged = true;
                break;
            }
        }
        if (bBridged) {
            continue;
        }

        // Otherwise sample the segment and record every change of triangle.
        unsigned tCurrent = tA;
        for (int j = 1; j <= kFullSearchSamples && tCurrent != tB; ++j) {
            const Wm4::Vector3f vSample = Lerp(A, B, static_cast<float>(j) / kFullSearchSamples);
            Wm4::Vector3f x;
            unsigned tN = IMesh::InvalidID;
            if (QueryNearest(vSample, x, tN) && tN != tCurrent) {
                vPoints.push_back(x);
                lgASSERT(tN != IMesh::InvalidID);
                vTriangles.push_back(tN);
                tCurrent = tN;
            }
        }
        ++nFullSearches;
    }
    DebugPrintf("[SurfaceAreaSelection] Full search on %d of %d segments\n", nFullSearches, static_cast<int>(n));

    // The wall must be closed across edges, or the floods leak through it:
    // two triangles in a row that share no edge (the samples stepped over a
    // corner, or over several triangles of a dense mesh, a steep view or a
    // curve drawn fast) are joined by the shortest way between them.
    const size_t nTraced = vTriangles.size();
    std::vector<unsigned> vGap;
    for (size_t k = 0; k < nTraced; ++k) {
        const unsigned a = vTriangles[k];
        const unsigned b = vTriangles[(k + 1) % nTraced];
        m_MarkedTriangles.insert(a);
        unsigned nNbrs[3];
        mesh.GetTriNeighbourTris(a, nNbrs);
        if (a != b && !IsEdgeNeighbour(nNbrs, b) && FindEdgePath(mesh, a, b, vGap)) {
            m_MarkedTriangles.insert(vGap.begin(), vGap.end());
        }
    }
    m_vCurve.clear();
    for (const Wm4::Vector3f& p : vPoints) {
        Frame3f frame;
        if (FindSurfaceFrame(p, frame)) {
            m_vCurve.push_back(frame);
        }
    }
    return true;
}

void SurfaceAreaSelection::FloodFromSeed(unsigned nSeed, const std::set<unsigned>& wall, BitSet& region,
                                         size_t& nCount) const
{
    // The wall is marked up front, so the flood never crosses it. Bits, not
    // an ordered set: on a dense scan the larger side holds millions.
    region = BitSet(m_pMesh->GetMaxTriangleID());
    nCount = 0;
    for (unsigned tID : wall) {
        if (tID < region.size()) {
            region.Set(tID);
            ++nCount;
        }
    }
    if (nSeed >= region.size() || region.Get(nSeed)) {
        return;
    }
    region.Set(nSeed);
    ++nCount;
    MeshIndexUtil::FloodFillTriangles(
        nSeed, *m_pMesh, region, [](unsigned, unsigned) { return true; }, [&nCount](unsigned) { ++nCount; });
}

void SurfaceAreaSelection::SelectEnclosedRegion()
{
    if (!TraceCurveTriangles()) {
        return;
    }
    const VFTriangleMesh& mesh = *m_pMesh;
    const std::set<unsigned> wall = m_MarkedTriangles;

    // A seed beside the wall: the last edge neighbour of a wall triangle
    // (ascending) that lies outside the given region; a boundary side there
    // gives no seed.
    auto FindSeed = [&](const std::function<bool(unsigned)>& outside) {
        for (unsigned tID : wall) {
            if (!mesh.IsTriangle(tID)) {
                continue;
            }
            unsigned nNbrs[3];
            mesh.GetTriNeighbourTris(tID, nNbrs);
            bool bFound = false;
            unsigned tCandidate = IMesh::InvalidID;
            for (unsigned tNbr : nNbrs) {
                if (tNbr == IMesh::InvalidID || outside(tNbr)) {
                    tCandidate = tNbr;
                    bFound = true;
                }
            }
            if (bFound && tCandidate != IMesh::InvalidID) {
                return tCandidate;
            }
        }
        return IMesh::InvalidID;
    };

    const unsigned nSeed1 = FindSeed([&wall](unsigned tID) { return wall.count(tID) == 0; });
    if (nSeed1 == IMesh::InvalidID) {
        SelectWithinWall(wall);
        return;
    }
    BitSet region1;
    size_t nCount1 = 0;
    FloodFromSeed(nSeed1, wall, region1, nCount1);

    const unsigned nSeed2 =
        FindSeed([&region1](unsigned tID) { return tID >= region1.size() || !region1.Get(tID); });
    if (nSeed2 == IMesh::InvalidID) {
        SelectWithinWall(wall);  // the wall does not divide the surface
        return;
    }
    BitSet region2;
    size_t nCount2 = 0;
    FloodFromSeed(nSeed2, wall, region2, nCount2);

    // The smaller side; of two equal sides the second.
    const BitSet& smallerBits = nCount1 < nCount2 ? region1 : region2;
    std::set<unsigned> smaller;
    for (size_t tID = 0; tID < smallerBits.size(); ++tID) {
        if (smallerBits.Get(tID)) {
            smaller.insert(smaller.end(), static_cast<unsigned>(tID));
        }
    }
    KeepWallSideOf(wall, smaller);
    for (auto it = smaller.begin(); it != smaller.end();) {
        it = m_TriangleFilter(*it) ? std::next(it) : smaller.erase(it);
    }
    UpdateSelection(smaller, true);
    OptimizeSelectionBoundary();
}

void SurfaceAreaSelection::KeepWallSideOf(const std::set<unsigned>& wall, std::set<unsigned>& region) const
{
    // The wall straddles the curve: half of it lies outside. Where triangles
    // are large beside the loop (a loop a few triangles across) that half
    // would be a large share of the selection. The region's side is the one
    // its own triangles along the wall lie on.
    const VFTriangleMesh& mesh = *m_pMesh;
    const std::vector<Wm4::Vector3f> vLoop = LoopPoints(m_vClosedCurve);
    if (vLoop.size() < 3) {
        return;
    }
    const auto side = [&](unsigned tID) {
        const Wm4::Vector3f n = tID < m_vTriNormals.size() ? m_vTriNormals[tID] : mesh.GetTriNormal(tID);
        return SideOfLoop(vLoop, mesh.GetTriCentroid(tID), n);
    };
    int nVotes = 0;
    for (unsigned tID : wall) {
        unsigned nNbrs[3];
        mesh.GetTriNeighbourTris(tID, nNbrs);
        for (unsigned tNbr : nNbrs) {
            if (tNbr != IMesh::InvalidID && wall.count(tNbr) == 0 && region.count(tNbr) != 0) {
                const float fSide = side(tNbr);
                nVotes += fSide > 0.0f ? 1 : fSide < 0.0f ? -1 : 0;
            }
        }
    }
    if (nVotes == 0) {
        return;
    }
    for (unsigned tID : wall) {
        if (side(tID) * static_cast<float>(nVotes) < 0.0f) {
            region.erase(tID);
        }
    }
}

void SurfaceAreaSelection::SelectWithinWall(const std::set<unsigned>& wall)
{
    // A wall that does not divide the surface may still hold all the loop
    // encloses: drawn inside a few large faces (a coarse CAD export), the
    // loop crosses every face it lies on. Those whose centres it winds
    // round, seen along their own normal, are enclosed. A wall triangle that
    // sees the loop edge on (a loop round a handle) has nothing inside it.
    const VFTriangleMesh& mesh = *m_pMesh;
    const std::vector<Wm4::Vector3f> vLoop = LoopPoints(m_vClosedCurve);
    if (vLoop.size() < 3 || !IsDisc(mesh, wall)) {
        // A wall that is no disc (a ring round a handle or round the hole of
        // a torus) holds no inside: on a dense or bumpy surface half its
        // triangles would seem enclosed, a dotted row along the curve.
        return;
    }
    const Wm4::Vector3f vArea = VectorArea(vLoop);
    if (!(vArea.SquaredLength() > 0.0f)) {
        return;
    }
    const Wm4::Vector3f vLoopNormal = Normalized<float>(vArea);
    std::set<unsigned> enclosed;
    for (unsigned tID : wall) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        const Wm4::Vector3f n = tID < m_vTriNormals.size() ? m_vTriNormals[tID] : mesh.GetTriNormal(tID);
        if (std::fabs(n.Dot(vLoopNormal)) >= kFaceOnCosine && LoopWindsRound(vLoop, mesh.GetTriCentroid(tID), n) &&
            m_TriangleFilter(tID)) {
            enclosed.insert(tID);
        }
    }
    if (!enclosed.empty()) {
        UpdateSelection(enclosed, true);
    }
}

bool SurfaceAreaSelection::TraceCurveByCrossings()
{
    m_MarkedTriangles.clear();
    if (m_pMesh == nullptr) {
        return false;
    }
    const VFTriangleMesh& mesh = *m_pMesh;
    const size_t n = m_vCurve.size();
    std::vector<Wm4::Vector3f> vPoints;
    bool bFailed = false;
    unsigned tCurrent = IMesh::InvalidID;
    Wm4::Vector3f vPrevious(0.0f, 0.0f, 0.0f);
    // A walk between two triangles never needs more steps than there are triangles.
    const unsigned nMaxSteps = mesh.GetTriangleCount();

    for (size_t k = 0; k <= n && n > 0; ++k) {
        const Wm4::Vector3f p = m_vCurve[k % n].GetOrigin();
        Wm4::Vector3f q;
        unsigned g = IMesh::InvalidID;
        if (QueryNearest(p, q, g) && g != tCurrent) {
            if (tCurrent != IMesh::InvalidID) {
                unsigned nNbrs[3];
                mesh.GetTriNeighbourTris(tCurrent, nNbrs);
                unsigned nSteps = 0;
                while (!IsEdgeNeighbour(nNbrs, g) && tCurrent != g) {
                    Wm4::Vector3f vCrossing;
                    if (nSteps++ >= nMaxSteps || !FindCrossingPoint(vPrevious, p, tCurrent, vCrossing)) {
                        bFailed = true;
                        break;
                    }
                    Wm4::Vector3f x;
                    unsigned tReached = IMesh::InvalidID;
                    if (!QueryNearest(vCrossing, x, tReached)) {
                        bFailed = true;
                        break;
                    }
                    m_MarkedTriangles.insert(tReached);
                    vPoints.push_back(vCrossing);
                    tCurrent = tReached;
                    vPrevious = vCrossing;
                    mesh.GetTriNeighbourTris(tCurrent, nNbrs);
                }
            }
            m_MarkedTriangles.insert(g);
            tCurrent = g;
        }
        vPoints.push_back(p);
        vPrevious = p;
    }

    m_vCurve.clear();
    for (const Wm4::Vector3f& p : vPoints) {
        Frame3f frame;
        if (FindSurfaceFrame(p, frame)) {
            m_vCurve.push_back(frame);
        }
    }
    return !bFailed;
}

bool SurfaceAreaSelection::FindCrossingPoint(const Wm4::Vector3f& vStart, const Wm4::Vector3f& vEnd, unsigned tID,
                                             Wm4::Vector3f& vCrossing)
{
    if (m_pMesh == nullptr || !m_pMesh->IsTriangle(tID)) {
        return false;
    }
    unsigned nNbrs[3];
    m_pMesh->GetTriNeighbourTris(tID, nNbrs);
    Wm4::Vector3f a = vStart;
    Wm4::Vector3f b = vEnd;
    for (int nAttempt = 0; nAttempt < kCrossingAttempts; ++nAttempt) {
        Wm4::Vector3f q;
        unsigned tStart = IMesh::InvalidID;
        if (!QueryNearest(a, q, tStart)) {
            return false;
        }
        bool bLeft = false;
        float fPrevious = 0.0f;
        for (int i = 1; i <= kCrossingSamples; ++i) {
            const float f = kCrossingStep * static_cast<float>(i);
            const Wm4::Vector3f vSample = Lerp(a, b, f);
            unsigned tSample = IMesh::InvalidID;
            if (!QueryNearest(vSample, q, tSample) || tSample == tID) {
                fPrevious = f;
                continue;
            }
            if (IsEdgeNeighbour(nNbrs, tSample)) {
                vCrossing = vSample;
                return true;
            }
            // Left for a farther triangle: look closer between the last two samples.
            const Wm4::Vector3f vNewStart = Lerp(a, b, fPrevious);
            b = vSample;
            a = vNewStart;
            bLeft = true;
            break;
        }
        if (!bLeft) {
            const Wm4::Vector3f vNewStart = Lerp(a, b, kCrossingStep * kCrossingSamples);
            a = vNewStart;
        }
    }
    return false;
}

int SurfaceAreaSelection::FindIndexInTriangle(const unsigned nTri[3], unsigned nID)
{
    if (nID == IMesh::InvalidID) {
        return -1;
    }
    for (int j = 0; j < 3; ++j) {
        if (nTri[j] == nID) {
            return j;
        }
    }
    return -1;
}

}  // namespace xgm
