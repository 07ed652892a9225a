/*
 * Reduces a triangle mesh to joint positions and neighbour lists, then renumbers the result. The
 * lists are symmetric, which mean_length relies on when it halves the entry count. vertex_order
 * yields old indices in visiting order, and reordered inverts that to rewrite positions, normals
 * and neighbours together. edge_mesh_with_normals adds its normals before reordering, so that they
 * move with their vertices.
 */
#include "fab/joinery/edge_mesh.h"

#include <algorithm>
#include <numeric>

#include "fab/basics/graph.h"
#include "quill/OVec.h"
#include "quill/TriMesh.h"
#include "quill/Debug.h"

namespace quillfab {

edge_mesh_t::edge_mesh_t(const quill::TriMesh& mesh, const std::vector<int>& skip_edges)
{
    neighbors.resize(mesh.n_vertices());
    for (const auto h : mesh.halfedges()) {
        // Halfedges 2e and 2e + 1 belong to edge e, so one skipped index drops both directions and
        // the lists stay symmetric.
        const int e = h.idx() / 2;
        if (std::find(skip_edges.begin(), skip_edges.end(), e) != skip_edges.end()) continue;
        const int v0 = mesh.from_vertex_handle(h).idx(), v1 = mesh.to_vertex_handle(h).idx();
        QUILL_ASSERT("quillfab::edge_mesh_t::edge_mesh_t", (size_t)v0 < neighbors.size());
        QUILL_ASSERT("quillfab::edge_mesh_t::edge_mesh_t", (size_t)v1 < neighbors.size());
        neighbors[v0].push_back(v1);
    }
    // Every index, deleted ones too (as isolated joints), so positions and
    // lists stay the same length on a mesh not yet garbage collected.
    positions.reserve(mesh.n_vertices());
    for (size_t i = 0; i < mesh.n_vertices(); ++i)
        positions.push_back(quill::to_vector(mesh.point(quill::TriMesh::VertexHandle(static_cast<int>(i)))));
}

edge_mesh_t::edge_mesh_t(const std::vector<vec3>& positions, const std::vector<vec3>& normals,
                         const std::vector<std::vector<int>>& neighbors)
    : positions(positions), normals(normals), neighbors(neighbors)
{
}

double edge_mesh_t::mean_length() const
{
    size_t entries = 0;
    double total = 0;
    for (int i = 0; i < n_vertices(); ++i) {
        entries += neighbors[i].size();
        for (const int j : neighbors[i])
            if (i < j) total += (positions[j] - positions[i]).length();
    }
    // The total takes each strut once (i < j) while entries counts it at both ends, hence the
    // factor 2: one strut of length 3 gives 3 * 2 / 2 = 3.
    return entries ? total * 2 / static_cast<double>(entries) : 0.0;
}

std::vector<int> edge_mesh_t::vertex_order() const
{
    const int n = n_vertices();
    std::vector<int> seeds;
    // Without this guard an empty mesh would ask for n - 1 = -1 seeds. Vertex 0 goes in front
    // whatever its height; only the others are sorted.
    if (n > 0) {
        seeds.resize(n - 1);
        std::iota(seeds.begin(), seeds.end(), 1);
        std::sort(seeds.begin(), seeds.end(), [this](int a, int b) {
            if (positions[a][2] != positions[b][2]) return positions[a][2] < positions[b][2];
            return a < b;
        });
        seeds.insert(seeds.begin(), 0);
    }
    const std::vector<int> order = reachable_from_seeds(neighbors, seeds);
    QUILL_ASSERT("quillfab::edge_mesh_t::vertex_order", (int)order.size() == n_vertices());
    return order;
}

boost::shared_ptr<edge_mesh_t> edge_mesh_t::reordered() const
{
    const std::vector<int> order = vertex_order();
    // rank is the inverse of order: order {0, 2, 3, 1} gives rank {0, 3, 1, 2}, so a neighbour
    // listed as old vertex 1 becomes 3.
    std::vector<int> rank(order.size());
    for (size_t k = 0; k < order.size(); ++k) rank[order[k]] = static_cast<int>(k);
    std::vector<vec3> new_positions, new_normals;
    std::vector<std::vector<int>> new_neighbors(order.size());
    new_positions.reserve(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
        new_positions.push_back(positions[order[k]]);
        if (!normals.empty()) new_normals.push_back(normals[order[k]]);
        for (const int w : neighbors[order[k]]) new_neighbors[k].push_back(rank[w]);
        std::sort(new_neighbors[k].begin(), new_neighbors[k].end());
    }
    return boost::shared_ptr<edge_mesh_t>(new edge_mesh_t(new_positions, new_normals, new_neighbors));
}

boost::shared_ptr<edge_mesh_t> edge_mesh_with_normals(const quill::TriMesh& mesh, const std::vector<int>& skip_edges)
{
    edge_mesh_t edges(mesh, skip_edges);
    // Requesting and updating normals changes a mesh, so this is done on a copy. The faces beside
    // skipped edges still count toward the normals.
    const quill::Ref<quill::TriMesh> copy = mesh.copy();
    copy->request_face_normals();
    copy->request_vertex_normals();
    copy->update_face_normals();
    edges.normals.assign(mesh.n_vertices(), edge_mesh_t::vec3());
    for (const auto v : copy->vertices()) {
        edge_mesh_t::vec3 sum;
        for (auto f = copy->cvf_iter(v); f.is_valid(); ++f) sum += quill::to_vector(copy->normal(*f));
        const double length = sum.length();
        // A vertex with no faces, or whose face normals cancel, keeps a zero vector instead of a
        // division by zero.
        edges.normals[v.idx()] = length != 0 ? sum / length : sum;
    }
    return edges.reordered();
}

}  // namespace quillfab
