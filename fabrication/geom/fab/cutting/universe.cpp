/*
 * Turns parts into Box2D bodies, steps them until they are slow enough to freeze, and reads their
 * placements and overlaps back in layout units. The worlds and body lists run in parallel by page
 * index, and both must have an entry for a page, as convex_parts must for a part, before
 * CreateBody is called. A body's user data leads back to its part, whose rings give the tight
 * boxes and overlap contours. For overlaps, boxes select candidate pairs first and polygon
 * intersection then decides. Simulate can append frames along the way through the same export
 * function that serves finished layouts.
 */
#include "fab/cutting/universe.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <stdexcept>

#include <box2d/box2d.h>

#include "fab/common/prop_manager.h"
#include "fab/basics/abb_tree.h"
#include "fab/basics/detail/box_growth.h"
#include "fab/cutting/detail/box2d_shapes.h"
#include "fab/polygon/boolean.h"
#include "quill/Debug.h"

namespace quillfab {

namespace {

constexpr float time_step = 1.0f / 30.0f;
constexpr int velocity_iterations = 8;
constexpr int position_iterations = 4;

// Box2D looks at the group first: two fixtures with the same nonzero group always collide if it is
// positive and never if it is negative. Otherwise each mask must contain the other's category.
// Falling and placed parts share group 2 and so collide; falling (0x0008) and entry wall (0x0004)
// exclude each other in their masks, while a placed part (0x0010) is stopped by that wall.
struct category_filter_t
{
    uint16 category_bits;
    uint16 mask_bits;
    int16 group_index;
};

/// The filters of collision_category_t, in its order.
constexpr category_filter_t category_filters[] = {
    {0x0002, 0xFFFF, -3},
    {0x0004, 0xFFF7, -4},
    {0x0008, 0xFFFB, 2},
    {0x0010, 0xFFFF, 2},
};

// Gives a reference to the stored value, so a universe_t sees later changes to the property.
template <class T>
T& property_value(prop_manager& props, const char* name)
{
    return props.get_prop<T>(name)->value;
}

// The negated comparison also rejects NaN. A 200 by 500 page gives 10 / 500 = 0.02, so it measures
// 4 by 10 world units.
double checked_scale(const part_t::point_t& page_size)
{
    for (int i = 0; i < 2; ++i)
        if (!(page_size[i] > 0) || !std::isfinite(page_size[i]))
            throw std::invalid_argument("universe_t: the page size must be positive and finite");
    return 10.0 / std::max(page_size[0], page_size[1]);
}

const part_t& key_part(const b2Body* body)
{
    // Box2D 2.4 offers the user data of non-const bodies only.
    const uintptr_t user_data = const_cast<b2Body*>(body)->GetUserData().pointer;
    // The wall bodies of add_sheet_walls carry no user data, so passing one here fails the
    // assertion.
    if (!user_data)
        quill::debug::assertion_failed("quillfab::tight_box", __FILE__, __LINE__, "body->GetUserData()", nullptr);
    return *reinterpret_cast<const part_t*>(user_data);
}

/// A point of a part's ring in the frame of the part's body (world units),
/// computed in single precision like the physics.
b2Vec2 body_local(const universe_t& universe, const part_t& part, const part_t::point_t& q)
{
    return b2Vec2(static_cast<float>((q[0] - part.box.min[0]) * universe.scale),
                  static_cast<float>((q[1] - part.box.min[1]) * universe.scale));
}

page_bodies_t::const_iterator find_body(const page_bodies_t& page, const part_t* part)
{
    return std::find_if(page.begin(), page.end(),
                        [&](const page_bodies_t::value_type& entry) { return entry.first.get() == part; });
}

}  // namespace

// The layout properties are bound as references, but scale is computed once from page_size and
// does not follow later changes to page.
universe_t::universe_t(const part_t::point_t& page_size, prop_manager& props)
    : slow_threshold(property_value<double>(props, "layout_slow_threshold")),
      slow_angular_threshold(property_value<double>(props, "layout_slow_angular_threshold")),
      slow_count(property_value<int>(props, "layout_slow_count")),
      offset(property_value<double>(props, "layout_offset")),
      steps_per_frame(property_value<int>(props, "layout_steps_per_frame")),
      overlap_threshold(property_value<double>(props, "overlap_threshold")),
      scale(checked_scale(page_size)),
      page(page_size)
{
}

universe_t::~universe_t()
{
    // The worlds own their bodies; they go before the maps that name them.
    worlds.clear();
}

b2Body* universe_t::CreateBody(int page_index, const part_t::point_t& position, part_ptr part, bool rotate)
{
    // A negative page index becomes a huge size_t, so at() throws std::out_of_range for it as for
    // one past the end.
    b2World& world = *worlds.at(static_cast<size_t>(page_index));
    page_bodies_t& page_bodies = bodies.at(static_cast<size_t>(page_index));

    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(static_cast<float>(position[0]), static_cast<float>(position[1]));
    def.angle = 0;
    def.linearDamping = 0;
    def.angularDamping = 0;
    def.allowSleep = true;
    def.awake = true;
    def.fixedRotation = !rotate;
    def.bullet = false;
    def.enabled = true;
    // The body holds only a raw pointer. The shared pointer stored in page_bodies below keeps the
    // part alive while the body is listed.
    def.userData.pointer = reinterpret_cast<uintptr_t>(part.get());
    b2Body* body = world.CreateBody(&def);
    page_bodies.emplace_back(part, body);
    // Box2D may reuse the address of a destroyed body, so the count is set to 0 explicitly and
    // cannot start from an earlier body's value.
    slow_steps[body] = 0;

    for (const polygon_t& piece : convex_parts.at(part)) {
        // Refused pieces are skipped, so a body can end up with no fixtures at all;
        // collision_category throws for such a body.
        if (!box2d_accepts_polygon(piece)) continue;
        const std::vector<b2Vec2> vertices = to_b2_vertices(piece);
        b2PolygonShape shape;
        shape.Set(vertices.data(), static_cast<int32>(vertices.size()));
        // Must precede CreateFixture, which clones the shape. At a scale of 0.02 this skin is 0.5
        // layout units wide.
        shape.m_radius = 0.01f;
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.density = 1;
        fixture.friction = 0;
        fixture.restitution = 0;
        fixture.isSensor = false;
        body->CreateFixture(&fixture);
    }
    return body;
}

void universe_t::DestroyBody(int page_index, const part_ptr& part)
{
    page_bodies_t& page_bodies = bodies.at(static_cast<size_t>(page_index));
    b2World& world = *worlds.at(static_cast<size_t>(page_index));
    const auto it = find_body(page_bodies, part.get());
    if (it == page_bodies.end())
        quill::debug::assertion_failed("quillfab::universe_t::DestroyBody", __FILE__, __LINE__,
                                       "it != parts[page].end()", nullptr);
    // The body is destroyed before the erase because the entry holds its pointer. Erasing keeps
    // the order of the remaining entries, on which page_parts depends.
    world.DestroyBody(it->second);
    page_bodies.erase(it);
}

void universe_t::Simulate(int page_index, int n, layout_frames_t& result)
{
    b2World& world = *worlds.at(static_cast<size_t>(page_index));
    for (int i = 0; i < n; ++i) {
        // step_count runs on across calls and pages. With steps_per_frame 10, frames are taken at
        // counts 0, 10, 20. The export comes before the movement test, so a call that finds
        // everything at rest can still append a frame.
        if (steps_per_frame > 0 && step_count % steps_per_frame == 0) export_frame(result, *this, false);

        bool moving = false;
        for (b2Body* body = world.GetBodyList(); body; body = body->GetNext()) {
            // Sleeping bodies are neither counted as moving nor frozen; they stay dynamic and a
            // later contact can wake them.
            if (body->GetType() != b2_dynamicBody || !body->IsAwake()) continue;
            const b2Vec2 v = body->GetLinearVelocity();
            const bool slow = slow_threshold * slow_threshold >= double(v.x) * v.x + double(v.y) * v.y &&
                              slow_angular_threshold >= std::fabs(body->GetAngularVelocity());
            int& count = slow_steps[body];
            // One fast step starts the count again. With slow_count 3, the sequence slow, slow,
            // fast, slow, slow, slow counts 1, 2, 0, 1, 2, 3 and freezes the body at the last
            // check.
            count = slow ? count + 1 : 0;
            if (count >= slow_count)
                body->SetType(b2_staticBody);
            else
                moving = true;
        }
        // Returns before stepping, so step_count does not advance once everything is frozen or
        // asleep.
        if (!moving) return;

        world.Step(time_step, velocity_iterations, position_iterations);
        world.ClearForces();
        ++step_count;
    }
}

void universe_t::FreezeAll()
{
    std::cout << "Freezing all bodies" << std::endl;
    for (const std::unique_ptr<b2World>& world : worlds)
        for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) body->SetType(b2_staticBody);
}

