#pragma once
// Mirroring a mesh into a new mesh that holds the mesh and its mirror image
// joined along the plane, with a map from every input vertex, face and edge to
// its copy and its image in the new mesh.

#include <unordered_map>
#include <utility>

#include "fab/basics/plane.h"
#include "quill/Ref.h"
#include "quill/TriMesh.h"

namespace quillfab {

/// Where each element of a mirrored mesh went: first its copy, then its
/// image (for a vertex on the plane the image is the copy). Entries not yet
/// written hold invalid handles. The map keeps both meshes alive.
struct mirror_map_t
{
    using vertex_pair = std::pair<OpenMesh::VertexHandle, OpenMesh::VertexHandle>;
    using face_pair = std::pair<OpenMesh::FaceHandle, OpenMesh::FaceHandle>;
    using edge_pair = std::pair<OpenMesh::EdgeHandle, OpenMesh::EdgeHandle>;

    std::unordered_map<OpenMesh::VertexHandle, vertex_pair> vertex_map;
    std::unordered_map<OpenMesh::FaceHandle, face_pair> face_map;
    quill::Ptr<const quill::TriMesh> source_mesh;
    quill::Ptr<quill::TriMesh> mirrored_mesh;

    /// The copy and image of an input vertex; a vertex the map does not hold
    /// fails the assertion "it != vertex_map.end()".
    const vertex_pair& operator[](OpenMesh::VertexHandle v) const;

    /// The copy and image of an input face; a face the map does not hold
    /// fails the assertion "it != face_map.end()".
    const face_pair& operator[](OpenMesh::FaceHandle f) const;

    /// The new mesh's edge between the copies of the input edge's ends and
    /// the one between their images (invalid where there is none). Its ends
    /// are looked up as vertices.
    edge_pair operator[](OpenMesh::EdgeHandle e) const;
};

/// A new mesh holding, for every input vertex index in order, its copy and
/// then (unless it lies within tol times the largest side of the mesh's box
/// from the plane, when the copy serves as both) its reflection; then for
/// every face index its copy (c0, c1, c2) and its image (b0, b2, b1), reversed
/// so that it faces outward. The plane's normal must have unit length. The
/// map's references are replaced and its entries added or overwritten.
///
/// A face with all three corners on the plane throws std::runtime_error
/// "mesh_t mirror: a triangle lies entirely on the symmetry plane"; the map
/// then refers to the new mesh as far as it was built.
quill::Ref<quill::TriMesh> mirror(const quill::Ref<const quill::TriMesh>& mesh, plane_t plane, mirror_map_t& map,
                                  double tol);

}  // namespace quillfab
