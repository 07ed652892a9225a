/*
 * Builds the final solid of each plate by collecting cutters from the style's two subtract
 * overrides and removing them from the plate's slab. The map of cutters lives only for one apply
 * call, with corners filling it before joins. The helpers give styles the outlines and cutters
 * they share, relying on join_strip for the width and notch_start for the order of halving.
 */
#include "fab/plate/nonflat_joinery.h"

#include <stdexcept>
#include <string>

#include "fab/plate/join_geometry.h"
#include "fab/plate/plate_corner.h"
#include "fab/plate/plate_join.h"
#include "fab/plate/polymesh.h"

namespace quillfab {
namespace plate_joinery {

namespace {

box_t<2> halving_box(const quill::Box<double>& x, const quill::Box<double>& y)
{
    box_t<2> b;
    b.min = vec2(x.min, y.min);
    b.max = vec2(x.max, y.max);
    return b;
}

}  // namespace

nonflat_joinery_t::nonflat_joinery_t(boost::shared_ptr<plate_set_t> set_) : joinery_t(std::move(set_)) {}

nonflat_joinery_t::~nonflat_joinery_t() = default;

std::vector<boost::shared_ptr<polymesh_t>> nonflat_joinery_t::apply()
{
    cutter_map_t cutters;
    for (const auto& corner : set->corners) subtract(corner, cutters);
    // Joins lying within one corner are left to that corner's cutters; cutting them here as well
    // would apply a second joint to the same place.
    for (const auto& join : set->joins)
        if (!join->in_one_corner()) subtract(join, cutters);
    std::vector<boost::shared_ptr<polymesh_t>> solids;
    solids.reserve(set->plates.size());
    for (const auto& plate : set->plates) {
        boost::shared_ptr<polymesh_t> slab = plate->mesh();
        const auto& list = cutters[plate];
        // The lookup creates an empty list for a plate without cutters, and its slab is then used
        // as it is.
        solids.push_back(list.empty() ? slab : subtract_parts(slab, list));
    }
    return solids;
}

polygon_t nonflat_joinery_t::corner_box(const plate_corner_ptr& corner, const plate_ptr& plate)
{
    for (const auto& join : corner->joins) {
        bool holds = false;
        for (const auto& p : join->plates) holds = holds || p == plate;
        if (!holds) continue;
        // The first join holding the plate supplies the frame: the corner's slab along the join
        // axis, and the neighbours' strip across it.
        const quill::Box<double> strip = join_strip(join, plate);
        const quill::Box<double> along = corner->box(join->axis);
        return box_polygon(halving_box(along, strip), join_direction(join, plate));
    }
    throw std::runtime_error("corner_box: no join found");
}

void nonflat_joinery_t::halve_x_join(const plate_join_ptr& join, cutter_map_t& cutters) const
{
    const plate_ptr s = notch_start(join);
    const plate_ptr o = join->other(s);
    const double mid = (join->box.min + join->box.max) / 2;
    // The halves meet at mid, so each plate keeps what the other loses. For a box of 0 to 10, s is
    // cut over 5 to 10 and o over 0 to 5.
    const std::pair<plate_ptr, quill::Box<double>> halves[2] = {{s, quill::Box<double>(mid, join->box.max)},
                                                               {o, quill::Box<double>(join->box.min, mid)}};
    for (const auto& [q, half] : halves) {
        const polygon_t ring = box_polygon(halving_box(half, join_strip(join, q)), join_direction(join, q));
        // The cutter keeps the plate's plane and height, so it goes through the full thickness.
        cutters[q].push_back(with_polygons(*q, ring)->mesh());
    }
}

plate_join_ptr nonflat_joinery_t::corner_x_join(const plate_corner_ptr& corner, const char* style)
{
    plate_join_ptr x;
    for (const auto& join : corner->joins) {
        if (!join->is_x()) continue;
        // The style name only prefixes the message, telling which joinery rejected the corner.
        if (x) throw std::runtime_error(std::string(style) + ": multiple x joins incident on a corner");
        x = join;
    }
    return x;
}

}  // namespace plate_joinery
}  // namespace quillfab
