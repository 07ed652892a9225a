/*
 * Rejects or scores one candidate panel. The tests run in the order stock size, folds, shape and
 * area, and the first that fails returns infinity, so the sum at the end is formed for a permitted
 * panel alone. The panel supplies its flat contour and measures, the tour set the mesh and fold
 * angles, and the joinery the outline for the self-crossing test. The panel's face and edge
 * handles are looked up in the tour set's mesh, so both must refer to the same mesh.
 */
#include "fab/panel/panel_cost.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "fab/common/prop_manager.h"
#include "fab/panel/panel.h"
#include "fab/panel/panel_joinery.h"
#include "fab/panel/panel_set.h"
#include "fab/cutting/part.h"
#include "fab/polygon/polygon.h"

namespace quillfab {

namespace {

const double kForbidden = std::numeric_limits<double>::infinity();

// Whether the border, turned by its best rotation when rotate is set, fits
// into the stock.
bool fits_stock(const panel_t& panel, bool rotate, double width, double height)
{
    part_t::ring_t points;
    points.reserve(panel.border.size());
    for (const flat_point_t& p : panel.border)
        points.push_back(p.pos);
    // One angle, in radians, is tried. Without rotation the x extent is held against the width
    // alone, so a contour 30 wide and 10 high does not fit stock 10 wide and 30 high.
    const double theta = rotate ? part_best_rot(points) : 0.0;
    if (theta != 0) {
        const double c = std::cos(theta), s = std::sin(theta);
        for (auto& p : points)
            p = part_t::point_t(p.x() * c - p.y() * s, p.y() * c + p.x() * s);
    }
    if (points.empty())
        return width >= 0 && height >= 0;
    double x0 = points[0].x(), x1 = x0, y0 = points[0].y(), y1 = y0;
    for (const auto& p : points) {
        x0 = std::min(x0, p.x());
        x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
    }
    // Equality fits: a contour exactly 20 wide passes a stock width of 20.
    return !(width < x1 - x0) && !(height < y1 - y0);
}

}  // namespace

double panel_cost(const boost::shared_ptr<panel_t>& candidate, const panel_set_t& tours,
                  panel_joinery::joinery_t& joinery, const prop_manager& props)
{
    const panel_t& panel = *candidate;
    const quill::TriMesh& mesh = *tours.mesh;

    // Stock size. Without rotation the contour is tested as it lies, so the
    // limit holds whichever way parts are laid out.
    if (props.get_value_of<bool>("limit_size") &&
        !fits_stock(panel, props.get_value_of<bool>("is_part_rotating"), props.get_value_of<double>("stock_width"),
                    props.get_value_of<double>("stock_height")))
        return kForbidden;

    // Folds.
    const std::vector<int>& avoid = props.get_value_of<std::vector<int>>("avoid_edges");
    const double max_angle = props.get_value_of<double>("max_dihedral_angle") * M_PI / 180;
    for (const auto& entry : panel.tris) {
        const OpenMesh::HalfedgeHandle h = mesh.halfedge_handle(entry.first);
        const OpenMesh::HalfedgeHandle h1 = mesh.next_halfedge_handle(h);
        const OpenMesh::HalfedgeHandle h2 = mesh.next_halfedge_handle(h1);
        for (const OpenMesh::HalfedgeHandle k : {h1, h2, h}) {
            const OpenMesh::EdgeHandle e = mesh.edge_handle(k);
            if (panel.boundary.count(e))
                continue;
            if (std::find(avoid.begin(), avoid.end(), e.idx()) != avoid.end())
                return kForbidden;
            // The limit itself is forbidden: with 0 degrees even a flat hinge fails, since 0 >= 0.
            if (std::fabs(tours.dihedral_angle(mesh.halfedge_handle(e, 0))) >= max_angle)
                return kForbidden;
        }
    }

    // Shape.
    if (!props.get_value_of<bool>("one_strip")) {
        // Darts are asked about only once touching is allowed, so "allow_darts" has no effect
        // while "allow_touch_self" is off.
        if (!props.get_value_of<bool>("allow_touch_self")) {
            if (panel.touches_self())
                return kForbidden;
        } else if (!props.get_value_of<bool>("allow_darts")) {
            if (panel.has_darts())
                return kForbidden;
        }
        if (!props.get_value_of<bool>("allow_self_intersections") &&
            polygon_self_intersects(joinery.contour(candidate)))
            return kForbidden;
    }

    // Area.
    const double max_area = props.get_value_of<double>("max_area");
    // A maximum of 0 means no limit.
    if (max_area != 0 && panel.area() > max_area)
        return kForbidden;

    // One shape term joins the face count term, and convexity wins when both flags are set. A
    // convexity of pi / 2 adds 0.5, a compactness of 0.5 adds 2, and with neither flag the
    // perimeter is added in mesh units.
    double cost = static_cast<double>(panel.tris.size()) * props.get_value_of<double>("merge_length_weight");
    if (props.get_value_of<bool>("is_convexity_cost"))
        cost += (M_PI - panel.convexity()) / M_PI;
    else if (props.get_value_of<bool>("is_compactness_cost"))
        cost += 1 / panel.compactness();
    else
        cost += panel.length();
    return cost;
}

}  // namespace quillfab