part_list_t universe_t::page_parts(int page_index) const
{
    part_list_t parts;
    for (const auto& entry : bodies.at(static_cast<size_t>(page_index))) parts.push_back(entry.first);
    return parts;
}

b2Body* universe_t::body_of(int page_index, const part_ptr& part) const
{
    const page_bodies_t& page_bodies = bodies.at(static_cast<size_t>(page_index));
    const auto it = find_body(page_bodies, part.get());
    return it == page_bodies.end() ? nullptr : it->second;
}

void add_sheet_walls(b2World& world, const part_t::point_t& size, const part_t::point_t& gravity)
{
    b2BodyDef def;
    // The default definition is a static body at the origin, so the boxes below can be given
    // directly in world coordinates.
    b2Body* walls = world.CreateBody(&def);
    b2Body* entry = world.CreateBody(&def);

    const bool y_dominant = std::fabs(gravity[0]) < std::fabs(gravity[1]);
    const int axis = y_dominant ? 1 : 0;
    // Indexes the boxes below. Gravity (0, -1) gives 1, the top; (0, 1) gives 3, the bottom; (1,
    // 0) gives 2, the left. Equal magnitudes count as x dominant, so zero gravity gives 0, the
    // right.
    const int entry_index = (y_dominant ? 1 : 0) + (gravity[axis] > 0 ? 2 : 0);

    const double w = size[0], h = size[1];
    box_t<2> boxes[4];
    boxes[0].min = {w, -h / 2};  // right
    boxes[0].max = {2 * w, 3 * h / 2};
    boxes[1].min = {-w / 2, h};  // top
    boxes[1].max = {3 * w / 2, 2 * h};
    boxes[2].min = {-w, -h / 2};  // left
    boxes[2].max = {0.0, 3 * h / 2};
    boxes[3].min = {-w / 2, -h};  // bottom
    boxes[3].max = {3 * w / 2, 0.0};
    for (int k = 0; k < 4; ++k) add_box_fixture(k == entry_index ? entry : walls, boxes[k]);

    // The filters go on last because set_collision_category changes only fixtures that already
    // exist.
    set_collision_category(walls, category_wall);
    set_collision_category(entry, category_entry_wall);
}

