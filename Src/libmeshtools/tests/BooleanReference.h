#pragma once
// The exact boolean of two closed triangle meshes by CGAL's corefinement, as
// the reference the mesh boolean's tests compare volumes with. CGAL stays in
// BooleanReference.cpp.

#include <optional>
#include <vector>

namespace booltest {

struct PlainMesh
{
    std::vector<double> vPositions;  // x, y, z per vertex
    std::vector<int> vTriangles;     // three vertex indices per triangle
};

// 0 union, 1 difference (a minus b), 2 intersection. Empty when CGAL refuses
// the inputs or the operation.
std::optional<double> ReferenceVolume(int nOperation, const PlainMesh& a, const PlainMesh& b);

}  // namespace booltest
