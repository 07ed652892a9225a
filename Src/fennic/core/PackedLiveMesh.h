#pragma once
// The packed live-mesh file in which live meshes cross between this program
// and its peers (the exchange itself, its file names, mutex and notifications,
// belongs to the live-mesh manager).
//
// File layout: little-endian, no padding, nothing after the last array.
//   int32  version (1)
//   uint32 n, the vertex count (never 0)
//   uint32 vertex flags: 0x04 normals, 0x08 colours, 0x10 texture coordinates
//   n x 3 float32 positions, then, when flagged and in this order,
//   n x 3 float32 normals, n x 3 float32 colours (r, g, b), n x 2 float32 (u, v)
//   uint32 t, the triangle count
//   uint32 triangle flags: 0x04 face groups
//   t x 3 uint32 vertex indices, 0-based, then t x int32 face groups when flagged
// Other bits of the flag words are carried along and ignored.
//
// The file comes from another process, so reading trusts nothing in it: every
// count is checked against the bytes actually there before anything is
// allocated, the version must be 1, every array must be complete (the group
// array too), and every triangle must name three distinct vertices below n.
// A refused file gives false with an error text; unpacking checks a record the
// same way before it touches the mesh.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "geometry/XForm3.h"

namespace xgm {
class VFTriangleMesh;
}

namespace fc {

// The in-memory record of one file: flat arrays written and read in one piece.
struct PackedLiveMesh
{
    static constexpr uint32_t VertexNormals = 0x04;
    static constexpr uint32_t VertexColors = 0x08;
    static constexpr uint32_t VertexUVs = 0x10;
    static constexpr uint32_t TriangleGroups = 0x04;

    int32_t nVersion = 1;
    uint32_t nVertices = 0;
    uint32_t nVertexFlags = 0;
    std::unique_ptr<float[]> pVertices;  // 3n: x, y, z
    std::unique_ptr<float[]> pNormals;   // 3n, or null
    std::unique_ptr<float[]> pColors;    // 3n: r, g, b, or null
    std::unique_ptr<float[]> pUVs;       // 2n: u, v, or null
    uint32_t nTriangles = 0;
    uint32_t nTriangleFlags = 0;
    std::unique_ptr<uint32_t[]> pTriangles;  // 3t vertex indices
    std::unique_ptr<int32_t[]> pGroups;      // t face groups, or null

    // Frees every array (counts and flags stay).
    void FreeArrays();
};

// Fills the record from the mesh with its vertices and triangles numbered
// densely in ascending id order, as a compacted copy would number them (the
// mesh itself is not changed): positions, normals and vertex colours (r, g, b)
// of every vertex, and every triangle with its face group (texture coordinates
// are never packed). With a transform, positions go through TransformPoint and
// normals through TransformNormal. The version is left as it is.
void PackLiveMesh(const xgm::VFTriangleMesh& mesh, PackedLiveMesh& record, const xgm::XForm3d* pTransform);

// Appends the record's vertices and triangles to the mesh (empty meshes get
// ids equal to the record's indices): positions and, as flagged, normals
// (else computed from the triangles, area-weighted), colours (alpha 1),
// texture coordinates (UV set 0) and face groups. With a transform, positions
// and normals go through it. False, with the mesh unchanged and an error text,
// for a record that is not sound: a flag without its array, an index outside
// the vertices, a triangle with a repeated vertex, or a group below -1.
bool UnpackLiveMesh(const PackedLiveMesh& record, xgm::VFTriangleMesh& mesh, const xgm::XForm3d* pTransform,
                    std::string* pError = nullptr);

// Writes the layout. False, writing nothing, for a record whose flags name a
// missing array (or without positions), and false when the stream fails.
bool WritePackedLiveMesh(std::ostream& out, const PackedLiveMesh& record);

// Writes the file through a temporary file in the same folder that replaces it
// only once complete. False when it cannot be written.
bool WritePackedLiveMeshFile(const char* pFileName, const PackedLiveMesh& record);

// Reads the layout from the stream's current position to its end into the
// record. False, with an error text, for an empty or refused file; the record
// then holds no arrays.
bool ReadPackedLiveMesh(std::istream& in, PackedLiveMesh& record, std::string* pError = nullptr);

// Opens the file and reads it; false when it cannot be opened or is refused.
bool ReadPackedLiveMeshFile(const char* pFileName, PackedLiveMesh& record, std::string* pError = nullptr);

}  // namespace fc
