#pragma once
// The drawing aid of the mesh debug tools (mesh_processing/MeshDebug.h holds
// the checks and file dumps).

#include <vector>

#include "wm4/Wm4Vector4.h"

namespace xgm {
class VFTriangleMesh;
}  // namespace xgm

namespace MeshDebug {

// Draws only the listed triangles (ids that are not live are skipped) in the
// given colour on top of the normally drawn mesh: depth test GL_LEQUAL and a
// polygon offset fill of factor -1, units 2. The renderer uses face normals or
// vertex normals, and adds its normal lines and boundary edges when asked;
// lighting is switched on or off as asked. (The renderer's wireframe is not
// offered: it pushes the fill back, under the mesh the highlight must cover.) The enable and depth-buffer
// attribute groups are saved before and restored after. Needs a current GL
// context (or the GL recorder).
void DrawTriangleHighlight(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles,
                           const Wm4::Vector4f& color, bool bFaceNormals, bool bDrawNormals, bool bBoundaryEdges,
                           bool bLighting);

}  // namespace MeshDebug
