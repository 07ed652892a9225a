/*
 * Declares the settings of the two panel drivers on a property manager. A setting both drivers
 * have gets one small function, so its type, default and attributes agree in both tables; the
 * install functions call these in order and pass in what differs, such as the default joinery.
 * Values go through declare() or declare_enum(), which add the property and then set its
 * attributes. Readers such as paneler fetch them later by the same key and type, so a changed key
 * or type here needs the same change there.
 */
#include "fab/panel/paneler_properties.h"

#include <cmath>
#include <string>
#include <vector>

#include "fab/common/prop_manager.h"
#include "fab/cutting/layout_box2d.h"
#include "quill/Vector.h"

namespace quillfab {

namespace {

using vec3 = quill::Vector<double, 3>;

// Adds a setting of type T and applies the attributes common to the typed settings. The pointer
// returned does not own the property, which lives on in the manager; it lets a caller set extras
// such as a step or unit power in the same statement.
template <class T>
prop_t<T>* declare(prop_manager& props, const char* key, const T& value, bool emit, int group, bool marked,
                   const char* unit, const char* help)
{
    const boost::shared_ptr<prop_t<T>> prop = props.add_prop<T>(key, value, emit);
    prop->set_unit(unit)->set_help(help)->set_level(group)->set_marked(marked);
    return prop.get();
}

// An enum keeps a declaration made before, as the typed ones do.
void declare_enum(prop_manager& props, const char* key, const std::vector<std::string>& choices, const char* value,
                  bool emit, int group, const char* help)
{
    boost::shared_ptr<prop_t<std::string>> prop;
    // For a key already present, the choices and value passed in are ignored. Installing the panel
    // manager's table first and the paneler's second therefore leaves "joinery" at "rivet", not
    // "seam".
    if (props.has_prop(key))
        prop = props.get_prop<std::string>(key);
    else
        prop = props.add_enum_prop(key, choices, value, emit);
    // Applied in both cases, so the help text of the latest declaration stays.
    prop->set_help(help)->set_level(group);
}

// One list for both drivers. paneler::print_parts() compares with "puzzle" by name, so renaming
// that entry here alone would switch off its split into frames, panels and flexures.
const std::vector<std::string> kJoineries = {"diamond",  "puzzle", "seam",  "ticked", "gear",   "tab",
                                             "multitab", "tongue", "rivet", "laced",  "trivial"};

// The default is a parameter because the two tables start from different joineries.
void joinery(prop_manager& p, const char* value)
{
    declare_enum(p, "joinery", kJoineries, value, true, 2,
                 "determines the type of joinery panels will be\nconnected with along their edges");
}
void seed(prop_manager& p)
{
    declare<int>(p, "seed", -1, true, 2, true, "", "pseudo random number generator seed");
}
void is_convexity_cost(prop_manager& p)
{
    declare<bool>(p, "is_convexity_cost", false, true, 2, true, "", "score panels by how convex they are");
}
void is_compactness_cost(prop_manager& p)
{
    declare<bool>(p, "is_compactness_cost", false, true, 2, true, "", "score panels by how compact they are");
}
void allow_touch_self(prop_manager& p)
{
    declare<bool>(p, "allow_touch_self", false, true, 2, true, "",
                  "specifies whether a single tour is allowed to\nintersect itself on the stock");
}
void limit_size(prop_manager& p)
{
    declare<bool>(p, "limit_size", false, true, 2, false, "", "don't allow panels larger than the stock size");
}
void is_separate_labels(prop_manager& p)
{
    declare<bool>(p, "is_separate_labels", false, false, 4, false, "", "print labels to a separate file");
}
void is_frame(prop_manager& p)
{
    // In the paneler this has no effect on a perforated puzzle export without separate labels,
    // which writes its frame file regardless.
    declare<bool>(p, "is_frame", true, false, 4, false, "",
                  "exports a frame in parts output\nused for ensuring alignment on cutting bed");
}
void is_part_rotating(prop_manager& p)
{
    declare<bool>(p, "is_part_rotating", true, true, 4, false, "", "rotate parts to make them fit better in layout");
}
void is_label_parts(prop_manager& p)
{
    // When off, the paneler's plain export also drops red from the panels file.
    declare<bool>(p, "is_label_parts", true, true, 4, false, "", "label parts with part numbers in output");
}
void allow_darts(prop_manager& p)
{
    declare<bool>(p, "allow_darts", true, true, 2, true, "",
                  "specifies whether darts can be inserted to\nkeep a tour from intersecting itself");
}
void allow_self_intersections(prop_manager& p)
{
    declare<bool>(p, "allow_self_intersections", false, true, 2, true, "",
                  "if true, flattened panels are allowed to intersect themselves");
}
void target_num_tours(prop_manager& p)
{
    // paneler merges while it has more tours than this, so 1 merges as far as possible and a
    // larger number stops sooner.
    declare<int>(p, "target_num_tours", 1, true, 2, false, "",
                 "the goal number of tours we would like to achieve;\nnot all cases will allow exactly this number");
}
void page_offset(prop_manager& p)
{
    declare<double>(p, "page_offset", 0.5, true, 4, true, "", "margin/border on pages of output");
}
void max_area(prop_manager& p)
{
    // The power is a suffix of its own after the unit, set through the returned pointer because
    // declare() takes only the plain unit.
    declare<double>(p, "max_area", 0.0, true, 2, false, "in", "maximum area that a single panel can be")
        ->set_unit_power("\xB2");
}
void merge_length_weight(prop_manager& p)
{
    declare<double>(p, "merge_length_weight", 0.0, true, 2, true, "", "weight of tour length in panel cost");
}
void symmetric(prop_manager& p)
{
    // Excludes "one_strip": paneler::panel() throws when both are on.
    declare<bool>(p, "symmetric", false, true, 2, false, "",
                  "ensures the paneled result is symmetric\nacross specified symmetry plane");
}
void symmetry_plane_point(prop_manager& p)
{
    declare<vec3>(p, "symmetry_plane_point", vec3(0, 0, 0), true, 0, false, "", "center point of symmetry plane");
}
// The vector need not have unit length, since paneler normalises it and takes (1, 0, 0), the same
// as this default, for a zero vector.
void symmetry_plane_normal(prop_manager& p, const char* help)
{
    declare<vec3>(p, "symmetry_plane_normal", vec3(1, 0, 0), true, 0, false, "", help);
}
void symmetry_plane_up(prop_manager& p, const char* help)
{
    declare<vec3>(p, "symmetry_plane_up", vec3(0, 1, 0), true, 0, false, "", help);
}
void symmetry_epsilon(prop_manager& p)
{
    // paneler hands this to the cut that halves the mesh, so it matters there only with
    // "symmetric" on.
    declare<double>(p, "symmetry_epsilon", 0.01, true, 2, true, "",
                    "collapse skinny triangles this close to the symmetry plane")
        ->step = 0.01;
}
void max_dihedral_angle(prop_manager& p)
{
    // In degrees, unlike "edge_grow_threshold", which is in radians. No dihedral angle exceeds
    // 180, so the default excludes no edge.
    declare<double>(p, "max_dihedral_angle", 180.0, true, 2, false, "",
                    "max dihedral angle to include in any internal panel edge")
        ->step = 1.0;
}
void line_width(prop_manager& p)
{
    // An int, and paneler reads it as one; declaring it as double would need the same change
    // there.
    declare<int>(p, "line_width", 0, false, 4, false, "pt", "width of lines in eps output");
}
void part_offset(prop_manager& p)
{
    // One sixteenth of an inch. paneler uses the same value to sort out parts for the page and to
    // space them in the simple layout.
    declare<double>(p, "part_offset", 0.0625, true, 4, false, "in", "minimum spacing between parts in layout");
}
void avoid_edges(prop_manager& p)
{
    // The numbers are edges of one particular mesh and mean nothing on another, which is why
    // paneler resets the list when a new mesh replaces a result.
    declare<std::vector<int>>(p, "avoid_edges", std::vector<int>(), true, 2, true, "",
                              "set of edges to never cross when merging panels");
}
void edge_grow_threshold(prop_manager& p)
{
    // pi / 4 radians is 45 degrees.
    declare<double>(p, "edge_grow_threshold", M_PI / 4, true, 2, true, "rad",
                    "specifies the maximum angle difference acceptable when growing a selected avoid edge");
}
void one_strip(prop_manager& p)
{
    declare<bool>(p, "one_strip", false, true, 2, false, "",
                  "if true, output a single linear panel instead of tree-shaped panels");
}
void layout_algorithm(prop_manager& p)
{
    declare_enum(p, "layout_algorithm", {"simple", "advanced"}, "simple", true, 3,
                 "which algorithm to use to nest parts on pages of stock");
    // Declared whichever algorithm is chosen, so switching to "advanced" later finds the layout
    // settings in place.
    add_layout_props(p);
}
void scale_search(prop_manager& p)
{
    // Being relative, the tolerance grows with the scale: 0.001 at a scale of 2 is 0.002.
    declare<double>(p, "scale_search_tolerance", 0.001, true, 2, true, "",
                    "relative tolerance to use when searching for the scale that fits on a given number of pages");
    declare<int>(p, "scale_search_iterations", 30, true, 2, true, "",
                 "maximum number of iterations to perform when searching for the scale that fits on a given number "
                 "of pages");
}

}  // namespace

void install_panel_manager_properties(prop_manager& p)
{
    joinery(p, "rivet");
    seed(p);
    is_convexity_cost(p);
    is_compactness_cost(p);
    allow_touch_self(p);
    limit_size(p);
    is_separate_labels(p);
    is_frame(p);
    is_part_rotating(p);
    is_label_parts(p);
    allow_darts(p);
    allow_self_intersections(p);
    target_num_tours(p);
    page_offset(p);
    max_area(p);
    merge_length_weight(p);
    symmetric(p);
    symmetry_plane_point(p);
    symmetry_plane_normal(p, "normal vector of symmetry plane");
    symmetry_plane_up(p, "up vector of symmetry plane (used only for display)");
    symmetry_epsilon(p);
    max_dihedral_angle(p);
    line_width(p);
    part_offset(p);
    avoid_edges(p);
    edge_grow_threshold(p);
    one_strip(p);
    layout_algorithm(p);
    scale_search(p);
}

// Besides these, a paneler run reads keys not declared directly here, such as "filename",
// "is_console", "unit_conversion" and "perforate"; they have to be on the manager before panel()
// is called.
void install_paneler_properties(prop_manager& p)
{
    // Left empty, it makes paneler use a folder named after the base of the file name.
    declare<std::string>(p, "output_dir", std::string(), false, 0, false, "",
                         "output files are written to this directory");
    // The clean-up in paneler.cpp knows the extensions of the first three. A new file format needs
    // its extension there as well, or its old files stay in the folder.
    declare_enum(p, "format", {"eps", "pdf", "dxf", "none"}, "eps", false, 4,
                 "output format for std::vector part instructions");
    joinery(p, "seam");
    seed(p);
    limit_size(p);
    is_convexity_cost(p);
    is_compactness_cost(p);
    is_separate_labels(p);
    is_frame(p);
    is_part_rotating(p);
    is_label_parts(p);
    allow_touch_self(p);
    allow_darts(p);
    allow_self_intersections(p);
    target_num_tours(p);
    page_offset(p);
    max_area(p);
    merge_length_weight(p);
    symmetric(p);
    symmetry_plane_point(p);
    symmetry_plane_normal(p, "normal std::vector of symmetry plane");
    symmetry_plane_up(p, "up std::vector of symmetry plane (used only for display)");
    symmetry_epsilon(p);
    max_dihedral_angle(p);
    declare<double>(p, "stock_width", 48.0, true, 3, false, "in",
                    "width of each piece of stock out of which the parts will be cut");
    declare<double>(p, "stock_height", 24.0, true, 3, false, "in",
                    "height of each piece of stock out of which the parts will be cut");
    // The default of -1 is no usable width. paneler does not read the page settings itself but
    // asks page_size(), so a reader should do the same.
    declare<double>(p, "page_width", -1.0, true, 4, true, "in",
                    "width of one \"page\", which may be smaller than stock-width to divide stock into multiple "
                    "pages");
    declare<double>(p, "page_height", -1.0, true, 4, true, "in",
                    "height of one \"page\", which may be smaller than stock-height to divide stock into multiple "
                    "pages");
    line_width(p);
    part_offset(p);
    avoid_edges(p);
    edge_grow_threshold(p);
    one_strip(p);
    layout_algorithm(p);
    scale_search(p);
}

}  // namespace quillfab
