/*
 * Stores border segments per unordered pair of group ids and finds the point nearest to a query on
 * one pair's curve. Both entry points sort the pair the same way, so (7, 3) and (3, 7) reach one
 * curve, and the lookup scans its segments linearly.
 */
#include "mesh_processing/BorderEdgeCurveSet.h"

#include <algorithm>
#include <limits>

#include "wm4/Wm4DistVector3Segment3.h"

namespace xgm {

void BorderEdgeCurveSet::AddSegment(const Wm4::Vector3f& p0, const Wm4::Vector3f& p1, unsigned a, unsigned b)
{
    std::pair<unsigned, unsigned> key(std::min(a, b), std::max(a, b));
    std::shared_ptr<BorderEdgeCurve>& pCurve = m_Curves[key];
    if (!pCurve) {
        pCurve = std::make_shared<BorderEdgeCurve>();
        pCurve->nGroupA = key.first;
        pCurve->nGroupB = key.second;
    }
    Wm4::Vector3f vDir = p1 - p0;
    float fLength = vDir.Length();
    if (fLength > 1e-6f) {
        vDir /= fLength;
    } else {
        // Coincident end points have no direction; a zero vector keeps the segment as a point at
        // its centre and avoids dividing by zero.
        vDir = Wm4::Vector3f::ZERO;
    }
    // Wm4 segments are centre, unit direction and half length: (0,0,0) to (4,0,0) becomes (2,0,0),
    // (1,0,0) and 2.
    pCurve->vSegments.push_back(Wm4::Segment3f((p0 + p1) * 0.5f, vDir, fLength * 0.5f));
}

bool BorderEdgeCurveSet::FindNearestPoint(const Wm4::Vector3f& p, unsigned a, unsigned b, Wm4::Vector3f& q) const
{
    q = p;
    auto it = m_Curves.find(std::make_pair(std::min(a, b), std::max(a, b)));
    if (it == m_Curves.end() || !it->second || it->second->vSegments.empty()) {
        return false;
    }
    FindNearestPointOnSegments(it->second->vSegments, p, q);
    return true;
}

void FindNearestPointOnSegments(const std::vector<Wm4::Segment3f>& vSegments, const Wm4::Vector3f& p,
                                Wm4::Vector3f& q)
{
    float fBest = std::numeric_limits<float>::max();
    for (const Wm4::Segment3f& seg : vSegments) {
        Wm4::DistVector3Segment3f dist(p, seg);
        dist.Get();
        const Wm4::Vector3f& c = dist.GetClosestPoint1();
        float fDist = (c - p).SquaredLength();
        if (fDist < fBest) {
            fBest = fDist;
            q = c;
        }
    }
}

}  // namespace xgm
