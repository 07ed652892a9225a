#pragma once
// Thickening print objects where they are thinner than the printer builds,
// in two generations. The level-set thickening cuts the thin parts out
// (ThinParts.h), keeps the level set within a cell budget and rebuilds them
// (AdaptiveThicken.h). The offset thickening measures a per-vertex thinness
// on an evenly refined copy of the mesh (MeasuringMesh.h, ThinnessField.h),
// turns it into an outward offset and grows the object by it
// (VariableOffset.h); where nothing is thin the object keeps its very mesh.
// Both replace the object's mesh in one step, keeping what it carries.
#include "quill/Field.h"
#include "quill/Ref.h"
#include "quill/SimplexTree.h"
#include "quill/TriMesh.h"
#include "quill/Tuple.h"

#include <functional>

namespace quill {

class Print3dObject;
class Print3dProps;
class Printer;

// == Level-set thickening ======================================================

/// The thickness and spacing the property form passes on: s = half the
/// threshold, or thickening_spacing where that is strictly smaller and
/// positive (the property's default -1 means unset), thickness s + threshold.
Tuple<double, double> thickening_thickness_and_spacing(double thin_threshold, double thickening_spacing);

/// The level-set spacing for thin parts of surface area A: D, or, when the
/// estimate M = int(2.5 T A / D^3) exceeds max_cells, (2.5 T A / max_cells)^(1/3),
/// announced as "increased levelset spacing to D' (original D), anticipated M
/// cells.".
double thickening_levelset_spacing(double area, double thickness, double spacing, int max_cells);

/// The printer's thin_threshold and min_feature_size with the spacing above.
void adaptive_thicken(Print3dObject& object, const Print3dProps& props, const Printer& printer);
void adaptive_thicken(Print3dObject& object, const Print3dProps& props, const Printer& printer, double thickness,
                      double spacing);
void adaptive_thicken(Print3dObject& object, const Print3dProps& props, double thickness, double spacing,
                      double levelset_spacing);
/// Thickens the object's parts thinner than `thickness` (found at `spacing`)
/// on a level set of spacing levelset_spacing (raised to keep within the
/// budget) and replaces the object's mesh.
void adaptive_thicken(Print3dObject& object, double thickness, double spacing, double levelset_spacing,
                      double medial_axis_angle_threshold, int medial_axis_smooth_iterations,
                      double simplification_tolerance, double thickening_fillet_size, int thicken_max_cells);

// == Offset thickening =========================================================

using OffsetField = Field<double, OpenMesh::VertexHandle>;

/// The per-vertex outward offset on a measuring mesh (tree over the same
/// vertices): ray thinness at thin_threshold t, cleaned (opened by
/// opening_size; with min_thin_size > 0 closed by closing_size and opened by
/// min_thin_size), smoothed, closed again, then offset_of_thinness.
OffsetField compute_thickening_offset(const TriMesh& mesh, const TriangleTree& tree, double thin_threshold,
                                      double cutoff_ratio, double min_thin_size, int smooth_iterations,
                                      double smooth_alpha, double smooth_distance, double opening_size,
                                      double closing_size);

/// The offset of a cleaned thinness h: with c' = cutoff_ratio - 0.001,
/// max(h - c', 0) t / 2 / (1 - c'): t / 2 at thinness 1, 0 at c' or below.
double offset_of_thinness(double thinness, double cutoff_ratio, double thin_threshold);

/// The variable offset the offset thickening grows an object by (tests
/// replace it).
struct ThickeningServices
{
    std::function<Ref<TriMesh>(const TriMesh& mesh, const TriMesh& hires, const TriangleTree& tree,
                               RawField<const double, OpenMesh::VertexHandle> offset, double spacing, int max_cells)>
        variable_offset;
};

/// csg_variable_mesh_offset.
const ThickeningServices& mesh_offset_thickening_services();

/// The sixteen-argument form with t = the printer's thin_threshold and the
/// properties given in units of t multiplied by it.
void adaptive_thicken_new(Print3dObject& object, const Print3dProps& props, const Printer& printer);
/// Lengths absolute; the last three settings are accepted and not used.
/// Running out of memory writes "Out of memory in new adaptive thickening.
/// Just give up for now." and leaves the object as it was.
void adaptive_thicken_new(Print3dObject& object, double thin_threshold, double edge_length, int measurement_faces,
                          double min_thin_size, double opening_size, double closing_size, double cutoff_ratio,
                          double spacing, int max_cells, int smooth_iterations, double smooth_alpha,
                          double smooth_distance, double smooth_mesh_distance, int smooth_mesh_iterations,
                          double simplification_tolerance);
void adaptive_thicken_new(Print3dObject& object, double thin_threshold, double edge_length, int measurement_faces,
                          double min_thin_size, double opening_size, double closing_size, double cutoff_ratio,
                          double spacing, int max_cells, int smooth_iterations, double smooth_alpha,
                          double smooth_distance, const ThickeningServices& services);

}  // namespace quill
