// Snapping the face planes of a polymesh: nearly orthogonal neighbours made
// orthogonal, nearly coplanar faces given one plane, nearly axis-aligned
// normals turned onto the axis. Vertices follow the planes, so every snap
// ends with the vertex cache empty.

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>

#include "fab/basics/plane_fit.h"
#include "fab/mesh/union_find.h"
#include "fab/plate/least_squares.h"
#include "fab/plate/polymesh.h"
#include "fab/polygon/polygon.h"

namespace quillfab {

namespace {

using vec3 = polymesh_t::vec3;

std::ostream& write3(std::ostream& os, const vec3& v)
{
    return os << "[" << v[0] << "," << v[1] << "," << v[2] << "]";
}

double longest_side(const box_t<3>& b)
{
    double s = 0;
    for (int i = 0; i < 3; ++i) s = std::max(s, b.max[i] - b.min[i]);
    return s;
}

/// What snapping to orthogonal faces works on: the nearly orthogonal edges,
/// the groups of faces that stay parallel, the neighbouring groups, one
/// direction per group that is not a leaf (a group with one neighbour), and
/// the neighbouring pairs of those directions.
struct orthogonal_snap_t
{
    std::vector<pm_edge_t*> orthogonal;  ///< one halfedge of each nearly orthogonal edge
    pm_edge_set orthogonal_set;          ///< both halfedges of each
    pm_face_set mobile;                  ///< the faces along them
    union_find_t groups;
    std::vector<std::pair<int, int>> neighbor_list;  ///< pairs of neighbouring groups, first seen first
    std::unordered_map<int, int> neighbor_count;     ///< by group
    std::unordered_map<int, int> slot;               ///< a group's direction, by group
    std::vector<vec3> directions;
    std::vector<std::pair<int, int>> pruned;  ///< neighbouring pairs of directions
};

/// The edges whose faces' normals meet at a cosine of at most the
/// tolerance, their faces, and the worst cosine among them (and the least
/// among the others: infinity for none).
void find_near_orthogonal_edges(const pm_edge_set& edges, double orthogonal_tolerance,
                                orthogonal_snap_t& snap, double& initial_error, double& skipped)
{
    for (pm_edge_t* e : edges) {
        if (e->id >= e->reverse->id) continue;
        const double f = std::abs(e->face->plane.n.dot(e->reverse->face->plane.n));
        if (f <= orthogonal_tolerance) {
            snap.orthogonal.push_back(e);
            snap.orthogonal_set.insert(e);
            snap.orthogonal_set.insert(e->reverse);
            snap.mobile.insert(e->face);
            snap.mobile.insert(e->reverse->face);
            initial_error = std::max(initial_error, f);
        } else {
            skipped = std::min(skipped, f);
        }
    }
}

/// Groups the faces that must stay parallel: the two sides of a strip
/// across a face with nearly orthogonal edges on both sides, and faces whose
/// normals are within the parallel tolerance.
void group_parallel_faces(const pm_edge_set& edges, const pm_face_set& faces,
                          double parallel_tolerance, orthogonal_snap_t& snap)
{
    if (!snap.orthogonal_set.empty()) {
        for (pm_edge_t* r : edges) {
            pm_edge_t* s = r->next->reverse;
            pm_edge_t* p3 = r->reverse->prev->reverse;
            pm_edge_t* p4 = r->prev->reverse;
            pm_edge_t* t = r->reverse->next->reverse;
            if (s->face != p3->face || t->face != p4->face) continue;
            if (snap.orthogonal_set.count(s) && snap.orthogonal_set.count(p3) && snap.orthogonal_set.count(p4) &&
                snap.orthogonal_set.count(t))
                snap.groups.merge(s->face->id, p4->face->id);
        }
    }
    std::vector<pm_face_t*> by_id(faces.begin(), faces.end());
    std::sort(by_id.begin(), by_id.end(), [](const pm_face_t* a, const pm_face_t* b) { return a->id < b->id; });
    for (std::size_t i = 0; i < by_id.size(); ++i)
        for (std::size_t j = i + 1; j < by_id.size(); ++j)
            if (by_id[i]->plane.n.cross(by_id[j]->plane.n).squared_length() < parallel_tolerance * parallel_tolerance)
                snap.groups.merge(by_id[i]->id, by_id[j]->id);
}

/// The pairs of groups that meet at a nearly orthogonal edge, and how many
/// neighbours each group has.
void find_neighbor_groups(orthogonal_snap_t& snap)
{
    std::set<std::pair<int, int>> neighbors;
    for (pm_edge_t* e : snap.orthogonal) {
        int a = snap.groups.find(e->face->id), b = snap.groups.find(e->reverse->face->id);
        if (a > b) std::swap(a, b);
        if (neighbors.insert(std::make_pair(a, b)).second) {
            snap.neighbor_list.push_back(std::make_pair(a, b));
            ++snap.neighbor_count[a];
            ++snap.neighbor_count[b];
        }
    }
}

/// One direction for each group that is not a leaf, the mean of its faces'
/// normals turned to agree; returns the number of mobile groups and of leaf
/// faces.
std::pair<std::size_t, int> start_directions(orthogonal_snap_t& snap)
{
    std::set<int> mobile_groups;
    int leaves = 0;
    for (pm_face_t* f : snap.mobile) {
        const int g = snap.groups.find(f->id);
        mobile_groups.insert(g);
        if (snap.neighbor_count[g] == 1) {
            ++leaves;
            continue;
        }
        auto it = snap.slot.find(g);
        if (it == snap.slot.end()) {
            it = snap.slot.emplace(g, static_cast<int>(snap.directions.size())).first;
            snap.directions.push_back(vec3(0, 0, 0));
        }
        vec3& d = snap.directions[it->second];
        d += d.dot(f->plane.n) < 0 ? -f->plane.n : f->plane.n;
    }
    for (vec3& d : snap.directions) d = d.unit_vector();
    for (const auto& p : snap.neighbor_list) {
        const auto a = snap.slot.find(p.first), b = snap.slot.find(p.second);
        if (a != snap.slot.end() && b != snap.slot.end()) snap.pruned.push_back(std::make_pair(a->second, b->second));
    }
    return {mobile_groups.size(), leaves};
}

/// Every face of a group with a direction takes it; leaf faces are then
/// turned square to the face across each orthogonal edge. Returns the worst
/// cosine left at an orthogonal edge.
double apply_directions(orthogonal_snap_t& snap)
{
    for (pm_face_t* f : snap.mobile) {
        const auto it = snap.slot.find(snap.groups.find(f->id));
        if (it == snap.slot.end()) continue;
        const vec3& d = snap.directions[it->second];
        f->plane.n = d.dot(f->plane.n) > 0 ? d : -d;
    }
    double error = 0;
    for (pm_edge_t* e : snap.orthogonal) {
        pm_face_t* f0 = e->face;
        pm_face_t* f1 = e->reverse->face;
        pm_face_t* leaf = snap.neighbor_count[snap.groups.find(f0->id)] == 1   ? f0
                          : snap.neighbor_count[snap.groups.find(f1->id)] == 1 ? f1
                                                                               : nullptr;
        if (leaf) {
            const vec3 m = (leaf == f0 ? f1 : f0)->plane.n;
            const vec3 n = leaf->plane.n;
            leaf->plane.n = (n - m * n.dot(m)).unit_vector();
        }
    }
    for (pm_edge_t* e : snap.orthogonal)
        error = std::max(error, std::abs(e->face->plane.n.dot(e->reverse->face->plane.n)));
    return error;
}

/// One linearised step: the least change of each direction in its tangent
/// plane (least squares of least norm) that makes neighbouring directions
/// orthogonal to first order. The directions take it unless its norm is over
/// 0.1; returns the norm.
double step_directions(orthogonal_snap_t& snap)
{
    std::vector<vec3>& directions = snap.directions;
    const std::vector<std::pair<int, int>>& pruned = snap.pruned;
    const int cols = 2 * static_cast<int>(directions.size());
    std::vector<vec3> t1(directions.size()), t2(directions.size());
    for (std::size_t k = 0; k < directions.size(); ++k) {
        t1[k] = perpendicular(directions[k]).unit_vector();
        t2[k] = directions[k].cross(t1[k]);
    }
    std::vector<double> a(pruned.size() * cols, 0.0), b(pruned.size());
    for (std::size_t r = 0; r < pruned.size(); ++r) {
        const int k = pruned[r].first, l = pruned[r].second;
        double* row = &a[r * cols];
        row[2 * k] += t1[k].dot(directions[l]);
        row[2 * k + 1] += t2[k].dot(directions[l]);
        row[2 * l] += t1[l].dot(directions[k]);
        row[2 * l + 1] += t2[l].dot(directions[k]);
        b[r] = -directions[k].dot(directions[l]);
    }
    const std::vector<double> x = min_norm_least_squares(a, static_cast<int>(pruned.size()), cols, b, 1e-4);
    double norm = 0;
    for (double v : x) norm += v * v;
    norm = std::sqrt(norm);
    std::cout << "  normal delta norm = " << norm << std::endl;
    if (norm > 0.1) return norm;
    for (std::size_t k = 0; k < directions.size(); ++k)
        directions[k] = (directions[k] + t1[k] * x[2 * k] + t2[k] * x[2 * k + 1]).unit_vector();
    return norm;
}

}  // namespace

bool polymesh_t::snap_to_orthogonal(double orthogonal_tolerance, double parallel_tolerance, double done_tolerance,
                                    int iterations)
{
    points.clear();
    double initial_error = 0, skipped = std::numeric_limits<double>::infinity();
    orthogonal_snap_t snap;
    find_near_orthogonal_edges(edges, orthogonal_tolerance, snap, initial_error, skipped);
    std::cout << "snapping to orthogonal faces:\n";
    std::cout << "  " << snap.orthogonal.size() << " out of " << edges.size() / 2 << " edges are nearly orthogonal"
              << std::endl;
    std::cout << "  initial error = " << initial_error << std::endl;
    if (std::isfinite(skipped)) std::cout << "  skipped error = " << skipped << std::endl;

    group_parallel_faces(edges, faces, parallel_tolerance, snap);
    find_neighbor_groups(snap);
    const std::pair<std::size_t, int> counts = start_directions(snap);
    std::cout << "  faces " << faces.size() << ", mobile faces " << snap.mobile.size() << ", groups "
              << counts.first << ", leaves " << counts.second << std::endl;
    std::cout << "  unique neighbors " << snap.neighbor_list.size() << ", pruned neighbors " << snap.pruned.size()
              << std::endl;

    if (iterations > 0 && (snap.pruned.empty() || snap.directions.empty())) {
        // Nothing to solve: the groups that have a direction keep it and only
        // the leaves are turned.
        const double error = apply_directions(snap);
        std::cout << "  nothing to solve" << std::endl;
        std::cout << "  iteration 0 error = " << error << std::endl;
        return error <= done_tolerance;
    }
    for (int i = 0; i < iterations; ++i) {
        if (step_directions(snap) > 0.1) return false;
        const double error = apply_directions(snap);
        std::cout << "  iteration " << i << " error = " << error << std::endl;
        if (i > 0 && error <= done_tolerance) return true;
    }
    return false;
}

void polymesh_t::find_coplanar_groups(double distance_tolerance, double normal_tolerance, union_find_t& groups,
                                      double& skipped) const
{
    const double m = distance_tolerance * longest_side(box());
    skipped = 1e10;
    for (pm_face_t* i : faces) {
        const auto loops = face_points(i);
        for (pm_face_t* j : faces) {
            if (groups.find(i->id) == groups.find(j->id)) continue;
            if (i->plane.n.cross(j->plane.n).squared_length() > normal_tolerance * normal_tolerance) continue;
            double e = 0;
            for (const auto& loop : loops)
                for (const vec3& p : loop) e = std::max(e, j->plane.distance(p));
            if (e <= m)
                groups.merge(i->id, j->id);
            else
                skipped = std::min(skipped, e);
        }
    }
}

void polymesh_t::snap_to_coplanar(bool change_normals, double distance_tolerance, double normal_tolerance)
{
    const double scale = longest_side(box());
    union_find_t groups;
    double skipped = 0;
    find_coplanar_groups(distance_tolerance, normal_tolerance, groups, skipped);
    std::unordered_map<int, pm_face_t*> face_of;
    for (pm_face_t* f : faces) face_of[f->id] = f;
    double error_before = 0;
    if (change_normals) {
        std::unordered_map<int, plane_fit_t> fits;
        for (pm_face_t* f : faces) {
            plane_fit_t& fit = fits[groups.find(f->id)];
            for (const auto& tri : triangulate_face(f, false)) fit += plane_fit_t(tri);
        }
        std::map<int, plane_t> planes;
        for (pm_face_t* f : faces) {
            const int g = groups.find(f->id);
            if (!planes.count(g)) planes[g] = fits[g].fit();
        }
        for (pm_face_t* f : faces) {
            const plane_t& p = planes[groups.find(f->id)];
            for (const auto& loop : face_points(f))
                for (const vec3& x : loop) error_before = std::max(error_before, p.distance(x));
        }
        for (pm_face_t* f : faces) {
            const plane_t& p = planes[groups.find(f->id)];
            f->plane.x0 = p.x0;
            f->plane.n = p.n.dot(f->plane.n) > 0 ? p.n : -p.n;
        }
    } else {
        std::unordered_map<int, double> area;
        std::unordered_map<int, vec3> sum;
        for (pm_face_t* f : faces) {
            const pm_frame_t frame = face_frame(f);
            const polygon_set_t polys = faces_to_polygons(f, frame, false);
            const double a = poly_area(polys);
            const auto c = polygon_centroid(polys);
            const vec3 n = f->plane.n;
            const vec3 centroid = n * n.dot(f->plane.x0) + frame.u * c[0] + frame.v * c[1];
            const int g = groups.find(f->id);
            area[g] += a;
            sum[g] += centroid * a;
        }
        std::vector<std::pair<pm_face_t*, vec3>> moves;
        for (pm_face_t* f : faces) {
            const int g = groups.find(f->id);
            const vec3 p = sum[g] / area[g];
            error_before = std::max(error_before, f->plane.distance(p));
            moves.push_back(std::make_pair(f, p));
        }
        for (const auto& m : moves) m.first->plane.x0 = m.second;
    }
    std::cout << "snap_to_coplanar:\n";
    std::cout << "  change normals = " << (change_normals ? 1 : 0) << std::endl;
    std::cout << "  skipped error = " << skipped << ", error/scale = " << skipped / scale << std::endl;
    std::cout << "  error before = " << error_before << ", error/scale = " << error_before / scale << std::endl;
    if (!change_normals) {
        pm_face_t* worst = nullptr;
        double w = 0;
        for (pm_face_t* f : faces) {
            const double d = (f->plane.n - face_of[groups.find(f->id)]->plane.n).squared_length();
            if (!worst || d > w) {
                worst = f;
                w = d;
            }
        }
        std::cout << "  normal error = " << std::sqrt(w) << std::endl;
        if (worst && w > 1e-24) {
            std::cout << "    worst face normal ";
            write3(std::cout, worst->plane.n) << std::endl;
            for (pm_edge_t* entry : worst->loops) {
                pm_edge_t* e = entry;
                do {
                    const vec3 m = e->reverse->face->plane.n;
                    std::cout << "    neighbor normal ";
                    write3(std::cout, m) << ", dot " << worst->plane.n.dot(m) << std::endl;
                    e = e->next;
                } while (e != entry);
            }
            double worst_dot = 0;
            for (pm_edge_t* e : edges)
                worst_dot = std::max(worst_dot, std::abs(e->face->plane.n.dot(e->reverse->face->plane.n)));
            std::cout << "    worst dot = " << worst_dot << std::endl;
        }
    }
    points.clear();
    double error_after = 0, self_error = 0;
    for (pm_face_t* f : faces) {
        const pm_face_t* rep = face_of[groups.find(f->id)];
        for (const auto& loop : face_points(f))
            for (const vec3& p : loop) {
                error_after = std::max(error_after, rep->plane.distance(p));
                self_error = std::max(self_error, f->plane.distance(p));
            }
    }
    std::cout << "  error after = " << error_after << ", error/scale = " << error_after / scale << std::endl;
    std::cout << "  self error = " << self_error << ", error/scale = " << self_error / scale << std::endl;
}

void polymesh_t::snap_to_axis_aligned(double tolerance)
{
    double error_before = 0, skipped = std::numeric_limits<double>::infinity();
    for (pm_face_t* f : faces) {
        const vec3 n = f->plane.n;
        const double ax = std::abs(n[0]), ay = std::abs(n[1]), az = std::abs(n[2]);
        int k;
        if (ax >= az)
            k = ax >= ay ? 0 : 1;
        else
            k = az <= ay ? 1 : 2;
        vec3 a(0, 0, 0);
        a[k] = n[k] > 0 ? 1 : n[k] < 0 ? -1 : 0;
        const double r = (a - n).length();
        if (r <= tolerance) {
            f->plane.n = a;
            error_before = std::max(error_before, r);
        } else {
            skipped = std::min(skipped, r);
        }
    }
    std::cout << "snap_to_axis_aligned:\n";
    std::cout << "  error before = " << error_before << std::endl;
    if (std::isfinite(skipped))
        std::cout << "  skipped error = " << skipped << std::endl;
    else
        std::cout << "  nothing skipped" << std::endl;
    points.clear();
}

}  // namespace quillfab
