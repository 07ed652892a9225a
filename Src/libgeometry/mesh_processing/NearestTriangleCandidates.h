#pragma once
// Nearest surface points of many neighbouring query points (the cell centres
// of a stretch of a distance band) from one gathering of the triangles near
// them, instead of one octree walk per point.
//
// Gather takes a box of query points. The octree finds the surface point q
// nearest to the box's middle; a point of the box is then no farther from
// the surface than from q, so every triangle that can be nearest to one of
// them meets the box widened by those bounds (the gathered box). Those
// triangles, found by one walk of the octree's node boxes (or read from the
// lists of a lattice's cubes near the gathered box), are the candidates,
// ordered by how far their own boxes lie from the middle.
//
// FindNearest searches the candidates, nearest box first, stopping where the
// boxes lie farther than the best so far, and measures with the octree's own
// exact test (double precision, the same triangle corners, the same steps
// without its query objects and closest point): the squared
// distance found is the one the octree's nearest-point search finds. Each
// result is proven: the ball of the found distance around the point must lie
// in the gathered box, so that no triangle outside the candidates can be
// nearer; otherwise (a point outside the box, a surface the box could not
// bound) the octree searches the whole surface. Among equally near triangles
// the lowest id wins (the octree takes the first it reaches), so the
// triangle found depends only on the query point, not on the gathering.
//
// One per thread. Reads the mesh and the octree, which must be built (so
// that concurrent searches only read it) and must outlive the object.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "wm4/Wm4Vector3.h"

namespace xgm {

class IMesh;
class IMeshOctree;
class VFTriangleMesh;

class NearestTriangleCandidates
{
public:
    // The octree's triangles, each with its corners (40 bytes, the box is
    // taken from them as a list is read), listed by the cube of a uniform
    // lattice that holds its box's centre (triangles wider than a cube in
    // one list of their own), so that a gathering reads a few cubes' lists
    // one after another instead of walking the octree's nodes and the mesh's
    // records: the candidates are the same triangles. Made without a second
    // copy of them beside it. Read only once made, so the candidates of
    // several threads may share one.
    struct Lattice;
    // A lattice of cubes of side fSide over the box [vLow, vHigh]; null when
    // the side or box gives no cubes or too many (the gatherings then walk
    // the octree).
    static std::shared_ptr<const Lattice> MakeLattice(const VFTriangleMesh& mesh, IMeshOctree& octree,
                                                      const Wm4::Vector3f& vLow, const Wm4::Vector3f& vHigh,
                                                      float fSide);

    // With a lattice made from the same mesh and octree, the gatherings read it.
    NearestTriangleCandidates(const VFTriangleMesh* pMesh, IMeshOctree* pOctree,
                              std::shared_ptr<const Lattice> pLattice = nullptr);
    ~NearestTriangleCandidates();

    // Gathers the candidates of the points of the box [vLow, vHigh]
    // (replacing the ones before). False when nothing could be gathered (no
    // triangle, or coordinates that are not numbers); searches then go to
    // the octree.
    bool Gather(const Wm4::Vector3f& vLow, const Wm4::Vector3f& vHigh);

    // The squared distance from vPoint to the surface and the triangle that
    // is that near; false when the surface has none.
    bool FindNearest(const Wm4::Vector3f& vPoint, double& fSquared, unsigned& tNearestID);

    size_t GetCandidateCount() const { return m_vTriangles.size(); }
    // Searches since construction that the candidates could not prove and
    // the octree answered.
    size_t GetFallbackCount() const { return m_nFallbacks; }

    // The octree's exact squared distance from the point to the triangle.
    static double SquaredDistance(const IMesh& mesh, const Wm4::Vector3f& vPoint, unsigned tID);

private:
    bool SearchCandidates(const Wm4::Vector3f& vPoint, double& fSquared, unsigned& tNearestID);
    // Adds the triangle (box low x, y, z, high x, y, z; corners) to the found
    // ones when the box meets the gathered box and the octree accepts it.
    void Consider(unsigned tID, const float fBox[6], const float fCorners[9]);
    // The steps of Gather: the gathered box, the triangles meeting it (from
    // the lattice, or from the octree's nodes), and their search order.
    bool BoundGathering(const Wm4::Vector3f& vLow, const Wm4::Vector3f& vHigh);
    void ReadLattice(const Lattice& lattice);
    struct NodeWalk;
    void LayOutFound();

    const VFTriangleMesh* m_pMesh;
    IMeshOctree* m_pOctree;
    std::shared_ptr<const Lattice> m_pLattice;
    // One triangle as the walk finds it: box low and high, corners, the
    // distance from the middle to the box's farthest corner (rounded up).
    struct Found
    {
        float fBox[6];
        float fCorners[9];
        float fReach;
        unsigned tID;
    };

    // The candidates in search order: per candidate its triangle, its box
    // (kept per coordinate, so that the box tests of a search run one after
    // another), its corners, the distance from the middle to its
    // box (rounded down) and the largest distance from the middle to the
    // farthest corner of the boxes from this candidate on (the rounding
    // margins still to come).
    std::vector<unsigned> m_vTriangles;
    std::vector<float> m_vBox[6];
    std::vector<float> m_vCorners;
    std::vector<float> m_vKeys;
    std::vector<float> m_vReachFromHere;
    // Scratch of the gathering: the triangles in the order the walk found
    // them, and (key bits, place) pairs that sort into search order.
    std::vector<Found> m_vFound;
    std::vector<uint64_t> m_vOrder;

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
