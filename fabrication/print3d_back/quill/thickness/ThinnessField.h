#pragma once
// Per-vertex thinness of a closed print mesh: how thin the material around
// each vertex is, from 0 (at least the threshold thick, or close to thick
// material) to 1 (far thinner than the threshold), and two passes that clean
// and smooth such a field. Lengths are in the model's units.
#include "quill/Array.h"
#include "quill/Field.h"
#include "quill/SimplexTree.h"
#include "quill/TriMesh.h"

namespace quill {

using VertexField = Field<double, OpenMesh::VertexHandle>;
using ConstVertexField = RawField<const double, OpenMesh::VertexHandle>;

/// Thinness from the mesh's level set at spacing dx, eroded at `sublevels`
/// depths between thin_threshold / (2 sublevels) and thin_threshold / 2 and
/// regrown: a vertex is the thinner the shallower the erosion that leaves it
/// outside the regrown shape. thin_threshold >= 0 and sublevels >= 2, else
/// the core assertion fails. A live vertex left without a surface distance
/// raises KeyError "Hashtable::get". Deleted vertices get 0.
VertexField thinness_field(const TriMesh& mesh, double dx, double thin_threshold, int sublevels);

/// The field with thin specks narrower than about 2 radius removed (a
/// negative radius closes gaps instead), every vertex left in the thin region
/// raised to at least `level` and every other one set to 0. A field is thin
/// where it reaches level - 0.001. An empty field comes back as a copy.
VertexField clean_thinness_field(const TriMesh& mesh, ConstVertexField field, double level, double radius);

/// `iterations` passes of blending each value with the inverse-distance
/// weighted mean of its neighbours (weight alpha), never below the input;
/// vertices farther than `reach` over the surface from every thin (> 0)
/// vertex keep their 0. The field must have one value per vertex.
VertexField smooth_thinness_field(const TriMesh& mesh, ConstVertexField field, int iterations, double alpha,
                                  double reach);

/// Thinness from rays shot inward from each triangle's centroid, up to about
/// thin_threshold: per node, the area-weighted mean of 1 - hit / threshold
/// over the triangles around it whose ray ends short of the threshold, 0
/// when none does.
Array<double> ray_thinness_field_weighted(const TriangleTree& tree, double thin_threshold);

}  // namespace quill
