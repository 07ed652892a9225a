#include "mesh_processing/RefinementConstraintBuilders.h"

#include <set>
#include <utility>

#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/RefinementConstraint.h"

namespace xgm {

namespace {

// Adds the face-group border edges among the three sides of tID to the set
// (ordered by edge id, so an edge seen from both triangles enters once).
void CollectGroupBorderSides(const VFTriangleMesh& mesh, unsigned tID, std::set<unsigned>& borderEdges)
{
    unsigned nEdges[3];
    if (!mesh.IsTriangle(tID) || !mesh.GetTriEdges(tID, nEdges)) {
        return;
    }
    for (unsigned eID : nEdges) {
        if (borderEdges.count(eID) == 0 && mesh.IsGroupBoundaryEdge(eID)) {
            borderEdges.insert(eID);
        }
    }
}

std::shared_ptr<RefinementConstraint> MakeConstraint(const VFTriangleMesh& mesh, const std::set<unsigned>& borderEdges,
                                                     bool bAllowSmoothSplit)
{
    std::vector<RefinementConstraint::EdgePair> vEdges;
    vEdges.reserve(borderEdges.size());
    for (unsigned eID : borderEdges) {
        unsigned nEdgeV[2];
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
    std::set<unsigned> borderEdges;
    for (unsigned tID : vTriangles) {
        CollectGroupBorderSides(mesh, tID, borderEdges);
    }
    return MakeConstraint(mesh, borderEdges, bAllowSmoothSplit);
}

}  // namespace xgm
