#pragma once
// The 3MF model document of a print job: one mesh object and, when the job
// has further placements, a second object of components, each placing the
// mesh object once; the build prints the last object written.

#include <cstdint>
#include <string>

namespace triform {

struct JobMesh
{
    // Pairs (x, y); the first pair is not used, each further pair places
    // one more copy of the mesh.
    uint64_t placementCount = 0;
    const double* placements = nullptr;
    // Three values (x, y, z) per vertex, in millimetres.
    uint64_t vertexCount = 0;
    const double* vertices = nullptr;
    // Three values per triangle, each a vertex index times 3.
    uint64_t triangleCount = 0;
    const uint64_t* triangleCorners = nullptr;
    // Added to every vertex's x and y.
    double offsetX = 0;
    double offsetY = 0;
};

// Writes the document into `document` (numbers in the C locale whatever
// the process's locale). False, with `document` empty, when the mesh would
// make no valid document: no triangles, a null array with a count, a corner
// that names no vertex, or a coordinate, offset or placement that is not
// finite.
bool WriteModelDocument(const JobMesh& mesh, std::string& document);

}  // namespace triform
