#include "quill/bridge/Silhouette.h"

#include "quill/TriMesh.h"

#include "fab/polygon/boolean.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace quill {

namespace {

using Ring = quillfab::polygon_t;
using Rings = quillfab::polygon_set_t;
using HH = TriMesh::HalfedgeHandle;

/// Which way each live face looks once projected: +1 towards the viewer, -1
/// away, 0 edge-on (or not finite).
std::vector<signed char> facing(const TriMesh& mesh, const Rotation& inverse, std::vector<Vector<double, 2>>& plane)
{
    plane.resize(mesh.n_vertices());
    for (const auto v : mesh.vertices()) {
        const Vector<double, 3> p = inverse * to_vector(mesh.point(v));
        plane[v.idx()] = Vector<double, 2>(p[0], p[1]);
    }
    std::vector<signed char> side(mesh.n_faces(), 0);
    for (const auto f : mesh.faces()) {
        if (mesh.status(f).hidden()) continue;
        const auto c = mesh.vertex_handles(f);
        const auto &a = plane[c[0].idx()], &b = plane[c[1].idx()], &d = plane[c[2].idx()];
        const double twice = (b[0] - a[0]) * (d[1] - a[1]) - (b[1] - a[1]) * (d[0] - a[0]);
        side[f.idx()] = twice > 0 ? 1 : twice < 0 ? -1 : 0;
    }
    return side;
}

/// The outlines of the faces of one side: the halfedges between such a face
/// and any other, chained into loops (counter-clockwise around the faces seen
/// from that side).
Rings outlines(const TriMesh& mesh, const std::vector<signed char>& side, signed char wanted,
               const std::vector<Vector<double, 2>>& plane)
{
    const auto in = [&](TriMesh::FaceHandle f) { return f.is_valid() && side[f.idx()] == wanted; };
    std::unordered_multimap<int, HH> leaving;  // border halfedges by their start vertex
    for (const auto h : mesh.halfedges()) {
        if (in(mesh.face_handle(h)) && !in(mesh.face_handle(mesh.opposite_halfedge_handle(h)))) {
            leaving.emplace(mesh.from_vertex_handle(h).idx(), h);
        }
    }
    Rings rings;
    while (!leaving.empty()) {
        auto start = leaving.begin();
        HH h = start->second;
        const int first = start->first;
        leaving.erase(start);
        Ring ring{plane[first]};
        for (;;) {
            const int next = mesh.to_vertex_handle(h).idx();
            if (next == first) break;
            ring.push_back(plane[next]);
            const auto found = leaving.find(next);
            if (found == leaving.end()) break;  // an open chain: closed straight back
            h = found->second;
            leaving.erase(found);
        }
        if (wanted < 0) std::reverse(ring.begin(), ring.end());
        if (ring.size() >= 3) rings.push_back(std::move(ring));
    }
    return rings;
}

}  // namespace

Nested<Vector<double, 2>> silhouette(const TriMesh& mesh, const Rotation& R)
{
    std::vector<Vector<double, 2>> plane;
    const std::vector<signed char> side = facing(mesh, R.conjugate(), plane);
    // The faces turned towards the viewer cover a closed mesh's whole outline;
    // an open sheet may show its back too.
    Rings rings = outlines(mesh, side, 1, plane);
    if (mesh.has_boundary()) {
        const Rings back = outlines(mesh, side, -1, plane);
        rings.insert(rings.end(), back.begin(), back.end());
    }
    if (rings.empty()) return Nested<Vector<double, 2>>();
    return Nested<Vector<double, 2>>::from_lists(quillfab::polygon_union(rings));
}

}  // namespace quill
