/*
 * Tests each mesh edge as a segment against a tree of the mesh's triangles and turns the hits into
 * edge-face records. A flat copy of the connectivity lets the tree walk skip faces that touch an
 * end of the edge. Before building a tree, the search asks a per-thread memory whether an
 * identical mesh was already found free of crossings, then whether measures of it already hold the
 * records. That memory exists only while a scope object lives on the thread, and it recognises a
 * mesh by comparing a full snapshot of positions, connectivity and deletion marks, so any change
 * to these makes the search run again.
 */
#include "fab/intersections/edge_face_search.h"

#include "fab/basics/abb_tree.h"
#include "fab/intersections/detail/mesh_primitives.h"
#include "fab/intersections/detail/search_memory.h"
#include "quill/TriMesh.h"

#include <array>
#include <cstdint>
#include <memory>

namespace quillfab {

namespace {

// The corners of every face, read along its halfedge cycle from the face's
// halfedge, and the ends of every edge (the to-vertices of its two
// halfedges), deleted elements included: what the search reads of the
// connectivity, laid out flat so that a candidate face is passed over
// without walking the mesh.
struct flat_connectivity
{
    explicit flat_connectivity(const quill::TriMesh& mesh)
    {
        corners.resize(mesh.n_faces());
        for (size_t f = 0; f < mesh.n_faces(); ++f) {
            OpenMesh::HalfedgeHandle h = mesh.halfedge_handle(OpenMesh::FaceHandle(static_cast<int>(f)));
            if (!h.is_valid()) {
                // A face without a halfedge gets -1 corners, which match no vertex index, and
                // keeps its slot so that positions in the list stay face indices.
                corners[f] = {-1, -1, -1};
                continue;
            }
            for (int i = 0; i < 3; ++i, h = mesh.next_halfedge_handle(h)) corners[f][i] = mesh.to_vertex_handle(h).idx();
        }
        ends.resize(mesh.n_edges());
        for (size_t e = 0; e < mesh.n_edges(); ++e) {
            const OpenMesh::EdgeHandle edge(static_cast<int>(e));
            // The order fixes the meaning of t in the records: the segment starts at ends[0], so t
            // is 0 there and 1 at ends[1].
            ends[e] = {mesh.to_vertex_handle(mesh.halfedge_handle(edge, 0)).idx(),
                       mesh.to_vertex_handle(mesh.halfedge_handle(edge, 1)).idx()};
        }
    }

    // Whether the face has an end of the edge among its corners: faces at
    // either end are no crossings.
    bool at_end(size_t edge, size_t face) const
    {
        const std::array<int, 3>& c = corners[face];
        const std::array<int, 2>& e = ends[edge];
        for (int i = 0; i < 3; ++i)
            if (c[i] == e[0] || c[i] == e[1]) return true;
        return false;
    }

