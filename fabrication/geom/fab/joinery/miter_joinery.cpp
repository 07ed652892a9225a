/*
 * Builds the mitered boards in stages that share the boards map: start_boards creates one entry
 * per edge, then come normals, centers, end cuts, solids and finally the drawing order. Each stage
 * reads what earlier ones stored, so their sequence matters. The vertex queries need only the
 * mesh, while the edge count reflects the last compute.
 */
#include "fab/joinery/miter_joinery.h"

#include <cmath>

#include "fab/joinery/edge_mesh.h"
#include "fab/joinery/sphere_search.h"
#include "quill/OVec.h"
#include "quill/TriMesh.h"

namespace quillfab {
namespace edge_joinery {

miter_joinery_t::miter_joinery_t(const quill::TriMesh& source, boost::shared_ptr<prop_manager> manager)
    : joinery_t(manager), mesh(source.copy())
{
}

miter_joinery_t::~miter_joinery_t() = default;

void start_boards(const quill::TriMesh& mesh, board_map& boards, std::vector<int>& vertex_order,
                  std::vector<int>& vertex_rank)
{
    const edge_mesh_t edges(mesh, std::vector<int>());
    vertex_order = edges.vertex_order();
    vertex_rank.assign(vertex_order.size(), 0);
    // Inverts the order: {2, 0, 1} gives ranks {1, 2, 0}. The entries must be vertex indices below
    // the length of the order.
    for (size_t k = 0; k < vertex_order.size(); ++k) vertex_rank[vertex_order[k]] = static_cast<int>(k);
    boards.clear();
    for (const auto e : mesh.edges()) {
        board_t& board = boards[e.idx()];
        // OpenMesh numbers the halfedges of edge e as 2e and 2e + 1, so compute can get back to
        // the edge with h / 2.
        board.halfedge = 2 * e.idx();
        const auto h = quill::TriMesh::HalfedgeHandle(board.halfedge);
        const vec3 from = quill::to_vector(mesh.point(mesh.from_vertex_handle(h)));
        const vec3 to = quill::to_vector(mesh.point(mesh.to_vertex_handle(h)));
        board.direction = unit(to - from);
        board.length = (to - from).length();
    }
}

void miter_joinery_t::compute()
{
    start_boards(*mesh, boards, vertex_order, vertex_rank);
    board_normals(*mesh, boards, *verbose);
    for (auto& [edge, board] : boards) {
        const auto h = quill::TriMesh::HalfedgeHandle(board.halfedge);
        const vec3 from = quill::to_vector(mesh->point(mesh->from_vertex_handle(h)));
        const vec3 to = quill::to_vector(mesh->point(mesh->to_vertex_handle(h)));
        // Half the height below the edge's midpoint, which puts the edge in the top face; this
        // needs the normals already chosen.
        board.center = (from + to) / 2.0 - (*board_height / 2) * board.normal;
        board.start_planes.clear();
        board.end_planes.clear();
    }
    vertex_halfedges.clear();
    for (const auto v : mesh->vertices()) {
        const vec3 q = quill::to_vector(mesh->point(v));
        const vec3 n = quill::to_vector(mesh->normal(v));
        const std::vector<int>& list = vertex_halfedges[v.idx()] = sorted_halfedges(*mesh, boards, v.idx());
        for (size_t j = 0; j < list.size(); ++j) {
            // The modulo pairs the last board with the first. A lone board is paired with itself.
            const int h1 = list[j], h2 = list[(j + 1) % list.size()];
            board_t& a = boards.at(h1 / 2);
            board_t& b = boards.at(h2 / 2);
            const vec3 m = h1 == a.halfedge ? a.direction : -a.direction;
            const vec3 w = h2 == b.halfedge ? b.direction : -b.direction;
            std::vector<plane_t>& a_planes = h1 == a.halfedge ? a.start_planes : a.end_planes;
            std::vector<plane_t>& b_planes = h2 == b.halfedge ? b.start_planes : b.end_planes;
            // Slot 0 holds the cut towards the next board, slot 1 the one towards the previous.
            // Each board end is reached once as a and once as b, and resize keeps the slot already
            // filled.
            a_planes.resize(2);
            b_planes.resize(2);
            const double turn = n.dot(m.cross(w));
            const vec3 mp = unit(m - n * n.dot(m));
            const vec3 wp = unit(w - n * n.dot(w));
            if (turn > 0) {
                // Normal of the plane through n that bisects the two boards, pointing away from
                // board a. For mp = (1, 0) and wp = (0, 1), u is (-0.71, 0.71).
                const vec3 u = unit(wp - mp);
                a_planes[0] = {q, u};
                b_planes[1] = {q, -u};
            } else {
                // Square cuts for a turn of 180 degrees or more, and for a lone board, where wp -
                // mp would be zero.
                a_planes[0] = {q, -mp};
                b_planes[1] = {q, -wp};
            }
        }
    }
    // Waits for the whole vertex loop, since a board's two ends are cut at different vertices.
    for (auto& [edge, board] : boards) board_solid(board, *board_width, *board_height, *board_shrink);
    board_order = order_boards(*mesh, boards, vertex_rank);
}

int miter_joinery_t::edge_count() const
{
    return static_cast<int>(boards.size());
}

int boards_vertex_count(const quill::TriMesh& mesh)
{
    return static_cast<int>(mesh.n_vertices());
}

boost::unordered_set<int> boards_swept(const quill::TriMesh& mesh, const vec3& direction, int count)
{
    std::vector<vec3> points;
    points.reserve(mesh.n_vertices());
    // The result holds places in this list, so they are vertex indices only while points follows
    // index order without gaps.
    for (const auto v : mesh.vertices()) points.push_back(quill::to_vector(mesh.point(v)));
    return swept_positions(points, direction, count);
}

int miter_joinery_t::vertex_count() const
{
    return boards_vertex_count(*mesh);
}

double miter_joinery_t::total_length() const
{
    return boards_total_length(boards);
}

boost::unordered_set<int> miter_joinery_t::swept(const vec3& direction, int count) const
{
    return boards_swept(*mesh, direction, count);
}

}  // namespace edge_joinery
}  // namespace quillfab
