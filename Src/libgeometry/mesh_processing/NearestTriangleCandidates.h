#pragma once
// Nearest surface points of many neighbouring query points (the cell centres
// of a stretch of a distance band) from one gathering of the triangles near
// them, instead of one octree walk per point.
//
// Gather finds, with the octree, the surface point nearest to the middle of
// the points' box. Each point's distance to the surface is at most its
// distance to that surface point, so every triangle that can be nearest to
// one of the points meets the box spanned by the points widened by those
// bounds; those triangles, found by one walk of the octree's node boxes, are
// the candidates, ordered by how far their boxes lie from the middle.
//
// FindNearest searches the candidates, nearest box first, with the octree's
// own exact test (double precision, the same triangle corners), so the
// squared distance found is the one the octree's nearest-point search finds
// (its nearest triangle's, by that test).
// The result is proven: the ball of the found distance around the point must
// lie in the gathered box, so that no triangle outside the candidates can be
// nearer; otherwise (a point the gathering did not cover) the octree searches
// the whole surface. Among equally near triangles the lowest id wins (the
// octree's search takes the first it reaches), so that the triangle found
// depends only on the query point, not on which points were gathered
// together.
//
// One per thread. Reads the mesh and the octree, which must be built (so
// that concurrent searches only read it) and must outlive the object.

#include <cstddef>
#include <vector>

#include "wm4/Wm4Vector3.h"

namespace xgm {

class IMesh;
class IMeshOctree;

class NearestTriangleCandidates
{
public:
    NearestTriangleCandidates(const IMesh* pMesh, IMeshOctree* pOctree);

    // Gathers the candidates of the points (replacing the ones before).
    // False when the octree has no triangle to offer (nothing gathered).
    bool Gather(const Wm4::Vector3f* pPoints, size_t nPoints);

    // The squared distance from vPoint to the surface and the triangle that
    // is that near; false when the surface has none.
    bool FindNearest(const Wm4::Vector3f& vPoint, double& fSquared, unsigned& tNearestID);

    // The octree's exact squared distance from the point to the triangle.
    static double SquaredDistance(const IMesh& mesh, const Wm4::Vector3f& vPoint, unsigned tID);

    size_t GetCandidateCount() const { return m_vCandidates.size(); }
    // Searches since construction that the candidates could not prove and
    // the octree answered.
    size_t GetFallbackCount() const { return m_nFallbacks; }

private:
    struct Candidate
    {
        // Distance from the middle to the triangle's box, and to the box's
        // farthest corner.
        double fKey;
        double fReach;
        float fCorners[9];
        float fLow[3], fHigh[3];
        unsigned tID;
    };

    bool SearchCandidates(const Wm4::Vector3f& vPoint, double& fSquared, unsigned& tNearestID);

    const IMesh* m_pMesh;
    IMeshOctree* m_pOctree;
    std::vector<Candidate> m_vCandidates;
    // Largest fReach of the candidates from each on (the rounding margins of
    // the ones still to come).
    std::vector<double> m_vReachFromHere;
    double m_fMiddle[3] = {0.0, 0.0, 0.0};
    // The gathered box: every triangle meeting it is a candidate.
    double m_fLow[3] = {0.0, 0.0, 0.0};
    double m_fHigh[3] = {-1.0, -1.0, -1.0};
    // Allowance for the rounding of the points and boxes.
    double m_fSlack = 0.0;
    bool m_bGathered = false;
    // The candidate the last search found: tested first by the next one.
    size_t m_nLast = 0;
    size_t m_nFallbacks = 0;
};

}  // namespace xgm
