/*
 * Grows planar regions out of single triangles by repeatedly merging the neighbouring pair at the
 * front of a priority queue. Each candidate is queued with its combined fit and error already
 * worked out from a table of corners. A merge creates a new region, empties the two old ones and
 * queues the new region against its neighbours; an empty face list is what marks older candidates
 * as stale. The map from triangle to region is kept current throughout, because the neighbour
 * search reads it.
 */
#include "fab/plate/cluster_planes.h"

#include <algorithm>
#include <cmath>
#include <cfloat>
#include <queue>
#include <unordered_set>

#include "fab/basics/bounding_box.h"
#include "fab/basics/triangle.h"
#include "quill/TriMesh.h"
#include "quill/Debug.h"

namespace quillfab {

namespace {

// The corners follow the halfedges around face f, each being the start vertex of one halfedge.
triangle_t<3> triangle_of(const quill::TriMesh& mesh, int f)
{
    triangle_t<3> t;
    auto h = mesh.halfedge_handle(OpenMesh::FaceHandle(f));
    t.p0 = mesh.X()[mesh.from_vertex_handle(h).idx()];
    h = mesh.next_halfedge_handle(h);
    t.p1 = mesh.X()[mesh.from_vertex_handle(h).idx()];
    h = mesh.next_halfedge_handle(h);
    t.p2 = mesh.X()[mesh.from_vertex_handle(h).idx()];
    return t;
}

/// The corners of every triangle, read once: the candidates measure them
/// over and over.
using corner_table = std::vector<triangle_t<3>>;

// The distance of a corner p is |n.p - d|: for a normal (0,0,2) and x0 = (0,0,3), n becomes
// (0,0,1) and d is 3, so a corner at z = 3.5 is off by 0.5.
double table_error(const cluster_t& cluster, const corner_table& corners, const plane_t& plane)
{
    // plane_t::distance divides by |n| for every point; the fitted normal is
    // divided out once instead.
    const double len = plane.n.length();
    const quill::Vector<double, 3> n = plane.n / len;
    const double d = n.dot(plane.x0);
    double e = 0;
    for (int f : cluster.faces) {
        const triangle_t<3>& t = corners[f];
        e = std::max({e, std::fabs(n.dot(t.p0) - d), std::fabs(n.dot(t.p1) - d), std::fabs(n.dot(t.p2) - d)});
    }
    return e;
}

/// A candidate merge of two neighbouring regions.
struct cluster_neighbor_t
{
    cluster_neighbor_t(const corner_table& corners, std::shared_ptr<cluster_t> a_, std::shared_ptr<cluster_t> b_,
                       double floor)
        : a(std::move(a_)), b(std::move(b_))
    {
        // Adding the two sets of sums gives the joint fit without going back to the triangles; the
        // corners are needed just for the error below.
        fit = a->fit + b->fit;
        double r = 0;
        plane = fit.fit(&r);
        error = std::max(table_error(*b, corners, plane), table_error(*a, corners, plane));
        // A fit with r under 10 sorts behind the others but may still merge when its error is
        // within tolerance. Raising small errors to floor makes them equal, which lets count
        // decide between them.
        priority = r < 10 ? DBL_MAX : std::max(floor, error);
        count = static_cast<int>(a->faces.size() + b->faces.size());
    }

