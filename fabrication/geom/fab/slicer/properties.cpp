/*
 * Fills a property manager with the slicer's settings in one fixed pass. declare registers a
 * single key, sets its attributes and hands the property back so that bounds can be chained on;
 * install_properties calls it for key after key, and declare_layout_algorithm does the like for
 * the enumerated choice. No geometry is computed here: settings take effect when code such as
 * slice3d or make_slice looks them up by the same key and type, so a renamed key or changed type
 * must be followed in those readers.
 */
#include "fab/slicer/properties.h"

#include <limits>
#include <string>
#include <vector>

#include "fab/common/prop_manager.h"
#include "fab/cutting/layout_box2d.h"
#include "quill/Vector.h"

namespace quillfab {
namespace slicer {

namespace {

using vec3 = quill::Vector<double, 3>;
using point_list = std::vector<quill::Vector<double, 2>>;

// The value of waffle_depth and waffle_offset that stands for "not set".
constexpr double kNotSet = std::numeric_limits<double>::infinity();

// Registers one emitting setting and sets its level, secondary flag (marked),
// unit and help; the manager keeps the property.
template <class T>
prop_t<T>* declare(prop_manager& props, const char* key, const T& value, int level, bool marked, const char* unit,
                   const char* help)
{
    // A key registered before yields its existing property, so a second pass refreshes the
    // attributes and leaves the value alone.
    const boost::shared_ptr<prop_t<T>> prop = props.add_prop<T>(key, value, true);
    prop->set_level(level)->set_marked(marked)->set_unit(unit)->set_help(help);
    // The raw pointer outlives the local shared_ptr because the manager holds its own share; it
    // must not be kept beyond the manager.
    return prop.get();
}

// The nesting algorithm choice. A second installation keeps the registered
// choice (and the user's value) instead of replacing the property.
void declare_layout_algorithm(prop_manager& props)
{
    const char* key = "layout_algorithm";
    boost::shared_ptr<enum_prop_t> prop;
    if (props.has_prop(key)) {
        auto found = props.props.find(key);
        // The cast gives null when the key exists as another kind of property, which then falls
        // into the registration below.
        prop = boost::dynamic_pointer_cast<enum_prop_t>(found->second);
    }
    if (!prop)
        prop = props.add_enum_prop(key, {"simple", "advanced"}, "simple", true);
    prop->set_level(3)->set_marked(false)->set_unit("")->set_help(
        "which algorithm to use to nest parts on pages of stock");
}

}  // namespace

void install_properties(prop_manager& props)
{
    declare<bool>(props, "is_check_thinness", false, 2, false, "",
                  "boolean for checking and visualizing areas of parts that are\nvery thin and may break easily or "
                  "have weak structural \nstability when built");
    declare<bool>(props, "is_waffle", false, 2, false, "", "enable two-axis waffled slicing");
    declare<bool>(
        props, "is_outline", true, 4, false, "",
        "create outlines of adjoining smaller part on the part that\npreceeds it as a visual cue for assembly");
    declare<bool>(props, "is_label_parts", true, 4, false, "", "label parts with part numbers in output");
    declare<bool>(props, "split_large_parts", false, 2, true, "",
                  "split parts and create joinery if a part will\nnot fit in the given stock dimensions");
    // make_slice and slice3d pass this on to make_parts, together with gap_size and gap_spacing.
    declare<double>(props, "min_point_spacing", 0.002, 2, true, "in",
                    "merge polygon points closer than this while printing");
    declare<double>(props, "biscuit_gap_size", 0.025, 4, true, "in",
                    "spacing for small gaps in vector outlines\nfor the biscuit output");
    declare<double>(props, "filter_area", 0.125, 2, false, "in",
                    "minimum area specifying whether a part is too small for\nconstruction standards; visualized as "
                    "transparent in\n3d and highlighted in red in part layout");
    // slice3d takes this as the thickness of its slabs and requires it to be positive once there
    // is geometry to cut.
    prop_t<double>* depth = declare<double>(props, "slice_depth", 0.15, 2, false, "in",
                                            "distance between two slices; in 1d, hard linked\nto stock depth, but sets "
                                            "spacing in waffle independent\nof stock depth");
    // These two mark the 0.15 as provisional: while is_auto holds, the depth follows the model's
    // scale through this factor.
    depth->auto_factor = 0.01;
    depth->is_auto = true;
    // The upper bound is raised to infinity so that the not-set value lies within the range; a
    // finite value turns the setting on.
    declare<double>(props, "waffle_depth", kNotSet, 2, true, "in",
                    "distance between two slices in the waffle dimension;\ndefaulted to slice depth unless "
                    "specified.\nDoes nothing for radial, which is determined by\n number of radial slices.")
        ->set_max(kNotSet);
    // Offsets may be negative, since they shift the planes either way along the axis.
    declare<double>(props, "slice_offset", 0.0, 2, false, "in",
                    "offset along the slice axis;\nif no waffle offset specified, determines offset\non both axes")
        ->set_min(-1000.0);
    declare<double>(props, "waffle_offset", kNotSet, 2, true, "in",
                    "defaulted to slice_offset;\nwhen specified, independent offset along secondary waffle axis")
        ->set_min(-1000.0)
        ->set_max(kNotSet);
    // The default normal and up-vector are perpendicular unit vectors; with their cross product
    // (1, 0, 0) as x axis they give the identity frame, which meets the check in slice_t's
    // constructor.
    declare<vec3>(
        props, "slice_normal", vec3(0, 0, 1), 0, true, "",
        "3d vector property specifying the slice plane normal;\nlinked in a perpendicular frame relation to slice up");
    declare<vec3>(props, "slice_up", vec3(0, 1, 0), 0, true, "",
                  "3d vector property specifying the slice plane up-vector;\nlinked in a perpendicular frame relation "
                  "to slice normal");
    declare<int>(props, "radial_slices", 0, 2, false, "",
                 "determines number of radial slices; 0 indicates\nstandard non-radial waffle (is_waffle must be "
                 "selected to use)");
    declare<double>(props, "radial_offset", 0.0, 2, false, "rad", "slice offset in radians about the radial axis");
    declare<vec3>(props, "radial_center", vec3(0, 0, 0), 2, false, "",
                  "initializing point for the radial axis ray\n(which propogates along slice_normal)");
    declare<bool>(props, "biscuit", true, 3, true, "",
                  "whether to add registration holes (biscuits) to allow aligning adjacent parts");
    declare<double>(props, "biscuit_diameter", 0.045, 3, true, "in",
                    "diameter of biscuits, which join two adjacent slices like pins")
        ->set_min(0.0);
    // Notch slots are stock_depth - kerf wide, so the defaults give 0.155 - 0.002 = 0.153. The
    // notch settings cap the kerf at half the stock depth, 0.0775 here, which keeps a slot from
    // closing.
    declare<double>(props, "kerf", 0.002, 3, false, "in",
                    "full width of the cutting tool;\nall outputs are adjusted to accomodate")
        ->set_min(0.0);
    declare<double>(props, "max_label_size", 0.0, 4, false, "in", "grow labels to this size if nonzero")->set_min(0.0);
    declare<double>(props, "stock_width", 48.0, 3, false, "in",
                    "width of each piece of stock out of which the parts will be cut")
        ->set_min(0.0);
    declare<double>(props, "stock_height", 24.0, 3, false, "in",
                    "height of each piece of stock out of which the parts will be cut")
        ->set_min(0.0);
    // Kept apart from slice_depth: this is the thickness of the sheet and sets the slot width,
    // while slice_depth sets the spacing of the planes.
    declare<double>(props, "stock_depth", 0.155, 3, false, "in",
                    "depth of each piece of stock out of which the parts will be cut;\nmajor determining property for "
                    "determination of slices")
        ->set_min(0.0);
    declare<double>(
        props, "gap_size", 0.0, 4, true, "in",
        "size of the small gaps in the vector output;\nuseful to ensure parts don't fall out of the sheet of stock")
        ->set_min(0.0)
        ->step = 0.01;
    declare<double>(props, "gap_spacing", 4.0, 4, true, "in", "spacing between the small gaps in cut file output");
    declare<double>(
        props, "max_connector_size", 0.5, 2, true, "in",
        "largest allowable size of joins that connect large parts that have been split\n(due to exceeding stock size)");
    declare<std::vector<double>>(props, "depths1", {}, 2, true, "",
                                 "list of depths to slice at along the first axis (overrides slice-depth)");
    declare<std::vector<double>>(props, "depths2", {}, 2, true, "",
                                 "list of depths to slice at along the second axis (overrides waffle-depth)");
    declare<point_list>(props, "spline_points", {}, 1, false, "",
                        "control points of a spline used to determine slices along the second axis (the spline is in "
                        "the plane of the first axis)");
    declare<point_list>(props, "dowel_points", {}, 1, false, "", "user directed dowel points");
    declare<bool>(props, "auto_scale_spline", true, 2, true, "",
                  "ensure that the spline points scale when\n the scale of the model is changed");
    declare<point_list>(props, "auto_dowel_points", {}, 1, false, "", "list of suggested dowel points to user");
    // The mouth is (factor + 1) * stock_depth - kerf wide. With the default stock and kerf, 0
    // gives 0.153, the slot's own width and so no flare, and 0.5 gives 0.2305.
    declare<double>(props, "notch_smooth_factor", 0.0, 2, true, "",
                    "how much larger than the stock_width are the angled notch mouths?")
        ->set_min(0.0);
    // Entered in degrees, while notch_params_t holds radians, so the value needs converting when
    // it is read. An angle of 0 also means no flare.
    declare<double>(props, "notch_smooth_angle", 45.0, 2, true, "",
                    "angle (in degrees) used to create the notch mouths")
        ->set_min(0.0);
    declare<double>(props, "dogbone_angle", 45.0, 2, true, "",
                    "which way to move the cutting tool to cut notch corners with large kerf")
        ->set_min(0.0)
        ->set_max(90);
    declare<double>(props, "dogbone_length", 0.0, 2, true, "",
                    "how far to move the cutting to cut notch corners with large kerf (multiple of kerf)")
        ->set_min(0.0);
    declare_layout_algorithm(props);
    add_layout_props(props);
    declare<bool>(props, "symmetric", false, 2, false, "", "ensure mesh is symmetric around the slice plane");
    // The search ends once the bracket is no wider than this share of its lower end. From a
    // bracket of 2 to 4 that takes at most ten bisections, as 2 / 1024 is below 2 * 0.001.
    declare<double>(props, "scale_search_tolerance", 0.001, 2, true, "",
                    "relative tolerance to use when searching for the scale that fits on a given number of pages");
    // Caps the tested scales, doublings and halvings included, so the search ends even when no
    // scale fits.
    declare<int>(
        props, "scale_search_iterations", 30, 2, true, "",
        "maximum number of iterations to perform when searching for the scale that fits on a given number of pages");
    // Entries are part names as name_parts builds them, such as Z-3 or Z-3-1; notch reverses the
    // slot directions of the parts listed.
    declare<std::vector<std::string>>(props, "flipped_parts", {}, 1, false, "", "");
    declare<double>(props, "dowel_diameter", 0.25, 2, true, "", "diameter of dowels, if we're doing doweling");
    declare<double>(props, "dowel_area_tolerance", 1.1, 2, true, "",
                    "multiplier by area of dowel by which a part is determined to be too small to fit the dowel");
    declare<double>(props, "dowel_border_tolerance", 0.01, 2, true, "in",
                    "minimum offset a dowel is placed from the edge");
    declare<bool>(props, "do_dowels", false, 2, true, "", "find dowels instead of standard biscuits to connect parts");
    declare<int>(props, "dowel_sides", 16, 2, true, "", "the number of sides of the dowel (4, 6 or 16)");
    // Zero, the default, means no reliefs, and the lower bound rules out a negative diameter.
    declare<double>(
        props, "tool_diameter", 0.0, 3, false, "in",
        "diameter of the cutting tool; inside corners of holes and notches get reliefs\nfor it when nonzero")
        ->set_min(0.0);
}

}  // namespace slicer
}  // namespace quillfab
