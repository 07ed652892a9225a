#include "fab/joinery/octopus_joinery.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <stdexcept>

#include "fab/common/prop_manager.h"
#include "fab/joinery/axis_error.h"
#include "fab/joinery/detail/octopus_steps.h"
#include "fab/joinery/edge_mesh.h"
#include "fab/joinery/small_angle_error.h"
#include "fab/joinery/spider_error.h"
#include "fab/joinery/sphere_search.h"
#include "fab/polygon/polygon.h"
#include "quill/Debug.h"
#include "quill/Format.h"

namespace quillfab {
namespace edge_joinery {

namespace {

using vec2 = octopus_joinery_t::vec2;
using cylinder_t = octopus_joinery_t::cylinder_t;

const double kTwoPi = 2 * M_PI;

double mod_two_pi(double x)
{
    return std::fmod(x + 4 * M_PI, kTwoPi);
}

// |x - y| folded into [0, pi].
double wrapped_distance(double x, double y)
{
    const double d = std::fmod(std::fabs(x - y), kTwoPi);
    return d > M_PI ? kTwoPi - d : d;
}

double clamp_cosine(double c)
{
    return std::max(-1.0, std::min(1.0, c));
}

// Whether the two cylinders' extents along the unit direction u are apart.
bool separates(double r, const cylinder_t& a, const cylinder_t& b, const vec3& u)
{
    const double ua = u.dot(a.axis), ub = u.dot(b.axis);
    const double half_a = r * std::sqrt(std::max(0.0, 1 - ua * ua)) + std::fabs(ua) * a.length / 2;
    const double half_b = r * std::sqrt(std::max(0.0, 1 - ub * ub)) + std::fabs(ub) * b.length / 2;
    return std::fabs(u.dot(a.center - b.center)) > half_a + half_b;
}

// The direction from the cylinder's axis toward the nearest rim point of the
// disc at p with normal v.
vec3 disc_direction(double r, const cylinder_t& c, const vec3& p, const vec3& v)
{
    const vec3 w = (p - c.center) / r;
    const vec3 q = unit(v.cross(c.axis.cross(w)));
    const vec3 s1 = (w + q) - c.axis * c.axis.dot(w + q);
    const vec3 s2 = (w - q) - c.axis * c.axis.dot(w - q);
    return unit(s1.squared_length() <= s2.squared_length() ? s1 : s2);
}

// The normal of the plane through the tangents of the rims of two discs
// (centres p1, p2, normals u, v); false where the discs' planes are parallel
// or their centres coincide, which leave no such plane.
bool rim_direction(const vec3& p1, const vec3& u, const vec3& p2, const vec3& v, vec3& direction)
{
    const vec3 delta = p2 - p1;
    const double determinant = u.dot(v.cross(delta));
    if (!(std::fabs(determinant) > 1e-12 * delta.length())) return false;
    // The point of the planes' common line equally far from both centres,
    // relative to p1.
    const mat_t<3, 3, double> inverse =
        mat_t<3, 3, double>(u[0], u[1], u[2], v[0], v[1], v[2], delta[0], delta[1], delta[2]).inv();
    const vec3 rhs(0, v.dot(delta), delta.squared_length() / 2);
    vec3 x;
    for (int i = 0; i < 3; ++i) x[i] = inverse(i, 0) * rhs[0] + inverse(i, 1) * rhs[1] + inverse(i, 2) * rhs[2];
    const vec3 y = x - delta;
    direction = unit(x.cross(u).cross(y.cross(v)));
    return true;
}

vec3 end_of(const cylinder_t& c, double f)
{
    return c.center + c.axis * (f * c.length);
}

// The corners' mean, for a core whose area leaves no centroid.
vec2 corner_mean(const std::vector<vec2>& core)
{
    vec2 sum;
    for (const vec2& p : core) sum += p;
    return core.empty() ? sum : sum / static_cast<double>(core.size());
}

using spider_t = octopus_joinery_t::spider_t;
using arm_t = octopus_joinery_t::arm_t;

const char* const kCompute = "quillfab::edge_joinery::octopus_joinery_t::compute";

// Each vertex's spider: its centre, refined normal and plane frame, and one
// arm per edge, the vertex's neighbours sorted by their angle around the
// normal (the neighbour lists take that order). No gap between arms can hold
// the extra side of a spider with one arm, and a spider without arms holds
// nothing: those get an error.
void start_spiders(octopus_joinery_t& style)
{
    const std::vector<vec3>& p = style.edge_mesh->positions;
    std::vector<std::vector<int>>& lists = style.edge_mesh->neighbors;
    const int n = style.edge_mesh->n_vertices();
    style.spiders.assign(n, spider_t());
    for (int j = 0; j < n; ++j) {
        spider_t& s = style.spiders[j];
        s.center = p[j];
        s.normal = style.edge_mesh->normals[j];
        const vec3 e2 = unit(perpendicular(s.normal)), e1 = e2.cross(s.normal);
        for (int r = 0; r < 3; ++r) {
            s.frame(r, 0) = e1[r];
            s.frame(r, 1) = e2[r];
        }
        std::vector<std::pair<double, int>> keyed;
        for (const int k : lists[j]) {
            const vec3 d = unit(p[k] - p[j]);
            keyed.emplace_back(std::atan2(e2.dot(d), e1.dot(d)), k);
        }
        std::sort(keyed.begin(), keyed.end());
        for (size_t m = 0; m < keyed.size(); ++m) lists[j][m] = keyed[m].second;
        s.arms.resize(keyed.size());
        if (keyed.size() < 2)
            style.errors.push_back(boost::shared_ptr<error_t>(new spider_error_t(j, "fewer than two edges")));
    }
}

// One tube per edge, from its smaller vertex to the other, filed in the
// map under both orders of its ends.
void start_cylinders(octopus_joinery_t& style)
{
    const std::vector<vec3>& p = style.edge_mesh->positions;
    const std::vector<std::vector<int>>& lists = style.edge_mesh->neighbors;
    const int n = style.edge_mesh->n_vertices();
    size_t count = 0;
    for (int j = 0; j < n; ++j)
        for (const int k : lists[j]) count += j < k;
    style.cylinders.assign(count, cylinder_t());
    style.cylinder_map.clear();
    size_t next = 0;
    for (int j = 0; j < n; ++j)
        for (const int k : lists[j]) {
            if (!(j < k)) continue;
            cylinder_t& c = style.cylinders[next++];
            c.vertex0 = j;
            c.vertex1 = k;
            c.ends[0] = p[j];
            c.ends[1] = p[k];
            c.axis = unit(p[k] - p[j]);
            c.length = (p[k] - p[j]).length();
            style.cylinder_map[std::make_pair(j, k)] = &c;
            style.cylinder_map[std::make_pair(k, j)] = &c;
        }
}

// What a round of spider placements found: the spiders whose arms were out
// of order around them, the most any was raised to bring them in order, and
// the farthest a missing arm's direction fell outside its chosen gap.
struct round_findings_t
{
    int nonmonotonic = 0;
    double monotonic_error = 0, extra_error = 0;
};

// The gap (the arm it comes before) that holds the direction g of the
// missing arm: the first that holds it, else the nearest where rounding
// leaves g just outside every gap (when no gap was chosen before).
void choose_extra_gap(spider_t& s, const std::vector<double>& angles, double g)
{
    const int arms = static_cast<int>(angles.size());
    int found = -1, nearest = 0;
    double slack = -kTwoPi;
    for (int m = 0; m < arms && found < 0; ++m) {
        const double a = angles[(m + arms - 1) % arms];
        const double room = mod_two_pi(angles[m] - a) - mod_two_pi(g - a);
        if (room >= 0) found = m;
        if (room > slack) {
            slack = room;
            nearest = m;
        }
    }
    if (found >= 0)
        s.extra_index = found;
    else if (s.extra_index < 0)
        s.extra_index = nearest;
}

// One round's placement of spider l: its arms along its tubes' axes (raised
// into order around it where they are not), the extra side in the gap of
// the missing arm (chosen again where the missing arm has left its gap by
// more than threshold), the core's corners and arm positions centred on the
// core, and each tube's end there moved toward its arm. Returns whether the
// core has no area.
bool place_spider(octopus_joinery_t& style, int l, double threshold, std::vector<double>& angles,
                  round_findings_t& findings)
{
    const double width = *style.spider_width;
    spider_t& s = style.spiders[l];
    const std::vector<int>& around = style.edge_mesh->neighbors[l];
    const int arms = static_cast<int>(around.size());
    const vec3 e1(s.frame(0, 0), s.frame(1, 0), s.frame(2, 0));
    const vec3 e2(s.frame(0, 1), s.frame(1, 1), s.frame(2, 1));
    angles.resize(arms);
    for (int m = 0; m < arms; ++m) {
        const vec3 x = style.cylinder_axis(l, around[m]);
        angles[m] = std::atan2(e2.dot(x), e1.dot(x));
    }
    int descents = 0;
    for (int m = 0; m < arms; ++m) descents += angles[(m + arms - 1) % arms] > angles[m];
    if (descents > 1) {
        ++findings.nonmonotonic;
        findings.monotonic_error = std::max(findings.monotonic_error, make_monotonic(angles));
    }
    vec2 sum;
    for (int m = 0; m < arms; ++m) {
        s.arms[m].direction = vec2(std::cos(angles[m]), std::sin(angles[m]));
        sum += s.arms[m].direction;
    }
    const double g = std::atan2(-sum[1], -sum[0]);  // where the missing arm would point
    s.extra = width * vec2(sum[1], -sum[0]);
    double error = 0;
    if (s.extra_index >= 0) {
        const double b = angles[s.extra_index], a = angles[(s.extra_index + arms - 1) % arms];
        if (!(mod_two_pi(g - a) <= mod_two_pi(b - a))) error = std::min(wrapped_distance(g, b), wrapped_distance(g, a));
        findings.extra_error = std::max(findings.extra_error, error);
    }
    if (s.extra_index < 0 || error > threshold) choose_extra_gap(s, angles, g);
    QUILL_ASSERT(kCompute, s.extra_index >= 0);

    s.core.clear();
    vec2 corner;
    for (int m = 0; m < arms; ++m) {
        if (m == s.extra_index) {
            s.core.push_back(corner);
            corner += s.extra;
        }
        s.core.push_back(corner);
        const vec2 side(-std::sin(angles[m]), std::cos(angles[m]));
        s.arms[m].position = corner + side * (width / 2);
        corner += side * width;
    }
    QUILL_ASSERT(kCompute, s.core.size() == around.size() + 1);
    QUILL_ASSERT(kCompute, corner.squared_length() < (1e-10 * width) * (1e-10 * width));

    // A core without area (two arms in line) has no centroid.
    const bool flat = !(std::fabs(signed_poly_area(s.core)) > 1e-9 * width * width);
    s.core_center = flat ? corner_mean(s.core) : polygon_centroid(s.core);
    for (vec2& c : s.core) c -= s.core_center;
    for (arm_t& arm : s.arms) arm.position -= s.core_center;

    for (int m = 0; m < arms; ++m) {
        const vec2& q = s.arms[m].position;
        cylinder_t& c = *style.cylinder_map.at(std::make_pair(l, around[m]));
        update_end(c, c.vertex1 == l ? 1 : 0, s.center + e1 * q[0] + e2 * q[1]);
    }
    return flat;
}

// Each tube's centre and axis taken from its moved ends, keeping how far
// they moved; returns the largest change of an axis and of a centre
// (relative to the spider width).
std::pair<double, double> settle_cylinders(octopus_joinery_t& style)
{
    double axis_change = 0, center_change = 0;
    for (cylinder_t& c : style.cylinders) {
        const vec3 mid = (c.ends[0] + c.ends[1]) / 2.0, dir = unit(c.ends[1] - c.ends[0]);
        c.center_change = (mid - c.center).squared_length();
        c.axis_change = (dir - c.axis).squared_length();
        c.center = mid;
        c.axis = dir;
        axis_change = std::max(axis_change, c.axis_change);
        center_change = std::max(center_change, c.center_change);
    }
    return {std::sqrt(axis_change), std::sqrt(center_change) / *style.spider_width};
}

// The errors of the settled joinery: the spiders whose core had no area in
// some round, the tubes still moving by more than 1e-4, and each pair of
// tubes overlapping at a spider; the two counts of the last go to the
// console.
void report_settled_errors(octopus_joinery_t& style, const std::vector<char>& flat_core)
{
    const double width = *style.spider_width;
    const std::vector<std::vector<int>>& lists = style.edge_mesh->neighbors;
    const int n = style.edge_mesh->n_vertices();
    for (int l = 0; l < n; ++l)
        if (flat_core[l])
            style.errors.push_back(boost::shared_ptr<error_t>(new spider_error_t(l, "its core has no area")));

    int convergence = 0, intersections = 0;
    for (cylinder_t& c : style.cylinders) {
        c.length = (c.ends[1] - c.ends[0]).length();
        const double e = std::max(std::sqrt(c.center_change) / width, std::sqrt(c.axis_change));
        if (e > 1e-4) {
            style.errors.push_back(boost::shared_ptr<error_t>(new axis_error_t(&c.vertex0, e)));
            ++convergence;
        }
    }
    const double r = *style.edge_diameter / 2;
    for (int l = 0; l < n; ++l) {
        const std::vector<int>& around = lists[l];
        for (size_t a = 0; a < around.size(); ++a)
            for (size_t b = a + 1; b < around.size(); ++b)
                if (cylinders_overlap(r, *style.cylinder_map.at(std::make_pair(l, around[a])),
                                      *style.cylinder_map.at(std::make_pair(l, around[b])))) {
                    const double c =
                        clamp_cosine(style.cylinder_axis(l, around[b]).dot(style.cylinder_axis(l, around[a])));
                    style.errors.push_back(
                        boost::shared_ptr<error_t>(new small_angle_error_t(l, around[a], around[b], std::acos(c))));
                    ++intersections;
                }
    }
    std::cout << "convergence errors = " << convergence << ", intersection errors = " << intersections << std::endl
              << std::endl;
}

}  // namespace

double make_monotonic(std::vector<double>& angles)
{
    const int n = static_cast<int>(angles.size());
    if (n < 2) return 0;
    int d = 0;
    double widest = -1;
    for (int i = 0; i < n; ++i) {
        const double gap = wrapped_distance(angles[(i + n - 1) % n], angles[i]);
        if (gap > widest) {
            widest = gap;
            d = i;
        }
    }
    const double h = angles[d], l = angles[(d + n - 1) % n];
    const double m = ((h < l ? h + kTwoPi : h) + l) / 2;
    for (double& a : angles) a = std::fmod(a - m + 6 * M_PI, kTwoPi) + m;
    double highest = angles[d], raised = 0;
    for (int j = 1; j < n; ++j) {
        double& a = angles[(d + j) % n];
        if (a < highest) {
            raised = std::max(raised, highest - a);
            a = highest;
        }
        highest = a;
    }
    return raised;
}

void update_end(cylinder_t& cylinder, int which, const vec3& target)
{
    vec3 step = target - cylinder.ends[which];
    const vec3& prev = cylinder.steps[which];
    const double back = prev.dot(step), half = -prev.squared_length() / 2;
    if (prev != vec3() && back < half) step *= half / back;
    cylinder.steps[which] = step;
    cylinder.ends[which] += step;
}

bool cylinders_overlap(double r, const cylinder_t& a, const cylinder_t& b)
{
    if (separates(r, a, b, unit(a.axis.cross(b.axis)))) return false;
    if (separates(r, a, b, a.axis) || separates(r, a, b, b.axis)) return false;
    for (const double f : {0.5, -0.5}) {
        if (separates(r, a, b, disc_direction(r, a, end_of(b, f), b.axis))) return false;
        if (separates(r, a, b, disc_direction(r, b, end_of(a, f), a.axis))) return false;
    }
    for (const double fa : {0.5, -0.5})
        for (const double fb : {0.5, -0.5}) {
            vec3 u;
            if (rim_direction(end_of(a, fa), a.axis, end_of(b, fb), b.axis, u) && separates(r, a, b, u)) return false;
        }
    return true;
}

octopus_joinery_t::octopus_joinery_t(const quill::TriMesh& mesh, boost::shared_ptr<prop_manager> manager)
    : joinery_t(manager),
      edge_mesh(edge_mesh_with_normals(mesh, *skip_edges)),
      edge_diameter(&get_value_of<double>(props, "edge_diameter")),
      inner_diameter(&get_value_of<double>(props, "inner_diameter")),
      spider_length(&get_value_of<double>(props, "spider_length")),
      spider_width(&get_value_of<double>(props, "spider_width")),
      stock_depth(&get_value_of<double>(props, "stock_depth")),
      max_iterations(&get_value_of<int>(props, "max_iterations"))
{
}

octopus_joinery_t::~octopus_joinery_t() = default;

vec3 octopus_joinery_t::cylinder_axis(int a, int b) const
{
    const auto it = cylinder_map.find(std::make_pair(a, b));
    QUILL_ASSERT("quillfab::edge_joinery::octopus_joinery_t::cylinder_axis", it != cylinder_map.end());
    return it->second->vertex0 == a ? it->second->axis : -it->second->axis;
}

void octopus_joinery_t::compute()
{
    const double width = *spider_width;
    if (*edge_diameter < *inner_diameter)
        throw std::runtime_error(quill::format_helper("octopus joinery: edge diameter %g < inner diameter %g",
                                                      *edge_diameter, *inner_diameter));
    if (!(width > 0))
        throw std::runtime_error(quill::format_helper("octopus joinery: spider width %g is not positive", width));
    if (*edge_diameter > width)
        std::cout << quill::format_helper("octopus joinery warning: edge diameter %g > spider width %g\n",
                                          *edge_diameter, width);

    const double sine = refine_normals(*edge_mesh);
    std::cout << "\noctopus joinery:" << std::endl;
    std::cout << "approximate max angle = " << std::asin(std::min(1.0, sine)) * 180 / M_PI << std::endl;

    start_spiders(*this);
    start_cylinders(*this);
    const int n = edge_mesh->n_vertices();
    std::vector<char> flat_core(n, 0);
    std::vector<double> angles;
    for (int k = 0; k < *max_iterations; ++k) {
        round_findings_t findings;
        const double threshold = k * M_PI / 100;
        for (int l = 0; l < n; ++l) {
            if (edge_mesh->neighbors[l].size() < 2) continue;
            const bool flat = place_spider(*this, l, threshold, angles, findings);
            flat_core[l] = flat_core[l] || flat;
        }
        if (findings.nonmonotonic > 0)
            std::cout << "nonmonotonic spiders = " << findings.nonmonotonic << ", error " << findings.monotonic_error
                      << std::endl;
        if (findings.extra_error != 0) std::cout << "extra angle error = " << findings.extra_error << std::endl;
        const std::pair<double, double> change = settle_cylinders(*this);
        const double A = change.first, C = change.second;
        std::cout << "axis error = " << A << ", relative center error = " << C << std::endl;
        if (std::max(A, C) < 1e-6) break;
    }
    report_settled_errors(*this, flat_core);
}

int octopus_joinery_t::edge_count() const
{
    return static_cast<int>(cylinders.size());
}

int octopus_joinery_t::vertex_count() const
{
    return edge_mesh->n_vertices();
}

double octopus_joinery_t::total_length() const
{
    double total = 0;
    for (const cylinder_t& c : cylinders) total += c.length;
    return total;
}

boost::unordered_set<int> octopus_joinery_t::swept(const vec3& direction, int count) const
{
    return swept_positions(edge_mesh->positions, direction, count);
}

}  // namespace edge_joinery
}  // namespace quillfab