void add_box_fixture(b2Body* body, const box_t<2>& box)
{
    // An axis whose min exceeds its max keeps a half extent of 0 instead of a negative one.
    double half[2] = {0, 0};
    for (int i = 0; i < 2; ++i)
        if (box.min[i] <= box.max[i]) half[i] = (box.max[i] - box.min[i]) / 2;
    const b2Vec2 centre(static_cast<float>((box.min[0] + box.max[0]) / 2),
                        static_cast<float>((box.min[1] + box.max[1]) / 2));
    b2PolygonShape shape;
    shape.SetAsBox(static_cast<float>(half[0]), static_cast<float>(half[1]), centre, 0);
    body->CreateFixture(&shape, 0);
}

// Measures the grown pieces without their skin radius, whereas tight_box measures the part's own
// rings. Without polygon fixtures the box comes back as constructed.
box_t<2> body_box(const b2Body* body)
{
    box_t<2> box;
    const b2Transform& xf = body->GetTransform();
    for (const b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext()) {
        if (fixture->GetType() != b2Shape::e_polygon) continue;
        const auto* shape = static_cast<const b2PolygonShape*>(fixture->GetShape());
        for (int32 i = 0; i < shape->m_count; ++i) {
            const b2Vec2 p = b2Mul(xf, shape->m_vertices[i]);
            detail::grow(box, part_t::point_t(p.x, p.y));
        }
    }
    return box;
}

