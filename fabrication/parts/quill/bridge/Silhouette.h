#pragma once
// The outline of a mesh seen along an axis: the union of its triangles
// projected onto a plane.

#include "quill/Nested.h"
#include "quill/Rotation.h"
#include "quill/Vector.h"

namespace quill {

class TriMesh;

/// The mesh turned by R^-1 and seen along z: the union of its live faces
/// projected onto the xy plane, one counter-clockwise outer ring per region
/// and one clockwise ring per hole. Faces seen edge-on add nothing.
Nested<Vector<double, 2>> silhouette(const TriMesh& mesh, const Rotation& R);

}  // namespace quill
