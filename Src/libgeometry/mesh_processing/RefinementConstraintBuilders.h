#pragma once
// Constraint sets along face-group borders, for the remesher and the reducer:
// every edge whose triangles lie in different face groups becomes a
// constrained edge, so remeshing keeps the borders between groups where they
// are (the edges are re-keyed as they are split or collapsed).
//
// Each border edge enters once, with its two vertices in the mesh's order;
// the constraint then drops edges joined to no other border edge (see
// RefinementConstraint::RemoveIsolatedEdges).

#include <memory>
#include <vector>

namespace xgm {

class RefinementConstraint;
class VFTriangleMesh;

// Over the face-group border edges of the whole mesh.
std::shared_ptr<RefinementConstraint> MakeGroupBoundaryEdgeConstraintSet(const VFTriangleMesh& mesh,
                                                                         bool bAllowSmoothSplit);

// Over the face-group border edges of the listed triangles (ids that are not
// live triangles are skipped). A border edge counts when one of its
// triangles is listed, whether or not the triangle across it is.
std::shared_ptr<RefinementConstraint> MakeGroupBoundaryEdgeConstraintSetForTriangles(
    const VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles, bool bAllowSmoothSplit);

}  // namespace xgm
