// Paths follow the successor rule in both directions from their start;
// patches are flood fills that stop at edges along a path.

#include "fab/intersections/paths.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>
#include <utility>

#include "fab/intersections/intersection_props.h"
#include "quill/Debug.h"

namespace quillfab {
namespace {

// Whether the vertex properties every path and patch step reads are there.
bool has_curve_properties(const quill::TriMesh& mesh)
{
    VertexTypeHandle types;
    VertexIntersectionHandle intersection;
    return find_property(mesh, types, vertex_type_property) &&
           find_property(mesh, intersection, intersection_property);
}

// The set is ordered, so its first element is the smallest id; -1 for an empty set reads as "no
// path" in find_patches.
int smallest(const std::set<int>& ids)
{
    return ids.empty() ? -1 : *ids.begin();
}

// One path under construction: the records it holds so far.
class path_walk
{
public:
    path_walk(std::vector<EFIntersection>& records, int id) : m_records(records), m_id(id) {}

    void add(int r)
    {
        // path_id later reads the ids entered here. The member set counts a record once even where
        // a path passes it twice.
        m_records[r].paths.insert(m_id);
        m_members.insert(r);
    }

    // Follows the curve from cur (coming from prev) until it ends, reaches a
    // vertex record or reaches `target` (which closes the path). Returns the
    // last record reached. A step taken twice (only possible on records whose
    // links do not form a curve) ends the walk too.
    int walk(int prev, int cur, int target, std::unordered_set<int>& visited)
    {
        // Holds ordered (from, to) steps rather than records, because a curve that crosses itself
        // rightly passes one junction twice, by different steps.
        std::set<std::pair<int, int>> steps;
        for (;;) {
            const int next = next_intersection(m_records, prev, cur);
            if (next < 0) return cur;
            // Has to come before the kind test: on a loop through a single vertex record the
            // second walk meets that record as its target, so the path closes and end_vertices
            // stays 1 instead of becoming 2.
            if (next == target) {
                m_closed = true;
                return cur;
            }
            if (!steps.insert({cur, next}).second) return cur;
            add(next);
            visited.insert(next);
            if (m_records[next].kind == 1) {
                ++m_end_vertices;
                return next;
            }
            prev = cur;
            cur = next;
        }
    }

    path_t summary() const
    {
        path_t p;
        p.closed = m_closed;
        p.end_vertices = m_end_vertices;
        p.length = static_cast<int>(m_members.size());
        return p;
    }

