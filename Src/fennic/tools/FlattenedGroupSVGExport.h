#pragma once
// Cut pieces from face groups: the face groups of the first selected mesh
// object that are topological discs are flattened into the plane (as rigid
// as possible), scaled so that each flattened boundary is as long as the
// group's boundary on the mesh, and the boundary of each is written to an
// SVG file of its own, "<prefix>piece_%d.svg", numbered 1, 2, ... in
// ascending group order. Groups with several boundary loops (rings) or none
// (closed groups) give no piece; so does a group whose flattening fails or
// collapses, with a log line. Lengths are millimetres of the scene's world
// unit at 3.54 SVG pixels per millimetre. Each file is replaced only when
// written in full. Reached through the stored command
// "generateFlattenedSVGFromGroups", which gives the prefix. UI thread only.

#include <string>

#include "geometry/XForm3.h"

namespace xgm {
class VFTriangleMesh;
}

namespace fc {

class Scene;
class SVGTextSink;

/// Writes the pieces of the scene's first selected object. False, with
/// nothing written, when the prefix is refused (an empty one, as the command
/// port refuses every empty path) or the first selected object is not a mesh
/// object; false too when a piece's file could not be written, after the
/// other pieces were.
bool GenerateFlattenedSVGFromGroups(Scene& scene, const std::string& sPathPrefix);

/// One polygon element for the mesh's first boundary loop, the points
/// mapped by the transform, components nAxisX and nAxisY written with six
/// significant digits; nothing for a mesh without a boundary.
void WriteBoundaryPolygonSVG(const xgm::VFTriangleMesh& mesh, int nAxisX, int nAxisY, const xgm::XForm3d& transform,
                             SVGTextSink& out);

}  // namespace fc
