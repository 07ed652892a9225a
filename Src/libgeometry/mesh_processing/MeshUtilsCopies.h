#pragma once
// Small operations between the larger steps of tools and operators: centroids
// of vertex and triangle sets, renumbering an id set through an id map,
// copying triangles or whole meshes into other meshes, flattening a mesh into
// plain arrays, and moving UV coordinates between UV sets and meshes.
//
// Ids in the lists and sets must be live elements of the mesh; they are not
// tested. UV transfers first make the target UV set exist (appending sets up to
// its index).

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "mesh/core/IMesh.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {
class IDMap;
class VFTriangleMesh;
}  // namespace xgm

namespace MeshUtils {

// A mesh flattened into arrays: vertex k is the k-th live vertex in id order.
struct MeshBuffers
{
    struct TriangleRecord
    {
        int32_t nVertices[3];  // indices into vPositions
        int32_t nGroupID;
        int32_t nReserved;  // 0
    };

    std::vector<Wm4::Vector3f> vPositions;
    std::vector<Wm4::Vector3f> vNormals;
    std::vector<Wm4::Vector2f> vTexCoords;  // not filled by GetMeshBuffers (emptied only)
    std::vector<TriangleRecord> vTriangles;

    // Empties the four arrays, releasing their memory unless bKeepMemory.
    void Clear(bool bKeepMemory);
};

// ---- Centroids (single precision; (FLT_MAX, FLT_MAX, FLT_MAX) for nothing) ----

Wm4::Vector3f GetVertexCentroid(const xgm::VFTriangleMesh& mesh);
// A repeated id counts each time.
Wm4::Vector3f GetVertexCentroid(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vVertices);
// The mean of the triangle centroids.
Wm4::Vector3f GetTrianglesCentroid(const xgm::VFTriangleMesh& mesh, const std::set<unsigned>& triangles);
Wm4::Vector3f GetTrianglesCentroid(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles);

// ---- Id sets ----

// Replaces the ids by their images (GetNew when bForward, else GetOld); ids the
// map does not know become one IMesh::InvalidID.
void ApplyIDMap(const xgm::IDMap& map, std::set<unsigned>& IDs, bool bForward);

// ---- Copies ----

// For each listed source triangle in ascending order: three new target
// vertices copied from its corners (position, normal, colour, auxiliary
// values, flags) and a triangle over them. Shared corners are duplicated.
void AppendSeparateTriangles(xgm::VFTriangleMesh& target, const std::set<unsigned>& triangles,
                             const xgm::VFTriangleMesh& source);

// Replaces target by the vertices (positions and normals) and triangles of
// source, renumbered densely in id order; groups, colours and UVs are not
// copied. The maps, when given, are initialised for the source's id bounds and
// receive source -> target ids. With bOnlyReferencedVertices a vertex no
// triangle uses is left out (mapped to IMesh::InvalidID).
void CopyToMesh(const xgm::VFTriangleMesh& source, xgm::VFTriangleMesh& target, xgm::IDMap* pVertexMap,
                xgm::IDMap* pTriangleMap, bool bOnlyReferencedVertices);

// Fills the arrays from the live vertices and triangles in id order.
void GetMeshBuffers(const xgm::VFTriangleMesh& mesh, MeshBuffers& buffers);

// ---- UV transfer ----

// Sets UV set nSet of every vertex to its coordinates (position[i], position[j]).
void SetProjectedUVs(xgm::VFTriangleMesh& mesh, unsigned i, unsigned j, unsigned nSet);

// Target set b is emptied; then every source vertex with a UV in set a (and,
// with bBoundaryOnly, on the source's boundary) gives it to the target vertex
// with the same id.
void CopyUVs(const xgm::VFTriangleMesh& source, xgm::VFTriangleMesh& target, unsigned a, unsigned b,
             bool bBoundaryOnly);
// The same through a source -> target vertex map (unmapped vertices are
// skipped); with bBoundaryOnly only source vertices on the source's boundary
// give their UV.
void CopyUVs(const xgm::VFTriangleMesh& source, xgm::VFTriangleMesh& target, unsigned a, unsigned b,
             const xgm::IDMap& vertexMap, bool bBoundaryOnly);
// The same for explicit pairs: the i-th source id gives to the i-th target id
// (up to the shorter list).
void CopyUVs(const xgm::VFTriangleMesh& source, xgm::VFTriangleMesh& target, unsigned a, unsigned b,
             const std::vector<unsigned>& vSourceIDs, const std::vector<unsigned>& vTargetIDs);

// Copies every entry of one UV table into another, renumbering through the map
// when one is given (entries mapped to IMesh::InvalidID are skipped); existing
// target entries are overwritten.
void CopyUVSetEntries(const xgm::IMesh::UVSet& source, xgm::IMesh::UVSet& target, const xgm::IDMap* pMap);

// ---- Boundary maps ----

// Initialises out for (new mesh vertex bound, old mesh vertex bound) and
// records, for every boundary vertex v of the new mesh, v -> the old id that
// oldToNew gives for it.
void GetBoundaryVertexMap(const xgm::VFTriangleMesh& oldMesh, const xgm::VFTriangleMesh& newMesh,
                          const xgm::IDMap& oldToNew, xgm::IDMap& out);

}  // namespace MeshUtils
