#pragma once
// Shapes the core makes from nothing.

#include "quill/Ref.h"
#include "quill/TriMesh.h"
#include "quill/Vector.h"

namespace quill {

/// A closed sphere of outward faces: an icosahedron refined `refinements`
/// times (each time every triangle into four), its vertices on the sphere;
/// the icosahedron's twelve vertices come first. Level 2 has 162 vertices.
Ref<TriMesh> sphere_mesh(int refinements, const Vector<double, 3>& centre, double radius);

}  // namespace quill
