/*
 * Gathers the ids of face-group border edges, turns them into vertex pairs and builds a shared
 * RefinementConstraint from them. The whole-mesh version walks the mesh's edges, the other one
 * walks the sides of the listed triangles; both hand distinct, ascending ids to MakeConstraint.
 * The mesh is only read.
 */
#include "mesh_processing/RefinementConstraintBuilders.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/RefinementConstraint.h"

namespace xgm {

namespace {

// Appends the face-group border edges among the three sides of tID (an edge
// seen from both of its triangles comes twice).
void CollectGroupBorderSides(const VFTriangleMesh& mesh, unsigned tID, std::vector<unsigned>& vBorderEdges)
{
    unsigned nEdges[3];
    // The id is tested before its edges are requested; nEdges is uninitialised until GetTriEdges
    // fills it, so a failed call must not reach the loop.
    if (!mesh.IsTriangle(tID) || !mesh.GetTriEdges(tID, nEdges)) {
        return;
    }
    for (unsigned eID : nEdges) {
        if (mesh.IsGroupBoundaryEdge(eID)) {
            vBorderEdges.push_back(eID);
        }
    }
}

// The constraint of the listed edges, in ascending edge id.
template <class Edges>
std::shared_ptr<RefinementConstraint> MakeConstraint(const VFTriangleMesh& mesh, const Edges& borderEdges,
                                                     bool bAllowSmoothSplit)
{
    std::vector<RefinementConstraint::EdgePair> vEdges;
    vEdges.reserve(borderEdges.size());
    for (unsigned eID : borderEdges) {
        unsigned nEdgeV[2];
        // The constraint works on vertex ids, so edge ids are resolved here and are not kept.
        // Later changes to the mesh reach the constraint through its split and collapse calls.
        mesh.GetEdgeV(eID, nEdgeV);
        vEdges.emplace_back(nEdgeV[0], nEdgeV[1]);
    }
    return std::make_shared<RefinementConstraint>(vEdges, bAllowSmoothSplit);
}

}  // namespace

std::shared_ptr<RefinementConstraint> MakeGroupBoundaryEdgeConstraintSet(const VFTriangleMesh& mesh,
                                                                         bool bAllowSmoothSplit)
{
    std::set<unsigned> borderEdges;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        if (mesh.IsGroupBoundaryEdge(*it)) {
            borderEdges.insert(*it);
        }
    }
    return MakeConstraint(mesh, borderEdges, bAllowSmoothSplit);
}

std::shared_ptr<RefinementConstraint> MakeGroupBoundaryEdgeConstraintSetForTriangles(
    const VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles, bool bAllowSmoothSplit)
{
    std::vector<unsigned> vBorderEdges;
    for (unsigned tID : vTriangles) {
        CollectGroupBorderSides(mesh, tID, vBorderEdges);
    }
    // A border edge between two listed triangles was pushed twice, and std::unique merges adjacent
    // equals, so sorting comes first: 12, 5, 12 becomes 5, 12. A repeated edge would be stored
    // twice in the constraint, and a lone one would then escape the removal of isolated edges.
    std::sort(vBorderEdges.begin(), vBorderEdges.end());
    vBorderEdges.erase(std::unique(vBorderEdges.begin(), vBorderEdges.end()), vBorderEdges.end());
    return MakeConstraint(mesh, vBorderEdges, bAllowSmoothSplit);
}

}  // namespace xgm
