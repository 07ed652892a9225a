// polymesh_t from a closed triangle mesh: the triangles are grouped into
// planar regions by greedy agglomerative clustering (cluster_planes), each
// region becomes a face on its least-squares plane, and the region borders
// are traced into half-edge loops.

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <memory>
#include <queue>
#include <stdexcept>
#include <unordered_map>

#include "fab/basics/bounding_box.h"
#include "fab/basics/plane_fit.h"
#include "fab/mesh/union_find.h"
#include "fab/plate/cluster_planes.h"
#include "fab/plate/polymesh.h"
#include "quill/TriMesh.h"
#include "quill/Debug.h"

namespace quillfab {

namespace {

using OpenMesh::FaceHandle;
using OpenMesh::HalfedgeHandle;
using OpenMesh::VertexHandle;

// Only the two numbers pass through the 64-byte buffer. The string is appended directly, so a long
// list of faces is not cut short.
std::string format_error(const char* fmt, int a, const std::string& s, double g)
{
    char buf[64];
    std::string out;
    // fmt has exactly one %d, one %s and one %g, in that order.
    const std::string f(fmt);
    const auto d = f.find("%d"), sp = f.find("%s"), gp = f.find("%g");
    out += f.substr(0, d);
    std::snprintf(buf, sizeof buf, "%d", a);
    out += buf;
    out += f.substr(d + 2, sp - d - 2);
    out += s;
    out += f.substr(sp + 2, gp - sp - 2);
    std::snprintf(buf, sizeof buf, "%g", g);
    out += buf;
    out += f.substr(gp + 2);
    return out;
}

}  // namespace

// Delegating to the empty constructor makes the destructor free what was
// built when a check below throws.
polymesh_t::polymesh_t(const quill::TriMesh& mesh, double tolerance, bool absolute) : polymesh_t()
{
    // Checked first because the steps below look up a face on both sides of every edge and circle
    // every vertex, which a half-edge without a face would break.
    for (auto e : mesh.edges())
        if (mesh.is_boundary(mesh.halfedge_handle(e, 0)) || mesh.is_boundary(mesh.halfedge_handle(e, 1)))
            throw std::runtime_error("polymesh_t: meshes with boundary are not supported");
    const cluster_map_t clusters = cluster_planes(mesh, tolerance, absolute);

    // Faces, one per region, under the smallest triangle index of the region.
    std::unordered_map<int, pm_face_t*> face_map;
    // Kept only for the error messages, which report how far the offending region strays from its
    // plane.
    std::unordered_map<const pm_face_t*, double> face_error;
    for (auto f : mesh.faces()) {
        // Triangles come in ascending index, so the first one not yet mapped is the smallest of
        // its region. The loop over the cluster then maps the rest, and they are skipped here.
        if (face_map.count(f.idx())) continue;
        const auto& cluster = clusters.at(f.idx());
        auto* face = new pm_face_t;
        face->id = f.idx();
        face->plane = cluster->plane;
        faces.insert(face);
        face_error[face] = cluster_error(*cluster, mesh, cluster->plane);
        for (int g : cluster->faces) face_map[g] = face;
    }
    // pface looks triangles up with at(), so every triangle must have a face by now.
    QUILL_ASSERT("quillfab::polymesh_t::polymesh_t", face_map.size() == mesh.n_faces());
    QUILL_ASSERT("quillfab::polymesh_t::polymesh_t", faces.size() != 1);
    auto pface = [&](HalfedgeHandle h) { return face_map.at(mesh.face_handle(h).idx()); };

    // Corners of every vertex: chain border pieces through vertices on a
    // region border, and record the turns at vertices where regions meet.
    union_find_t uf;
    // Pairs of an arriving and a leaving mesh half-edge at vertices where three or more regions
    // meet. They hold mesh indices rather than polymesh half-edges because the chains are still
    // being merged.
    std::vector<std::pair<int, int>> links;
    for (auto v : mesh.vertices()) {
        std::vector<HalfedgeHandle> ring;
        const HalfedgeHandle start = mesh.halfedge_handle(v);
        if (!start.is_valid()) continue;
        HalfedgeHandle h = start;
        // Each step goes from one half-edge leaving v to the next, by way of the half-edge that
        // enters v in the same triangle. The size limit ends a walk that never returns to its
        // start.
        do {
            ring.push_back(h);
            h = mesh.opposite_halfedge_handle(mesh.prev_halfedge_handle(h));
        } while (h != start && ring.size() <= mesh.n_halfedges());
        std::vector<HalfedgeHandle> corners;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const HalfedgeHandle before = ring[(i + ring.size() - 1) % ring.size()];
            // A corner is the first leaving half-edge of a run of triangles in one region, so it
            // lies on a region border. A vertex inside a region has no corners and drops out of
            // the result.
            if (pface(ring[i]) != pface(before)) corners.push_back(ring[i]);
        }
        // Each region may fill only one sector around a vertex. A ring with regions A A B A C has
        // corners for A, B, A and C, so A is found twice and the conversion fails.
        for (std::size_t i = 0; i < corners.size(); ++i)
            for (std::size_t j = i + 1; j < corners.size(); ++j)
                if (pface(corners[i]) == pface(corners[j])) {
                    const pm_face_t* face = pface(corners[i]);
                    throw std::runtime_error(format_error(
                        "failed to convert mesh to polymesh: a face shows up two separate times in the one ring of a "
                        "vertex\n  vertex %d, faces %s\n  error %g",
                        v.idx(), source_faces(mesh, clusters, face->id), face_error[face]));
                }
        const int k = static_cast<int>(corners.size());
        // The vertex lies along a border between two regions. On each side the arriving and
        // leaving pieces join one chain, so the vertex disappears from the polymesh.
        if (k == 2) {
            uf.merge(corners[0].idx(), mesh.opposite_halfedge_handle(corners[1]).idx());
            uf.merge(corners[1].idx(), mesh.opposite_halfedge_handle(corners[0]).idx());
        } else if (k >= 3) {
            // The opposite of corner l arrives at v in the region of corner l - 1, so that corner
            // continues its loop. With k = 3 and l = 0, the successor is corner 2.
            for (int l = 0; l < k; ++l)
                links.emplace_back(mesh.opposite_halfedge_handle(corners[l]).idx(), corners[(l + k - 1) % k].idx());
        }
    }

