// The welding constructors of NonManifoldMesh and the crack filling.

#include <cstring>
#include <limits>
#include <memory>

#include "fab/basics/abb_tree.h"
#include "fab/basics/bounding_box.h"
#include "fab/mesh/detail/touching_shells.h"
#include "fab/mesh/nonmanifold_mesh.h"
#include "quill/OVec.h"
#include "quill/TriMesh.h"

namespace quillfab {

namespace {

using point_type = NonManifoldMesh::point_type;

/// The length of the box's diagonal; 0 for an empty box.
double diagonal(const box_t<3>& box)
{
    for (int i = 0; i < 3; ++i)
        if (box.min[i] > box.max[i]) return 0;
    return (box.max - box.min).length();
}

/// The closed cube of half-size r around p.
box_t<3> reach_box(const point_type& p, double r)
{
    box_t<3> box;
    for (int i = 0; i < 3; ++i) {
        box.min[i] = p[i] - r;
        box.max[i] = p[i] + r;
    }
    return box;
}

bool is_deleted(const quill::TriMesh& mesh, OpenMesh::VertexHandle v)
{
    return mesh.has_vertex_status() && mesh.status(v).deleted();
}

bool is_left_out(const quill::TriMesh& mesh, OpenMesh::FaceHandle f)
{
    return mesh.has_face_status() && (mesh.status(f).deleted() || mesh.status(f).hidden());
}

/// The soup's distinct corner points (by bit pattern), in the order of their
/// first corner, and for each corner (three per triangle) its point's index.
void distinct_points(const std::vector<triangle_t<3>>& soup, std::vector<point_type>& points,
                     std::vector<int32_t>& corner_point)
{
    const size_t corners = 3 * soup.size();
    size_t size = 16;
    while (size < 2 * corners) size *= 2;
    std::vector<int32_t> slots(size, -1);
    std::vector<uint64_t> keys;  // three words per distinct point
    keys.reserve(corners);
    points.clear();
    points.reserve(corners / 4 + 16);
    for (size_t c = 0; c < corners; ++c) {
        const triangle_t<3>& t = soup[c / 3];
        const point_type& p = c % 3 == 0 ? t.p0 : (c % 3 == 1 ? t.p1 : t.p2);
        uint64_t bits[3];
        for (int i = 0; i < 3; ++i) std::memcpy(&bits[i], &p[i], sizeof(double));
        uint64_t h = bits[0] * 0x9E3779B97F4A7C15ull;
        h = (h ^ (h >> 29) ^ bits[1]) * 0xBF58476D1CE4E5B9ull;
        h = (h ^ (h >> 31) ^ bits[2]) * 0x94D049BB133111EBull;
        h ^= h >> 32;
        for (size_t s = size_t(h) & (size - 1);; s = (s + 1) & (size - 1)) {
            const int32_t k = slots[s];
            if (k < 0) {
                slots[s] = int32_t(points.size());
                corner_point[c] = int32_t(points.size());
                points.push_back(p);
                keys.insert(keys.end(), bits, bits + 3);
                break;
            }
            const uint64_t* key = &keys[3 * size_t(k)];
            if (key[0] == bits[0] && key[1] == bits[1] && key[2] == bits[2]) {
                corner_point[c] = k;
                break;
            }
        }
    }
}

}  // namespace

NonManifoldMesh::NonManifoldMesh(const quill::TriMesh& mesh, double a, double b)
{
    const double D = diagonal(bounding_box(mesh));
    const double r = a * D;
    const int32_t n = int32_t(mesh.n_vertices());

    std::vector<point_type> P(static_cast<size_t>(n));
    for (int32_t j = 0; j < n; ++j) P[size_t(j)] = quill::to_vector(mesh.point(OpenMesh::VertexHandle(j)));

    std::unordered_map<int32_t, int32_t> M;
    {
        // Built at the first boundary vertex: a closed surface needs none.
        std::unique_ptr<abb_tree_t<3, 0>> tree;
        std::vector<const abb_leaf_t<3, 0>*> near;
        for (int32_t j = 0; j < n; ++j) {
            const OpenMesh::VertexHandle vh(j);
            // Deleted vertices of an uncompacted mesh stay out of the store:
            // they would come back as isolated vertices.
            if (M.count(j) || is_deleted(mesh, vh)) continue;
            const int32_t v = add_vertex(P[size_t(j)]);
            if (!mesh.is_boundary(vh)) {
                M[j] = v;
                continue;
            }
            if (!tree) tree = std::make_unique<abb_tree_t<3, 0>>(P);
            near.clear();
            tree->intersect_box(reach_box(P[size_t(j)], r), near);
            for (const abb_leaf_t<3, 0>* leaf : near) {
                const int32_t w = leaf->id;
                const OpenMesh::VertexHandle wh(w);
                if (is_deleted(mesh, wh) || !mesh.is_boundary(wh)) continue;
                auto it = M.find(w);
                if (it != M.end() && (P[size_t(j)] - P[size_t(w)]).squared_length() >
                                         (positions[it->second] - P[size_t(w)]).squared_length())
                    continue;
                M[w] = v;
            }
        }
    }

    for (const OpenMesh::FaceHandle f : mesh.faces()) {
        if (is_left_out(mesh, f)) continue;
        OpenMesh::HalfedgeHandle h = mesh.halfedge_handle(f);
        int32_t ids[3];
        for (int k = 0; k < 3; ++k) {
            auto it = M.find(mesh.to_vertex_handle(h).idx());
            ids[k] = it == M.end() ? -1 : it->second;
            h = mesh.next_halfedge_handle(h);
        }
        add_face(ids[0], ids[1], ids[2]);
    }

    fill_cracks(b * D);
}

NonManifoldMesh::NonManifoldMesh(const std::vector<triangle_t<3>>& soup, double a, double b)
    : NonManifoldMesh(soup, a, b, false)
{
}

NonManifoldMesh::NonManifoldMesh(const std::vector<triangle_t<3>>& soup, double a, double b,
                                 bool keep_touching_solids)
{
    const double D = diagonal(bounding_box<3>(soup));
    const double r = a * D;
    const size_t n = soup.size();

    // Corners with the same coordinates (bit for bit) always end on the same
    // vertex: they are found by the same boxes and weighed by the same
    // distances. So the search runs over the distinct points only, each
    // standing for all its corners.
    std::vector<int32_t> C(3 * n);
    std::vector<int32_t> W;  // the vertex of each distinct point; -1 while none
    {
        std::vector<point_type> P;
        distinct_points(soup, P, C);
        W.assign(P.size(), -1);
        abb_tree_t<3, 0> tree(P);
        const uint64_t unique = P.size();
        std::vector<point_type>().swap(P);

        positions.reserve(unique);
        vertex_faces.reserve(unique);
        vertex_edges.reserve(unique);
        vertex_origin.reserve(unique);

        std::vector<const abb_leaf_t<3, 0>*> near;
        for (size_t c = 0; c < 3 * n; ++c) {
            if (W[size_t(C[c])] >= 0) continue;
            const triangle_t<3>& t = soup[c / 3];
            const point_type p = c % 3 == 0 ? t.p0 : (c % 3 == 1 ? t.p1 : t.p2);
            const int32_t v = add_vertex(p);
            near.clear();
            tree.intersect_box(reach_box(p, r), near);
            for (const abb_leaf_t<3, 0>* leaf : near) {
                int32_t& cw = W[size_t(leaf->id)];
                if (cw >= 0 && (positions[cw] - leaf->primitive).squared_length() <
                                   (p - leaf->primitive).squared_length())
                    continue;
                cw = v;
            }
        }
        tree.clear();
        for (int32_t& c : C) c = W[size_t(c)];
        std::vector<int32_t>().swap(W);
    }

    auto add_faces = [&]() {
        face_records.reserve(n);
        face_index.reserve(n);
        edge_index.reserve(n + n / 2);  // a closed surface has 3/2 edges per face
        for (size_t i = 0; i < n; ++i) add_face(C[3 * i], C[3 * i + 1], C[3 * i + 2]);
    };
    add_faces();
    // Solids that touch put more than two faces on the edges where they
    // meet (and lose the faces that reverse another); only then are the
    // faces added again, each closed solid on vertices of its own.
    if (keep_touching_solids) {
        bool crowded = false;
        for (uint64_t e = 0; e < edge_records.size() && !crowded; ++e) crowded = edge_records[e].faces.size() > 2;
        if (crowded && detail::separate_touching_shells(*this, C)) {
            clear_faces();
            add_faces();
        }
    }
    std::vector<int32_t>().swap(C);

    fill_cracks(b * D);
}

void NonManifoldMesh::clear_faces()
{
    face_records.clear();
    face_index.clear();
    edge_records.clear();
    edge_index.clear();
    for (uint64_t v = 0; v < positions.size(); ++v) {
        vertex_faces[v] = small_id_set();
        vertex_edges[v] = small_id_set();
    }
}

void NonManifoldMesh::fill_cracks(double x)
{
    // Only boundary edges are filled and filling starts from one, so a store
    // without any (a closed surface) needs no tree.
    bool open = false;
    for (uint64_t e = 0; e < edge_records.size() && !open; ++e) open = edge_records[e].faces.size() == 1;
    if (!open) return;

    std::vector<int32_t> Q(edge_records.size());
    for (size_t i = 0; i < Q.size(); ++i) Q[i] = int32_t(i);

    std::vector<point_type> P(positions.size());
    for (uint64_t i = 0; i < positions.size(); ++i) P[i] = positions[i];
    const abb_tree_t<3, 0> tree(P);
    std::vector<point_type>().swap(P);

    std::vector<const abb_leaf_t<3, 0>*> near;
    for (size_t i = 0; i < Q.size(); ++i) {
        const edge_t& edge = edge_records[Q[i]];
        if (edge.faces.size() != 1) continue;
        const int32_t u = edge.v[0], w = edge.v[1];
        const face_t& on_edge = face_records[edge.faces[0]];
        const segment_t<3> S{positions[u], positions[w]};

        box_t<3> box;
        for (int k = 0; k < 3; ++k) {
            box.min[k] = std::min(S.p0[k], S.p1[k]) - x;
            box.max[k] = std::max(S.p0[k], S.p1[k]) + x;
        }
        near.clear();
        tree.intersect_box(box, near);

        int32_t best = -1;
        double best_distance = std::numeric_limits<double>::max();
        for (const abb_leaf_t<3, 0>* leaf : near) {
            const int32_t k = leaf->id;
            if (k == u || k == w || k == on_edge.v[0] || k == on_edge.v[1] || k == on_edge.v[2]) continue;
            const double d = S.distance(leaf->primitive);
            if (d > best_distance || d > x) continue;
            const double t = S.t(leaf->primitive);
            if (t < -0.0001 || t > 1.0001) continue;
            best = k;
            best_distance = d;
        }
        if (best < 0) continue;

        // The triangle may exist already on other edges (in either
        // orientation); then there is nothing to add.
        const int32_t f = add_face(u, w, best);
        if (f < 0) continue;
        for (int k = 0; k < 3; ++k) {
            const int32_t e = face_records[f].e[k];
            if (edge_records[e].faces.size() == 1) Q.push_back(e);
        }
    }
}

}  // namespace quillfab