box_t<2> tight_box(const universe_t& universe, const b2Body* body)
{
    const part_t& part = key_part(body);
    const b2Transform& xf = body->GetTransform();
    box_t<2> box;
    for (const part_t::ring_t& ring : part.polygons)
        for (const part_t::point_t& q : ring) {
            // Each point is rotated before the box grows, so the box fits the outline at any
            // angle.
            const b2Vec2 p = b2Mul(xf, body_local(universe, part, q));
            detail::grow(box, part_t::point_t(p.x, p.y));
        }
    return box;
}

// Each part must have a body on the page, because tight_box dereferences the result of body_of.
std::vector<box_t<2>> tight_boxes(const universe_t& universe, int page, const part_list_t& parts)
{
    std::vector<box_t<2>> boxes;
    for (const part_ptr& part : parts) boxes.push_back(tight_box(universe, universe.body_of(page, part)));
    return boxes;
}

int collision_category(const b2Body* body)
{
    const b2Fixture* fixture = body->GetFixtureList();
    // A body without fixtures yields 0, which matches no category and throws, as does the default
    // 0x0001 of a body fresh from CreateBody.
    const uint16 bits = fixture ? fixture->GetFilterData().categoryBits : 0;
    for (int c = 0; c < 4; ++c)
        if (category_filters[c].category_bits == bits) return c;
    throw std::runtime_error("unknown collision category");
}

void set_collision_category(b2Body* body, collision_category_t category)
{
    b2Filter filter;
    filter.categoryBits = category_filters[category].category_bits;
    filter.maskBits = category_filters[category].mask_bits;
    filter.groupIndex = category_filters[category].group_index;
    for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
        fixture->SetFilterData(filter);
}

boost::unordered_map<part_ptr, part_list_t> overlap_candidates(const universe_t& universe, int page,
                                                               const part_list_t& parts)
{
    const std::vector<box_t<2>> boxes = tight_boxes(universe, page, parts);
    std::vector<segment_t<2>> diagonals;
    // A box's diagonal has that box as its own bounding box, so a tree of segments can serve as a
    // tree of boxes.
    for (const box_t<2>& box : boxes) diagonals.push_back(segment_t<2>{box.min, box.max});
    const abb_tree_t<2, 1> tree(diagonals);

    boost::unordered_map<part_ptr, part_list_t> candidates;
    for (size_t j = 0; j < parts.size(); ++j) {
        // Makes the entry even when nothing is hit; collect_overlaps looks every part up with
        // at().
        part_list_t& list = candidates[parts[j]];
        std::vector<const abb_tree_t<2, 1>::leaf_type*> hits;
        tree.intersect_box(boxes[j], hits);
        // Leaf ids are positions in parts. Keeping only smaller ones drops the part itself and
        // lists each pair once: if A, B and C all meet, B lists A, and C lists A and B.
        for (const auto* leaf : hits)
            if (static_cast<size_t>(leaf->id) < j) list.push_back(parts[static_cast<size_t>(leaf->id)]);
    }
    return candidates;
}

