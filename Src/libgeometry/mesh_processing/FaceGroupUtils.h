#pragma once
// Face-group utilities: listing the triangles of groups, collecting the group
// ids in use, (re)assigning groups, one group per connected component, the
// edge-connected region of one group, and moving the groups of one surface
// onto another by nearest-triangle voting.
//
// Every iteration over all triangles visits the live triangles in ascending
// id order. Vector outputs are appended to, never cleared; set outputs are
// inserted into. Every write of a group g raises the mesh's next free group
// id to at least g + 1.

#include <set>
#include <utility>
#include <vector>

#include "mesh/core/MeshIndexUtil.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class BitSet;
class GSurface;
class VFTriangleMesh;

// Keeps a flood fill inside one face group: a step from triangle a to
// triangle b is allowed when b is in a's group. Reads the two triangle
// records directly (no liveness test). The mesh is not owned.
class FGU_SameGroup : public PairValidityFunction<unsigned>
{
public:
    explicit FGU_SameGroup(const VFTriangleMesh* pMesh) : m_pMesh(pMesh) {}
    bool IsValid(const unsigned& tFrom, const unsigned& tTo) override;

private:
    const VFTriangleMesh* m_pMesh;
};

}  // namespace xgm

namespace FaceGroupUtils {

// Live triangles whose group id equals nGroupID.
void GetGroupTriangles(const xgm::VFTriangleMesh& mesh, unsigned nGroupID, std::vector<unsigned>& vTriangles);
// Live triangles whose group id is in the set.
void GetTrianglesInGroups(const xgm::VFTriangleMesh& mesh, const std::set<unsigned>& groups,
                          std::vector<unsigned>& vTriangles);
// Live triangles whose (group id, back group id) equals the pair.
void GetGroupPairTriangles(const xgm::VFTriangleMesh& mesh, std::pair<unsigned, unsigned> groupPair,
                           std::vector<unsigned>& vTriangles);
// Resizes the set to GetMaxTriangleID and clears it, then sets the bit of
// every live triangle whose group id (bFrontGroup) or back group id equals nGroupID.
void GetGroupTriangleSet(const xgm::VFTriangleMesh& mesh, unsigned nGroupID, bool bFrontGroup,
                         xgm::BitSet& triangles);
// The edge-connected region of the seed's group around the seed (seed first).
void FindConnectedGroupTriangles(xgm::VFTriangleMesh& mesh, unsigned tSeed, std::vector<unsigned>& vTriangles);

// The group ids in use: into a set; appended ascending and distinct to a vector.
void GetGroupIDs(const xgm::VFTriangleMesh& mesh, std::set<unsigned>& groups);
void GetGroupIDs(const xgm::VFTriangleMesh& mesh, std::vector<unsigned>& vGroups);
// The group ids of the listed triangles that are live.
void GetGroupIDs(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles,
                 std::vector<unsigned>& vGroups);
void GetGroupIDs(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles,
                 std::set<unsigned>& groups);
// True as soon as one live edge separates two groups.
bool HasGroupBoundaries(const xgm::VFTriangleMesh& mesh);

// Writes the group into every listed triangle (not checked for liveness).
void SetTrianglesGroup(xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles, unsigned nGroupID);
void SetTrianglesGroup(xgm::VFTriangleMesh& mesh, const std::set<unsigned>& triangles, unsigned nGroupID);
// Writes the group into every live triangle.
void SetAllTrianglesGroup(xgm::VFTriangleMesh& mesh, unsigned nGroupID);
// Gives every edge-connected component a fresh group, components in order of
// their lowest triangle id; appends the new ids in the order taken. Borrows
// triangle flag bit 8.
void AssignComponentGroups(xgm::VFTriangleMesh& mesh, std::vector<unsigned>& vNewGroups);

// Group of the surface triangle nearest to the centroid of (p0, p1, p2), or
// IMesh::InvalidID when the surface's octree finds none.
unsigned FindNearestGroup(xgm::GSurface& surface, const Wm4::Vector3f& p0, const Wm4::Vector3f& p1,
                          const Wm4::Vector3f& p2);
// Re-groups the target's triangles after the nearest source triangles: each
// target triangle takes the group named by at least two of its four votes
// (its three vertices and its centroid; the first named wins a tie), source
// group 0 stays 0 and every other source group becomes one fresh target
// group. The tolerances are accepted for the callers' sake; the vote does not
// consult them.
void TransferFaceGroups(xgm::GSurface& source, xgm::GSurface& target, float fDistanceTolerance,
                        float fAngleTolerance);

}  // namespace FaceGroupUtils
