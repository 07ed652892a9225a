/*
 * Queries and edits the group numbers carried by mesh triangles. Listings that walk the mesh
 * themselves add to the caller's container without clearing it, while GetGroupTriangleSet rebuilds
 * its bit set. The setters overwrite the primary group. AssignComponentGroups numbers each
 * connected piece anew, and TransferFaceGroups carries a grouping from one surface to another by
 * letting nearest source triangles vote. InvalidID stands for no answer in the nearest searches.
 */
#include "mesh_processing/FaceGroupUtils.h"

#include <algorithm>
#include <map>

#include "base/BitSet.h"
#include "base/DebugAssert.h"
#include "mesh/core/BorrowedFlagBit.h"
#include "mesh/surface/GSurface.h"
#include "mesh/core/VFTriangleMesh.h"

namespace xgm {

// Serves as the filter of FindConnectedGroupTriangles: a step from tFrom to tTo is allowed only
// inside one group.
bool FGU_SameGroup::IsValid(const unsigned& tFrom, const unsigned& tTo)
{
    return m_pMesh->GetTriangleGroup(tTo) == m_pMesh->GetTriangleGroup(tFrom);
}

}  // namespace xgm

namespace FaceGroupUtils {

using xgm::IMesh;
using xgm::VFTriangleMesh;

namespace {

// The visited mark of the component pass.
const unsigned kVisitedBit = 8;

// Ids are written without a liveness test, so callers must pass ids of existing triangles.
template <class Container>
void SetGroupOfListed(VFTriangleMesh& mesh, const Container& triangles, unsigned nGroupID)
{
    for (unsigned tID : triangles) {
        mesh.SetTriangleGroup(tID, nGroupID);
    }
}

// Group of the source triangle nearest to the point, or InvalidID.
unsigned NearestSourceGroup(xgm::GSurface& source, const Wm4::Vector3f& vPoint)
{
    const VFTriangleMesh* pMesh = source.GetMesh();
    if (pMesh == nullptr) {
        return IMesh::InvalidID;
    }
    Wm4::Vector3f vNearest;
    unsigned tNearest = IMesh::InvalidID;
    // A failed search and an id that is not live in the mesh both count as no answer, so the group
    // lookup below sees only live ids.
    if (!source.GetOctree().FindNearestPoint(vPoint, vNearest, tNearest) || !pMesh->IsTriangle(tNearest)) {
        return IMesh::InvalidID;
    }
    return pMesh->GetTriangleGroup(tNearest);
}

}  // namespace

void GetGroupTriangles(const VFTriangleMesh& mesh, unsigned nGroupID, std::vector<unsigned>& vTriangles)
{
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        if (mesh.GetTriangleGroup(*it) == nGroupID) {
            vTriangles.push_back(*it);
        }
    }
}

void GetTrianglesInGroups(const VFTriangleMesh& mesh, const std::set<unsigned>& groups,
                          std::vector<unsigned>& vTriangles)
{
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        if (groups.count(mesh.GetTriangleGroup(*it)) != 0) {
            vTriangles.push_back(*it);
        }
    }
}

void GetGroupPairTriangles(const VFTriangleMesh& mesh, std::pair<unsigned, unsigned> groupPair,
                           std::vector<unsigned>& vTriangles)
{
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        // Order matters: a triangle with groups (2, 5) matches the pair (2, 5) but not (5, 2).
        if (mesh.GetTriangleGroup(*it) == groupPair.first &&
            mesh.GetTriangleSecondaryGroup(*it) == groupPair.second) {
            vTriangles.push_back(*it);
        }
    }
}

void GetGroupTriangleSet(const VFTriangleMesh& mesh, unsigned nGroupID, bool bFrontGroup, xgm::BitSet& triangles)
{
    // Bits are indexed by triangle id, so the size covers the whole id range, gaps included; the
    // loop then clears what an earlier use may have left.
    triangles.Resize(mesh.GetMaxTriangleID());
    for (size_t i = 0; i < triangles.size(); ++i) {
        triangles.Set(i, false);
    }
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned nGroup = bFrontGroup ? mesh.GetTriangleGroup(*it) : mesh.GetTriangleSecondaryGroup(*it);
        if (nGroup == nGroupID) {
            triangles.Set(*it, true);
        }
    }
}

void FindConnectedGroupTriangles(VFTriangleMesh& mesh, unsigned tSeed, std::vector<unsigned>& vTriangles)
{
    // The search spreads from the seed and stops at group borders, so a separate island of the
    // same group is not found.
    xgm::FGU_SameGroup sameGroup(&mesh);
    MeshIndexUtil::FindConnectedTriangles(mesh, tSeed, vTriangles, &sameGroup);
}

void GetGroupIDs(const VFTriangleMesh& mesh, std::set<unsigned>& groups)
{
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        groups.insert(mesh.GetTriangleGroup(*it));
    }
}

void GetGroupIDs(const VFTriangleMesh& mesh, std::vector<unsigned>& vGroups)
{
    // The temporary set removes repeats and puts the added ids in ascending order; entries already
    // in vGroups are not compared.
    std::set<unsigned> groups;
    GetGroupIDs(mesh, groups);
    vGroups.insert(vGroups.end(), groups.begin(), groups.end());
}

