#pragma once
// The conversions between the plain mesh record and the back end's mesh.

#include "bwx/BrackwaterAPI.h"

#include "quill/Ref.h"

namespace quill {
class TriMesh;
}

namespace Bwx {

/// A new mesh of the record's vertices, triangles and (when given) vertex
/// normals and UVs. std::invalid_argument for lengths that are not whole
/// triples (pairs for uvs), normals or UVs not one per vertex, or a vertex
/// number past the vertices. With `skip_degenerate`, triangles with two equal
/// vertex numbers are left out. Every other triangle is in the mesh: one the
/// half-edge mesh cannot link to its neighbours (wound against them, a third
/// on an edge, a repeated vertex) stands on copies of its corners.
quill::Ref<quill::TriMesh> to_tri_mesh(const APIMesh& record, bool skip_degenerate = false);

/// Replaces the record's vertices, triangles and normals by the mesh's (the
/// live vertices numbered in handle order; a mesh without vertex normals gets its triangles' area-
/// weighted ones); uvs and material stay as they are.
void to_api_mesh(const quill::TriMesh& mesh, APIMesh& record);

}  // namespace Bwx
