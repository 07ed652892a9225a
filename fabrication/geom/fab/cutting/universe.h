#pragma once
// quillfab::universe_t: the physical state of one physics-based nesting run.
// Every page of stock is a Box2D world with walls; every part that lies on a
// page is one rigid body whose fixtures are the part's grown convex pieces.
// World units: the larger page side is 10 units (scale = 10 / larger side);
// layout units are those of the parts' polygons.
//
// Results never depend on object addresses: the bodies of a page are kept in
// the order they were made, and every list this class hands out follows it.
//
// Box2D types are only declared here; their headers stay in the sources.

#include <memory>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/unordered_map.hpp>
#include <boost/unordered_set.hpp>

#include "fab/basics/box.h"
#include "fab/cutting/layout_info.h"
#include "fab/cutting/part.h"
#include "fab/polygon/polygon.h"

class b2Body;
class b2World;

namespace quillfab {

class prop_manager;

using part_ptr = boost::shared_ptr<part_t>;
/// A layout run's frames: the last frame is the final layout, the earlier
/// ones show the simulation as it went.
using layout_frames_t = std::vector<layout_t>;
/// The bodies of one page by part, in the order they were made.
using page_bodies_t = std::vector<std::pair<part_ptr, b2Body*>>;
/// Per part, the parts it overlaps with the overlap regions (layout units, in
/// the part's frame), in the order they were found.
using overlaps_t = boost::unordered_map<part_ptr, std::vector<std::pair<part_ptr, polygon_set_t>>>;

/// The collision categories of the fixtures (see collision_category).
enum collision_category_t
{
    category_wall = 0,        ///< the three walls that hold parts in
    category_entry_wall = 1,  ///< the wall opposite gravity: falling parts pass it
    category_falling = 2,     ///< a part being dropped
    category_placed = 3,      ///< a part accepted on its page
};

class universe_t
{
public:
    /// A universe for pages of the given size (layout units) reading the six
    /// layout properties of add_layout_props from props, which must outlive
    /// it. A missing property throws std::runtime_error naming it; a page
    /// side that is not positive and finite throws std::invalid_argument.
    universe_t(const part_t::point_t& page_size, prop_manager& props);
    ~universe_t();
    universe_t(const universe_t&) = delete;
    universe_t& operator=(const universe_t&) = delete;

    /// A new dynamic body on the page for the part's convex pieces (which must
    /// be in convex_parts), at position with angle 0, turning only when
    /// rotate is set. Its fixtures have density 1, no friction and the
    /// default filter (category 0x0001).
    b2Body* CreateBody(int page, const part_t::point_t& position, part_ptr part, bool rotate);
    /// Destroys the part's body on the page ("it != parts[page].end()" when it
    /// has none there).
    void DestroyBody(int page, const part_ptr& part);
    /// Steps the page's world up to n times (1/30 s, 8 velocity and 4
    /// position iterations) until no awake dynamic body moves, freezing each
    /// one that has been slow for slow_count steps in a row. Before each step
    /// a frame is exported into result when step_count is a multiple of a
    /// positive steps_per_frame; with steps_per_frame <= 0 none is.
    void Simulate(int page, int n, layout_frames_t& result);
    /// Prints "Freezing all bodies" and makes every body static.
    void FreezeAll();
    /// The parts with a body on the page.
    part_list_t page_parts(int page) const;
    /// The part's body on the page, or null.
    b2Body* body_of(int page, const part_ptr& part) const;

    double& slow_threshold;
    double& slow_angular_threshold;
    int& slow_count;
    double& offset;
    int& steps_per_frame;
    double& overlap_threshold;
    /// World units per layout unit.
    double scale;
    /// Page size: layout units until a layout call scales it to world units.
    part_t::point_t page;
    /// The grown convex pieces of each key part (world units, body frame).
    boost::unordered_map<part_ptr, polygon_set_t> convex_parts;
    std::vector<std::unique_ptr<b2World>> worlds;
    std::vector<page_bodies_t> bodies;
    boost::unordered_map<b2Body*, int> slow_steps;
    int step_count = 0;
    /// Parts whose pieces do not fit a page; they may stick out of it.
    boost::unordered_set<part_ptr> oversize;
};

/// Adds the four walls of a page of size (world units) to the world: the
/// wall opposite gravity on one static body (category_entry_wall), the other
/// three on another (category_wall). Each wall is as thick as the page and
/// reaches half a page beyond its corners.
void add_sheet_walls(b2World& world, const part_t::point_t& size, const part_t::point_t& gravity);
/// Adds a rectangle fixture of density 0 covering the box.
void add_box_fixture(b2Body* body, const box_t<2>& box);
/// The box of the vertices of the body's polygon fixtures (world units).
box_t<2> body_box(const b2Body* body);
/// The box of the rings of the body's key part where the body lies (world units).
box_t<2> tight_box(const universe_t& universe, const b2Body* body);
/// The tight boxes of the parts' bodies on the page, in list order.
std::vector<box_t<2>> tight_boxes(const universe_t& universe, int page, const part_list_t& parts);
/// The category of the body's first fixture; throws std::runtime_error
/// "unknown collision category" for other category bits.
int collision_category(const b2Body* body);
/// Sets the filter of the category on every fixture of the body.
void set_collision_category(b2Body* body, collision_category_t category);

/// Per part of the list, the parts before it whose tight boxes meet its own.
boost::unordered_map<part_ptr, part_list_t> overlap_candidates(const universe_t& universe, int page,
                                                               const part_list_t& parts);
/// Where the outer rings of the bodies' key parts overlap (layout units, in
/// a's frame); empty when that area is not above overlap_threshold.
polygon_set_t overlap_polygons(const universe_t& universe, const b2Body* a, const b2Body* b);
/// The overlaps of every page, each pair once under the later part.
overlaps_t collect_overlaps(const universe_t& universe);
/// Appends a frame: per page the placements of its parts sorted by name, with
/// the overlap regions when with_overlaps is set.
void export_frame(layout_frames_t& result, const universe_t& universe, bool with_overlaps);

}  // namespace quillfab
