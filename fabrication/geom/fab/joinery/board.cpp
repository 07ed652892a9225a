/*
 * Fits a normal to every board and shapes the boards into solids. Normals are found by
 * alternation: boards take theirs from the vertices at their ends, then vertices turn towards
 * their boards, with the mesh holding one set and the board map the other. Halfedge index / 2 is
 * the key that joins the two. Solids come from convex_solid and need the final normals, as do the
 * halfedge orders around a vertex.
 */
#include "fab/joinery/board.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <tuple>
#include <utility>

#include "fab/joinery/convex_solid.h"
#include "fab/joinery/sphere_search.h"
#include "quill/OVec.h"
#include "quill/TriMesh.h"

namespace quillfab {
namespace edge_joinery {

namespace {

vec3 point_of(const quill::TriMesh& mesh, quill::TriMesh::VertexHandle v)
{
    return quill::to_vector(mesh.point(v));
}

vec3 normal_of(const quill::TriMesh& mesh, quill::TriMesh::VertexHandle v)
{
    return quill::to_vector(mesh.normal(v));
}

// The vertex normal as the unit sum of the unit normals of the faces around
// it, whatever OpenMesh's own update would weigh.
void recompute_normals(quill::TriMesh& mesh)
{
    // OpenMesh counts requests for a property, so it is asked for only when absent.
    if (!mesh.has_face_normals()) mesh.request_face_normals();
    if (!mesh.has_vertex_normals()) mesh.request_vertex_normals();
    // Face normals must be current before the sums below read them.
    mesh.update_face_normals();
    for (const auto v : mesh.vertices()) {
        vec3 sum;
        for (auto f = mesh.cvf_iter(v); f.is_valid(); ++f) sum += quill::to_vector(mesh.normal(*f));
        const double length = sum.length();
        // A vertex without faces, or whose face normals cancel, keeps a zero normal instead of
        // NaN.
        mesh.set_normal(v, quill::to_ovec(length != 0 ? sum / length : sum));
    }
}

}  // namespace

void normals_from_vertices(const quill::TriMesh& mesh, board_map& boards)
{
    for (auto& [edge, board] : boards) {
        const auto h = quill::TriMesh::HalfedgeHandle(board.halfedge);
        const vec3 n0 = normal_of(mesh, mesh.from_vertex_handle(h));
        const vec3 n1 = normal_of(mesh, mesh.to_vertex_handle(h));
        const vec3& d = board.direction;
        // Only the parts of the vertex normals across the board matter, because the board's normal
        // must stay perpendicular to its direction.
        const vec3 m0 = n0 - d * d.dot(n0), m1 = n1 - d * d.dot(n1);
        const double l0 = m0.length(), l1 = m1.length();
        const vec3 u0 = unit(m0), u1 = unit(m1);
        const double c = u0.dot(u1);
        const vec3 across = u0.cross(d);
        const double s = u1.dot(across);
        // Flipped where needed so that t leans from u0 towards u1, and theta and phi both count
        // from u0.
        const vec3 t = s >= 0 ? across : -across;
        const double phi = std::atan2(std::fabs(s), c);
        // Solves l0 * cos(theta) = l1 * (c * cos(theta) + |s| * sin(theta)), the equal dot
        // products. Equal lengths 90 degrees apart give 45 degrees; l0 = 0.5, l1 = 1 at 60 degrees
        // gives 0, which is u0 itself. Where u0 and u1 coincide, phi is 0 and one of the clamps
        // applies.
        const double theta = std::atan2(l0 - l1 * c, l1 * std::fabs(s));
        if (theta <= 0)
            board.normal = u0;
        else if (theta >= phi)
            board.normal = u1;
        else
            board.normal = std::cos(theta) * u0 + std::sin(theta) * t;
    }
}

double vertices_from_normals(quill::TriMesh& mesh, const board_map& boards)
{
    double worst = 2.0;
    std::vector<vec3> normals;
    for (const auto v : mesh.vertices()) {
        normals.clear();
        for (auto h = mesh.cvoh_iter(v); h.is_valid(); ++h) {
            const auto found = boards.find(h->idx() / 2);
            if (found != boards.end()) normals.push_back(found->second.normal);
        }
        const auto objective = [&normals](const vec3& c) {
            // A vertex without boards keeps this huge value, which can't lower the worst
            // agreement.
            double m = 1e10;
            for (const vec3& n : normals) m = std::min(m, c.dot(n));
            return m;
        };
        vec3 n = normal_of(mesh, v);
        // The search starts from the current normal, so later rounds refine the earlier result.
        const double value = sphere_pattern_search(objective, n, 0.001);
        mesh.set_normal(v, quill::to_ovec(n));
        worst = std::min(worst, value);
    }
    return worst;
}

double worst_dot(const quill::TriMesh& mesh, const board_map& boards)
{
    double worst = 2.0;
    // Visiting both halfedges of an edge tests its board against the vertices at both ends.
    for (const auto h : mesh.halfedges()) {
        const auto found = boards.find(h.idx() / 2);
        if (found == boards.end()) continue;
        worst = std::min(worst, normal_of(mesh, mesh.from_vertex_handle(h)).dot(found->second.normal));
    }
    return worst;
}

void board_normals(quill::TriMesh& mesh, board_map& boards, bool verbose)
{
    recompute_normals(mesh);
    normals_from_vertices(mesh, boards);
    if (verbose) std::cout << "worst dot product = " << worst_dot(mesh, boards) << std::endl;
    double a = vertices_from_normals(mesh, boards);
    if (verbose) std::cout << "  " << a << std::endl;
    // A round ends with the vertex step, so on return the vertex normals are fitted to the stored
    // board normals. Agreements of 0.912 and then 0.918 end the loop.
    for (int round = 0; round < 30; ++round) {
        normals_from_vertices(mesh, boards);
        if (verbose) std::cout << "  " << worst_dot(mesh, boards) << std::endl;
        const double b = vertices_from_normals(mesh, boards);
        if (verbose) std::cout << "  " << b << std::endl;
        if (std::fabs(b - a) < 0.01) break;
        a = b;
    }
}

std::vector<int> sorted_halfedges(const quill::TriMesh& mesh, const board_map& boards, int v)
{
    const auto vh = quill::TriMesh::VertexHandle(v);
    const vec3 n = normal_of(mesh, vh);
    // The zero angle is an arbitrary direction across n, so only the cyclic order has meaning.
    const vec3 e1 = unit(perpendicular(n));
    const vec3 e2 = n.cross(e1);
    std::vector<std::pair<double, int>> around;
    const auto first = mesh.halfedge_handle(vh);
    if (first.is_valid()) {
        auto h = first;
        do {
            const board_t& board = boards.at(h.idx() / 2);
            // The stored direction belongs to board.halfedge; from the other end it is reversed to
            // point away from v.
            const vec3 d = h.idx() == board.halfedge ? board.direction : -board.direction;
            around.emplace_back(std::atan2(d.dot(e2), d.dot(e1)), h.idx());
            // The opposite halfedge comes back to v and its successor leaves again, which steps
            // round the vertex. The size limit ends the walk if the links never return to the
            // first.
            h = mesh.next_halfedge_handle(mesh.opposite_halfedge_handle(h));
        } while (h != first && around.size() <= mesh.n_halfedges());
    }
    std::sort(around.begin(), around.end());
    std::vector<int> result;
    result.reserve(around.size());
    for (const auto& entry : around) result.push_back(entry.second);
    return result;
}

void board_solid(board_t& board, double width, double height, double shrink)
{
    const vec3& d = board.direction;
    const vec3& n = board.normal;
    const vec3& c = board.center;
    // Completes the cross-section's axes; the four planes below face outward, as convex_solid
    // expects.
    const vec3 s = n.cross(d);
    std::vector<plane_t> planes = {
        {c + (height / 2) * n, n},
        {c - (height / 2) * n, -n},
        {c + (width / 2) * s, s},
        {c - (width / 2) * s, -s},
    };
    // Cut normals point outward, so subtracting shrink * n moves a cut into the board. Without
    // cuts the four side planes have no common corner and the solid is empty.
    for (const plane_t& p : board.start_planes) planes.push_back({p.x0 - shrink * p.n, p.n});
    for (const plane_t& p : board.end_planes) planes.push_back({p.x0 - shrink * p.n, p.n});
    board.solid = convex_solid(planes);
}

std::vector<board_t*> order_boards(const quill::TriMesh& mesh, board_map& boards, const std::vector<int>& vertex_rank)
{
    std::vector<std::tuple<int, int, int, board_t*>> keyed;
    keyed.reserve(boards.size());
    for (auto& [edge, board] : boards) {
        const auto h = quill::TriMesh::HalfedgeHandle(board.halfedge);
        // The edge index settles equal ranks, so the order doesn't depend on the hash map's
        // iteration. The pointers lead into boards and last as long as its entries.
        keyed.emplace_back(vertex_rank[mesh.from_vertex_handle(h).idx()], vertex_rank[mesh.to_vertex_handle(h).idx()],
                           edge, &board);
    }
    std::sort(keyed.begin(), keyed.end(),
              [](const auto& a, const auto& b) { return std::tie(std::get<0>(a), std::get<1>(a), std::get<2>(a)) <
                                                        std::tie(std::get<0>(b), std::get<1>(b), std::get<2>(b)); });
    std::vector<board_t*> result;
    result.reserve(keyed.size());
    for (const auto& entry : keyed) result.push_back(std::get<3>(entry));
    return result;
}

double boards_total_length(const board_map& boards)
{
    double total = 0;
    for (const auto& [edge, board] : boards) {
        double lo = std::numeric_limits<double>::max(), hi = -std::numeric_limits<double>::max();
        for (const triangle_t<3>& t : board.solid)
            for (const vec3* p : {&t.p0, &t.p1, &t.p2}) {
                // Measured at the solid's corners, so a slanted cut counts to its farthest point:
                // corners from 0.2 to 9.5 add 9.3, whatever board.length holds.
                const double x = p->dot(board.direction);
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
        total += hi - lo;
    }
    return total;
}

}  // namespace edge_joinery
}  // namespace quillfab