    std::vector<std::array<int, 3>> corners;
    std::vector<std::array<int, 2>> ends;
};

// The edge being searched, for the walk of the whole face tree.
struct edge_ends
{
    const flat_connectivity* mesh;
    size_t edge;
};

// Passed to the tree walk as its skip test; context must point to an edge_ends that outlives the
// walk.
bool at_edge_end(const void* context, int32_t face)
{
    const auto* ends = static_cast<const edge_ends*>(context);
    return ends->mesh->at_end(ends->edge, static_cast<size_t>(face));
}

EFIntersection record_of(int edge, const ray_intersection_result_t<3>& hit)
{
    return edge_face_record(edge, hit.leaf->id, hit.t, hit.barycentric, hit.point);
}

// What a live scope remembers: the mesh last found free of crossings, and
// the last near-contact measures with the mesh they were taken of.
struct search_memory
{
    std::unique_ptr<detail::mesh_shape> clean;
    std::unique_ptr<detail::mesh_shape> measured;
    detail::near_contacts contacts;
};

// Null while no scope lives on this thread; the scope that allocated it also deletes it.
thread_local search_memory* memory = nullptr;

}  // namespace

namespace detail {

mesh_shape::mesh_shape(const quill::TriMesh& mesh)
{
    points.reserve(mesh.n_vertices());
    corners.reserve(3 * mesh.n_faces() + 2 * mesh.n_edges());
    for (const auto v : mesh.all_vertices()) {
        points.push_back(mesh.point(v));
        if (mesh.status(v).deleted()) {
            // Deleted vertices add an entry of their own below -1, so vertex 0 gives -2 and vertex
            // 3 gives -5, apart from the -1 that marks deleted faces and edges.
            corners.push_back(-2 - v.idx());
            deleted = true;
        }
    }
    for (const auto f : mesh.all_faces()) {
        if (mesh.status(f).deleted()) {
            corners.push_back(-1);
            deleted = true;
            continue;
        }
        const auto c = mesh.vertex_handles(f);
        for (int i = 0; i < 3; ++i) corners.push_back(c[i].idx());
    }
    for (const auto e : mesh.all_edges()) {
        const auto c = mesh.vertex_handles(e);
        if (mesh.status(e).deleted()) deleted = true;
        corners.push_back(mesh.status(e).deleted() ? -1 : c[0].idx());
        corners.push_back(c[1].idx());
    }
    faces = mesh.n_faces();
    edges = mesh.n_edges();
}

bool mesh_shape::operator==(const mesh_shape& other) const
{
    // The counts are needed because corners is one run without separators: two faces and three
    // edges both fill six entries. They also settle most mismatches before the long lists are
    // compared.
    return faces == other.faces && edges == other.edges && deleted == other.deleted && points == other.points &&
           corners == other.corners;
}

search_memory_scope::search_memory_scope()
{
    // Leaving m_owner false makes an inner scope inert, so its end doesn't free the outer scope's
    // memory.
    if (memory) return;
    memory = new search_memory();
    m_owner = true;
}

search_memory_scope::~search_memory_scope()
{
    if (!m_owner) return;
    delete memory;
    memory = nullptr;
}

bool search_memory_scope::known_clean(const quill::TriMesh& mesh)
{
    // The snapshot of the mesh is built last, so a call with nothing remembered costs almost
    // nothing.
    return memory && memory->clean && !memory->clean->deleted && *memory->clean == mesh_shape(mesh);
}

void search_memory_scope::found_clean(const quill::TriMesh& mesh)
{
    if (!memory) return;
    auto shape = std::make_unique<mesh_shape>(mesh);
    if (shape->deleted)
        memory->clean.reset();
    else
        memory->clean = std::move(shape);
}

bool search_memory_scope::active() { return memory != nullptr; }

const near_contacts* search_memory_scope::known_contacts(const quill::TriMesh& mesh)
{
    // A mesh with deleted elements never matches, since found_contacts stores no such snapshot.
    if (!memory || !memory->measured || !(*memory->measured == mesh_shape(mesh))) return nullptr;
    return &memory->contacts;
}

const near_contacts* search_memory_scope::found_contacts(const quill::TriMesh& mesh, near_contacts measures)
{
    if (!memory) return nullptr;
    auto shape = std::make_unique<mesh_shape>(mesh);
    if (shape->deleted) return nullptr;
    memory->measured = std::move(shape);
    memory->contacts = std::move(measures);
    // The pointer holds until the scope ends, but the next successful call overwrites what it
    // points to.
    return &memory->contacts;
}

}  // namespace detail

std::vector<EFIntersection> find_edge_face_intersections(quill::TriMesh& mesh, bool first_only)
{
    // Done before the early returns, so the mesh has current normals however the records are
    // obtained.
    mesh.request_face_normals();
    mesh.update_face_normals();
    if (detail::search_memory_scope::known_clean(mesh)) return {};
    // The near-contact measures of this very mesh hold its records.
    if (const detail::near_contacts* known = detail::search_memory_scope::known_contacts(mesh)) {
        std::vector<EFIntersection> records;
        if (first_only && !known->records.empty())
            records.push_back(known->records.front());
        else if (!first_only)
            records = known->records;
        // Empty here means the full record list was empty, even with first_only, so the mesh can
        // be remembered as clean.
        if (records.empty()) detail::search_memory_scope::found_clean(mesh);
        return records;
    }

    const abb_tree_t<3, 2> tree(static_cast<int64_t>(mesh.n_faces()), detail::face_triangle_at, &mesh);
    const flat_connectivity flat(mesh);
    std::vector<EFIntersection> records;
    std::vector<ray_intersection_result_t<3>> hits;
    for (size_t e = 0; e < flat.ends.size(); ++e) {
        const std::array<int, 2>& ends = flat.ends[e];
        hits.clear();
        const edge_ends context{&flat, e};
        ray_intersection_skipping(tree, quill::to_vector(mesh.point(OpenMesh::VertexHandle(ends[0]))),
                                  quill::to_vector(mesh.point(OpenMesh::VertexHandle(ends[1]))), hits, at_edge_end,
                                  &context);
        for (const auto& hit : hits) {
            records.push_back(record_of(static_cast<int>(e), hit));
            if (first_only) return records;
        }
    }
    // Reached with no records only after every edge was searched, as first_only returns early only
    // once it has a record.
    if (records.empty()) detail::search_memory_scope::found_clean(mesh);
    return records;
}

}  // namespace quillfab
