/*
 * Fills pages with parts by letting bodies fall in a Box2D world, either with one drop per part at
 * a random place on the last page or with a systematic search over angles and places on a given
 * page. Both start a body just outside the page, probe, simulate, and then mark it as placed or
 * give it up. The probe's query looks for placed bodies, so a dropping body has to be marked
 * falling first or it could find itself. Parts without a place stay in `remaining`.
 */
#include "fab/cutting/drop_passes.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>

#include <boost/random/uniform_real_distribution.hpp>
#include <box2d/box2d.h>

#include "fab/basics/bounding_box.h"
#include "quill/Debug.h"

namespace quillfab {

namespace {

using point_t = part_t::point_t;

int dominant_axis(const point_t& gravity)
{
    // A tie goes to x, zero gravity included.
    return std::fabs(gravity[0]) < std::fabs(gravity[1]) ? 1 : 0;
}

point_t box_size(const box_t<2>& box)
{
    point_t size(0.0, 0.0);
    for (int i = 0; i < 2; ++i)
        if (box.min[i] <= box.max[i]) size[i] = box.max[i] - box.min[i];
    return size;
}

point_t box_centre(const box_t<2>& box)
{
    // One inverted axis marks the box as empty and makes the whole centre (0, 0), not just that
    // coordinate.
    for (int i = 0; i < 2; ++i)
        if (box.min[i] > box.max[i]) return point_t(0.0, 0.0);
    return (box.min + box.max) * 0.5;
}

box_t<2> page_box(const universe_t& universe)
{
    box_t<2> box;
    box.min = point_t(0.0, 0.0);
    box.max = universe.page;
    return box;
}

b2Vec2 to_b2(const point_t& p)
{
    return b2Vec2(static_cast<float>(p[0]), static_cast<float>(p[1]));
}

/// Records the fraction of every fixture the ray reports and clips the ray
/// there, so the last one recorded is the nearest. A ray that hits nothing
/// keeps its whole length.
class MyRayCastCallback : public b2RayCastCallback
{
public:
    float ReportFixture(b2Fixture*, const b2Vec2&, const b2Vec2&, float fraction) override
    {
        m_fraction = fraction;
        return fraction;
    }

    float m_fraction = 1;
};

/// Looks at every fixture in the queried box; its state becomes 3 once one of
/// them belongs to a placed part, and stays so.
class MyQueryCallback : public b2QueryCallback
{
public:
    bool ReportFixture(b2Fixture* fixture) override
    {
        m_fixtures.push_back(fixture);
        if (collision_category(fixture->GetBody()) == category_placed) m_state = 3;
        return true;
    }

