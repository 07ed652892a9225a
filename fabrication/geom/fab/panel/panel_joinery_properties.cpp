/*
 * Registers the joinery settings with a property manager, giving each its default and its display
 * data. One helper performs every registration, and the caller chains limits onto its result where
 * a range applies. The keys are the same strings that joinery_t's constructor looks up, so
 * renaming one here without the other leaves that member bound to the shared zero value.
 * Registration therefore has to come before a joinery_t is built.
 */
#include "fab/panel/panel_joinery_properties.h"

#include "fab/common/prop_manager.h"

namespace quillfab {
namespace panel_joinery {

namespace {

// Returns a raw pointer so that callers can chain further setters such as set_min. The local
// shared pointer ends with the call, so the pointer relies on the manager keeping the property
// alive.
template <class T>
prop_t<T>* declare(prop_manager& props, const char* key, const T& value, const char* unit, int group, bool marked,
                   const char* help)
{
    const boost::shared_ptr<prop_t<T>> prop = props.add_prop<T>(key, value, true);
    prop->set_unit(unit)->set_help(help)->set_level(group)->set_marked(marked);
    return prop.get();
}

}  // namespace

void install_properties(prop_manager& props)
{
    declare<bool>(props, "is_use_tick_radius", false, "", 4, true,
                  "if true, every tick will have radius and height exactly tick-radius (otherwise these are resized "
                  "per edge)");
    declare<bool>(props, "perforate", false, "", 4, false,
                  "whether to perforate each edge to make the panels easier to bend");
    // Read in perforate_fold_edge, which the base class reaches only through perforate, so it has
    // no effect there while "perforate" is off.
    declare<bool>(props, "full_perforate", false, "", 4, false,
                  "if true, perforate makes a cut along the entire edge (only useful if perforations are written out "
                  "as separate eps files)");
    declare<bool>(props, "is_bw", false, "", 2, true,
                  "seam joinery: if false, each panel gets a different boundary color; otherwise they're all the same");
    // The base class adds these labels while perforating folds, so this too depends on "perforate"
    // there.
    declare<bool>(props, "is_label_angles", false, "", 4, false,
                  "whether to label each edge with its angle in degrees (180 means flat)");
    declare<double>(props, "seam_tick_spacing", 0.5, "in", 2, false, "");
    declare<double>(props, "seam_tick_min_offset", 0.5, "in", 2, false,
                    "minimum start/stop distance from vertex to first/last tick");
    declare<double>(props, "seam_label_spacing", 0.5, "in", 2, false, "");
    declare<double>(props, "seam_radius", 0.1, "in", 2, false, "how much to expand each panel as a seam allowance");
    declare<double>(props, "seam_tooth_radius", 0.1, "in", 2, false, "height of gear teeth joinery");
    declare<double>(props, "seam_outer_tooth_scale", 1.0, "", 2, false,
                    "scale of outer to inner height of gear teeth joinery");
    declare<double>(props, "joint_spacing", 1.0, "in", 2, false,
                    "distance between neighboring rivets, lace holes, tabs in multitab joinery, etc.");
    declare<double>(props, "perforation_spacing", 0.5, "in", 2, true,
                    "distance between the centers of consecutive perforations");
    // The fraction applies to each period: 0.45 of a 0.5 spacing gives dashes 0.225 long with
    // 0.275 between them. The limits matter because above 1 neighbouring dashes would overlap, and
    // below 0 they would run backwards.
    declare<double>(props, "perforation_fraction", 0.45, "", 2, true, "fraction of each edge to remove when we perforate")
        ->set_min(0.0)
        ->set_max(1.0);
    declare<double>(props, "multitab_fraction", 0.45, "", 2, true,
                    "fraction of each edge to assign to tabs (large means larger tabs)")
        ->set_min(0.0)
        ->set_max(1.0);
    declare<double>(props, "tick_radius", 0.0625, "in", 4, true, "desired size of a piece of joinery along an edge");
    declare<double>(props, "hole_radius", 0.0625, "in", 2, false, "radius of holes for rivet and laced joinery");
    declare<double>(props, "max_gap_fac", 0.6, "", 2, true, "");
    declare<double>(props, "min_tick_height", 0.3, "in", 4, true, "try to choose tick heights larger than this");
    declare<double>(props, "min_tick_rad", 0.15, "in", 4, true, "try to choose tick radii larger than this");
    declare<double>(props, "min_gap_pad", 0.1, "", 4, true, "");
    // Scales the neighbour numbers beside the edges; the part's own number is sized from the room
    // inside the contour and ignores it.
    declare<double>(props, "label_scale", 1.0, "", 4, false,
                    "scale factor controlling label size (1 means normal size, < 1 means smaller)");
    // Affects the distance from the edge as well as the text size, so larger angle labels also
    // move further away.
    declare<double>(props, "angle_label_scale", 1.0, "", 4, false,
                    "scale factor controlling angle label size (1 means normal size, < 1 means smaller)");
    declare<double>(props, "gap_size", 0.0, "", 4, true,
                    "size of the small gaps in the vector output;\nuseful to ensure parts don't fall out of the sheet of "
                    "stock");
    declare<double>(props, "gap_spacing", 4.0, "", 4, true, "spacing between the small gaps in cut file output");
    declare<double>(props, "min_point_spacing", 0.0, "", 2, true, "merge polygon points closer than this when printing");
    // Compared with the absolute dihedral angle in radians, so 0.001 is roughly 0.06 degrees and
    // leaves out practically flat edges.
    declare<double>(props, "min_perforate_angle", 0.001, "", 2, true,
                    "edges with angles smaller than this won't get perforations");
    // Even when on, the test is skipped for a part that already has errors.
    declare<bool>(props, "is_check_thinness", false, "", 2, false,
                  "boolean for checking and visualizing areas of parts that are\nvery thin and may break easily or have "
                  "weak structural \nstability when built");
}

}  // namespace panel_joinery
}  // namespace quillfab