polygon_set_t overlap_polygons(const universe_t& universe, const b2Body* a, const b2Body* b)
{
    const part_t& part_a = key_part(a);
    const part_t& part_b = key_part(b);
    if (part_a.polygons.empty() || part_b.polygons.empty()) return {};

    polygon_t contour_a;
    // Only the first ring is used, so holes count as filled. Contour a needs no transform because
    // the result is expressed in its frame.
    for (const part_t::point_t& q : part_a.polygons[0]) contour_a.push_back(q - part_a.box.min);

    const b2Transform& xa = a->GetTransform();
    const b2Transform& xb = b->GetTransform();
    const float inverse_scale = static_cast<float>(1 / universe.scale);
    polygon_t contour_b;
    for (const part_t::point_t& q : part_b.polygons[0]) {
        const b2Vec2 world = b2Mul(xb, body_local(universe, part_b, q));
        // Undoes a's placement and then the scale. With scale 0.02, a at (1, 1) and angle 0, the
        // world point (2, 1) becomes (50, 0).
        const b2Vec2 in_a = inverse_scale * b2MulT(xa.q, world - xa.p);
        contour_b.emplace_back(in_a.x, in_a.y);
    }

    polygon_set_t overlap = polygon_intersection(polygon_set_t{contour_a}, polygon_set_t{contour_b});
    if (signed_poly_area(overlap) > universe.overlap_threshold) return overlap;
    return {};
}

overlaps_t collect_overlaps(const universe_t& universe)
{
    overlaps_t result;
    for (size_t page = 0; page < universe.bodies.size(); ++page) {
        const int p = static_cast<int>(page);
        const part_list_t parts = universe.page_parts(p);
        const auto candidates = overlap_candidates(universe, p, parts);
        for (const part_ptr& x : parts) {
            auto& entries = result[x];
            for (const part_ptr& y : candidates.at(x)) {
                polygon_set_t overlap =
                    overlap_polygons(universe, universe.body_of(p, x), universe.body_of(p, y));
                if (poly_area(overlap) < universe.overlap_threshold) overlap.clear();
                // The pair is recorded even when its region is empty, so an entry means that the
                // tight boxes met, not that the parts overlap.
                entries.emplace_back(y, overlap);
            }
        }
    }
    return result;
}

void export_frame(layout_frames_t& result, const universe_t& universe, bool with_overlaps)
{
    overlaps_t overlaps;
    if (with_overlaps) overlaps = collect_overlaps(universe);

    layout_t frame;
    const double inverse_scale = 1 / universe.scale;
    for (const page_bodies_t& page_bodies : universe.bodies) {
        layout_page_t records;
        for (const auto& entry : page_bodies) {
            const b2Body* body = entry.second;
            LayoutInfo info;
            info.x = body->GetPosition().x * inverse_scale;
            info.y = body->GetPosition().y * inverse_scale;
            // fmod keeps the sign: 450 degrees becomes 90 and -450 becomes -90.
            info.angle = std::fmod(double(body->GetAngle()) * 180 / M_PI, 360.0);
            info.part = entry.first;
            // Without with_overlaps the map is empty and info.overlaps stays empty. Otherwise the
            // regions from all partners go into one list, without their partners.
            const auto found = overlaps.find(entry.first);
            if (found != overlaps.end())
                for (const auto& other : found->second)
                    info.overlaps.insert(info.overlaps.end(), other.second.begin(), other.second.end());
            records.push_back(std::move(info));
        }
        // Parts with equal names keep the order in which their bodies were made, so the frame is
        // reproducible.
        std::stable_sort(records.begin(), records.end(),
                         [](const LayoutInfo& a, const LayoutInfo& b) { return a.part->name < b.part->name; });
        frame.push_back(std::move(records));
    }
    result.push_back(std::move(frame));
}

}  // namespace quillfab
