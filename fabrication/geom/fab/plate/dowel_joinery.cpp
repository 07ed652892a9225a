/*
 * Works out the solids to subtract from each plate so that round dowels can hold the plates
 * together. Construction splits the joins and settles which plate keeps each corner block; the two
 * subtract overloads then append meshes for one corner or one join to the caller's cutter map. The
 * join overload relies on that split having left no middle corners. It also records its dowels as
 * it goes, so a second run over the same join lists new ones beside the old.
 */
#include "fab/plate/dowel_joinery.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>

#include "fab/plate/join_geometry.h"
#include "fab/plate/plate_corner.h"
#include "fab/plate/plate_join.h"
#include "fab/plate/polymesh.h"
#include "quill/Debug.h"

namespace quillfab {
namespace plate_joinery {

namespace {

// The arguments pass through C varargs unchecked, so every %g needs a double; longer text is cut
// at 511 characters.
template <class... Args>
std::string dowel_text(const char* format, Args... args)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

box_t<2> dowel_box(const quill::Box<double>& x, const quill::Box<double>& y)
{
    box_t<2> b;
    b.min = vec2(x.min, y.min);
    b.max = vec2(x.max, y.max);
    return b;
}

}  // namespace

boost::shared_ptr<polymesh_t> dowel_t::mesh() const
{
    const vec3 u = perpendicular(axis).unit_vector();
    const vec3 e0 = u.cross(axis);
    const vec3& e1 = u;
    // Ring coordinates are measured from the world origin along e0 and e1, not from plane.x0, so
    // the center's own projections must be added.
    const double c0 = e0.dot(center), c1 = e1.dot(center);
    polygon_t ring;
    ring.reserve(resolution);
    for (int i = 0; i < resolution; ++i) {
        const double angle = 2 * M_PI * i / resolution;
        ring.push_back(vec2(c0 + radius * std::cos(angle), c1 + radius * std::sin(angle)));
    }
    plane_t plane;
    plane.x0 = center - axis * (length / 2);
    plane.n = axis;
    plate_axes_t axes;
    for (int r = 0; r < 3; ++r) {
        axes.m[r][0] = e0[r];
        axes.m[r][1] = e1[r];
    }
    return plate_t(id, plane, axes, length, {ring}).mesh();
}

dowel_joinery_t::dowel_joinery_t(boost::shared_ptr<plate_set_t> set_) : nonflat_joinery_t(std::move(set_))
{
    set->split_joins();
    for (const auto& corner : set->corners) {
        const plate_join_ptr x = corner_x_join(corner, "dowel_joinery_t");
        std::vector<plate_join_ptr> tees;
        for (const auto& join : corner->joins)
            if (!join->is_x() && join->is_t()) tees.push_back(join);
        plate_ptr excluded;
        if (x) {
            const plate_ptr st = notch_start(x);
            excluded = x->c0 == corner.get() ? x->other(st) : st;
        }
        // The excluded plate's -2 stays below this starting -1, so it cannot win. Each T join
        // separates its base from the other plates by 12000, which outweighs smaller id
        // differences. With plates 3 and 5 and one T join based on 3, the scores are 189997 and
        // 201995, so 5 owns the corner.
        double best = -1;
        for (const auto& p : corner->plates) {
            double score = -2;
            if (p != excluded) {
                score = 200000 - p->id;
                for (const auto& t : tees) score += t->t_base() == p ? -10000 : 2000;
            }
            if (best < score) {
                corner_owner[corner.get()] = p;
                best = score;
            }
        }
    }
}

dowel_joinery_t::~dowel_joinery_t() = default;

bool dowel_joinery_t::supports(const plate_join_ptr& join) const
{
    return !join->is_split();
}

void dowel_joinery_t::subtract(const plate_corner_ptr& corner, cutter_map_t& cutters)
{
    const auto found = corner_owner.find(corner.get());
    // With no recorded owner the null pointer matches none of the plates, so all of them lose the
    // block.
    const plate_ptr owner = found == corner_owner.end() ? plate_ptr() : found->second;
    for (const auto& p : corner->plates)
        if (p != owner) cutters[p].push_back(with_polygons(*p, corner_box(corner, p))->mesh());
}

void dowel_joinery_t::subtract(const plate_join_ptr& join, cutter_map_t& cutters)
{
    QUILL_ASSERT("quillfab::plate_joinery::dowel_joinery_t::subtract", supports(join));
    if (join->is_x()) {
        halve_x_join(join, cutters);
        return;
    }
    const auto plates = join->unique_plates();
    QUILL_ASSERT("quillfab::plate_joinery::dowel_joinery_t::subtract", plates.size() == 2);
    const plate_ptr female = join->is_t() ? join->t_base() : plates[1]->id > plates[0]->id ? plates[1] : plates[0];
    const plate_ptr male = join->other(female);
    QUILL_ASSERT("quillfab::plate_joinery::dowel_joinery_t::subtract", !join->middles.size());
    const quill::Box<double> span = join_span(join);

    vec3 m = male->plane.n;
    if (plate_ends(join, female, m)) m = -m;
    // h is the male face lying lower along m, from which dowel_depth is measured; R is the
    // female's middle plane, which centers the dowels in its thickness.
    const double h = std::min(m.dot(male->plane.x0), m.dot(male->top_plane().x0));
    const vec3 f = female->plane.n;
    const double R = (f.dot(female->plane.x0) + f.dot(female->top_plane().x0)) / 2;

    const polygon_t band = box_polygon(dowel_box(span, join_strip(join, female)), join_direction(join, female));
    // This cut is queued before the length test, so a join too short for dowels still has its
    // female cut back.
    cutters[female].push_back(with_polygons(*female, band)->mesh());

    const double r1 = 2.5 * dowel_diameter;
    // With dowel_depth 0, dowel_length - male->height is the part reaching beyond the male, here
    // widened by 5 percent plus a dowel radius. For the default sizes and a male 0.75 thick, r1 is
    // 0.3125 and r2 is 1.375, so a span from 0 to 6 leaves centers between 1.375 and 4.625.
    const double r2 = 0.5 * dowel_diameter + 1.05 * (dowel_length - male->height);
    const double r = std::max(r1, r2);
    const double K = span.min + r, L = span.max - r;
    // That range of 3.25 at density 1 rounds up to 4 dowels, 3.25 / 3 apart. At a positive
    // density, a range of zero or less leaves no dowels.
    const int count = static_cast<int>(std::ceil((L - K) * dowel_density));
    if (count < 1) {
        std::cout << "warning: dowel_joinery_t: join has no room for any dowels\n"
                  << dowel_text("  join has length %g\n", span.max - span.min)
                  << dowel_text("  dowel centers should be at least 2.5*(dowel_diameter %g) = %g from the ends for "
                                "good measure\n",
                                dowel_diameter, r1)
                  << dowel_text("  dowel centers should be at least .5*(dowel_diameter %g) + 1.05*(dowel_length %g - "
                                "male_height %g) = %g away from the ends to avoid collisions\n",
                                dowel_diameter, dowel_length, male->height, r2)
                  << dowel_text("  length remaining for dowels = %g", span.max - span.min - 2 * r) << std::endl;
        return;
    }
    if (female->height < 3 * dowel_diameter)
        throw std::runtime_error(dowel_text(
            "dowel_joinery_t: plate is too thin for dowels: female height %g < %g = 3*(dowel_diameter %g)",
            female->height, 3 * dowel_diameter, dowel_diameter));
    // At least a fifth of the dowel must reach past the male. With length 2 and depth 0 the male
    // may be 1.6 thick, leaving 0.4 for the female.
    const double D = dowel_depth + 0.8 * dowel_length;
    if (D < male->height)
        throw std::runtime_error(
            dowel_text("dowel_joinery_t: plate is too thick for dowels: %g = dowel_depth %g + .8*(dowel_length %g) < %g",
                       D, dowel_depth, dowel_length, male->height));

    const double spacing = count >= 2 ? (L - K) / (count - 1) : 0;
    const double first = count >= 2 ? K : (K + L) / 2;
    const double M = dowel_depth + h + dowel_length / 2;
    auto holes = boost::make_shared<polymesh_t>();
    for (int i = 0; i < count; ++i) {
        auto dowel = boost::make_shared<dowel_t>();
        dowel->id = next_id++;
        // The terms set the positions along the join, along m and across the female; they add up
        // to that point only if the three directions are perpendicular unit vectors.
        dowel->center = join->axis * (first + i * spacing) + m * M + f * R;
        dowel->axis = m;
        dowel->length = dowel_length;
        dowel->radius = dowel_diameter / 2;
        dowel->resolution = dowel_resolution;
        dowels[male].push_back(dowel);
        dowels[female].push_back(dowel);
        holes->merge(*dowel->mesh());
    }
    cutters[male].push_back(holes);
    cutters[female].push_back(holes);
}

}  // namespace plate_joinery
}  // namespace quillfab
