#pragma once
// quill::Print3dProps: the print session's tool parameters, each a reactive
// property registered by name in a property manager with its group, help text
// and, for a few, limits or a list of allowed values: remeshing and repair
// tolerances, thickening and thinning, hollowing, scaling targets, splitting
// and joinery, AMF output, display and the extrusion-support preview. Readers
// in the process read the fields; a front end lists, edits and keeps them by
// name through the manager.
#include "quill/Object.h"
#include "quill/PropManager.h"
#include "quill/Reactive.h"
#include "quill/Ref.h"

#include <string>

namespace quill {

class PrinterSet;

class Print3dProps : public Object
{
public:
    QUILL_DECLARE_TYPE(Print3dProps);
    ~Print3dProps() override;

    const Ref<PropManager> manager;

    const PropRef<double> target_edge_length;
    const PropRef<double> max_quadric_error;
    const PropRef<double> max_fill_hole_size;
    const PropRef<double> vertex_welding_tolerance;
    const PropRef<double> edge_welding_tolerance;
    const PropRef<double> shrinkwrap_amount;
    const PropRef<double> shrinkwrap_cell_size;
    const PropRef<bool> transfer_materials;
    const PropRef<double> max_angle;
    const PropRef<double> edge_size_tolerance;
    const PropRef<double> bubble_tolerance;
    const PropRef<double> offset_amount;
    const PropRef<int> offset_resolution;
    const PropRef<double> pre_repair_thicken;
    const PropRef<double> min_thicken;
    const PropRef<bool> worry_about_overlaps;
    const PropRef<double> simplification_tolerance;
    const PropRef<double> medial_axis_angle_threshold;
    const PropRef<int> medial_axis_smooth_iterations;
    const PropRef<double> thickening_fillet_size;
    const PropRef<int> thicken_max_cells;
    const PropRef<bool> new_adaptive_thickening;
    const PropRef<double> thickening_edge_length;
    const PropRef<int> thickening_measurement_faces;
    const PropRef<double> thickening_opening_size;
    const PropRef<double> thickening_closing_size;
    const PropRef<double> thickening_min_thin_size;
    const PropRef<double> thickening_cutoff_ratio;
    const PropRef<int> thickening_smooth_iterations;
    const PropRef<double> thickening_smooth_alpha;
    const PropRef<double> thickening_smooth_distance;
    const PropRef<double> thickening_smooth_mesh_distance;
    const PropRef<int> thickening_smooth_mesh_iterations;
    const PropRef<double> hollow_wall_thickness;
    const PropRef<double> hollow_spacing;
    const PropRef<double> puncture_diameter;
    const PropRef<int> puncture_resolution;
    const PropRef<double> internal_boundary_spacing;
    const PropRef<double> thinning_spacing;
    const PropRef<double> thickening_spacing;
    const PropRef<double> scale_factor;
    const PropRef<double> target_cost;
    const PropRef<double> target_weight;
    const PropRef<std::string> joinery_type;
    const PropRef<int> joinery_trials;
    const PropRef<double> joinery_edge_offset;
    const PropRef<double> joinery_min_wall;
    const PropRef<int> joinery_n_joins;
    const PropRef<int> amf_subdivisions;
    const PropRef<bool> save_amf_compressed;
    const PropRef<std::string> show_mode;
    const PropRef<int> subdivisions;
    const PropRef<bool> show_errors;
    const PropRef<bool> show_bed_outline;
    const PropRef<bool> show_part_dimensions;
    const PropRef<bool> show_support_material;
    const PropRef<double> extrusion_support_width_scale;
    const PropRef<double> extrusion_support_height_scale;
    const PropRef<double> extrusion_support_clearance;
    const PropRef<double> extrusion_support_growth;
    const PropRef<double> extrusion_support_fill_fraction;
    const PropRef<double> extrusion_support_hue;
    const PropRef<double> extrusion_support_saturation;

    const Ref<const PrinterSet> printer_set;

protected:
    /// Registers every parameter in `manager` (a name it already holds raises
    /// its ValueError). Both must be held by a quill::Ref: the table keeps them.
    Print3dProps(PropManager& manager, const PrinterSet& printer_set);

    template <class U, class... A>
    friend Ref<U> make_ref(A&&... args);
};

}  // namespace quill
