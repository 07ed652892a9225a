/*
 * Turns the edge mesh into tubes with stacked flat ends and finds lengths at which the flats clear
 * each other. compute first settles the normals, then creates the tubes, then places the bolt
 * holes, since each stage reads the one before. After that it alternates between solving the axes
 * of dirty tubes and testing each vertex's stack, where a collision lengthens flats and marks
 * their tubes dirty again. The flats map and the back pointers in each flat tie the per-vertex and
 * per-tube views to the same objects. The query methods read what the last compute left.
 */
#include "fab/joinery/fuller_joinery.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <stdexcept>

#include "fab/common/prop_manager.h"
#include "fab/basics/segment.h"
#include "fab/joinery/axis_error.h"
#include "fab/joinery/edge_mesh.h"
#include "fab/joinery/small_angle_error.h"
#include "fab/joinery/sphere_search.h"
#include "fab/polygon/offset.h"
#include "quill/Debug.h"
#include "quill/Format.h"

namespace quillfab {
namespace edge_joinery {

namespace {

using vec2 = quill::Vector<double, 2>;

// The dot product of two unit vectors can round to just beyond 1 in size, where asin and acos
// return NaN.
double clamp_cosine(double c)
{
    return std::max(-1.0, std::min(1.0, c));
}

// The flat's outward direction for a tube axis: the axis with its part along
// the bolt removed.
vec3 across(const vec3& axis, const vec3& normal)
{
    // The normal must have unit length. An axis parallel to it leaves a zero vector, which has no
    // direction to normalise.
    return unit(axis - normal * normal.dot(axis));
}

// The side view of a flat and its crimp, in the plane of the flat's
// direction and the bolt: first coordinate from the flat's tip toward the
// tube, second the height along the bolt; widened by 0.99 of the wall.
std::vector<vec2> flat_profile(const fuller_joinery_t::flat_t& flat, bool far_end, const vec3& vertex,
                               double inner_diameter, double crimp_angle, double wall)
{
    const double sigma = far_end ? 1.0 : -1.0;
    const double alpha = std::asin(clamp_cosine(sigma * flat.tube->axis.dot(flat.normal)));
    const double kappa = crimp_angle * M_PI / 180;
    // rho is the slant length at which the two crimp lines, kappa either side of the middle, end
    // one inner diameter apart. With an inner diameter of 1 and a crimp angle of 30 degrees, rho =
    // 1 / (2 * 0.5) = 1. The angle must not be zero.
    const double rho = inner_diameter / (2 * std::sin(kappa));
    const double y = (flat.hole - vertex).dot(flat.normal);
    const double L = flat.length;
    const std::vector<vec2> line = {vec2(0, y),
                                    vec2(L, y),
                                    vec2(L + rho * std::cos(alpha - kappa), y + rho * std::sin(alpha - kappa)),
                                    vec2(L + rho * std::cos(alpha + kappa), y + rho * std::sin(alpha + kappa)),
                                    vec2(L, y),
                                    vec2(0, y)};
    // Neighbouring holes in a stack are two walls apart, so profiles widened by a full wall would
    // touch along their whole flats. The factor 0.99 leaves a gap of 0.02 walls, and parallel
    // flats do not count as crossing.
    return open_polygon_offset(line, 0.99 * wall);
}

}  // namespace

// skip_edges is read once, here, whereas the dimensions are held as pointers into the properties
// and read when compute or print runs.
fuller_joinery_t::fuller_joinery_t(const quill::TriMesh& mesh, boost::shared_ptr<prop_manager> manager)
    : joinery_t(manager),
      edge_mesh(edge_mesh_with_normals(mesh, *skip_edges)),
      edge_diameter(&get_value_of<double>(props, "edge_diameter")),
      inner_diameter(&get_value_of<double>(props, "inner_diameter")),
      flat_length(&get_value_of<double>(props, "flat_length")),
      flat_length_growth(&get_value_of<double>(props, "flat_length_growth")),
      flat_shrinkage(&get_value_of<double>(props, "flat_shrinkage")),
      extra_length(&get_value_of<double>(props, "extra_length")),
      hole_fraction(&get_value_of<double>(props, "hole_fraction")),
      angle_at_crimp(&get_value_of<double>(props, "angle_at_crimp"))
{
}

fuller_joinery_t::~fuller_joinery_t() = default;

void fuller_joinery_t::compute()
{
    const char* const kCompute = "quillfab::edge_joinery::fuller_joinery_t::compute";
    const double wall = (*edge_diameter - *inner_diameter) / 2;
    if (wall < 0)
        throw std::runtime_error(quill::format_helper("fuller joinery: edge diameter %g < inner diameter %g",
                                                      *edge_diameter, *inner_diameter));
    const double width = M_PI * *inner_diameter / 2;  // a flattened tube
    // extra_length is a fraction of the flattened width, not a length: an inner diameter of 1
    // gives a width of about 1.571, and 0.5 then puts the tip about 0.785 beyond the hole centre.
    const double tip = *extra_length * width;         // hole centre to the flat's tip
    const double step = 2 * wall;                     // a flat is two walls thick
    const double half = width / 2 + wall;
    const double longest = *flat_length_growth * *flat_length;

    // This must come before the stacks are built, because the normals set both the bolt axes and
    // the stacking order.
    const double sine = refine_normals(*edge_mesh);
    std::cout << "\nfuller joinery:" << std::endl;
    std::cout << "approximate max angle = " << std::asin(std::min(1.0, sine)) * 180 / M_PI << std::endl;

    const std::vector<vec3>& p = edge_mesh->positions;
    const std::vector<vec3>& normals = edge_mesh->normals;
    std::vector<std::vector<int>>& lists = edge_mesh->neighbors;
    const int n = edge_mesh->n_vertices();

    // Each strut is listed at both of its ends, so counting only i < e takes it once. The count is
    // needed up front because the flats and the map store addresses inside tubes, which a growing
    // vector would invalidate.
    size_t count = 0;
    for (int i = 0; i < n; ++i)
        for (const int e : lists[i]) count += i < e;
    tubes.assign(count, tube_t());
    flats.clear();
    size_t next = 0;
    for (int i = 0; i < n; ++i)
        for (const int e : lists[i]) {
            if (!(i < e)) continue;
            tube_t& t = tubes[next++];
            t.vertex0 = i;
            t.vertex1 = e;
            // The line from joint to joint is only a starting guess, as the flats sit at different
            // heights on their bolts.
            t.axis = unit(p[e] - p[i]);
            t.dirty = true;
            for (flat_t& f : t.flats) {
                f.length = *flat_length;
                f.tube = &t;
            }
            flats[std::make_pair(i, e)] = &t.flats[0];
            flats[std::make_pair(e, i)] = &t.flats[1];
        }

    // The stacks: edges that point against the normal sit lowest.
    for (int v = 0; v < n; ++v) {
        const vec3& normal = normals[v];
        std::vector<std::pair<double, int>> keyed;
        for (const int w : lists[v]) keyed.emplace_back(normal.dot(unit(p[w] - p[v])), w);
        std::sort(keyed.begin(), keyed.end());
        const size_t k = keyed.size();
        // Centres the stack on the vertex: three flats with a step of 0.2 get offsets of -0.2, 0
        // and 0.2 along the normal. Equal keys are ordered by neighbour index.
        vec3 hole = p[v] - normal * (step * (static_cast<double>(k) - 1) / 2);
        for (size_t a = 0; a < k; ++a) {
            lists[v][a] = keyed[a].second;
            const auto it = flats.find(std::make_pair(v, keyed[a].second));
            QUILL_ASSERT(kCompute, it != flats.end());
            it->second->normal = normal;
            it->second->hole = hole;
            hole += normal * step;
        }
    }

    // Narrows only for pairs that still collide at full length, so 180 degrees is reported when
    // there are none.
    double worst_angle = M_PI;
    for (bool retry = true; retry;) {
        double worst = 0;
        for (tube_t& t : tubes) {
            if (!t.dirty) continue;
            t.dirty = false;
            const flat_t& f0 = t.flats[0];
            const flat_t& f1 = t.flats[1];
            // Bends depend on the axis and the axis on the bends, so a trial direction is scored
            // by how far the line between its own bends departs from it. The score is zero for a
            // perfect match and negative otherwise. The distance from hole to bend is the flat's
            // length less the tip allowance.
            const auto objective = [&](const vec3& a) {
                const vec3 b0 = f0.hole + across(a, f0.normal) * (f0.length - tip);
                const vec3 b1 = f1.hole - across(a, f1.normal) * (f1.length - tip);
                return -(unit(b1 - b0) - a).squared_length();
            };
            const double e = -sphere_pattern_search(objective, t.axis, 1e-8);
            worst = std::max(worst, e);
            // e is a squared difference of unit vectors, so the limit 1e-8 allows about 1e-4
            // radians, or 0.006 degrees.
            if (e > 1e-8) errors.push_back(boost::shared_ptr<error_t>(new axis_error_t(&t.vertex0, std::sqrt(e))));
            for (int j = 0; j < 2; ++j) {
                flat_t& f = t.flats[j];
                f.direction = across(t.axis, f.normal) * (j == 0 ? -1.0 : 1.0);
                f.bend = f.hole - f.direction * (f.length - tip);
            }
            t.center = (t.flats[0].bend + t.flats[1].bend) / 2.0;
            const double r = (t.flats[1].bend - t.flats[0].bend).length();
            // Bends 10 apart, flats of 1.5 and 2 and a shrinkage of 0.1 per end give a cut length
            // of 13.7.
            t.length = r + t.flats[0].length + t.flats[1].length + 2 * *flat_shrinkage;
            // The cap of r / 2 keeps the crimps from the two ends from overlapping in the middle
            // of a short tube.
            t.crimp_length = std::min(r / 2, *inner_diameter / std::tan(*angle_at_crimp * M_PI / 180));
        }
        std::cout << "worst cylinder axis error = " << std::sqrt(worst) << std::endl;

        int bad = 0;
        retry = false;
        for (int v = 0; v < n; ++v) {
            const std::vector<int>& around = lists[v];
            const size_t k = around.size();
            std::vector<flat_t*> stack(k);
            // Lengths are copied along with the profiles, so all pairs at this vertex are judged
            // by the same state even when an earlier pair has just grown a flat.
            std::vector<double> lengths(k);
            std::vector<std::vector<vec2>> profiles(k);
            for (size_t a = 0; a < k; ++a) {
                stack[a] = flats.at(std::make_pair(v, around[a]));
                lengths[a] = stack[a]->length;
                profiles[a] = flat_profile(*stack[a], stack[a] == &stack[a]->tube->flats[1], p[v], *inner_diameter,
                                           *angle_at_crimp, wall);
            }
            for (size_t a = 0; a < k; ++a)
                for (size_t b = a + 1; b < k; ++b) {
                    double m = std::numeric_limits<double>::infinity();
                    for (int sa = 0; sa < 3; ++sa)
                        for (int sb = 0; sb < 3; ++sb) {
                            vec2 crossing;
                            if (segments_intersect(profiles[a][sa], profiles[a][sa + 1], profiles[b][sb],
                                                   profiles[b][sb + 1], crossing) == 1)
                                m = std::min(m, crossing[0]);
                        }
                    // m is the crossing nearest the tips, measured from the tip; it stays infinite
                    // when the tested segments do not meet.
                    if (!std::isfinite(m)) continue;
                    const double c = clamp_cosine(stack[a]->direction.dot(stack[b]->direction));
                    // Half the flats' width over the tangent of half their angle,
                    // plus the tip allowance.
                    const double need = half / std::sqrt((1 - c) / (1 + c)) + tip;
                    // Beyond need the two flats have parted sideways, so a crossing in the side
                    // view is no collision. At 90 degrees need is half + tip, at 60 degrees about
                    // 1.732 * half + tip. For flats in the same direction it is infinite, and any
                    // crossing counts.
                    if (!(m < need)) continue;
                    ++bad;
                    const double l = std::min(lengths[a], lengths[b]);
                    // The exact comparison works because a capped flat is assigned longest itself.
                    // The shorter of the two being at the cap means neither can grow, so the pair
                    // is recorded and asks for no further pass.
                    if (l == longest) {
                        errors.push_back(boost::shared_ptr<error_t>(
                            new small_angle_error_t(v, around[a], around[b], std::acos(c))));
                        worst_angle = std::min(worst_angle, std::acos(c));
                        continue;
                    }
                    // Growing by at least a tenth keeps tiny shortfalls from causing endless small
                    // passes: a length of 2 short by 0.05 becomes 2.2, and one short by 0.5
                    // becomes 2.5. An infinite need ends at the cap below.
                    const double grown = l + std::max(0.1 * l, need - m);
                    for (flat_t* f : {stack[a], stack[b]}) {
                        if (f->length < grown) {
                            f->length = grown >= longest ? longest : grown;
                            retry = true;
                        }
                        // A new axis also moves the bend at the tube's other end, which is why the
                        // next pass tests all vertices again.
                        f->tube->dirty = true;
                    }
                }
        }
        std::cout << "found " << bad << " bad angle" << (bad == 1 ? "" : "s") << (retry ? " (retrying)" : "")
                  << std::endl;
    }
    std::cout << "worst angle = " << worst_angle * 180 / M_PI << " degrees" << std::endl;
}

int fuller_joinery_t::edge_count() const
{
    // Zero until compute has built the tubes, unlike the vertex count, which is known from
    // construction.
    return static_cast<int>(tubes.size());
}

int fuller_joinery_t::vertex_count() const
{
    return edge_mesh->n_vertices();
}

double fuller_joinery_t::total_length() const
{
    // Sums the cut lengths, flats and shrinkage included, not the distances between joints.
    double total = 0;
    for (const tube_t& t : tubes) total += t.length;
    return total;
}

boost::unordered_set<int> fuller_joinery_t::swept(const vec3& direction, int count) const
{
    // The positions are in the renumbered order of the edge mesh, not that of the input mesh.
    return swept_positions(edge_mesh->positions, direction, count);
}

}  // namespace edge_joinery
}  // namespace quillfab