    std::shared_ptr<cluster_t> a, b;
    plane_fit_t fit;
    plane_t plane;
    double error = 0;
    double priority = 0;
    int count = 0;
};

// std::priority_queue keeps its greatest element on top, so "greater" here means "merge later":
// the top is the lowest priority, then the smallest count.
struct later
{
    bool operator()(const cluster_neighbor_t& x, const cluster_neighbor_t& y) const
    {
        if (x.priority != y.priority) return x.priority > y.priority;
        return x.count > y.count;
    }
};

}  // namespace

double cluster_error(const cluster_t& cluster, const quill::TriMesh& mesh, const plane_t& plane)
{
    double e = 0;
    for (int f : cluster.faces) {
        const triangle_t<3> t = triangle_of(mesh, f);
        e = std::max({e, plane.distance(t.p0), plane.distance(t.p1), plane.distance(t.p2)});
    }
    return e;
}

void cluster_tolerances(const quill::TriMesh& mesh, double tolerance, bool absolute, double* absolute_tolerance,
                        double* floor)
{
    // A relative tolerance of 0.01 on a mesh whose longest side is 200 becomes 2, and the floor
    // 0.02.
    if (!absolute) {
        const box_t<3> b = bounding_box(mesh);
        double side = 0;
        for (int i = 0; i < 3; ++i) side = std::max(side, b.max[i] - b.min[i]);
        tolerance *= side;
    }
    *absolute_tolerance = tolerance;
    *floor = tolerance / 100;
}

cluster_map_t cluster_planes(const quill::TriMesh& mesh, double tolerance, bool absolute)
{
    double floor = 0;
    cluster_tolerances(mesh, tolerance, absolute, &tolerance, &floor);
    cluster_map_t clusters;
    corner_table corners(mesh.n_faces());
    for (auto f : mesh.faces()) corners[f.idx()] = triangle_of(mesh, f.idx());
    for (auto f : mesh.faces()) {
        auto c = std::make_shared<cluster_t>();
        c->fit = plane_fit_t(corners[f.idx()]);
        c->plane = c->fit.fit();
        c->faces.push_back(f.idx());
        clusters[f.idx()] = c;
    }
    // Marked once, from pairs of single triangles. An edge whose two triangles alone exceed the
    // tolerance proposes no merge later, though its regions can still meet through another edge.
    std::vector<char> mergeable(mesh.n_edges(), 0);
    auto side = [&](OpenMesh::EdgeHandle e, int i) { return mesh.face_handle(mesh.halfedge_handle(e, i)); };
    for (auto e : mesh.edges()) {
        const auto f0 = side(e, 0), f1 = side(e, 1);
        if (!f0.is_valid() || !f1.is_valid()) continue;
        cluster_neighbor_t c(corners, clusters[f0.idx()], clusters[f1.idx()], floor);
        if (c.error <= tolerance) mergeable[e.idx()] = 1;
    }
    std::priority_queue<cluster_neighbor_t, std::vector<cluster_neighbor_t>, later> queue;
    for (auto e : mesh.edges()) {
        const auto f0 = side(e, 0), f1 = side(e, 1);
        if (!f0.is_valid() || !f1.is_valid()) continue;
        queue.emplace(corners, clusters[f0.idx()], clusters[f1.idx()], floor);
    }
    while (!queue.empty()) {
        const cluster_neighbor_t c = queue.top();
        queue.pop();
        // This skips rather than stops, since candidates pushed back to DBL_MAX may follow with an
        // acceptable error. An empty side was absorbed after the candidate was queued.
        if (c.error > tolerance || c.a->faces.empty() || c.b->faces.empty()) continue;
        auto n = std::make_shared<cluster_t>();
        n->fit = c.fit;
        n->plane = c.plane;
        const bool a_first = c.a->faces.size() >= c.b->faces.size();
        const cluster_t& first = a_first ? *c.a : *c.b;
        const cluster_t& second = a_first ? *c.b : *c.a;
        // Both lists must be copied before the clears below, as first and second refer to the same
        // two regions.
        n->faces = first.faces;
        n->faces.insert(n->faces.end(), second.faces.begin(), second.faces.end());
        c.a->faces.clear();
        c.b->faces.clear();
        // Repointing the map first makes edges inside the new region lead back to n, so the search
        // below passes over them.
        for (int g : n->faces) clusters[g] = n;
        std::unordered_set<const cluster_t*> seen;
        for (int g : n->faces) {
            const auto h0 = mesh.halfedge_handle(OpenMesh::FaceHandle(g));
            auto h = h0;
            do {
                const auto e = mesh.edge_handle(h);
                if (mergeable[e.idx()]) {
                    const auto other = mesh.face_handle(mesh.opposite_halfedge_handle(h));
                    auto it = clusters.find(other.idx());
                    QUILL_ASSERT("quillfab::cluster_planes", it != clusters.end());
                    const std::shared_ptr<cluster_t>& u = it->second;
                    // Two regions often share several edges; seen queues each neighbour once per
                    // merge.
                    if (u != n && seen.insert(u.get()).second) {
                        queue.emplace(corners, n, u, floor);
                    }
                }
                h = mesh.next_halfedge_handle(h);
            } while (h != h0);
        }
    }
    return clusters;
}

std::string source_faces(const quill::TriMesh& mesh, const cluster_map_t& clusters, int face)
{
    std::vector<int> list;
    const auto it = clusters.find(face);
    if (it != clusters.end()) list = it->second->faces;
    (void)mesh;
    // Sorts a copy, leaving the region's own merge order untouched.
    std::sort(list.begin(), list.end());
    std::string out;
    for (int f : list) out += std::to_string(f) + ";";
    return out;
}

}  // namespace quillfab
