#pragma once
// The exact boolean of closed triangle meshes by CGAL's corefinement, as the
// reference the boolean tests of several libraries compare volumes with.
// CGAL stays in BooleanReference.cpp, which its own shared library builds once
// and optimised (see CMakeLists.txt): only these functions are exported.

#include <optional>
#include <vector>

#define BOOLEAN_REFERENCE_API __attribute__((visibility("default")))

namespace booltest {

struct PlainMesh
{
    std::vector<double> vPositions;  // x, y, z per vertex
    std::vector<int> vTriangles;     // three vertex indices per triangle
};

// 0 union, 1 difference (a minus b), 2 intersection. Empty when CGAL refuses
// the inputs or the operation.
BOOLEAN_REFERENCE_API std::optional<double> ReferenceVolume(int nOperation, const PlainMesh& a, const PlainMesh& b);

// The exact result itself, its vertices rounded to doubles. Empty when CGAL
// refuses the inputs or the operation.
BOOLEAN_REFERENCE_API std::optional<PlainMesh> ReferenceMesh(int nOperation, const PlainMesh& a, const PlainMesh& b);

// The same operation folded left to right over two or more meshes (a
// difference is the first mesh minus every other): each step's exact result
// is the next step's first operand. Empty when a step is refused.
BOOLEAN_REFERENCE_API std::optional<double> ReferenceVolume(int nOperation, const std::vector<PlainMesh>& vMeshes);

}  // namespace booltest
