/*
 * Declares a set of named, typed properties with defaults on a property manager, then overwrites
 * the ones a slicing request decides. ConvertMeshToSlices runs both steps on a fresh manager, with
 * the slicer's own installer between them. That order matters because apply_make_params also sets
 * names that are not declared here, such as kerf and stock_width. All state lives in the manager
 * that is passed in.
 */
#include "SlicingProperties.h"

#include "fab/common/prop_manager.h"
#include "quill/Vector.h"

#include <string>

namespace Bwx {

namespace {

using vec3 = quill::Vector<double, 3>;

const char* const kPageHelp =
    "if specified, sets the %s of a 'page,' a smaller unit into\nwhich parts will be arranged, that will be tiled\n"
    "onto a piece of stock";

// Replaces the two characters of the only "%s", so "width" gives "sets the width of a 'page,'".
// The template has to keep that marker: without it find returns npos and replace throws.
std::string page_help(const char* side)
{
    std::string text(kPageHelp);
    text.replace(text.find("%s"), 2, side);
    return text;
}

std::string biscuit_stock_help(const char* side)
{
    return std::string(side) + " of the stock for biscuits to be printed on,\nif is_save_biscuits is selected";
}

}  // namespace

void install_general_properties(quillfab::prop_manager& props)
{
    props.add_prop<std::string>("prograname", "Fennic", true);
    props.add_prop<std::string>("output_dir", "", false);
    props.add_prop<std::string>("filename", "", false)->set_level(1);
    props.add_prop<double>("scale", 1.0, true)->set_level(2);
    props.add_prop<vec3>("dims", vec3(0, 0, 0), true)->set_level(2)->set_unit("in");
    // Declared with both bounds, 0 to 1, while the biscuit sizes further down have a lower bound
    // only.
    props.add_prop<double>("decimation", 0.0, true)->set_level(1)->set_min(0.0)->set_max(1.0);
    props.add_enum_prop("units", {"in", "ft", "mm", "cm"}, "in", true)->set_level(2);
    props.add_prop<double>("unit_conversion", 72.0, true)->set_level(1);
    props.add_prop<vec3>("set_dims", vec3(-1, -1, -1), true);
    props.add_enum_prop("format", {"eps", "pdf", "dxf", "none"}, "eps", false)->set_level(4);
    props.add_prop<bool>("is_save_biscuits", false, false)->set_level(4)->set_help("export biscuits with output");
    props.add_prop<bool>("is_fine_split", false, true)->set_level(4)->set_marked(true);
    props.add_prop<double>("biscuit_tab_size", 0.025, true)->set_level(4)->set_marked(true)->set_unit("in");
    props.add_prop<double>("page_width", -1.0, true)
        ->set_level(4)
        ->set_marked(true)
        ->set_unit("in")
        ->set_help(page_help("width").c_str());
    props.add_prop<double>("page_height", -1.0, true)
        ->set_level(4)
        ->set_marked(true)
        ->set_unit("in")
        ->set_help(page_help("height").c_str());
    props.add_prop<double>("part_offset", 0.0625, true)
        ->set_level(4)
        ->set_marked(true)
        ->set_unit("in")
        ->set_help("sets the minimum distance of any part to the stock boundary, and half the minimum distance "
                   "between parts");
    // Names and defaults are matched by index, so both arrays must keep the same order. For i = 2
    // the loop declares biscuit_stock_depth with default 0.057 and a help text that starts with
    // "depth of the stock".
    const char* const biscuit_stock[3][2] = {
        {"biscuit_stock_width", "width"}, {"biscuit_stock_height", "height"}, {"biscuit_stock_depth", "depth"}};
    const double biscuit_defaults[3] = {6.0, 6.0, 0.057};
    for (int i = 0; i < 3; ++i)
        props.add_prop<double>(biscuit_stock[i][0], biscuit_defaults[i], true)
            ->set_level(3)
            ->set_marked(true)
            ->set_unit("in")
            ->set_min(0.0)
            ->set_help(biscuit_stock_help(biscuit_stock[i][1]).c_str());
    props.add_prop<double>("biscuit_diameter", 0.045, true)->set_level(3)->set_marked(true)->set_unit("in")->set_min(
        0.0);
}

// Properties not named here keep what the installers gave them, part_offset its 0.0625 for
// example. The units, page size and biscuit diameter set here equal the defaults declared above,
// which pins them whatever the slicer's installer did in between.
void apply_make_params(quillfab::prop_manager& props, const MakeParams& params)
{
    const auto vector_of = [](const std::array<double, 3>& v) { return vec3(v[0], v[1], v[2]); };
    props.set_prop<std::string>("units", "in");
    // Passed on at the length the request gave them; ConvertMeshToSlices reads both back from the
    // manager to build its slicing frame.
    props.set_prop<vec3>("slice_normal", vector_of(params.slice_normal));
    props.set_prop<vec3>("slice_up", vector_of(params.slice_up));
    props.set_prop<bool>("is_waffle", false);
    props.set_prop<bool>("split_large_parts", false);
    props.set_prop<bool>("is_check_thinness", false);
    props.set_prop<bool>("is_outline", true);
    props.set_prop<double>("filter_area", 0.0);
    props.set_prop<double>("max_connector_size", 1.0);
    props.set_prop<double>("kerf", 0.0);
    props.set_prop<double>("slice_offset", 0.0);
    props.set_prop<double>("stock_width", 16.0);
    props.set_prop<double>("stock_height", 12.0);
    // The request's one thickness feeds two properties, this one and slice_depth at the end: a
    // stock_depth of 0.125 sets both to 0.125. Changing only one would part the slice spacing from
    // the sheet thickness.
    props.set_prop<double>("stock_depth", params.stock_depth);
    props.set_prop<double>("page_width", -1.0);
    props.set_prop<double>("page_height", -1.0);
    props.set_prop<double>("biscuit_diameter", 0.045);
    props.set_prop<double>("slice_depth", params.stock_depth);
}

}  // namespace Bwx
