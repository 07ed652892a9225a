/*
 * Thickens the thin places of a print object, either by rebuilding them on a level set or by
 * growing the mesh by a per-vertex offset. In both routes the outer overloads only resolve printer
 * and property settings and forward them; the innermost one does the work. It pulls the object's
 * mesh, computes a new one beside it and hands that over through modify_geometry as the last step.
 * The offset route skips that step when no vertex needs an offset.
 */
#include "quill/thickness/Thickening.h"

#include "quill/thickness/AdaptiveThicken.h"
#include "quill/thickness/MeasuringMesh.h"
#include "quill/model/Print3dObject.h"
#include "quill/session/Print3dProps.h"
#include "quill/printers/Printer.h"
#include "quill/thickness/ThinParts.h"
#include "quill/thickness/ThinnessField.h"
#include "quill/thickness/VariableOffset.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <new>

namespace quill {

Tuple<double, double> thickening_thickness_and_spacing(double thin_threshold, double thickening_spacing)
{
    // A spacing of 0 or less is the property's "unset" (its default is -1):
    // passed on, it would ask the thin-part extraction for a negative
    // spacing and thickness.
    double s = thin_threshold * 0.5;
    if (thickening_spacing > 0 && thickening_spacing < s)
        s = thickening_spacing;
    return Tuple<double, double>(s + thin_threshold, s);
}

// The raised spacing solves the same estimate for max_cells. With area 80, thickness 1 and spacing
// 0.1 the estimate is 200 / 0.001 = 200000 cells; a budget of 25000 raises the spacing to the cube
// root of 200 / 25000 = 0.008, which is 0.2.
double thickening_levelset_spacing(double area, double thickness, double spacing, int max_cells)
{
    const double cells = area * 2.5 * thickness / (spacing * spacing * spacing);
    // Clamped before the cast, because converting a double beyond the int range is undefined. The
    // message below then shows the clamped count.
    const int M = cells >= 2147483647.0 ? 2147483647 : static_cast<int>(cells);
    if (M <= max_cells)
        return spacing;
    const double raised = std::cbrt(area * 2.5 * thickness / max_cells);
    std::cout << "increased levelset spacing to " << raised << " (original " << spacing << "), anticipated " << M
              << " cells." << std::endl;
    return raised;
}

void adaptive_thicken(Print3dObject& object, const Print3dProps& props, const Printer& printer)
{
    const auto [thickness, spacing] = thickening_thickness_and_spacing(printer.thin_threshold(), props.thickening_spacing());
    adaptive_thicken(object, props, printer, thickness, spacing);
}

// The printer's minimum feature size becomes the level-set spacing; `spacing` is the separate one
// at which thin parts are searched.
void adaptive_thicken(Print3dObject& object, const Print3dProps& props, const Printer& printer, double thickness,
                      double spacing)
{
    adaptive_thicken(object, props, thickness, spacing, printer.min_feature_size());
}

void adaptive_thicken(Print3dObject& object, const Print3dProps& props, double thickness, double spacing,
                      double levelset_spacing)
{
    adaptive_thicken(object, thickness, spacing, levelset_spacing, props.medial_axis_angle_threshold(),
                     props.medial_axis_smooth_iterations(), props.simplification_tolerance(),
                     props.thickening_fillet_size(), props.thicken_max_cells());
}

void adaptive_thicken(Print3dObject& object, double thickness, double spacing, double levelset_spacing,
                      double medial_axis_angle_threshold, int medial_axis_smooth_iterations,
                      double simplification_tolerance, double thickening_fillet_size, int thicken_max_cells)
{
    const Ref<TriMesh> thin = thin_parts(object, thickness, spacing);
    // The budget is judged by the area of the thin parts alone, so a large object with few thin
    // places can keep its spacing.
    const double D = thickening_levelset_spacing(thin->area(), thickness, levelset_spacing, thicken_max_cells);
    object.mesh->pull();
    const Ref<const TriMesh> mesh = object.mesh->get();
    // The callee's order differs from this function's: tolerance, angle, fillet, then iterations.
    // Swapped doubles would compile unnoticed.
    const Ref<TriMesh> result = adaptive_thicken(mesh, thin, D, thickness, simplification_tolerance,
                                                 medial_axis_angle_threshold, thickening_fillet_size,
                                                 medial_axis_smooth_iterations);
    // OpenMesh stores normals only once they are requested, so both requests must come before
    // update_normals.
    result->request_face_normals();
    result->request_vertex_normals();
    result->update_normals();
    object.modify_geometry(result);
}

double offset_of_thinness(double thinness, double cutoff_ratio, double thin_threshold)
{
    const double c = cutoff_ratio - 0.001;
    const double above = thinness - c;
    return (above > 0 ? above : 0.0) * (thin_threshold * 0.5 / (1 - c));
}

OffsetField compute_thickening_offset(const TriMesh& mesh, const TriangleTree& tree, double thin_threshold,
                                      double cutoff_ratio, double min_thin_size, int smooth_iterations,
                                      double smooth_alpha, double smooth_distance, double opening_size,
                                      double closing_size)
{
    const double c = cutoff_ratio;
    const Array<double> rays = ray_thinness_field_weighted(tree, thin_threshold);
    VertexField w(static_cast<int>(mesh.n_vertices()));
    for (int i = 0; i < std::min(w.size(), rays.size()); ++i)
        w.flat[i] = rays[i];
    // The sign of the size selects the operation: positive opens the thin regions, negative closes
    // them.
    VertexField F = clean_thinness_field(mesh, w, c, opening_size);
    if (min_thin_size > 0) {
        // Closing comes first so that thin patches lying close together can merge before the
        // opening drops those that are too small.
        F = clean_thinness_field(mesh, F, c, -closing_size);
        F = clean_thinness_field(mesh, F, c, min_thin_size);
    }
    const VertexField G = smooth_thinness_field(mesh, F, smooth_iterations, smooth_alpha, smooth_distance);
    const VertexField H = clean_thinness_field(mesh, G, c, -closing_size);
    OffsetField offset(H.size());
    for (int i = 0; i < H.size(); ++i)
        offset.flat[i] = offset_of_thinness(H.flat[i], c, thin_threshold);
    return offset;
}

const ThickeningServices& mesh_offset_thickening_services()
{
    static const ThickeningServices services{&csg_variable_mesh_offset};
    return services;
}

// For a threshold of 0.8 an edge length of 0.25 becomes 0.2. Counts, ratios and thickening_spacing
// are passed unscaled.
void adaptive_thicken_new(Print3dObject& object, const Print3dProps& props, const Printer& printer)
{
    const double t = printer.thin_threshold();
    adaptive_thicken_new(object, t, t * props.thickening_edge_length(), props.thickening_measurement_faces(),
                         t * props.thickening_min_thin_size(), t * props.thickening_opening_size(),
                         t * props.thickening_closing_size(), props.thickening_cutoff_ratio(),
                         props.thickening_spacing(), props.thicken_max_cells(), props.thickening_smooth_iterations(),
                         props.thickening_smooth_alpha(), t * props.thickening_smooth_distance(),
                         props.thickening_smooth_mesh_distance(), props.thickening_smooth_mesh_iterations(),
                         props.simplification_tolerance());
}

void adaptive_thicken_new(Print3dObject& object, double thin_threshold, double edge_length, int measurement_faces,
                          double min_thin_size, double opening_size, double closing_size, double cutoff_ratio,
                          double spacing, int max_cells, int smooth_iterations, double smooth_alpha,
                          double smooth_distance, double /*smooth_mesh_distance*/, int /*smooth_mesh_iterations*/,
                          double /*simplification_tolerance*/)
{
    adaptive_thicken_new(object, thin_threshold, edge_length, measurement_faces, min_thin_size, opening_size,
                         closing_size, cutoff_ratio, spacing, max_cells, smooth_iterations, smooth_alpha,
                         smooth_distance, mesh_offset_thickening_services());
}

void adaptive_thicken_new(Print3dObject& object, double thin_threshold, double edge_length, int measurement_faces,
                          double min_thin_size, double opening_size, double closing_size, double cutoff_ratio,
                          double spacing, int max_cells, int smooth_iterations, double smooth_alpha,
                          double smooth_distance, const ThickeningServices& services)
{
    // Only a failed allocation is caught; other exceptions reach the caller.
    try {
        object.mesh->pull();
        const Ref<const TriMesh> mesh = object.mesh->get();
        const auto [measure, tree] = remesh_for_thickening(*mesh, edge_length, measurement_faces);
        const OffsetField offset =
            compute_thickening_offset(*measure, *tree, thin_threshold, cutoff_ratio, min_thin_size,
                                      smooth_iterations, smooth_alpha, smooth_distance, opening_size, closing_size);
        // The maximum below starts from element 0, which an empty field does not have.
        if (offset.size() == 0)
            return;
        double m = offset.flat[0];
        for (int i = 1; i < offset.size(); ++i)
            m = std::max(m, offset.flat[i]);
        // Exact comparison works because offset_of_thinness yields a true 0 at or below the
        // cutoff, not a small remainder.
        if (m == 0)
            return;
        // The original mesh is the one grown; the offsets are indexed by the vertices of the
        // measuring mesh.
        const Ref<TriMesh> grown = services.variable_offset(*mesh, *measure, *tree, offset, spacing, max_cells);
        object.modify_geometry(grown);
    } catch (const std::bad_alloc&) {
        std::cout << "Out of memory in new adaptive thickening.  Just give up for now." << std::endl;
    }
}

}  // namespace quill