void GetGroupIDs(const VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles, std::vector<unsigned>& vGroups)
{
    std::set<unsigned> groups;
    GetGroupIDs(mesh, vTriangles, groups);
    vGroups.insert(vGroups.end(), groups.begin(), groups.end());
}

void GetGroupIDs(const VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles, std::set<unsigned>& groups)
{
    for (unsigned tID : vTriangles) {
        // A list may hold ids of triangles that no longer exist; they are skipped.
        if (mesh.IsTriangle(tID)) {
            groups.insert(mesh.GetTriangleGroup(tID));
        }
    }
}

bool HasGroupBoundaries(const VFTriangleMesh& mesh)
{
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        if (mesh.IsGroupBoundaryEdge(*it)) {
            return true;
        }
    }
    return false;
}

void SetTrianglesGroup(VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles, unsigned nGroupID)
{
    SetGroupOfListed(mesh, vTriangles, nGroupID);
}

void SetTrianglesGroup(VFTriangleMesh& mesh, const std::set<unsigned>& triangles, unsigned nGroupID)
{
    SetGroupOfListed(mesh, triangles, nGroupID);
}

void SetAllTrianglesGroup(VFTriangleMesh& mesh, unsigned nGroupID)
{
    std::vector<unsigned> vAll;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        vAll.push_back(*it);
    }
    SetGroupOfListed(mesh, vAll, nGroupID);
}

void AssignComponentGroups(VFTriangleMesh& mesh, std::vector<unsigned>& vNewGroups)
{
    xgm::BorrowedTriangleBit visited(mesh, kVisitedBit);
    const bool bAllocatedBit1 = visited.Acquired();
    lgASSERT(bAllocatedBit1);
    visited.ClearAll();

    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        // A marked triangle belongs to a component already numbered, so one new id is drawn per
        // component, in the order their first triangles are met.
        if (visited.IsSet(*it)) {
            continue;
        }
        const unsigned nGroup = mesh.AllocateGroupID();
        vNewGroups.push_back(nGroup);
        auto Assign = [&mesh, nGroup](unsigned tID) { mesh.SetTriangleGroup(tID, nGroup); };
        // The seed is assigned and marked by hand before the flood. The filter accepts every step,
        // so old group borders do not stop it and old numbers are replaced.
        Assign(*it);
        visited.Set(*it);
        MeshIndexUtil::FloodFillTriangles(*it, visited, [](unsigned, unsigned) { return true; }, Assign,
                                          MeshIndexUtil::FloodOptions{MeshIndexUtil::FloodOrder::DepthFirst});
    }
    // The bit is borrowed, so it is left clear for the next user.
    visited.ClearAll();
}

unsigned FindNearestGroup(xgm::GSurface& surface, const Wm4::Vector3f& p0, const Wm4::Vector3f& p1,
                          const Wm4::Vector3f& p2)
{
    const Wm4::Vector3f vCentroid = (p0 + p1 + p2) * 0.33333334f;
    return NearestSourceGroup(surface, vCentroid);
}

void TransferFaceGroups(xgm::GSurface& source, xgm::GSurface& target, float /*fDistanceTolerance*/,
                        float /*fAngleTolerance*/)
{
    VFTriangleMesh* pTarget = target.GetMesh();
    if (pTarget == nullptr || source.GetMesh() == nullptr) {
        return;
    }
    VFTriangleMesh& mesh = *pTarget;

    // Corner votes are found once per vertex, since neighbouring triangles share them; the array
    // is indexed by vertex id, and gaps stay InvalidID.
    std::vector<unsigned> vVertexVotes(mesh.GetMaxVertexID(), IMesh::InvalidID);
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        vVertexVotes[*it] = NearestSourceGroup(source, mesh.GetVertexRef(*it));
    }

    std::map<unsigned, unsigned> groupMap;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned tID = *it;
        const unsigned* pTri = mesh.GetTriangle(tID);
        const unsigned nVotes[4] = {vVertexVotes[pTri[0]], vVertexVotes[pTri[1]], vVertexVotes[pTri[2]],
                                    NearestSourceGroup(source, mesh.GetTriCentroid(tID))};
        // The first-named group with the highest count of at least two; a
        // missing vote names nothing.
        unsigned nWinner = IMesh::InvalidID;
        // Starting at 1 demands two equal votes. Votes {5, 5, 7, 7} give 5, since 7 also reaches 2
        // but does not exceed it; {5, 7, 7, 7} give 7.
        int nBest = 1;
        for (int i = 0; i < 4; ++i) {
            if (nVotes[i] == IMesh::InvalidID) {
                continue;
            }
            int nCount = 0;
            for (int j = 0; j < 4; ++j) {
                nCount += (nVotes[j] == nVotes[i]) ? 1 : 0;
            }
            if (nCount > nBest) {
                nBest = nCount;
                nWinner = nVotes[i];
            }
        }
        // Without a winner, as for {1, 2, 3, 4}, the triangle keeps the group it had.
        if (nWinner == IMesh::InvalidID) {
            continue;
        }
        auto found = groupMap.find(nWinner);
        if (found == groupMap.end()) {
            // Group 0 stays 0; any other source group gets one target id at its first win, and
            // later triangles reuse it through the map.
            const unsigned nMapped = (nWinner == 0) ? 0u : mesh.AllocateGroupID();
            found = groupMap.emplace(nWinner, nMapped).first;
        }
        mesh.SetTriangleGroup(tID, found->second);
    }
}

}  // namespace FaceGroupUtils
