#pragma once
// Growing a closed mesh outward by a distance that varies from vertex to
// vertex, given on its measuring mesh (MeasuringMesh.h) with the triangle
// tree over it. The level-set work stays within an envelope: a narrow band
// around just the triangles whose offset is not zero, so that its size
// follows the moving region, not the object. With print3d_debug the
// intermediate meshes are written to the current directory
// ("debug-thick-shell.om").
#include "quill/Field.h"
#include "quill/Ref.h"
#include "quill/SimplexTree.h"
#include "quill/TriMesh.h"

#include <string>

namespace quill {

template <int d>
class Levelset;
template <int d>
class SparseGrid;

using ConstOffsetField = RawField<const double, OpenMesh::VertexHandle>;

/// The band around the hires triangles with a corner of non-zero offset
/// (NaN counts as non-zero), within offset + K dx of them, K = sqrt(3) 1.1 +
/// (1 + sqrt(1/2) + sqrt(1/3)). Null, without output, when every offset is
/// 0; otherwise writes "maximum offset = h". dx is `spacing`, or the spacing
/// at which the shell holds about max_cells cells when `spacing` is negative
/// or smaller (then "choosing spacing for maximally N levelset cells: dx = e,
/// old s" is written). Writes "envelope ls has dx = .., n cells. ". One offset
/// per hires vertex, else the core assertion fails.
Ptr<Levelset<3>> variable_mesh_offset_envelope(const TriMesh& hires, ConstOffsetField offset, double spacing,
                                               int max_cells);

/// On the envelope's grid (blocks and order kept): the level set of the
/// solid bounded by the tree's surface grown by the offsets, its values
/// distances within 1.01 (1 + sqrt(1/2) + sqrt(1/3)) dx of its surface and
/// +-infinity beyond. Offsets one per tree node and never negative, else the
/// core assertion fails.
Ref<Levelset<3>> variable_mesh_offset_levelset(const TriangleTree& tree, ConstOffsetField offset, double dx,
                                               const Ref<const SparseGrid<3>>& grid);

/// The contour of variable_mesh_offset_levelset as a mesh.
Ref<TriMesh> variable_mesh_offset_surface(const TriangleTree& tree, ConstOffsetField offset, double dx,
                                          const Ref<const SparseGrid<3>>& grid);

/// The object's mesh with material added where the offsets are positive:
/// the grown solid cut to the envelope, contoured, simplified within dx / 100
/// and joined to `mesh` by a mesh union, so that the rest of the surface keeps
/// its vertices exactly. A copy of `mesh` when every offset is 0.
Ref<TriMesh> csg_variable_mesh_offset(const TriMesh& mesh, const TriMesh& hires, const TriangleTree& tree,
                                      ConstOffsetField offset, double spacing, int max_cells);

/// The same growth reached by cutting instead of a union: the object's
/// surface outside the envelope is welded to the grown surface inside it
/// (weld_boundary_pairs), the seam's neighbourhood (within seam_width cells
/// of the unchanged part, not on it) relaxed for relax_iterations passes at
/// the object's mean edge length and simplified within dx / 100, the
/// unchanged part locked throughout. Writes "removed N infinite vertices.";
/// with print3d_debug also "debug-envelope.om", "debug-hires-mesh.om" and
/// "debug-new-mesh.om". A copy of `mesh` when every offset is 0. One tree
/// node per hires vertex, else the core assertion fails.
Ref<TriMesh> stitched_variable_mesh_offset(const TriMesh& mesh, const TriMesh& hires, const TriangleTree& tree,
                                           ConstOffsetField offset, double spacing, int max_cells, double seam_width,
                                           int relax_iterations);

/// With print3d_debug: writes the mesh (the level set's contour) to the file.
void write_debug_mesh(const std::string& filename, const TriMesh& mesh);
void write_debug_levelset(const std::string& filename, const Levelset<3>& levelset);

}  // namespace quill
