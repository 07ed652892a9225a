#pragma once
// Every quillfab::bounding_box overload in one place, so that explicit calls
// such as bounding_box<2>(rings) resolve without ambiguity. Each starts from
// the empty box and grows it by every point in order; empty input gives the
// empty box.

#include <vector>

#include "fab/basics/box.h"
#include "fab/basics/triangle.h"
#include "quill/Vector.h"

namespace quill {
class TriMesh;
}

namespace quillfab {

/// The box of a triangle's three corners.
box_t<2> bounding_box(const triangle_t<2>& tri);
box_t<3> bounding_box(const triangle_t<3>& tri);

/// The box of all corners of all triangles.
template <int d>
box_t<d> bounding_box(const std::vector<triangle_t<d>>& triangles);

/// The box of the points of one 2-D ring or polyline.
box_t<2> bounding_box(const std::vector<quill::Vector<double, 2>>& ring);

/// The box of all points of all rings (polygon rings or polylines).
template <int d>
box_t<d> bounding_box(const std::vector<std::vector<quill::Vector<double, d>>>& rings);

/// The box of the mesh's vertex positions, leaving out vertices marked
/// deleted or hidden.
box_t<3> bounding_box(const quill::TriMesh& mesh);

extern template box_t<2> bounding_box<2>(const std::vector<triangle_t<2>>&);
extern template box_t<3> bounding_box<3>(const std::vector<triangle_t<3>>&);
extern template box_t<2> bounding_box<2>(const std::vector<std::vector<quill::Vector<double, 2>>>&);
extern template box_t<3> bounding_box<3>(const std::vector<std::vector<quill::Vector<double, 3>>>&);

}  // namespace quillfab
