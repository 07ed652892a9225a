/*
 * Turns parts, or sets of parts that move as one, into convex Box2D pieces and opens page after
 * page, dropping what remains onto each until nothing remains or a page brings no gain. The two
 * public layout functions differ just in how they build elements; run_layout does the rest on the
 * shared universe, which holds the worlds, bodies and pieces. The list called remaining drives the
 * loop: the drop passes shrink it, and remove_overlapping_parts supplies it again with parts whose
 * bodies it has destroyed.
 */
#include "fab/cutting/layout_box2d.h"

#include <algorithm>
#include <iostream>
#include <memory>

#include <boost/random/mersenne_twister.hpp>
#include <box2d/box2d.h>

#include "fab/common/prop_manager.h"
#include "fab/basics/bounding_box.h"
#include "fab/basics/detail/box_growth.h"
#include "fab/cutting/convex_decomp.h"
#include "fab/cutting/detail/box2d_shapes.h"
#include "fab/cutting/drop_passes.h"
#include "fab/polygon/offset.h"
#include "quill/Debug.h"

namespace quillfab {

namespace {

// Fixed, so that the random pass draws the same number sequence on each run.
constexpr uint32_t layout_seed = 731098;

/// The key part of one element of the layout and the rings its body is made of.
struct layout_element_t
{
    part_ptr key;
    part_t::ring_list_t rings;
    box_t<2> box;
};

layout_element_t single_part_element(const part_ptr& part)
{
    layout_element_t element{part, {}, {}};
    if (part->polygons.empty()) return element;
    element.rings.push_back(part->polygons[0]);
    element.box = bounding_box(part->polygons[0]);
    // The first ring goes in whatever its sign; later ones need a positive signed area, so a ring
    // wound the other way, such as a hole, is left out and the body is solid there.
    for (size_t i = 1; i < part->polygons.size(); ++i)
        if (signed_poly_area(part->polygons[i]) > 0) {
            element.rings.push_back(part->polygons[i]);
            detail::grow(element.box, bounding_box(part->polygons[i]));
        }
    return element;
}

layout_element_t part_set_element(const part_list_t& set)
{
    // front() below needs a first part. It becomes the key for the whole set, so remaining and
    // unplaced name just that part.
    QUILL_ASSERT("quillfab::layout_multiparts_box2d", !set.empty());
    layout_element_t element{set.front(), {}, {}};
    for (const part_ptr& part : set) {
        if (part->polygons.empty()) continue;
        element.rings.push_back(part->polygons[0]);
        detail::grow(element.box, bounding_box(part->polygons[0]));
    }
    return element;
}

/// Writes the element's layout box into its key part and stores the grown
/// convex pieces of its rings (world units, body frame) in the universe.
void prepare_element(universe_t& universe, const layout_element_t& element)
{
    element.key->box = element.box;
    polygon_set_t pieces;
    for (const part_t::ring_t& ring : element.rings) {
        polygon_t local;
        // The box's low corner becomes the body's origin: with box.min (1, 2) and scale 10, the
        // point (3, 5) becomes (20, 30).
        for (const part_t::point_t& q : ring) local.push_back((q - element.box.min) * universe.scale);
        simplify_for_convex_decomp(local);
        convex_decomp_experimental(local, pieces);
    }
    // Pieces Box2D would weld away or replace go here, so that a part is never
    // given a body it does not have.
    polygon_set_t final_convex_decomp;
    // The pieces are already in world units, so the offset is scaled to match. The filter follows
    // the growing because the grown shapes are the ones stored for the bodies.
    for (polygon_t& piece : clamped_polygon_offset(pieces, universe.offset * universe.scale, 2.0))
        if (box2d_accepts_polygon(piece)) final_convex_decomp.push_back(std::move(piece));
    QUILL_ASSERT("quillfab::layout_parts_box2d", final_convex_decomp.size());
    universe.convex_parts[element.key] = final_convex_decomp;
}

const char* plural(size_t n)
{
    return n == 1 ? "" : "s";
}

void add_page(universe_t& universe, const part_t::point_t& gravity)
{
    auto world = std::make_unique<b2World>(b2Vec2(static_cast<float>(gravity[0]), static_cast<float>(gravity[1])));
    world->SetAllowSleeping(true);
    world->SetContinuousPhysics(true);
    // The walls take universe.page as it stands, so run_layout has to scale it before the first
    // page is added.
    add_sheet_walls(*world, universe.page, gravity);
    universe.worlds.push_back(std::move(world));
    // worlds and bodies grow together: one index means the same page in both.
    universe.bodies.emplace_back();
}

/// After a pass that placed everything: freezes the pages, takes the
/// overlapping parts out and tries them again on every page.
void settle_overlaps(universe_t& universe, layout_frames_t& result, part_list_t& remaining, bool rotate,
                     const part_t::point_t& gravity)
{
    universe.FreezeAll();
    remaining = remove_overlapping_parts(universe);
    if (!remaining.empty()) {
        std::cout << "\nfound " << remaining.size() << " overlapped part" << plural(remaining.size()) << std::endl;
        for (size_t page = 0; page < universe.worlds.size(); ++page)
            trial_fill(universe, static_cast<int>(page), result, remaining, rotate, gravity);
    }
    // The second check runs when the retry placed everything. Parts it takes out stay in
    // remaining, so the loop in run_layout opens another page for them or gives up.
    if (remaining.empty()) {
        remaining = remove_overlapping_parts(universe);
        if (!remaining.empty())
            std::cout << "\n"
                      << remaining.size() << (remaining.size() == 1 ? " part is" : " parts are") << " still overlapping"
                      << std::endl;
    }
}

layout_frames_t run_layout(const std::vector<layout_element_t>& elements, universe_t& universe, bool rotate,
                           const part_t::point_t& gravity, part_list_t* unplaced)
{
    // Scaled in place, so a second run on the same universe would scale it again: 100 at scale 0.1
    // gives 10, then 1.
    universe.page = universe.page * universe.scale;
    boost::mt19937 generator(layout_seed);
    layout_frames_t result;

    part_list_t remaining;
    for (const layout_element_t& element : elements) {
        prepare_element(universe, element);
        remaining.push_back(element.key);
    }

    size_t count = remaining.size();
    while (!remaining.empty()) {
        std::cout << "\nnew page: " << count << " part" << plural(count) << " remaining" << std::endl;
        add_page(universe, gravity);
        random_fill(universe, result, remaining, generator, rotate, gravity);
        trial_fill(universe, static_cast<int>(universe.worlds.size()) - 1, result, remaining, rotate, gravity);
        if (remaining.empty()) settle_overlaps(universe, result, remaining, rotate, gravity);
        // Compared after overlaps are settled, so parts placed and then taken out again count as
        // no progress. Starting from 5, ending at 2 opens another page and ending at 5 stops;
        // without this test a part that fits nowhere would keep adding pages.
        if (remaining.size() == count) {
            std::cout << "failed to place part, giving up" << std::endl;
            break;
        }
        count = remaining.size();
    }
    // Appends, so entries the caller already had stay; a null pointer skips the report.
    if (unplaced) unplaced->insert(unplaced->end(), remaining.begin(), remaining.end());

    export_frame(result, universe, true);
    std::cout << "wrote layout" << std::endl;
    return result;
}

void add_layout_prop(prop_manager& props, const char* name, double value, const char* help)
{
    props.add_prop<double>(name, value, true)->set_level(3)->set_marked(true)->set_help(help);
}

// The type of the default picks the overload: 10 registers an int property, 10.0 would register a
// double.
void add_layout_prop(prop_manager& props, const char* name, int value, const char* help)
{
    props.add_prop<int>(name, value, true)->set_level(3)->set_marked(true)->set_help(help);
}

}  // namespace

void add_layout_props(prop_manager& props)
{
    add_layout_prop(props, "layout_slow_threshold", 0.01,
                    "in physics-based layout, speed threshold for when a body should be frozen");
    add_layout_prop(props, "layout_slow_angular_threshold", 0.01,
                    "in physics-based layout, angular speed threshold for when a body should be frozen");
    add_layout_prop(props, "layout_slow_count", 10,
                    "in physics-based layout, number of steps an object has to be slow before it is frozen");
    add_layout_prop(props, "layout_offset", 0.005,
                    "in physics-based layout, amount to expand each polygon in the convex decomposition");
    add_layout_prop(props, "layout_steps_per_frame", 20,
                    "in physics-based layout, number of simulation steps to take between exporting a visualization "
                    "frame");
    add_layout_prop(props, "overlap_threshold", 1e-6, "area threshold for which to count overlaps.");
}

layout_frames_t layout_parts_box2d(part_list_t parts, boost::shared_ptr<universe_t> universe, bool rotate,
                                   part_t::point_t gravity, part_list_t* unplaced)
{
    std::vector<layout_element_t> elements;
    for (const part_ptr& part : parts) elements.push_back(single_part_element(part));
    return run_layout(elements, *universe, rotate, gravity, unplaced);
}

layout_frames_t layout_multiparts_box2d(const std::vector<part_list_t>& sets, boost::shared_ptr<universe_t> universe,
                                        bool rotate, part_t::point_t gravity, part_list_t* unplaced)
{
    std::vector<layout_element_t> elements;
    for (const part_list_t& set : sets) elements.push_back(part_set_element(set));
    return run_layout(elements, *universe, rotate, gravity, unplaced);
}

part_list_t remove_overlapping_parts(universe_t& universe)
{
    part_list_t removed;
    box_t<2> page;
    page.min = part_t::point_t(0.0, 0.0);
    page.max = universe.page;
    for (size_t index = 0; index < universe.bodies.size(); ++index) {
        const int p = static_cast<int>(index);
        part_list_t parts = universe.page_parts(p);
        // Larger first ring first, equal ones in page order. A part is tested against those kept
        // before it, so when a kept part overlaps a smaller one, the smaller goes.
        std::stable_sort(parts.begin(), parts.end(), [](const part_ptr& a, const part_ptr& b) {
            return signed_poly_area(a->polygons[0]) > signed_poly_area(b->polygons[0]);
        });
        // Computed once before the removals, so it can still name parts destroyed below; the kept
        // test screens those out before body_of is asked for them.
        const auto candidates = overlap_candidates(universe, p, parts);
        // If A overlaps B and B overlaps C, in falling size, B is removed and C stays, because B
        // is no longer there to collide with.
        boost::unordered_set<part_ptr> kept;
        for (const part_ptr& x : parts) {
            b2Body* body = universe.body_of(p, x);
            // Lying partly outside the page counts as overlapping. An oversize part is let off
            // this test, which it could not pass, but is still checked against kept neighbours.
            bool overlapping = !universe.oversize.count(x) && !page.contains(tight_box(universe, body));
            if (!overlapping)
                for (const part_ptr& y : candidates.at(x))
                    if (kept.count(y) && !overlap_polygons(universe, body, universe.body_of(p, y)).empty()) {
                        overlapping = true;
                        break;
                    }
            if (overlapping) {
                removed.push_back(x);
                universe.DestroyBody(p, x);
            } else {
                kept.insert(x);
            }
        }
    }
    return removed;
}

}  // namespace quillfab
