#pragma once
// Curved AMF triangles. A triangle whose vertices carry normals, or whose edges
// carry end tangents, is a curved patch: subdivide_curved_triangles refines a
// mesh along its curved edges by four-way splits, one pass per level, the new
// vertices on cubic Hermite curves; a level with no curved edge left ends it.
//
// The meshes of this library carry their colours and normals in OpenMesh's
// standard properties ("v:colors", "f:colors", "v:normals", "f:normals") and a
// mesh's instance material and metadata in the mesh properties "material"
// (quill::Ptr<quill::AMFInstanceMaterial>) and "metadata"
// (std::vector<quill::AMFMetadata>).

#include "quill/TriMesh.h"
#include "quill/Vector.h"

#include <boost/unordered_map.hpp>

#include <utility>

namespace quill {
namespace amf {

using Vec3 = Vector<double, 3>;

/// AMF vertex index -> the mesh vertex made for it.
using AMFVertexMap = boost::unordered_map<int, TriMesh::VertexHandle>;
/// AMF vertex index -> its normal.
using AMFNormalMap = boost::unordered_map<int, Vec3>;
/// (from, to) AMF vertex indices -> the tangent at `from` of the curve to `to`.
using AMFTangentMap = boost::unordered_map<std::pair<int, int>, Vec3>;

/// Refines `mesh` in place over `levels` levels (nothing below 1). Progress
/// lines go to standard output.
void subdivide_curved_triangles(TriMesh& mesh, const AMFVertexMap& vertices, const AMFNormalMap& normals,
                                const AMFTangentMap& tangents, int levels);

/// The cubic Hermite curve from P0 (tangent T0) to P1 (tangent T1) at t, and
/// its derivative.
Vec3 hermite_point(double t, const Vec3& P0, const Vec3& P1, const Vec3& T0, const Vec3& T1);
Vec3 hermite_tangent(double t, const Vec3& P0, const Vec3& P1, const Vec3& T0, const Vec3& T1);

/// The chord e turned into the plane perpendicular to n, keeping its length
/// (the direction (1, 0, 0) where that plane gives none).
Vec3 tangent_from_normal(const Vec3& n, const Vec3& e);

}  // namespace amf
}  // namespace quill
