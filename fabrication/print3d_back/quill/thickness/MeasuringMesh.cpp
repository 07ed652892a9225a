#include "quill/thickness/MeasuringMesh.h"

#include "quill/Debug.h"

#include "fab/triangulation/delaunay_polygon.h"
#include "fab/mesh/relax.h"

#include <boost/unordered_map.hpp>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <utility>

namespace quill {

namespace {

using TV = Vector<double, 3>;
using VH = OpenMesh::VertexHandle;
using Counts = Vector<int, 3>;

struct CountsHash
{
    size_t operator()(const Counts& c) const
    {
        size_t h = static_cast<size_t>(c[0]);
        h = h * 1000003u ^ static_cast<size_t>(c[1]);
        return h * 1000003u ^ static_cast<size_t>(c[2]);
    }
};

// The points inserted on one edge: [first, end), from the edge's first vertex.
struct Range
{
    int first = 0, end = 0;
};

// A face side as the subdivision reads it: its points start at `start` and
// go on by `step`; `from` is the vertex the side leaves.
struct Side
{
    int count = 0, start = 0, step = 1;
    VH from, to;
};

}  // namespace

Ref<TriMesh> subdivision_template(int n0, int n1, int n2)
{
    QUILL_ASSERT("quill::subdivision_template", 0 <= n0 && n0 <= n1 && n1 <= n2);
    double side[3] = {n0 + 1.0, n1 + 1.0, n2 + 1.0};
    const double sum = side[0] + side[1] + side[2];
    int longest = 0;
    for (int i = 1; i < 3; ++i)
        if (side[i] > side[longest])
            longest = i;
    if (2 * side[longest] >= sum)
        side[longest] = sum - side[longest] - 1;
    const double c = side[0], d = side[1], e = side[2];
    const double f = (c * c + e * e - d * d) / (2 * c);
    const double g = std::sqrt(e * e - f * f);
    using P2 = Vector<double, 2>;
    const P2 P1(c, 0), P2v(f, g);

    const int boundary = n0 + n1 + n2 + 3;
    Array<P2> polygon(boundary);
    int k = 0;
    for (int j = 0; j <= n0; ++j)
        polygon[k++] = P2(c / (n0 + 1) * j, 0);
    for (int j = 0; j <= n1; ++j)
        polygon[k++] = P1 + (P2v - P1) * (static_cast<double>(j) / (n1 + 1));
    for (int j = 0; j <= n2; ++j)
        polygon[k++] = P2v * (static_cast<double>(n2 - j + 1) / (n2 + 1));

    const auto [topology, points, segments] = delaunay_polygon(polygon, 0.0, 0.0, false);
    (void)segments;
    const auto mesh = make_ref<TriMesh>();
    for (const P2& p : points)
        mesh->add_vertex(TriMesh::Point(p[0], p[1], 0));
    for (const Vector<int, 3>& t : topology->elements)
        mesh->add_face(VH(t[0]), VH(t[1]), VH(t[2]));
    // The boundary stays where it is and keeps its numbers: its vertices are
    // locked, and new vertices only ever come after them.
    for (int i = 0; i < boundary; ++i)
        mesh->status(VH(i)).set_locked(true);
    quillfab::relax(*mesh, 1.0, 20.0, 1.0, true, 10, true, true, -1.0, 1.0, 1e-6, false, 0.8, 4.0 / 3.0, 10, false,
                    true);
    for (int i = 0; i < boundary; ++i)
        mesh->status(VH(i)).set_locked(false);
    mesh->garbage_collection();
    for (const VH v : mesh->vertices()) {
        const TV p = mesh->X()[v.idx()];
        const double u = p[0] / c - f / (g * c) * p[1], t = p[1] / g;
        mesh->set_point(v, TriMesh::Point(1 - u - t, u, t));
    }
    return mesh;
}

Ref<TriMesh> subdivide_edges_for_measurement(const TriMesh& mesh, double split_length)
{
    const double s = split_length;
    const auto result = make_ref<TriMesh>();
    const RawArray<const TV> X = mesh.X();
    for (int i = 0; i < X.size(); ++i)
        result->add_vertex(TriMesh::Point(X[i][0], X[i][1], X[i][2]));

    boost::unordered_map<int, Range> splits;
    for (const auto e : mesh.edges()) {
        const auto ends = mesh.vertex_handles(e);
        const TV P = X[ends[0].idx()], Q = X[ends[1].idx()];
        const double L = (Q - P).length();
        if (!(L > s))
            continue;
        const int n = static_cast<int>(std::ceil(L / s));
        Range range;
        range.first = static_cast<int>(result->n_vertices());
        for (int j = 1; j < n; ++j) {
            const TV p = P + (Q - P) * (static_cast<double>(j) / n);
            result->add_vertex(TriMesh::Point(p[0], p[1], p[2]));
        }
        range.end = static_cast<int>(result->n_vertices());
        splits[e.idx()] = range;
    }

    boost::unordered_map<Counts, Ref<TriMesh>, CountsHash> templates;
    for (const auto f : mesh.faces()) {
        Side sides[3];
        int k = 0;
        for (const auto h : mesh.fh_range(f)) {
            Side& side = sides[k++];
            side.from = mesh.from_vertex_handle(h);
            side.to = mesh.to_vertex_handle(h);
            const auto found = splits.find(mesh.edge_handle(h).idx());
            if (found == splits.end())
                continue;
            const Range& r = found->second;
            side.count = r.end - r.first;
            // Halfedge 2e runs from the edge's first vertex to its second.
            if (h.idx() % 2 == 0) {
                side.start = r.first;
                side.step = 1;
            } else {
                side.start = r.end - 1;
                side.step = -1;
            }
        }
        if (sides[0].count == 0 && sides[1].count == 0 && sides[2].count == 0) {
            result->add_face(sides[0].from, sides[1].from, sides[2].from);
            continue;
        }
        bool odd = false;
        const auto order = [&](int a, int b) {
            if (sides[b].count < sides[a].count) {
                std::swap(sides[a], sides[b]);
                odd = !odd;
            }
        };
        order(0, 1);
        order(1, 2);
        order(0, 1);
        if (odd) {
            // Read every side the other way round: the chain of sides then runs
            // against the face, so the template's faces are turned over.
            for (Side& side : sides) {
                std::swap(side.from, side.to);
                if (side.count > 0) {
                    side.start += (side.count - 1) * side.step;
                    side.step = -side.step;
                }
            }
        }
        const Counts counts(sides[0].count, sides[1].count, sides[2].count);
        auto found = templates.find(counts);
        if (found == templates.end())
            found = templates.emplace(counts, subdivision_template(counts[0], counts[1], counts[2])).first;
        const TriMesh& T = *found->second;
        const int n0 = counts[0], n1 = counts[1], n2 = counts[2];
        const int boundary = n0 + n1 + n2 + 3;
        const TV P0 = X[sides[0].from.idx()], P1 = X[sides[1].from.idx()], P2 = X[sides[2].from.idx()];
        const int interior = static_cast<int>(result->n_vertices());
        const RawArray<const TV> W = T.X();
        for (int v = boundary; v < W.size(); ++v) {
            const TV p = P0 * W[v][0] + P1 * W[v][1] + P2 * W[v][2];
            result->add_vertex(TriMesh::Point(p[0], p[1], p[2]));
        }
        const auto map = [&](int v) -> VH {
            if (v == 0)
                return sides[0].from;
            if (v <= n0)
                return VH(sides[0].start + (v - 1) * sides[0].step);
            if (v == n0 + 1)
                return sides[1].from;
            if (v <= n0 + n1 + 1)
                return VH(sides[1].start + (v - n0 - 2) * sides[1].step);
            if (v == n0 + n1 + 2)
                return sides[2].from;
            if (v < boundary)
                return VH(sides[2].start + (v - n0 - n1 - 3) * sides[2].step);
            return VH(interior + v - boundary);
        };
        for (const auto g : T.faces()) {
            const auto c = T.vertex_handles(g);
            if (odd)
                result->add_face(map(c[0].idx()), map(c[2].idx()), map(c[1].idx()));
            else
                result->add_face(map(c[0].idx()), map(c[1].idx()), map(c[2].idx()));
        }
    }

    // A template is relaxed in its own units (a piece of a side is one);
    // mapped onto a face whose sides are cut into pieces of different length
    // some of its inner edges come out longer than the split length. Those
    // are halved (both faces beside an edge split at its midpoint, so the
    // surface, its orientation and its closedness stay) until none is left.
    for (int i = 0; i < static_cast<int>(result->n_edges()); ++i) {
        const OpenMesh::EdgeHandle e(i);
        if (!(result->calc_edge_length(e) > s))
            continue;
        const auto ends = result->vertex_handles(e);
        const TriMesh::Point middle = (result->point(ends[0]) + result->point(ends[1])) * 0.5;
        result->split(e, result->add_vertex(middle));
        --i;
    }
    return result;
}

Tuple<Ref<TriMesh>, Ref<TriangleTree>> remesh_for_thickening(const TriMesh& mesh, double edge_length, int max_faces)
{
    const double A = mesh.area();
    const double e0 = std::sqrt(A * 4 / std::sqrt(3.0) / max_faces);
    const double e = std::max(edge_length, e0);
    std::cout << "setting measurement edge length to " << e << std::endl;
    const Ref<TriMesh> measure = subdivide_edges_for_measurement(mesh, e * 4 / 3);
    std::cout << "measurement faces: " << measure->n_faces() << std::endl;
    return Tuple<Ref<TriMesh>, Ref<TriangleTree>>(measure, triangle_tree(*measure, 4));
}

}  // namespace quill
