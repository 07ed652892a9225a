/*
 * Turns an edge mesh into rods and drilled balls: the constructor keeps a reordered mesh and
 * pointers to three properties, and compute reads both to fill cylinders and errors. Edge count
 * and total length come from cylinders, so they are zero until compute has run, while the vertex
 * count and swept need only the mesh. Holes that touch are recorded, not thrown.
 */
#include "fab/joinery/ball_joinery.h"

#include <cmath>
#include <stdexcept>

#include "fab/common/prop_manager.h"
#include "fab/joinery/edge_mesh.h"
#include "fab/joinery/small_angle_error.h"
#include "fab/joinery/sphere_search.h"
#include "quill/Format.h"

namespace quillfab {
namespace edge_joinery {

ball_joinery_t::ball_joinery_t(boost::shared_ptr<edge_mesh_t> edges, boost::shared_ptr<prop_manager> manager)
    : joinery_t(manager),
      edge_mesh(edges->reordered()),
      ball_diameter(&get_value_of<double>(props, "ball_diameter")),
      edge_diameter(&get_value_of<double>(props, "edge_diameter")),
      hole_depth(&get_value_of<double>(props, "hole_depth"))
{
}

ball_joinery_t::~ball_joinery_t() = default;

void ball_joinery_t::compute()
{
    const double a = *ball_diameter, e = *edge_diameter, h = *hole_depth;
    // The depth is capped at the ball's radius, and each rod end stops a/2 - c from its vertex.
    // With a = 20, h = 6 and vertices 100 apart, c is 6 and the rod is 100 - 20 + 12 = 92 long.
    const double c = a / 2 > h ? h : a / 2;
    // Two holes in one ball touch when their axes close to 2 asin(e / (a - 2c));
    // a rod as thick as the ball's core leaves no angle at all.
    if (!(e < a - 2 * c))
        throw std::runtime_error(quill::format_helper(
            "ball joinery: edge diameter %g must be smaller than ball diameter %g less twice the hole depth %g", e, a,
            c));
    // For e = 4, a = 20 and c = 6 this is cos(2 asin(4/8)) = cos 60° = 0.5.
    const double cos_min = std::cos(2 * std::asin(e / (a - 2 * c)));
    const std::vector<vec3>& p = edge_mesh->positions;
    const int n = edge_mesh->n_vertices();
    for (int i = 0; i < n; ++i)
        for (const int j : edge_mesh->neighbors[i])
            if (i < j)
                cylinders.push_back(
                    cylinder_t{i, j, (p[i] + p[j]) / 2.0, unit(p[j] - p[i]), (p[j] - p[i]).length() - a + 2 * c});
    for (int i = 0; i < n; ++i) {
        const std::vector<int>& around = edge_mesh->neighbors[i];
        std::vector<vec3> d;
        for (const int w : around) d.push_back(unit(p[w] - p[i]));
        for (size_t h0 = 0; h0 < d.size(); ++h0)
            for (size_t k = h0 + 1; k < d.size(); ++k) {
                const double cosine = d[h0].dot(d[k]);
                // A larger cosine is a smaller angle, so this catches pairs at or below the limit.
                // The min stops rounding on parallel edges from giving acos a value above 1.
                if (cosine >= cos_min)
                    errors.push_back(boost::shared_ptr<error_t>(
                        new small_angle_error_t(i, around[h0], around[k], std::acos(std::min(1.0, cosine)))));
            }
    }
}

int ball_joinery_t::edge_count() const
{
    return static_cast<int>(cylinders.size());
}

int ball_joinery_t::vertex_count() const
{
    return edge_mesh->n_vertices();
}

double ball_joinery_t::total_length() const
{
    double total = 0;
    for (const cylinder_t& c : cylinders) total += c.length;
    return total;
}

boost::unordered_set<int> ball_joinery_t::swept(const vec3& direction, int count) const
{
    return swept_positions(edge_mesh->positions, direction, count);
}

}  // namespace edge_joinery
}  // namespace quillfab
