/*
 * Lays boards along a mesh's edges and joins them at the vertices by flat spiders whose arms fold
 * at two hinges. compute sets up boards and arms, then alternates between them: place_arms folds
 * each arm to its board's normal and stores the tips in arm_targets, place_boards spans the boards
 * between those tips, and the normals are solved anew for the next pass. When the two agree, or
 * the passes run out, the boards are shifted and cut, and the spiders are turned into triangles.
 * edge_count and total_length work from the boards, so they need compute first.
 */
#include "fab/joinery/spider_joinery.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "fab/common/prop_manager.h"
#include "fab/joinery/miter_joinery.h"
#include "fab/joinery/sphere_search.h"
#include "quill/OVec.h"
#include "quill/TriMesh.h"

namespace quillfab {
namespace edge_joinery {

namespace {

constexpr double kPi = 3.14159265358979323846;

double radians_of(double degrees)
{
    return degrees * kPi / 180;
}

}  // namespace

// The base class must be built first, since it provides props for the lookups here. Addresses are
// kept rather than values, so each use reads what the property holds at that moment.
spider_joinery_t::spider_joinery_t(const quill::TriMesh& source, boost::shared_ptr<prop_manager> manager)
    : joinery_t(manager),
      mesh(source.copy()),
      spider_length(&get_value_of<double>(props, "spider_length")),
      spider_width(&get_value_of<double>(props, "spider_width")),
      spider_diameter_over_width(&get_value_of<double>(props, "spider_diameter_over_width")),
      spider_hinge_fraction(&get_value_of<double>(props, "spider_hinge_fraction")),
      spider_angle(&get_value_of<double>(props, "spider_angle")),
      spider_outside(&get_value_of<bool>(props, "spider_outside"))
{
}

spider_joinery_t::~spider_joinery_t() = default;

// Folds the flat arm and returns its tip and orientation. The first hinge runs along k, square to
// the arm; the second is k turned by spider_angle within the flat spider. With both angles zero
// the three stretches add up to the position plus length times the arm's direction.
spider_joinery_t::pose_t spider_joinery_t::arm_pose(const spider_t& spider, const arm_t& arm) const
{
    const vec3& n = spider.normal;
    const vec3& a = arm.direction;
    const vec3 k = n.cross(a);
    const quill::Rotation q1 = quill::Rotation::from_angle_axis(arm.hinge1_angle, unit(k));
    const vec3 k2 = quill::Rotation::from_angle_axis(radians_of(*spider_angle), n) * k;
    const quill::Rotation q2 = quill::Rotation::from_angle_axis(arm.hinge2_angle, unit(k2));
    const vec3 p1 = spider.position + arm.hinge1_distance * a;
    const vec3 p2 = p1 + q1 * ((arm.hinge2_distance - arm.hinge1_distance) * a);
    // The first fold carries the second hinge with it, so the second rotation is applied first,
    // about its axis in the flat spider.
    const quill::Rotation r = q1 * q2;
    return {p2 + r * ((arm.length - arm.hinge2_distance) * a), r};
}

// Finds the two hinge angles that turn the spider's normal n to the wanted m. The first fold turns
// about k and cannot change the part of a vector along k, so the second hinge alone has to supply
// k . m; the first then swings the result into line within the plane of a and n.
void spider_joinery_t::aim_arm(const spider_t& spider, arm_t& arm, const vec3& m) const
{
    const vec3& n = spider.normal;
    const vec3& a = arm.direction;
    const vec3 k = n.cross(a);
    const vec3 k2 = quill::Rotation::from_angle_axis(radians_of(*spider_angle), n) * k;
    const vec3 n2 = quill::Rotation::from_angle_axis(kPi / 2, unit(k2)) * n;
    // g is the most the second hinge can tilt the normal along k, the sine of spider_angle. At 30
    // degrees g is 0.5, so a wanted u of 0.25 needs asin(0.5), a fold of 30 degrees.
    const double g = n2.dot(k), u = k.dot(m);
    if (std::fabs(u) < std::fabs(g)) {
        arm.hinge2_angle = std::asin(u / g);
    } else {
        // Out of reach, the hinge folds a quarter turn towards the goal. A spider_angle of zero
        // makes g vanish and also ends up here, which avoids dividing by it.
        const double sign = u * g;
        arm.hinge2_angle = sign > 0 ? kPi / 2 : sign < 0 ? -kPi / 2 : 0.0;
    }
    const vec3 n3 = quill::Rotation::from_angle_axis(arm.hinge2_angle, unit(k2)) * n;
    const double h1 = std::atan2(m.dot(a), m.dot(n)) - std::atan2(n3.dot(a), n3.dot(n));
    arm.hinge1_angle = std::max(-kPi / 2, std::min(kPi / 2, h1));
    // A normal the hinges cannot reach is only reported; the arm keeps the angles found.
    const double error = (arm_pose(spider, arm).orientation * n - m).length();
    if (error > 0.001)
        std::cout << "    angles " << arm.hinge1_angle << " " << arm.hinge2_angle << ", dot " << m.dot(n)
                  << ", error " << error << ", max/goal " << g << " " << u << std::endl;
}

// Aims every arm at its board's present normal and records where the tip lands. Halfedge numbers
// halve to the edge number that keys boards, while targets are stored per halfedge, one for each
// end of a board.
void spider_joinery_t::place_arms()
{
    for (const auto v : mesh->vertices()) {
        spider_t& spider = spiders[v.idx()];
        for (arm_t& arm : spider.arms) {
            aim_arm(spider, arm, boards.at(arm.halfedge / 2).normal);
            arm_targets[arm.halfedge] = arm_pose(spider, arm).tip;
        }
    }
}

// Needs the targets from place_arms. The partner halfedge differs in the last bit: 6 and 7 are the
// two ends of edge 3. The normals are left as they were, so compute solves them again straight
// after.
void spider_joinery_t::place_boards()
{
    for (auto& [edge, board] : boards) {
        const vec3 s = arm_targets.at(board.halfedge);
        const vec3 t = arm_targets.at(board.halfedge ^ 1);
        board.direction = unit(t - s);
        board.center = (s + t) / 2.0;
        board.length = (t - s).length();
    }
}

// The worst mismatch over all arms: the length of the difference between board normal and folded
// spider normal, near the angle in radians when small, and the tip's distance from the board's
// centre line.
std::pair<double, double> spider_joinery_t::spider_errors() const
{
    double direction = 0, target = 0;
    for (const auto& [v, spider] : spiders)
        for (const arm_t& arm : spider.arms) {
            const board_t& board = boards.at(arm.halfedge / 2);
            const pose_t pose = arm_pose(spider, arm);
            direction = std::max(direction, (board.normal - pose.orientation * spider.normal).length());
            target = std::max(target, (pose.tip - board.center).cross(board.direction).length());
        }
    return {direction, target};
}

// Appends to the spider's triangles, so it must run once per compute, after the last change to the
// hinge angles.
void spider_joinery_t::spider_triangles(spider_t& spider) const
{
    const double W = *spider_width;
    const vec3& p = spider.position;
    const vec3& n = spider.normal;
    for (const arm_t& arm : spider.arms) {
        const vec3& a = arm.direction;
        const vec3 k = n.cross(a);
        const vec3 s = (W / 2) * k;
        const double F = arm.hinge1_distance, G = arm.hinge2_distance;
        const quill::Rotation q1 = quill::Rotation::from_angle_axis(arm.hinge1_angle, unit(k));
        const pose_t pose = arm_pose(spider, arm);
        const vec3& T = pose.tip;
        const quill::Rotation& R = pose.orientation;
        spider.triangles.push_back({p + s, p - s, p - s + F * a});
        spider.triangles.push_back({p - s + F * a, p + s + F * a, p + s});
        // The step from the first hinge's middle to the second's, after the first fold.
        const vec3 r = q1 * ((G - F) * a);
        // With a positive spider_angle the two hinge lines meet at the +s edge and stand 2 (G - F)
        // apart at the -s edge, so the panel between them is a triangle.
        const triangle_t<3> hinge = *spider_angle > 0 ? triangle_t<3>{p - s + F * a, p - s + F * a + 2.0 * r, p + s + F * a}
                                                      : triangle_t<3>{p + s + F * a, p + s + F * a + 2.0 * r, p - s + F * a};
        spider.triangles.push_back(hinge);
        const vec3 X = hinge.p2, Y = hinge.p1;
        const vec3 s2 = R * s;
        spider.triangles.push_back({X, Y, T - s2});
        spider.triangles.push_back({T - s2, T + s2, X});
        // A 20-sided disc about the tip, in the plane of the folded end; a ratio of 2 on a width
        // of 0.5 gives a radius of 0.5, and a ratio of zero leaves the disc out.
        if (*spider_diameter_over_width != 0) {
            const double radius = *spider_diameter_over_width * W / 2;
            const vec3 U = R * (radius * a), V = R * (radius * k);
            for (int i = 0; i < 20; ++i) {
                const double t0 = (i - 1) * kPi / 10, t1 = i * kPi / 10;
                spider.triangles.push_back(
                    {T, T + std::cos(t0) * U + std::sin(t0) * V, T + std::cos(t1) * U + std::sin(t1) * V});
            }
        }
    }
}

void spider_joinery_t::compute()
{
    start_boards(*mesh, boards, vertex_order, vertex_rank);
    for (auto& [edge, board] : boards) {
        const auto h = quill::TriMesh::HalfedgeHandle(board.halfedge);
        board.center = (quill::to_vector(mesh->point(mesh->from_vertex_handle(h))) +
                        quill::to_vector(mesh->point(mesh->to_vertex_handle(h)))) /
                       2.0;
        // Emptied so that each end is cut by just the one plane pushed near the end of compute.
        board.start_planes.clear();
        board.end_planes.clear();
    }
    // The first place_arms needs normals to aim at, so they are solved before the passes begin.
    board_normals(*mesh, boards, *verbose);

    const double W = *spider_width;
    spiders.clear();
    arm_targets.clear();
    vertex_halfedges.clear();
    for (const auto v : mesh->vertices()) {
        spider_t& spider = spiders[v.idx()];
        spider.position = quill::to_vector(mesh->point(v));
        spider.normal = quill::to_vector(mesh->normal(v));
        const vec3& n = spider.normal;
        const vec3 e1 = unit(perpendicular(n)), e2 = n.cross(e1);
        const std::vector<int>& list = vertex_halfedges[v.idx()] = sorted_halfedges(*mesh, boards, v.idx());
        const int c = static_cast<int>(list.size());
        spider.arms.assign(c, arm_t());
        if (c == 0) continue;
        // Arms are spaced evenly whatever the angles of the edges, and the j-th arm goes to the
        // j-th halfedge in sorted order. Only the common turn phi0 is fitted.
        const double A = 2 * kPi / c;
        double sum_sin = 0, sum_cos = 0;
        for (int j = 0; j < c; ++j) {
            const vec3 d = quill::to_vector(mesh->point(mesh->to_vertex_handle(quill::TriMesh::HalfedgeHandle(list[j])))) -
                           spider.position;
            const double angle = std::atan2(e2.dot(d), e1.dot(d)) - j * A;
            sum_sin += std::sin(angle);
            sum_cos += std::cos(angle);
        }
        // Averaging sines and cosines copes with the wrap at a half turn: offsets of 179 and -179
        // degrees give 180, where a plain mean would give 0.
        const double phi0 = std::atan2(sum_sin, sum_cos);
        // The distance from the centre to a side of a regular polygon with c sides of length W;
        // four arms of width 1 give 0.5. Keeping the first hinge at least this far out puts it
        // beyond the corners where neighbouring arms meet.
        const double apothem = W / (2 * std::tan(A / 2));
        const double hinge1 = std::max(apothem, *spider_hinge_fraction * *spider_length);
        const double hinge2 = hinge1 + std::tan(radians_of(*spider_angle)) * W / 2;
        // The second hinge line ends at 2 hinge2 - hinge1 on its far edge, and the disc's radius
        // is added so that the disc stays clear of it. With W 1, hinge1 1, 45 degrees and a ratio
        // of 1, hinge2 is 1.5 and the tip at least 2.5 out.
        const double tip = std::max(2 * hinge2 - hinge1 + W * *spider_diameter_over_width / 2, *spider_length);
        for (int j = 0; j < c; ++j) {
            arm_t& arm = spider.arms[j];
            arm.halfedge = list[j];
            arm.direction = std::cos(j * A + phi0) * e1 + std::sin(j * A + phi0) * e2;
            arm.length = tip;
            arm.hinge1_distance = hinge1;
            arm.hinge2_distance = hinge2;
        }
    }

    std::cout << "adjusting spiders" << std::endl;
    // Runs at most 30 passes, and reaching that limit is not an error. The second measurement uses
    // arms still aimed at the previous normals, so it tells how far the boards have moved away
    // from them.
    for (int pass = 0; pass < 30; ++pass) {
        place_arms();
        std::pair<double, double> errors = spider_errors();
        std::cout << "  spiders: direction error " << errors.first << ", target error " << errors.second << std::endl;
        place_boards();
        normals_from_vertices(*mesh, boards);
        errors = spider_errors();
        std::cout << "  boards:  direction error " << errors.first << std::endl;
        if (errors.first < 1e-4) break;
    }

    const double H = *board_height;
    for (auto& [edge, board] : boards) {
        // Up to here the centre line ran through the arm tips. Half the height along the normal
        // brings a face of the board there instead, so this must wait until the passes are over.
        board.center += (*spider_outside ? -H / 2 : H / 2) * board.normal;
        // Adds one disc diameter, half of it at each end, so that the board reaches past the tips
        // to the discs' rims.
        board.length += *spider_diameter_over_width * W;
        board.start_planes.push_back({board.center - (board.length / 2) * board.direction, -board.direction});
        board.end_planes.push_back({board.center + (board.length / 2) * board.direction, board.direction});
        // The solid is built from the centre, length and end planes, so it comes after all three
        // are final.
        board_solid(board, *board_width, *board_height, *board_shrink);
    }
    for (auto& [v, spider] : spiders) spider_triangles(spider);
    board_order = order_boards(*mesh, boards, vertex_rank);
}

int spider_joinery_t::edge_count() const
{
    return static_cast<int>(boards.size());
}

int spider_joinery_t::vertex_count() const
{
    return boards_vertex_count(*mesh);
}

double spider_joinery_t::total_length() const
{
    return boards_total_length(boards);
}

boost::unordered_set<int> spider_joinery_t::swept(const vec3& direction, int count) const
{
    return boards_swept(*mesh, direction, count);
}

}  // namespace edge_joinery
}  // namespace quillfab
