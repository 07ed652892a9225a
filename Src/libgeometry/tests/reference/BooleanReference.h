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

// How far a result departs from the exact boolean of a and b: the volume it
// encloses outside the exact result and the volume of the exact result it
// leaves out (from CGAL's corefinement of the result with the exact result,
// kept exact), and the box of each part. A result of the right volume with a
// dent where a bump should be has both large. Empty when CGAL refuses the
// inputs or the operation, or the result is open or crosses itself.
struct Departure
{
    double dExtra = 0.0, dMissing = 0.0;
    double vExtraMin[3] = {0, 0, 0}, vExtraMax[3] = {0, 0, 0};
    double vMissingMin[3] = {0, 0, 0}, vMissingMax[3] = {0, 0, 0};
    // The two parts themselves, their vertices rounded to doubles, to trace
    // where a result goes wrong.
    PlainMesh extra, missing;
};
BOOLEAN_REFERENCE_API std::optional<Departure> ResultDeparture(int nOperation, const PlainMesh& a, const PlainMesh& b,
                                                               const PlainMesh& result);

// Whether the mesh crosses itself, by CGAL's exact self-intersection test:
// two faces that meet other than along the edge or at the corner they share
// (a corner of one on another, one folded onto its neighbour, two faces
// through each other), or a face of no area.
BOOLEAN_REFERENCE_API bool CrossesItself(const PlainMesh& mesh);

// The same operation folded left to right over two or more meshes (a
// difference is the first mesh minus every other): each step's exact result
// is the next step's first operand. Empty when a step is refused.
BOOLEAN_REFERENCE_API std::optional<double> ReferenceVolume(int nOperation, const std::vector<PlainMesh>& vMeshes);

}  // namespace booltest
