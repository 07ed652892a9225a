/*
 * Builds the session's parameter table: for each parameter the constructor creates a property with
 * its default, adds it to the manager and keeps a handle to the same property in a const field.
 * Four small templates do the registering and differ only in the restriction they attach. All the
 * work happens in the initialiser list, so moving a field in the class declaration also moves its
 * place in the registration order, whatever order the initialisers are written in. The constructor
 * is protected and make_ref is a friend, so objects are created through make_ref, which gives them
 * the owning reference they need.
 */
#include "quill/session/Print3dProps.h"

#include "quill/printers/PrinterSet.h"

#include <cmath>
#include <limits>
#include <vector>

namespace quill {

// Pairs with QUILL_DECLARE_TYPE in the class body; the two belong together, and the string is the
// name the type is given here.
QUILL_DEFINE_TYPE(Print3dProps, "Print3dProps");

namespace {

// Shared last step of the four registering templates, so that category and help are set in one
// place. Categories are plain strings with no list to check them against: "thicken" and "thicken
// (new)" are two different ones, and a misspelt category would simply be a new one. T is deduced
// from the property, so callers need not name it.
template <class T>
void describe(Prop<T>& prop, const std::string& category, const std::string& help)
{
    prop.set_category(category);
    prop.set_help(help);
}

// Registers a parameter without limits. For target_edge_length it creates a double property
// holding 5.0, adds it under that name, files it under "preprocessing" and returns the handle, so
// reading the field gives 5.0 until someone changes it. The T named at the call must be the one in
// the field's PropRef type. Defaults may be computed: joinery_min_wall starts at 1 / 25.4, about
// 0.0394, and thickening_smooth_mesh_distance at 1 / sqrt(2), about 0.707. The default of
// max_fill_hole_size is infinity, which leaves no finite hole area above the limit.
template <class T>
PropRef<T> registered(PropManager& manager, const std::string& name, const T& initial, const std::string& category,
                      const std::string& help)
{
    // The property returned by add is the one used from here on, so the description and the handle
    // belong to what the manager holds. Names must be unique within a manager: a second
    // Print3dProps on the same manager would fail at target_edge_length, the first name
    // registered, and the exception would leave the constructor before any later field is
    // initialised.
    const Ref<Prop<T>> prop = manager.add(make_ref<Prop<T>>(name, initial));
    describe(*prop, category, help);
    // The handle wraps the manager's own property and not a copy of its value. An edit made by
    // name through the manager is therefore what the next read of the field returns, and a write
    // through the field, as scale() does with scale_factor, shows up under the name.
    return PropRef<T>(prop);
}

// Registers a parameter whose value must come from a fixed list. It serves joinery_type and
// show_mode, each with seven strings. The default has to be one of the listed values; in both
// cases it is the first, "FlexibleSwivel-5mm" and "normal". Values are whole strings, so "volume
// wireframes" needs its space and "BrittleSwivel-Small" its hyphen and capitals. Code that comes
// to accept a further value needs that value added to the list in the constructor as well, or it
// cannot be chosen.
template <class T>
PropRef<T> with_allowed(PropManager& manager, const std::string& name, const T& initial, const std::string& category,
                        const std::string& help, std::vector<T> allowed)
{
    // The default goes in when the property is made, before the list is attached below, so keeping
    // the two consistent is up to whoever edits the constructor call.
    const Ref<Prop<T>> prop = manager.add(make_ref<Prop<T>>(name, initial));
    // The list was taken by value and is moved on here, so it must not be read after this line.
    prop->set_allowed(std::move(allowed));
    describe(*prop, category, help);
    return PropRef<T>(prop);
}

// Registers a parameter with a lower limit only. It serves offset_resolution, an int starting at
// 200 with minimum 1, so zero and negative resolutions are out of range, and joinery_edge_offset,
// a double starting at 1.0 with minimum 0.0, so a negative multiplier is out of range. Both the
// default and the limit are of type T, and naming T at the call settles it when the two literals
// differ in type; left to deduction, 1.0 with 0 would not compile.
template <class T>
PropRef<T> with_min(PropManager& manager, const std::string& name, const T& initial, const std::string& category,
                    const std::string& help, T min)
{
    const Ref<Prop<T>> prop = manager.add(make_ref<Prop<T>>(name, initial));
    // The limit is attached before the handle is returned, so code that reads the parameter
    // through its field never meets the property without it.
    prop->set_min(min);
    describe(*prop, category, help);
    return PropRef<T>(prop);
}

// Registers a parameter with an upper limit only. It serves pre_repair_thicken, which starts at
// 1e-5 and may go up to 0.001, a hundred times the default, and subdivisions, which starts at 0
// and may go up to 3. No template here sets both ends of a range; a parameter that needs both has
// to have set_min and set_max called on the same property before its handle is returned.
template <class T>
PropRef<T> with_max(PropManager& manager, const std::string& name, const T& initial, const std::string& category,
                    const std::string& help, T max)
{
    const Ref<Prop<T>> prop = manager.add(make_ref<Prop<T>>(name, initial));
    // Keep the default at or below this limit when changing either number, as the property already
    // holds the default when the limit arrives.
    prop->set_max(max);
    describe(*prop, category, help);
    return PropRef<T>(prop);
}

}  // namespace

// Defined here because the header only forward-declares PrinterSet, while this file includes its
// full definition. Members are destroyed in reverse order of declaration: printer_set goes first,
// then the parameter handles, and manager last, so the manager is still held while the handles are
// released. Nothing is unregistered: if someone else keeps the manager alive, it goes on holding
// the properties and their names stay taken.
Print3dProps::~Print3dProps() = default;

// The members initialise in declaration order, which is the registration
// order a front end lists them in.
Print3dProps::Print3dProps(PropManager& m, const PrinterSet& printer_set)
    : manager(ref(m)),
      target_edge_length(registered<double>(m, "target_edge_length", 5.0, "preprocessing",
                                            "target edge length for 'remesh isotropically'")),
      max_quadric_error(registered<double>(m, "max_quadric_error", 0.1, "preprocessing",
                                           "maximum quadric error allowed in 'simplify mesh'")),
      max_fill_hole_size(registered<double>(m, "max_fill_hole_size", std::numeric_limits<double>::infinity(),
                                            "preprocessing",
                                            "fill holes only up to this area (for 'fill holes' only)")),
      vertex_welding_tolerance(
          registered<double>(m, "vertex_welding_tolerance", 1e-8, "preprocessing",
                             "consider vertices this far apart to be a single point (for 'weld_boundaries')")),
      edge_welding_tolerance(registered<double>(
          m, "edge_welding_tolerance", 1e-4, "preprocessing",
          "weld boundary edges to other boundaries no more than this far away (for 'weld_boundaries'")),
      shrinkwrap_amount(registered<double>(m, "shrinkwrap_amount", 0.5, "preprocessing",
                                           "Make 'shrinkwrap' fill holes and cracks up to this size")),
      shrinkwrap_cell_size(registered<double>(
          m, "shrinkwrap_cell_size", 0.2, "preprocessing",
          "Cell size to use for 'shrinkwrap'. Complexity is roughly quadratic in the inverse of this.")),
      transfer_materials(registered<bool>(m, "transfer_materials", true, "preprocessing",
                                          "Transfer already set materials in repair operations.")),
      max_angle(registered<double>(m, "max_angle", 178.0, "preprocessing", "max good triangle angle")),
      edge_size_tolerance(registered<double>(m, "edge_size_tolerance", 1e-6, "preprocessing",
                                             "bounding box proportion for edge collapse")),
      bubble_tolerance(registered<double>(m, "bubble_tolerance", 1e-9, "preprocessing", "bubble volume tolerance")),
      offset_amount(registered<double>(m, "offset_amount", 1.0, "preprocessing", "offset distance for manual offset")),
      offset_resolution(
          with_min<int>(m, "offset_resolution", 200, "preprocessing", "resolution to use for manual offset", 1)),
      pre_repair_thicken(with_max<double>(m, "pre_repair_thicken", 1e-5, "preprocessing",
                                          "thicken meshes slightly before repair to ensure to join touching pieces",
                                          0.001)),
      min_thicken(registered<double>(m, "min_thicken", 0.0, "preprocessing",
                                     "for 'just. do. it.', the minimum thickness to enforce.")),
      worry_about_overlaps(registered<bool>(m, "worry_about_overlaps", true, "preprocessing",
                                            "whether 'just. do. it.' should remove intersections between objects. "
                                            "Necessary for Makerbot, but not Objet.")),
      simplification_tolerance(
          registered<double>(m, "simplification_tolerance", 0.001, "thicken",
                             "tolerance for simplification after and within operations (Hausdorff distance)")),
      medial_axis_angle_threshold(registered<double>(
          m, "medial_axis_angle_threshold", 120.0, "thicken",
          "normal threshold determining which levelset shocks are part of the medial axis (adaptive thickening)")),
      medial_axis_smooth_iterations(registered<int>(
          m, "medial_axis_smooth_iterations", 10, "thicken",
          "number of smoothing iterations for medial axis distance field smoothing (adaptive thickening)")),
      thickening_fillet_size(
          registered<double>(m, "thickening_fillet_size", 0.25, "thicken",
                             "add a fillet to thickened areas for a smoother transition (adaptive thickening)")),
      thicken_max_cells(registered<int>(m, "thicken_max_cells", 200000, "thicken",
                                        "maximum number of (estimated) levelset cells to use in thickening")),
      new_adaptive_thickening(registered<bool>(m, "new_adaptive_thickening", true, "thicken (new)", "")),
      thickening_edge_length(
          registered<double>(m, "thickening_edge_length", 0.3, "thicken (new)",
                             "edge lengths for thickness measurements (in units of thin_threshold)")),
      thickening_measurement_faces(
          registered<int>(m, "thickening_measurement_faces", 100000, "thicken (new)",
                          "maximum number of estimated faces acceptable in for measuring thickness")),
      thickening_opening_size(registered<double>(
          m, "thickening_opening_size", 0.5, "thicken (new)",
          "perform morphological opening by this much on the areas to be thickened (in units of thin_threshold)")),
      thickening_closing_size(registered<double>(
          m, "thickening_closing_size", 0.5, "thicken (new)",
          "perform morphological closing by this much on the areas to be thickened (in units of thin_threshold)")),
      thickening_min_thin_size(registered<double>(
          m, "thickening_min_thin_size", 1.0, "thicken (new)",
          "minimum geodesic size of thin parts before they are considered real (in units of thin_threshold)")),
      thickening_cutoff_ratio(
          registered<double>(m, "thickening_cutoff_ratio", 0.05, "thicken (new)",
                             "ignore this fraction of the least thin thin parts when determining where to thicken")),
      thickening_smooth_iterations(registered<int>(m, "thickening_smooth_iterations", 500, "thicken (new)",
                                                   "Run smoothing for this many iterations on the thinness field")),
      thickening_smooth_alpha(
          registered<double>(m, "thickening_smooth_alpha", 1.0, "thicken (new)",
                             "Smoothing constant (heat transfer coefficient in a heat transport equation")),
      thickening_smooth_distance(
          registered<double>(m, "thickening_smooth_distance", 3.0, "thicken (new)",
                             "Smoothing distance (smooth this far away from the seam), in units of thin_threshold")),
      thickening_smooth_mesh_distance(
          registered<double>(m, "thickening_smooth_mesh_distance", 1 / std::sqrt(2.0), "thicken (new)",
                             "Smoothing distance (smooth this far away from the seam), in units of spacing")),
      thickening_smooth_mesh_iterations(
          registered<int>(m, "thickening_smooth_mesh_iterations", 3, "thicken (new)",
                          "Number of iterations of Laplacian smoothing of the old/new mesh boundary")),
      hollow_wall_thickness(
          registered<double>(m, "hollow_wall_thickness", 5.0, "hollowing", "thickness of the walls (hollowing)")),
      hollow_spacing(
          registered<double>(m, "hollow_spacing", 1.0, "hollowing", "spacing of the levelset used for hollowing")),
      puncture_diameter(
          registered<double>(m, "puncture_diameter", 1.0, "hollowing", "diameter of the puncture cylinder")),
      puncture_resolution(registered<int>(m, "puncture_resolution", 30, "hollowing",
                                          "number of faces used to mesh the puncture cylinder")),
      internal_boundary_spacing(registered<double>(
          m, "internal_boundary_spacing", 0.5, "printer",
          "levelset spacing for operations reconstructing internal boundaries ('resolve intersections')")),
      thinning_spacing(
          registered<double>(m, "thinning_spacing", 1.0, "thicken", "levelset spacing used in adaptive thinning")),
      thickening_spacing(
          registered<double>(m, "thickening_spacing", -1.0, "thicken", "levelset spacing used in adaptive thickening")),
      scale_factor(registered<double>(m, "scale_factor", 1.0, "weight/scale", "scale factor to use in 'manual scale'")),
      target_cost(
          registered<double>(m, "target_cost", 0.0, "weight/scale", "target cost to use in 'scale to match cost'")),
      target_weight(
          registered<double>(m, "target_weight", 0.0, "weight/scale", "target cost to use in 'scale to match weight'")),
      joinery_type(with_allowed<std::string>(
          m, "joinery_type", std::string("FlexibleSwivel-5mm"), "splitting", "joinery type to use in splitting",
          {"FlexibleSwivel-5mm", "FlexibleSwivel-10mm", "FlexibleStationary-5mm", "FlexibleStationary-10mm",
           "BrittleSwivel-Small", "BrittleSwivel-Big", "BrittleStationary"})),
      joinery_trials(registered<int>(m, "joinery_trials", 20, "splitting",
                                     "number of joinery placement attempts before giving up")),
      joinery_edge_offset(with_min<double>(m, "joinery_edge_offset", 1.0, "splitting",
                                           "multiplier of joinery radius that the join is away from the outside border",
                                           0.0)),
      joinery_min_wall(registered<double>(m, "joinery_min_wall", 1 / 25.4, "splitting",
                                          "minimum amount, in absolute units (assumed mm) that the female join can be "
                                          "from any outer surface of the corresponding mesh")),
      joinery_n_joins(registered<int>(m, "joinery_n_joins", 1, "splitting",
                                      "number of joins to place on each connected component of the splitting surface")),
      amf_subdivisions(registered<int>(m, "amf_subdivisions", 4, "amf",
                                       "number of subdivisions for AMF triangles with normals or edge tangents")),
      save_amf_compressed(registered<bool>(m, "save_amf_compressed", false, "amf", "save compressed AMF files")),
      show_mode(with_allowed<std::string>(
          m, "show_mode", std::string("normal"), "view", "rendering style",
          {"normal", "thin", "preview", "coating", "hiddenline", "wireframe", "volume wireframes"})),
      subdivisions(with_max<int>(m, "subdivisions", 0, "view",
                                 "subdivide mesh before rendering, yields smoother color distributions", 3)),
      show_errors(registered<bool>(m, "show_errors", true, "view", "highlight meshing and geometry errors")),
      show_bed_outline(registered<bool>(m, "show_bed_outline", false, "view",
                                        "show the bed outline in the main view (centered on the assembly")),
      show_part_dimensions(registered<bool>(m, "show_part_dimensions", true, "view",
                                            "show the dimensions of the part bounding box in the main view")),
      show_support_material(
          registered<bool>(m, "show_support_material", false, "view",
                           "show the support material needed for the currently assembly in the main view")),
      extrusion_support_width_scale(registered<double>(m, "extrusion_support_width_scale", 1.0, "support pv", "")),
      extrusion_support_height_scale(registered<double>(m, "extrusion_support_height_scale", 1.3, "support pv", "")),
      extrusion_support_clearance(registered<double>(m, "extrusion_support_clearance", 1.0, "support pv", "")),
      extrusion_support_growth(registered<double>(m, "extrusion_support_growth", 1.0, "support pv", "")),
      extrusion_support_fill_fraction(registered<double>(m, "extrusion_support_fill_fraction", 0.4, "support pv", "")),
      extrusion_support_hue(registered<double>(m, "extrusion_support_hue", 0.2, "support pv", "")),
      extrusion_support_saturation(registered<double>(m, "extrusion_support_saturation", 0.5, "support pv", "")),
      printer_set(ref(printer_set))
{
}

}  // namespace quill