    int m_state = 1;
    std::vector<b2Fixture*> m_fixtures;
};

std::string bracketed(double x, double y)
{
    std::ostringstream out;
    // The classic locale keeps the decimal point a point and adds no digit grouping, whatever the
    // global locale.
    out.imbue(std::locale::classic());
    out << "[" << x << "," << y << "]";
    return out.str();
}

/// Centres the oversize part's layout box on the (empty) page and freezes it
/// there; says so when the part itself is larger than the page.
void place_oversize(universe_t& universe, b2Body* body, const part_t& part, const point_t& pieces_size)
{
    const point_t size = part_extent(part) * universe.scale;
    if (size[0] > universe.page[0] || size[1] > universe.page[1]) {
        std::cerr << "Can't pack part.  Increase stock size." << std::endl;
        std::cerr << "\tPage size: " << bracketed(universe.page[0] / universe.scale, universe.page[1] / universe.scale)
                  << std::endl;
        std::cerr << "\tPart size: " << bracketed(pieces_size[0] / universe.scale, pieces_size[1] / universe.scale)
                  << std::endl;
    }
    const point_t corner = (universe.page - size) * 0.5;
    body->SetTransform(to_b2(corner), 0);
    body->SetType(b2_staticBody);
    set_collision_category(body, category_placed);
}

/// Whether the body's box has come to rest with its edge facing away from
/// gravity inside the page.
bool inside_from_entry(const universe_t& universe, const b2Body* body, const point_t& gravity)
{
    // With gravity (0, -1) parts enter over the top, so the box's upper edge must lie below
    // `page[1]`; with gravity (1, 0) they enter from the left and its lower x must exceed 0.
    const int d = dominant_axis(gravity);
    const box_t<2> box = body_box(body);
    return gravity[d] < 0 ? box.max[d] < universe.page[d] : box.min[d] > 0;
}

/// One systematic drop of the body at t across the page with the angle; true
/// when it came to rest inside the page and was accepted.
bool try_drop(universe_t& universe, int page, layout_frames_t& result, b2Body* body, const box_t<2>& box,
              float angle, double t, const point_t& gravity)
{
    b2World& world = *universe.worlds.at(static_cast<size_t>(page));
    // The displacement can serve as the body's position only because `box` was measured with the
    // body at the origin and at this same angle.
    body->SetTransform(to_b2(drop_position(box, page_box(universe), gravity, t)), angle);
    drop_probe(world, body, 0.01, gravity);
    body->SetLinearVelocity(to_b2(gravity));
    const int bursts = 50;
    for (int burst = 1; burst <= bursts; ++burst) {
        universe.Simulate(page, 20, result);
        if (inside_from_entry(universe, body, gravity)) {
            set_collision_category(body, category_placed);
            universe.Simulate(page, 100, result);
            return true;
        }
        const b2Vec2 v = body->GetLinearVelocity();
        // Still outside at a speed of about 2.24 or less (squared 5), the body counts as stuck.
        // The negated test gives up on a NaN velocity as well.
        if (!(double(v.x) * v.x + double(v.y) * v.y > 5)) return false;
    }
    // After a failure the body stays where it stopped, still marked falling; `trial_fill` moves it
    // for the next try or destroys it.
    return false;
}

}  // namespace

void random_fill(universe_t& universe, layout_frames_t& result, part_list_t& remaining, boost::mt19937& generator,
                 bool rotate, const part_t::point_t& gravity)
{
    const int page = static_cast<int>(universe.worlds.size()) - 1;
    b2World& world = *universe.worlds.at(static_cast<size_t>(page));
    boost::random::uniform_real_distribution<double> across(-1.0, 1.0);
    part_list_t deferred;
    for (const part_ptr& part : remaining) {
        const box_t<2> pieces_box = bounding_box<2>(universe.convex_parts.at(part));
        const point_t pieces_size = box_size(pieces_box);
        const bool oversize = pieces_size[0] > universe.page[0] || pieces_size[1] > universe.page[1];
        if (oversize) {
            universe.oversize.insert(part);
            // An oversize part is only placed on a page without bodies. It is deferred before the
            // draw below, so it uses up no random number.
            if (!universe.bodies.at(static_cast<size_t>(page)).empty()) {
                deferred.push_back(part);
                continue;
            }
        }
        const double t = across(generator);
        b2Body* body = universe.CreateBody(page, drop_position(pieces_box, page_box(universe), gravity, t), part,
                                           rotate);
        set_collision_category(body, category_falling);
        if (oversize) {
            place_oversize(universe, body, *part, pieces_size);
            continue;
        }
        drop_probe(world, body, 0.01, gravity);
        universe.Simulate(page, 1000, result);
        // A part whose box still reaches the page's upper y edge did not fit: its body goes and
        // the part stays in the list.
        if (universe.page[1] > body_box(body).max[1]) {
            set_collision_category(body, category_placed);
        } else {
            deferred.push_back(part);
            universe.DestroyBody(page, part);
        }
    }
    remaining = deferred;
}

void trial_fill(universe_t& universe, int page, layout_frames_t& result, part_list_t& remaining, bool rotate,
                const part_t::point_t& gravity)
{
    const size_t count = remaining.size();
    if (count == 0) return;

    // Walking a sorted copy lets parts be erased from `remaining` inside the loop and leaves the
    // order of the rest alone. The largest first polygon goes first and equal areas keep their
    // order; `polygons[0]` must exist.
    part_list_t sorted = remaining;
    std::stable_sort(sorted.begin(), sorted.end(), [](const part_ptr& a, const part_ptr& b) {
        return signed_poly_area(a->polygons[0]) > signed_poly_area(b->polygons[0]);
    });

    const int orientations = rotate ? 3 : 1;
    const int cross_axis = 1 - dominant_axis(gravity);
    for (const part_ptr& part : sorted) {
        b2Body* body = universe.CreateBody(page, point_t(0.0, 0.0), part, rotate);
        set_collision_category(body, category_falling);
        bool placed = false;
        for (int k = 0; k < orientations && !placed; ++k) {
            // With rotation the angles are 0, 120 and 240 degrees, otherwise just 0.
            const float angle = static_cast<float>(2 * M_PI * k / orientations);
            body->SetTransform(b2Vec2(0, 0), angle);
            // The extents change with the angle, so the box is measured anew for each one.
            const box_t<2> box = body_box(body);
            for (double t : trial_drop_offsets(universe.page[cross_axis], box_size(box)[cross_axis])) {
                placed = try_drop(universe, page, result, body, box, angle, t, gravity);
                if (placed) break;
            }
        }
        if (!placed) {
            universe.DestroyBody(page, part);
            continue;
        }
        const auto it = std::find(remaining.begin(), remaining.end(), part);
        if (it == remaining.end())
            quill::debug::assertion_failed("quillfab::trial_fill", __FILE__, __LINE__, "it != remaining_parts.end()",
                                           nullptr);
        remaining.erase(it);
    }
    std::cout << "trial fill: " << count - remaining.size() << " out of " << count << " parts placed" << std::endl;
}

std::vector<double> trial_drop_offsets(double page_across, double body_across)
{
    // A body without extent across gravity fits everywhere: the most places
    // there are.
    const int count = body_across > 0 ? static_cast<int>(std::min(4.0, std::floor(page_across / body_across))) : 4;
    std::vector<double> offsets;
    // These are the centres of `count` equal strips of [-1, 1]: page 10 and body 4 give two, at
    // -0.5 and 0.5. A body wider than the page gives no offsets, so `trial_fill` makes no drop at
    // that angle.
    for (int j = 0; j < count; ++j) offsets.push_back(((j + 0.5) / count) * 2 - 1);
    return offsets;
}

part_t::point_t drop_position(const box_t<2>& body_box, const box_t<2>& page_box, const part_t::point_t& gravity,
                              double t)
{
    const int d = dominant_axis(gravity);
    const int c = 1 - d;
    const double s = gravity[d] > 0 ? 1 : (gravity[d] < 0 ? -1 : 0);
    const point_t page_size = box_size(page_box), size = box_size(body_box);
    point_t displacement = box_centre(page_box) - box_centre(body_box);
    // Puts the box outside the page, just touching the side gravity comes from. With gravity (0,
    // -1), a page 10 high and a box 2 high, the centre goes to 5 + 6 = 11 and the box spans 10 to
    // 12.
    displacement[d] -= s * (page_size[d] + size[d]) / 2;
    // Because of the minus sign, t = 1 puts the box flush with the low side and t = -1 with the
    // high one. Page 10 and box 4 at t = -0.5 give a centre of 5 + 1.5 = 6.5.
    displacement[c] -= t * (page_size[c] - size[c]) / 2;
    return displacement;
}

void drop_probe(b2World& world, b2Body* body, double tolerance, const part_t::point_t& gravity)
{
    const int d = dominant_axis(gravity);
    b2Vec2 direction(0, 0);
    (d == 0 ? direction.x : direction.y) = gravity[d] < 0 ? -1.0f : 1.0f;

    const box_t<2> box = body_box(body);
    const b2Vec2 centre = to_b2(box_centre(box));
    MyRayCastCallback ray;
    world.RayCast(&ray, centre, centre + 20.0f * direction);
    // A miss leaves the fraction at 1 and so the bound at the ray's full 20 units; a hit at 0.3
    // gives 6.
    double hi = ray.m_fraction * 20.0, lo = 0;

    MyQueryCallback query;
    // Each round halves the interval, so 20 units at tolerance 0.01 take 11 rounds. The tolerance
    // must be positive, or the loop would not end.
    while (hi - lo >= tolerance) {
        const double mid = (lo + hi) / 2;
        const b2Vec2 shift = static_cast<float>(mid) * direction;
        b2AABB moved;
        moved.lowerBound = to_b2(box.min) + shift;
        moved.upperBound = to_b2(box.max) + shift;
        world.QueryAABB(&query, moved);
        if (query.m_state == 3)
            hi = mid;
        else
            lo = mid;
    }
    body->SetTransform(body->GetPosition() - static_cast<float>(lo) * direction, body->GetAngle());
}

}  // namespace quillfab