    // Half-edges, one pair per chained border piece.
    std::unordered_map<int, pm_edge_t*> edge_of_root;
    for (auto e : mesh.edges()) {
        const HalfedgeHandle h0 = mesh.halfedge_handle(e, 0), h1 = mesh.halfedge_handle(e, 1);
        if (pface(h0) == pface(h1)) continue;
        const int r0 = uf.find(h0.idx()), r1 = uf.find(h1.idx());
        pm_edge_t* edge0 = edge_of_root.count(r0) ? edge_of_root[r0] : nullptr;
        pm_edge_t* edge1 = edge_of_root.count(r1) ? edge_of_root[r1] : nullptr;
        // Merges are made in mirrored pairs, so the two sides of a border chain get their
        // half-edges together or not at all.
        QUILL_ASSERT("quillfab::polymesh_t::polymesh_t", !edge0 == !edge1);
        if (edge0) continue;
        edge0 = new pm_edge_t;
        edge1 = new pm_edge_t;
        edge0->id = 2 * e.idx();
        edge1->id = 2 * e.idx() + 1;
        edge0->reverse = edge1;
        edge1->reverse = edge0;
        edge0->face = pface(h0);
        edge1->face = pface(h1);
        edges.insert(edge0);
        edges.insert(edge1);
        edge_of_root[r0] = edge0;
        edge_of_root[r1] = edge1;
    }
    // Roots are looked up only now, when all merges are done and every border chain has its
    // half-edges.
    for (const auto& link : links) {
        pm_edge_t* a = edge_of_root.at(uf.find(link.first));
        pm_edge_t* b = edge_of_root.at(uf.find(link.second));
        a->next = b;
        b->prev = a;
    }

    // Loops.
    std::unordered_set<const pm_edge_t*> visited;
    for (pm_edge_t* g : std::vector<pm_edge_t*>(edges.begin(), edges.end())) {
        if (visited.count(g)) continue;
        // A closed border with no vertex joining three or more regions has no entry in links, so
        // nothing above sets next for it.
        QUILL_ASSERT("quillfab::polymesh_t::polymesh_t", g->next);
        if (g->next == g || g->next->next == g)
            throw std::runtime_error(format_error("polymesh_t: face %d has degree < 3\n  source faces %s\n  error %g",
                                                  g->face->id, source_faces(mesh, clusters, g->face->id),
                                                  face_error[g->face]));
        // Any half-edge of a loop can serve as its entry. A face with holes collects one entry for
        // each of its loops.
        g->face->loops.push_back(g);
        pm_edge_t* e = g;
        do {
            // Meeting a visited half-edge before returning to g would mean that two half-edges
            // share a successor.
            const bool added = visited.insert(e).second;
            QUILL_ASSERT("quillfab::polymesh_t::polymesh_t", added);
            e = e->next;
            QUILL_ASSERT("quillfab::polymesh_t::polymesh_t", e);
        } while (e != g);
    }
    renumber(0, 0);
}

}  // namespace quillfab
