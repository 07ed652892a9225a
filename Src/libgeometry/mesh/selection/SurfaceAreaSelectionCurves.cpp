// Curve selection: the user draws a closed curve on the surface in one or
// more strokes; each stroke is joined onto the curve drawn so far, the curve
// closes when its ends meet, and the closed curve is traced across the mesh
// into a wall of triangles whose smaller side becomes the selection.

#include <cfloat>
#include <cmath>
#include <iterator>
#include <set>
#include <vector>

#include "base/DebugAssert.h"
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

    m_MarkedTriangles.insert(vTriangles.begin(), vTriangles.end());
    m_vCurve.clear();
    for (const Wm4::Vector3f& p : vPoints) {
        Frame3f frame;
        if (FindSurfaceFrame(p, frame)) {
            m_vCurve.push_back(frame);
        }
    }
    return true;
}

void SurfaceAreaSelection::FloodFromSeed(unsigned nSeed, const std::set<unsigned>& wall,
                                         std::set<unsigned>& region) const
{
    // The wall is marked up front, so the flood never crosses it.
    region = wall;
    region.insert(nSeed);
    BitSet marks(m_pMesh->GetMaxTriangleID());
    for (unsigned tID : region) {
        if (tID < marks.size()) {
            marks.Set(tID);
        }
    }
    MeshIndexUtil::FloodFillTriangles(
        nSeed, *m_pMesh, marks, [](unsigned, unsigned) { return true; },
        [&region](unsigned tID) { region.insert(tID); });
}

void SurfaceAreaSelection::SelectEnclosedRegion()
{
    if (!TraceCurveTriangles()) {
        return;
    }
    const VFTriangleMesh& mesh = *m_pMesh;
    const std::set<unsigned> wall = m_MarkedTriangles;

    // A seed beside the wall: the last edge neighbour of a wall triangle
    // (ascending) that lies outside the given set; a boundary side there
    // gives no seed.
    auto FindSeed = [&](const std::set<unsigned>& outside) {
        for (unsigned tID : wall) {
            if (!mesh.IsTriangle(tID)) {
                continue;
            }
            unsigned nNbrs[3];
            mesh.GetTriNeighbourTris(tID, nNbrs);
            bool bFound = false;
            unsigned tCandidate = IMesh::InvalidID;
            for (unsigned tNbr : nNbrs) {
                if (tNbr == IMesh::InvalidID || outside.count(tNbr) == 0) {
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

    const unsigned nSeed1 = FindSeed(wall);
    if (nSeed1 == IMesh::InvalidID) {
        return;
    }
    std::set<unsigned> region1;
    FloodFromSeed(nSeed1, wall, region1);

    const unsigned nSeed2 = FindSeed(region1);
    if (nSeed2 == IMesh::InvalidID) {
        return;  // the wall does not separate the surface
    }
    std::set<unsigned> region2;
    FloodFromSeed(nSeed2, wall, region2);

    std::set<unsigned>& smaller = region1.size() < region2.size() ? region1 : region2;
    for (auto it = smaller.begin(); it != smaller.end();) {
        it = m_TriangleFilter(*it) ? std::next(it) : smaller.erase(it);
    }
    UpdateSelection(smaller, true);
    OptimizeSelectionBoundary();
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
