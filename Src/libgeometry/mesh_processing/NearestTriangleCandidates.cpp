#include "mesh_processing/NearestTriangleCandidates.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "mesh/core/IMesh.h"
#include "spatial/IMeshOctree.h"
#include "wm4/Wm4DistVector3Triangle3.h"
#include "wm4/Wm4Triangle3.h"

namespace xgm {

namespace {

using V3f = Wm4::Vector3f;
using V3d = Wm4::Vector3d;

// Relative allowance for the rounding of the gathered box and of the
// surface point it is built from (a few units in the last place of single
// precision).
constexpr double GatherSlack = 1e-5;

// Distance from the point to the box [fLow, fHigh] (0 inside).
double PointBoxDistance(const double p[3], const float fLow[3], const float fHigh[3])
{
    double fSum = 0.0;
    for (int a = 0; a < 3; ++a) {
        const double d = p[a] < fLow[a] ? fLow[a] - p[a] : (p[a] > fHigh[a] ? p[a] - fHigh[a] : 0.0);
        fSum += d * d;
    }
    return std::sqrt(fSum);
}

// Distance from the point to the farthest corner of the box.
double PointBoxReach(const double p[3], const float fLow[3], const float fHigh[3])
{
    double fSum = 0.0;
    for (int a = 0; a < 3; ++a) {
        const double d = std::max(std::fabs(fLow[a] - p[a]), std::fabs(fHigh[a] - p[a]));
        fSum += d * d;
    }
    return std::sqrt(fSum);
}

}  // namespace

NearestTriangleCandidates::NearestTriangleCandidates(const IMesh* pMesh, IMeshOctree* pOctree)
    : m_pMesh(pMesh), m_pOctree(pOctree)
{
}

bool NearestTriangleCandidates::Gather(const V3f* pPoints, size_t nPoints)
{
    m_vCandidates.clear();
    m_vReachFromHere.clear();
    m_bGathered = false;
    m_nLast = 0;
    const IMeshOctree::OctreeNode* pRoot = m_pOctree->GetRoot();
    if (nPoints == 0 || pRoot == nullptr) {
        return false;
    }
    double fLow[3] = {DBL_MAX, DBL_MAX, DBL_MAX}, fHigh[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
    for (size_t n = 0; n < nPoints; ++n) {
        for (int a = 0; a < 3; ++a) {
            fLow[a] = std::min(fLow[a], static_cast<double>(pPoints[n][a]));
            fHigh[a] = std::max(fHigh[a], static_cast<double>(pPoints[n][a]));
        }
    }
    V3f vMiddle;
    for (int a = 0; a < 3; ++a) {
        vMiddle[a] = static_cast<float>(0.5 * (fLow[a] + fHigh[a]));
        m_fMiddle[a] = vMiddle[a];
    }
    V3f q;
    unsigned tID;
    if (!m_pOctree->FindNearestPoint(vMiddle, q, tID)) {
        return false;
    }
    // Each point's nearest triangle lies within its distance to q: the box
    // of those balls holds a point of it.
    double fScale = 0.0;
    for (int a = 0; a < 3; ++a) {
        fScale = std::max({fScale, std::fabs(fLow[a]), std::fabs(fHigh[a]), std::fabs(static_cast<double>(q[a]))});
        m_fLow[a] = DBL_MAX;
        m_fHigh[a] = -DBL_MAX;
    }
    m_fSlack = GatherSlack * fScale;
    for (size_t n = 0; n < nPoints; ++n) {
        const V3f& p = pPoints[n];
        const double dx = static_cast<double>(p.X()) - q.X(), dy = static_cast<double>(p.Y()) - q.Y(),
                     dz = static_cast<double>(p.Z()) - q.Z();
        const double fBound = std::sqrt(dx * dx + dy * dy + dz * dz) + 2.0 * m_fSlack;
        for (int a = 0; a < 3; ++a) {
            m_fLow[a] = std::min(m_fLow[a], static_cast<double>(p[a]) - fBound);
            m_fHigh[a] = std::max(m_fHigh[a], static_cast<double>(p[a]) + fBound);
        }
    }
    if (!(m_fLow[0] <= m_fHigh[0] && m_fLow[1] <= m_fHigh[1] && m_fLow[2] <= m_fHigh[2])) {
        return false;
    }

    // Node boxes enclose every triangle filed at or below the node.
    struct Walk
    {
        NearestTriangleCandidates& self;
        bool Meets(const float fBoxLow[3], const float fBoxHigh[3]) const
        {
            for (int a = 0; a < 3; ++a) {
                if (fBoxHigh[a] < self.m_fLow[a] || fBoxLow[a] > self.m_fHigh[a]) {
                    return false;
                }
            }
            return true;
        }
        void Visit(const IMeshOctree::OctreeNode* pNode)
        {
            if (!Meets(pNode->Bounds.Min, pNode->Bounds.Max)) {
                return;
            }
            for (unsigned t : pNode->vTriangles) {
                if (!self.m_pOctree->AcceptTriangle(t)) {
                    continue;
                }
                Candidate c;
                V3f v[3];
                self.m_pMesh->GetTriVertices(t, v);
                for (int a = 0; a < 3; ++a) {
                    c.fLow[a] = std::min({v[0][a], v[1][a], v[2][a]});
                    c.fHigh[a] = std::max({v[0][a], v[1][a], v[2][a]});
                }
                if (!Meets(c.fLow, c.fHigh)) {
                    continue;
                }
                for (int i = 0; i < 3; ++i) {
                    for (int a = 0; a < 3; ++a) {
                        c.fCorners[3 * i + a] = v[i][a];
                    }
                }
                c.tID = t;
                c.fKey = PointBoxDistance(self.m_fMiddle, c.fLow, c.fHigh);
                c.fReach = PointBoxReach(self.m_fMiddle, c.fLow, c.fHigh);
                // A corner that is not a number makes no nearest point.
                if (!std::isfinite(c.fReach)) {
                    continue;
                }
                self.m_vCandidates.push_back(c);
            }
            const IMeshOctree::OctreeNode* const* ppChild = pNode->pChildren.Present();
            for (unsigned n = pNode->pChildren.ChildCount(); n > 0; --n) {
                Visit(*ppChild++);
            }
        }
    } walk{*this};
    walk.Visit(pRoot);
    std::sort(m_vCandidates.begin(), m_vCandidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.fKey < b.fKey || (a.fKey == b.fKey && a.tID < b.tID);
    });
    m_vReachFromHere.resize(m_vCandidates.size());
    double fReach = 0.0;
    for (size_t n = m_vCandidates.size(); n-- > 0;) {
        fReach = std::max(fReach, m_vCandidates[n].fReach);
        m_vReachFromHere[n] = fReach;
    }
    m_bGathered = true;
    return true;
}

double NearestTriangleCandidates::SquaredDistance(const IMesh& mesh, const V3f& vPoint, unsigned tID)
{
    V3d v[3];
    mesh.GetTriVertices(tID, v);
    Wm4::DistVector3Triangle3d query(V3d(vPoint.X(), vPoint.Y(), vPoint.Z()), Wm4::Triangle3d(v));
    return query.GetSquared();
}

bool NearestTriangleCandidates::FindNearest(const V3f& vPoint, double& fSquared, unsigned& tNearestID)
{
    if (m_bGathered && SearchCandidates(vPoint, fSquared, tNearestID)) {
        return true;
    }
    ++m_nFallbacks;
    V3f q;
    if (!m_pOctree->FindNearestPoint(vPoint, q, tNearestID)) {
        return false;
    }
    fSquared = SquaredDistance(*m_pMesh, vPoint, tNearestID);
    return true;
}

bool NearestTriangleCandidates::SearchCandidates(const V3f& vPoint, double& fSquared, unsigned& tNearestID)
{
    const size_t nCount = m_vCandidates.size();
    if (nCount == 0) {
        return false;
    }
    const V3d p(vPoint.X(), vPoint.Y(), vPoint.Z());
    const double dx = p.X() - m_fMiddle[0], dy = p.Y() - m_fMiddle[1], dz = p.Z() - m_fMiddle[2];
    const double r = std::sqrt(dx * dx + dy * dy + dz * dz);
    double fBestSquared = DBL_MAX;
    size_t nBest = nCount;

    // The octree's exact test: passed over when the triangle's box shows it
    // cannot come nearer (with the octree's margin, far above the rounding of
    // the exact test), otherwise the point-triangle distance in double.
    const auto Test = [&](size_t n) {
        const Candidate& c = m_vCandidates[n];
        double fBoxSquared = 0.0, fScale = 0.0;
        for (int a = 0; a < 3; ++a) {
            const double fLow = c.fLow[a], fHigh = c.fHigh[a];
            const double d = p[a] < fLow ? fLow - p[a] : (p[a] > fHigh ? p[a] - fHigh : 0.0);
            fBoxSquared += d * d;
            const double fSpan = std::max(fHigh - p[a], p[a] - fLow);
            fScale += fSpan * fSpan;
        }
        if (fBoxSquared > fBestSquared + 1e-12 * fScale) {
            return;
        }
        const V3d v[3] = {V3d(c.fCorners[0], c.fCorners[1], c.fCorners[2]),
                          V3d(c.fCorners[3], c.fCorners[4], c.fCorners[5]),
                          V3d(c.fCorners[6], c.fCorners[7], c.fCorners[8])};
        Wm4::DistVector3Triangle3d query(p, Wm4::Triangle3d(v));
        const double fTriangleSquared = query.GetSquared();
        if (fTriangleSquared < fBestSquared ||
            (nBest < nCount && fTriangleSquared == fBestSquared && c.tID < m_vCandidates[nBest].tID)) {
            fBestSquared = fTriangleSquared;
            nBest = n;
        }
    };
    // The nearest triangle of the search before (a neighbouring point,
    // mostly) first: the bound it gives ends the scan early.
    if (m_nLast < nCount) {
        Test(m_nLast);
    }
    for (size_t n = 0; n < nCount; ++n) {
        // No later candidate's box comes nearer than fKey - r; their margins
        // are at most those of a box reaching m_vReachFromHere[n] + r.
        const double fLower = m_vCandidates[n].fKey - r;
        if (fLower > 0.0 && nBest < nCount) {
            const double fReach = m_vReachFromHere[n] + r;
            if (fLower * fLower > fBestSquared + 3e-12 * fReach * fReach) {
                break;
            }
        }
        if (n != m_nLast) {
            Test(n);
        }
    }
    if (nBest == nCount || !std::isfinite(fBestSquared)) {
        return false;
    }
    // Proven when the ball of the distance found lies in the gathered box:
    // any nearer triangle would meet it and be a candidate.
    const double fRadius = std::sqrt(fBestSquared) + m_fSlack;
    for (int a = 0; a < 3; ++a) {
        if (!(p[a] - fRadius >= m_fLow[a] && p[a] + fRadius <= m_fHigh[a])) {
            return false;
        }
    }
    m_nLast = nBest;
    fSquared = fBestSquared;
    tNearestID = m_vCandidates[nBest].tID;
    return true;
}

}  // namespace xgm