    bool closed() const { return m_closed; }

private:
    std::vector<EFIntersection>& m_records;
    const int m_id;
    std::unordered_set<int> m_members;
    bool m_closed = false;
    int m_end_vertices = 0;
};

// The record across junction j on the curve coming from `from`, or -1.
int across(const std::vector<EFIntersection>& records, int j, int from)
{
    const auto it = records[j].through.find(from);
    return it == records[j].through.end() ? -1 : it->second;
}

}  // namespace

int next_intersection(const std::vector<EFIntersection>& records, int prev, int cur)
{
    const EFIntersection& r = records[cur];
    switch (r.kind) {
    case 1:
        return -1;
    case 2:
        return across(records, cur, prev);
    default:
        // With prev -1 the first neighbour is taken; a record whose only neighbour is prev ends
        // the curve.
        for (const int n : r.neighbors)
            if (n != prev) return n;
        return -1;
    }
}

std::vector<path_t> find_paths(quill::TriMesh& mesh, std::vector<EFIntersection>& records)
{
    const bool there = has_curve_properties(mesh);
    QUILL_ASSERT("quillfab::find_paths", there);

    std::vector<path_t> paths;
    std::unordered_set<int> visited;
    const int n = static_cast<int>(records.size());
    for (int start = 0; start < n; ++start) {
        // Junctions can lie on several curves and vertex records end them, so only edge-face
        // records not yet on a path can start one.
        if (records[start].kind != 0 || visited.count(start)) continue;
        // The id is the size before the push below, which makes it the path's index in the result.
        path_walk path(records, static_cast<int>(paths.size()));
        path.add(start);
        visited.insert(start);
        const int end = path.walk(-1, start, start, visited);
        if (!path.closed()) {
            // An open curve still has its other side to follow. For a start with neighbours 3 and
            // 8, in that order, the first walk leaves to 3; back is then 3, so the second leaves
            // to 8. With a single neighbour the second walk ends at once.
            const int back = next_intersection(records, -1, start);
            path.walk(back, start, end, visited);
        }
        paths.push_back(path.summary());
    }
    return paths;
}

int path_id(const quill::TriMesh& mesh, const std::vector<EFIntersection>& records, int from, int to)
{
    VertexIntersectionHandle intersection;
    const bool there = find_property(mesh, intersection, intersection_property);
    QUILL_ASSERT("quillfab::path_id", there);

    const int c = mesh.property(intersection, quill::TriMesh::VertexHandle(from));
    const int d = mesh.property(intersection, quill::TriMesh::VertexHandle(to));
    // A mesh edge can join two curve vertices without lying on a curve, so their records must be
    // neighbours too.
    if (c < 0 || d < 0 || !records[c].neighbors.count(d)) return -1;
    if (records[c].kind == 0) return smallest(records[c].paths);
    if (records[d].kind == 0) return smallest(records[d].paths);

    // Vertex and junction records at both ends: the paths both ends carry,
    // narrowed by going straight on through junctions until one remains.
    std::set<int> common;
    std::set_intersection(records[c].paths.begin(), records[c].paths.end(), records[d].paths.begin(),
                          records[d].paths.end(), std::inserter(common, common.end()));
    // Each end moves outward, since it starts as if coming from the opposite end. If both records
    // carry paths 0 and 2 and the record beyond c carries only 2, common shrinks to 2 and that id
    // is returned.
    int ends[2] = {c, d};
    int came_from[2] = {d, c};
    // The step bound ends the search where several paths run together round a ring of junctions
    // and never part; the smallest id left is then returned.
    for (size_t steps = 0; common.size() > 1 && steps <= records.size(); ++steps) {
        bool moved = false;
        for (int i = 0; i < 2; ++i) {
            if (ends[i] < 0 || records[ends[i]].kind != 2) continue;
            const int next = across(records, ends[i], came_from[i]);
            came_from[i] = ends[i];
            ends[i] = next;
            if (next < 0) continue;
            moved = true;
            std::set<int> kept;
            for (const int id : common)
                if (records[next].paths.count(id)) kept.insert(id);
            common.swap(kept);
        }
        if (!moved) break;
    }
    return smallest(common);
}

std::vector<patch_t> find_patches(quill::TriMesh& mesh, const std::vector<EFIntersection>& records)
{
    PatchHandle patch;
    find_or_add_property(mesh, patch, patch_property);
    const bool there = has_curve_properties(mesh);
    QUILL_ASSERT("quillfab::find_patches", there);

    // An existing property may hold ids of an earlier call, and the flood takes 0 as "not reached
    // yet"; patch ids therefore start at 1.
    for (const auto f : mesh.all_faces()) mesh.property(patch, f) = 0;

    std::vector<patch_t> patches;
    const int n = static_cast<int>(mesh.n_faces());
    for (int seed = 0; seed < n; ++seed) {
        const quill::TriMesh::FaceHandle s(seed);
        if (mesh.status(s).deleted() || mesh.status(s).hidden() || mesh.property(patch, s) != 0) continue;
        patch_t p;
        p.id = static_cast<int>(patches.size()) + 1;
        // Being a set, it holds a face reached over several edges once. Faces are marked when
        // taken out and only unmarked ones go in, so each adds its area once.
        std::unordered_set<int> todo = {seed};
        while (!todo.empty()) {
            const quill::TriMesh::FaceHandle f(*todo.begin());
            todo.erase(todo.begin());
            p.area += mesh.area(f);
            ++p.face_count;
            mesh.property(patch, f) = p.id;
            for (const auto h : mesh.fh_range(f)) {
                const auto g = mesh.face_handle(mesh.opposite_halfedge_handle(h));
                // Nothing lies across a boundary edge, so a path running along it is not entered
                // in the patch's paths.
                if (!g.is_valid()) continue;
                // This relies on the path ids find_paths wrote into the records: with those sets
                // empty each edge gives -1 and the flood runs across the curves.
                const int id = path_id(mesh, records, mesh.from_vertex_handle(h).idx(), mesh.to_vertex_handle(h).idx());
                if (id < 0) {
                    if (mesh.property(patch, g) == 0) todo.insert(g.idx());
                } else {
                    // The path blocks only this edge. Where an open path ends within the surface,
                    // the flood can go round its end, and the patch then lists a path that has the
                    // same patch on both sides.
                    p.paths.insert(id);
                }
            }
        }
        patches.push_back(p);
    }
    return patches;
}

}  // namespace quillfab
