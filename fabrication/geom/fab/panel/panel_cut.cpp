// Cutting a panel's mesh open along the panel's cut edges.

#include <boost/make_shared.hpp>
#include <boost/unordered_set.hpp>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "fab/mesh/mesh_utils.h"
#include "fab/panel/panel.h"
#include "quill/debug.h"

namespace quillfab {

namespace {

using OpenMesh::EdgeHandle;
using OpenMesh::FaceHandle;
using OpenMesh::HalfedgeHandle;
using OpenMesh::VertexHandle;

/// Of an edge with a face on one side only, the half-edge that has it.
HalfedgeHandle interior_halfedge(const quill::TriMesh& mesh, EdgeHandle e)
{
    const HalfedgeHandle h = mesh.halfedge_handle(e, 0);
    return mesh.face_handle(h).is_valid() ? h : mesh.halfedge_handle(e, 1);
}

}  // namespace

boost::shared_ptr<panel_t> panel_t::split_at_boundaries(halfedge_map& opposite) const
{
    const quill::TriMesh& source = *mesh;
    quill::Ref<quill::TriMesh> cut = source.copy();
    // Vertex handles of the copy are the source's; copies made by the split
    // remember their source vertex.
    std::unordered_map<VertexHandle, VertexHandle> origin;
    const auto source_of = [&](VertexHandle v) {
        const auto found = origin.find(v);
        return found == origin.end() ? v : found->second;
    };
    const auto is_cut = [&](VertexHandle a, VertexHandle b) {
        const EdgeHandle e = source.edge_handle(source_of(a), source_of(b));
        return e.is_valid() && boundary.count(e) > 0;
    };
    std::vector<VertexHandle> cut_vertices;
    for (EdgeHandle e : boundary) {
        const auto ends = source.vertex_handles(e);
        cut_vertices.push_back(ends[0]);
        cut_vertices.push_back(ends[1]);
    }
    std::sort(cut_vertices.begin(), cut_vertices.end());
    cut_vertices.erase(std::unique(cut_vertices.begin(), cut_vertices.end()), cut_vertices.end());

    FaceHandle new_root = root;
    std::unordered_set<VertexHandle> split;
    for (VertexHandle v : cut_vertices) {
        boost::unordered_set<int> cuts_here;
        for (EdgeHandle e : vertex_edges(*cut, v)) {
            const auto ends = cut->vertex_handles(e);
            if (is_cut(ends[0], ends[1])) cuts_here.insert(e.idx());
        }
        const std::vector<FaceList> fans = vertex_fans_cut(*cut, v, cuts_here);
        if (fans.size() < 2) continue;
        split.insert(v);
        for (size_t k = 1; k < fans.size(); ++k) {
            const quill::TriMesh::Point at = cut->point(v);  // add_vertex may move the points
            const VertexHandle copy = cut->add_vertex(at);
            origin[copy] = source_of(v);
            split.insert(copy);
            for (FaceHandle f : fans[k]) {
                auto corners = cut->vertex_handles(f);
                for (int i = 0; i < 3; ++i)
                    if (corners[i] == v) corners[i] = copy;
                cut->delete_face(f, false);
                const FaceHandle g = cut->add_face(corners[0], corners[1], corners[2]);
                QUILL_ASSERT("quillfab::panel_t::split_at_boundaries", g.is_valid());
                if (f == new_root) new_root = g;
            }
        }
    }

    const auto root_corners = cut->vertex_handles(new_root);
    cut->garbage_collection();
    new_root = FaceHandle();
    for (FaceHandle f : cut->vf_range(root_corners[0])) {
        const auto c = cut->vertex_handles(f);
        for (int i = 0; i < 3; ++i)
            if (c[i] == root_corners[0] && c[(i + 1) % 3] == root_corners[1] && c[(i + 2) % 3] == root_corners[2])
                new_root = f;
    }
    QUILL_ASSERT("quillfab::panel_t::split_at_boundaries", new_root.is_valid());

    // Border edges next to a split vertex, by the source edge they came from.
    std::map<int, std::vector<EdgeHandle>> opened;
    for (EdgeHandle j : cut->edges()) {
        if (!cut->is_boundary(j)) continue;
        const auto ends = cut->vertex_handles(j);
        if (!split.count(ends[0]) && !split.count(ends[1])) continue;
        const EdgeHandle e = source.edge_handle(source_of(ends[0]), source_of(ends[1]));
        if (e.is_valid()) opened[e.idx()].push_back(j);
    }
    edge_set cut_boundary;
    for (EdgeHandle j : cut->edges()) {
        if (!cut->is_boundary(j)) continue;
        cut_boundary.insert(j);
        const auto ends = cut->vertex_handles(j);
        const EdgeHandle e = source.edge_handle(source_of(ends[0]), source_of(ends[1]));
        if (!e.is_valid()) continue;
        const auto found = opened.find(e.idx());
        if (found == opened.end() || found->second.size() != 2) continue;
        const EdgeHandle other = found->second[0] == j ? found->second[1] : found->second[0];
        opposite[interior_halfedge(*cut, j)] = interior_halfedge(*cut, other);
    }
    face_set all;
    for (FaceHandle f : cut->faces()) all.insert(f);
    return boost::make_shared<panel_t>(mesh_ptr(cut), new_root, all, cut_boundary);
}

}  // namespace quillfab
