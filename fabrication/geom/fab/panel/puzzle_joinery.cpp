/*
 * Builds the outline, label places and fold reliefs of jigsaw joints. contour() walks the border
 * edges, adds a knob or socket where the joint fits and then widens the knobs through
 * miter_offset(). The label and perforation methods rebuild the same joint frame from the edge and
 * its gender, so a change of template in contour() has to be matched in the label distance.
 */
#include "fab/panel/puzzle_joinery.h"

#include <cmath>

#include "fab/panel/panel_set.h"

namespace quillfab {
namespace panel_joinery {

namespace {

// The point of the ring's miter offset at corner i, moved outward (to the
// right of a counter-clockwise ring) by d.
point2 miter_offset(const polygon2& ring, size_t i, double d)
{
    const size_t n = ring.size();
    const point2& p = ring[(i + n - 1) % n];
    const point2& v = ring[i];
    const point2& q = ring[(i + 1) % n];
    const point2 d1 = unit_direction(p, v);
    const point2 d2 = unit_direction(v, q);
    const point2 n1(d1.y(), -d1.x());
    const point2 n2(d2.y(), -d2.x());
    // The sum n1 + n2 has squared length 2c, so dividing by c puts both adjoining sides exactly d
    // outward. For n1 = (0, -1) and n2 = (1, 0), c is 1 and the corner moves by (d, -d); on a
    // straight run c is 2 and it moves by d along n1.
    const double c = 1 + n1.dot(n2);
    if (c < 1e-9)
        return v + d * n1;  // folded straight back: no corner to meet
    return v + (d / c) * (n1 + n2);
}

}  // namespace

puzzle_joinery_t::puzzle_joinery_t(mesh_ptr m, props_ptr p) : gender_joinery_t(std::move(m), std::move(p)) {}

puzzle_joinery_t::~puzzle_joinery_t() = default;

polygon2 puzzle_joinery_t::contour(const panel_ptr& panel)
{
    polygon2 points;
    // Runs parallel to points: each point pushed needs its flag pushed too, or the kerf would move
    // the wrong corners.
    std::vector<bool> widened;
    for (const flat_edge_t& e : panel->border_edges()) {
        points.push_back(e.from.pos);
        widened.push_back(false);
        if (is_open(e))
            continue;
        const joint_frame_t f = frame(panel, e, true);
        if (!f.fits)
            continue;
        points.push_back(f.A);
        widened.push_back(false);
        // The knob (or socket) template about the joint's centre line, x
        // along M -> A in radii, y across in heights.
        const point2 X = f.A - f.M;
        const point2 Y = f.g.height * (f.g.male ? f.no : f.ni);
        // In units of the radius, so the bulge is a quarter height long whatever the radius:
        // height 0.2 and radius 0.5 give d = 0.1, which is 0.05 in length.
        const double d = 0.25 * f.g.height / f.g.radius;
        const double knob[6][2] = {{1, 0.5}, {1 + d, 1}, {1, 1.5}, {-1, 1.5}, {-1 - d, 1}, {-1, 0.5}};
        for (const auto& t : knob) {
            points.push_back(f.M + t[0] * X + t[1] * Y);
            widened.push_back(f.g.male);
        }
        points.push_back(f.B);
        widened.push_back(false);
    }
    if (kerf != 0) {
        polygon2 out = points;
        for (size_t i = 0; i < points.size(); ++i)
            if (widened[i])
                out[i] = miter_offset(points, i, kerf * 0.5);
        return out;
    }
    return points;
}

label_circle_t puzzle_joinery_t::edge_label_circle(const panel_ptr&, const flat_edge_t& edge)
{
    const joint_frame_t f(edge, gender(edge));
    // The socket reaches 1.5 heights, so 2.5 puts the label's centre one height past it. A joint
    // that does not fit gets the same distance on either side.
    const double v = f.g.male && f.fits ? 1 : 2.5;
    return {f.M + v * f.g.height * f.ni + 0.5 * f.g.radius * f.u, f.g.height};
}

void puzzle_joinery_t::perforate_border_edge(const panel_ptr& panel, const part_ptr& part, const flat_edge_t& edge,
                                             hole_list& list)
{
    const joint_frame_t f(edge, gender(edge));
    perforate_male_joint(panel, part, edge, list);
    const double theta = panel_set->fold_angle(edge.edge);
    // The sharper the fold angle, the wider the relief: at 90 degrees the tangent is 1 and w
    // equals stock_depth, while near 180 degrees w falls to zero and no relief is cut.
    const double w = stock_depth / std::tan(std::fabs(theta) / 2);
    if (w > 0.001) {
        list.push_back(segment_rect(f.P0, f.A, w / 2));
        list.push_back(segment_rect(f.B, f.P1, w / 2));
    }
}

bool puzzle_joinery_t::holes_are_separate()
{
    return true;
}

}  // namespace panel_joinery
}  // namespace quillfab
