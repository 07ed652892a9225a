#pragma once
// CGAL's corefinement as the reference for the volumes of solid booleans in
// the tests (the only place CGAL's booleans are used). No CGAL in this header.

#include <optional>
#include <vector>

#include "quill/TriMesh.h"

namespace geomtest {

enum class boolean_op
{
    unite,
    subtract,     ///< the first mesh minus every other
    intersect,
};

/// The volume of the boolean of the closed, outward meshes, folded left to
/// right through CGAL's corefine_and_compute_union / _difference /
/// _intersection on exact constructions; nullopt when CGAL reports that a
/// step's result is not a valid (manifold) mesh.
std::optional<double> oracle_volume(boolean_op op, const std::vector<const quill::TriMesh*>& meshes);

}  // namespace geomtest
