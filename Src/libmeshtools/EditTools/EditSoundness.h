#pragma once
// Checks that an edit's result can be kept: every vertex finite, and no two
// triangles back to back on the same three vertices (a mesh record holding
// such a pair is refused when a saved scene is read again). An edit that
// fails them is taken back and reported, never recorded.

#include <vector>

namespace xgm {
class SurfaceChange;
class VFTriangleMesh;
}  // namespace xgm

namespace fc {

bool AllVerticesFinite(const xgm::VFTriangleMesh& mesh);

/// The triangles the change's region replacements put in, nested changes
/// included, appended to vAdded.
void CollectAddedTriangles(const xgm::SurfaceChange& change, std::vector<unsigned>& vAdded);

/// True when one of the listed triangles has a twin: another live triangle on
/// the same three vertices (in either order).
bool HasTwinTriangle(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles);

}  // namespace fc
