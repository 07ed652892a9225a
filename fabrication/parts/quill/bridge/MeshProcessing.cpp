/*
 * Runs the in-place mesh algorithms of quillfab on copies or freshly assembled meshes, so the
 * const arguments stay as they were. The booleans pour their operands into one mesh and let a
 * single self-intersection pass pick the wanted region by its winding count, inverting operands
 * and result where the sign has to change. The pair welding is the one long algorithm: it collects
 * the boundary loops of both surfaces, scores A's loops against B's, matches them, stitches the
 * matched pairs and then fills what is still open. Its steps share loop numbers in the combined
 * mesh, A's loops first, so their order matters.
 */
#include "quill/bridge/MeshProcessing.h"

#include "quill/SimplexTree.h"
#include "quill/TriMesh.h"
#include "quill/Debug.h"
#include "quill/TriangulateCylinder.h"

#include "fab/intersections/clip_mesh.h"
#include "fab/intersections/self_intersections.h"
#include "fab/mesh/cleanup.h"
#include "fab/mesh/offset.h"
#include "fab/mesh/relax.h"
#include "fab/mesh/repair.h"
#include "fab/mesh/eat_thin_parts.h"
#include "fab/mesh/weld_boundaries.h"

#include <iostream>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

namespace quill {

namespace {

bool is_empty(const TriMesh& mesh) { return mesh.n_vertices() == 0; }

// The length of the bounding-box diagonal; 0 for an empty box.
double diagonal(const TriMesh& mesh)
{
    const Box<TriMesh::TV> box = mesh.bounding_box();
    for (int i = 0; i < 3; ++i) {
        // An empty box has its minimum above its maximum; one such axis is enough to return 0
        // instead of the length of a meaningless difference.
        if (box.min[i] > box.max[i]) return 0;
    }
    return (box.max - box.min).length();
}

}  // namespace

// == Booleans =================================================================

namespace {

// The list overloads work on plain pointers, so that the two-mesh overloads
// can pass meshes that no counted reference holds.
using Operands = std::vector<const TriMesh*>;

// The pointers borrow from the list's references, so the list has to outlive the returned
// operands; the callers below use them within one expression.
Operands operands(const MeshList& meshes)
{
    Operands list;
    list.reserve(meshes.size());
    for (const auto& mesh : meshes) list.push_back(&*mesh);
    return list;
}

// Overlapping operands simply add their winding counts: a point inside two of them counts 2, a
// point outside all counts 0. Level 0 therefore separates outside from inside, however many
// operands overlap.
Ref<TriMesh> union_of(const Operands& meshes)
{
    Ref<TriMesh> m = make_ref<TriMesh>();
    for (const TriMesh* operand : meshes) m->add_mesh(*operand);
    quillfab::fix_self_intersections(*m, 0, true, false);
    return m;
}

// With A inverted, a point only in A counts -1, a point in A and one B counts 0, and a point only
// in B counts 1. Level -1 thus singles out A minus the others, without uniting them first. The
// region comes out with A's inverted orientation, which the last invert turns back.
Ref<TriMesh> difference_of(const TriMesh& a, const Operands& meshes)
{
    Ref<TriMesh> m = make_ref<TriMesh>();
    for (const TriMesh* operand : meshes) m->add_mesh(*operand);
    // Tested on the assembled mesh, so a list of empty meshes takes this exit just like an empty
    // list.
    if (is_empty(*m)) return a.copy();
    Ref<TriMesh> c = a.copy();
    // The inversion works in place, hence on a copy; A itself is const and may be in use
    // elsewhere.
    c->invert();
    m->add_mesh(*c);
    quillfab::fix_self_intersections(*m, -1, true, false);
    m->invert();
    return m;
}

Ref<TriMesh> intersection_of(const Operands& meshes)
{
    Ref<TriMesh> m = make_ref<TriMesh>();
    for (const TriMesh* operand : meshes) {
        // One empty operand empties the whole intersection, so the operands gathered so far are
        // dropped. Past this test each operand has vertices, and meshes.size() is the true count
        // for the level used below.
        if (is_empty(*operand)) return make_ref<TriMesh>();
        m->add_mesh(*operand);
    }
    m->invert();
    // After the inversion a point inside all n operands counts -n and any other point of
    // non-overlapping surfaces counts more. With three operands, a point in all three has -3 and
    // one in just two has -2, so level -3 keeps the common part.
    quillfab::fix_self_intersections(*m, -static_cast<int>(meshes.size()), true, false);
    m->invert();
    return m;
}

}  // namespace

Ref<TriMesh> csg_union(const MeshList& meshes) { return union_of(operands(meshes)); }

Ref<TriMesh> csg_union(const TriMesh& a, const TriMesh& b) { return union_of(Operands{&a, &b}); }

Ref<TriMesh> csg_union(const TriMesh& a)
{
    // Same level as union_of, but the mesh is copied instead of being appended to an empty one.
    Ref<TriMesh> m = a.copy();
    quillfab::fix_self_intersections(*m, 0, true, false);
    return m;
}

Ref<TriMesh> csg_difference(const TriMesh& a, const MeshList& meshes) { return difference_of(a, operands(meshes)); }

Ref<TriMesh> csg_difference(const TriMesh& a, const TriMesh& b) { return difference_of(a, Operands{&b}); }

Ref<TriMesh> csg_intersection(const MeshList& meshes) { return intersection_of(operands(meshes)); }

Ref<TriMesh> csg_intersection(const TriMesh& a, const TriMesh& b) { return intersection_of(Operands{&a, &b}); }

Ref<TriMesh> merge(const MeshList& meshes)
{
    Ref<TriMesh> m = make_ref<TriMesh>();
    for (const auto& operand : meshes) m->add_mesh(*operand);
    return m;
}

Ref<TriMesh> clip_against(const TriMesh& a, const TriMesh& b) { return quillfab::clip_mesh(a, b); }

Vector<Ref<TriMesh>, 2> partition_against(const TriMesh& a, const TriMesh& b)
{
    const auto pieces = quillfab::partition_mesh(a, b);
    return Vector<Ref<TriMesh>, 2>(pieces.first->copy(), pieces.second->copy());
}

// == Repairs and clean-ups ====================================================

Ref<TriMesh> repair(const TriMesh& mesh, double distance)
{
    Ref<TriMesh> copy = mesh.copy();
    // Nothing to repair: the full repair refuses a mesh without triangles.
    if (is_empty(*copy)) return copy;
    // The offset comes before the repair, so that overlaps and degenerate triangles caused by
    // moving the vertices are there for the repair to treat.
    quillfab::offset_mesh(*copy, distance);
    quillfab::repair_mesh(*copy, 1e-6, 179, 1e-5, 0);
    return copy;
}

Ref<TriMesh> simple_repair(const TriMesh& mesh, double angle, double relative_length, double volume)
{
    Ref<TriMesh> copy = mesh.copy();
    quillfab::flip_skinny_triangles(*copy, angle, 20, false);
    // The diagonal turns the relative limit into an absolute length and is taken before the
    // collapse can move the outline. A diagonal of 200 and a relative_length of 0.001 collapse
    // edges up to 0.2.
    const double d = diagonal(*copy);
    quillfab::collapse_short_edges(*copy, d * relative_length);
    quillfab::remove_bubbles(*copy, volume);
    return copy;
}

Ref<TriMesh> make_acceptable_mesh(const TriMesh& mesh)
{
    Ref<TriMesh> copy = mesh.copy();
    // The target length is measured on the copy before relax starts changing it. The 0.1 and 10
    // near the end stand where remesh passes collapse_factor and split_factor: at a mean length of
    // 2, edges below 0.2 collapse and edges above 20 split.
    quillfab::relax(*copy, copy->mean_edge_length(), 20, 0.1, false, 10, true, true, -1, 1, 1e-6, false, 0.1, 10, 10,
                    true, false);
    return copy;
}

Ref<TriMesh> remesh(const TriMesh& mesh, double edge_length, double collapse_factor, double split_factor)
{
    Ref<TriMesh> copy = mesh.copy();
    quillfab::relax(*copy, edge_length, 3, 0.1, true, 10, true, true, -1, 1, 1e-6, false, collapse_factor,
                    split_factor, 10, true, false);
    return copy;
}

Ref<TriMesh> collapse_short_edges(const TriMesh& mesh, double length)
{
    Ref<TriMesh> copy = mesh.copy();
    quillfab::collapse_short_edges(*copy, length);
    return copy;
}

Ref<TriMesh> eat_thin_parts(const TriMesh& mesh, double epsilon, double delta, double limit)
{
    Ref<TriMesh> copy = mesh.copy();
    quillfab::eat_thin_parts(*copy, epsilon, delta, limit);
    return copy;
}

Ref<TriMesh> offset_explicit(const TriMesh& mesh, double distance, int steps)
{
    Ref<TriMesh> copy = mesh.copy();
    quillfab::offset_mesh_normal(*copy, distance, steps, 179);
    return copy;
}

// == Boundary welding =========================================================

Ref<TriMesh> weld_boundaries(const TriMesh& mesh, double a, double b)
{
    return quillfab::weld_boundaries(mesh, a, b, true);
}

namespace {

using VH = TriMesh::VertexHandle;
using HH = TriMesh::HalfedgeHandle;

// Marks a forbidden pair. As the largest finite double it sorts behind real costs, which lets the
// matching stop at the first one it meets.
constexpr double never = std::numeric_limits<double>::max();

// A hole as the welding sees it: its vertex sequence, their points and a
// search tree over them.
struct Loop
{
    // Handles into the combined mesh, in boundary order; the stitching needs that order to run
    // along the rim.
    std::vector<VH> vertices;
    std::unordered_map<int, int> index_map;  // position in the tree's points -> vertex index
    Ptr<ParticleTree<TriMesh::TV>> tree;
};

// "cost:loop", as the progress lines write an (A loop, cost) pair.
struct PairText
{
    int loop;
    double cost;
};

std::ostream& operator<<(std::ostream& out, const PairText& p) { return out << p.cost << ":" << p.loop; }

// Reads the stored vertex normal, so the mesh's vertex normals have to be up to date before the
// call.
TriMesh::TV unit_normal(const TriMesh& mesh, VH v) { return to_vector(mesh.normal(v)).unit_vector(); }

}  // namespace

Ref<TriMesh> weld_boundary_pairs(const TriMesh& a, const TriMesh& b, double /*max_distance*/)
{
    static const char* const function = "quill::weld_boundary_pairs";
    Ref<TriMesh> m = make_ref<TriMesh>();
    m->add_mesh(a);
    // Counted while the mesh holds A alone. The code below takes the first nA loops of the
    // combined mesh as A's and the rest as B's, so B must not be added earlier.
    const int nA = static_cast<int>(m->boundary_loops().size());
    m->add_mesh(b);
    const std::vector<std::vector<HH>> abloops = m->boundary_loops();
    const int nB = static_cast<int>(abloops.size()) - nA;

    std::vector<Loop> loops;
    loops.reserve(abloops.size());
    std::vector<Ptr<ParticleTree<TriMesh::TV>>> trees;
    for (const auto& halfedges : abloops) {
        Loop loop;
        Array<TriMesh::TV> points(static_cast<int>(halfedges.size()));
        for (size_t i = 0; i < halfedges.size(); ++i) {
            const VH v = m->to_vertex_handle(halfedges[i]);
            // The vertex list, the point array and the index map are filled in step: entry i of
            // each refers to the same boundary vertex, which is what lets a tree hit be led back
            // to a mesh vertex.
            loop.vertices.push_back(v);
            points[static_cast<int>(i)] = to_vector(m->point(v));
            loop.index_map[static_cast<int>(i)] = v.idx();
        }
        loop.tree = make_ref<ParticleTree<TriMesh::TV>>(points, 4);
        trees.push_back(loop.tree);
        loops.push_back(std::move(loop));
    }
    QUILL_ASSERT(function, trees.size() == abloops.size());

    // The scores below read vertex normals, which are built from face normals, so both are
    // requested and the faces are updated first.
    m->request_face_normals();
    m->request_vertex_normals();
    m->update_face_normals();
    m->update_vertex_normals();

    // Mean distance from each A loop's vertices to the nearest vertex of each
    // B loop; pairs whose normals disagree on average are never stitched.
    std::vector<std::vector<double>> cost(static_cast<size_t>(nA), std::vector<double>(static_cast<size_t>(nB), 0.0));
    for (int i = 0; i < nA; ++i) {
        const Loop& la = loops[static_cast<size_t>(i)];
        for (int k = 0; k < nB; ++k) {
            const Loop& lb = loops[static_cast<size_t>(nA + k)];
            double sum = 0;
            double agreement = 0;
            for (const VH v : la.vertices) {
                const TriMesh::TV p = to_vector(m->point(v));
                const TriMesh::TV n = unit_normal(*m, v);
                int idx = -1;
                // The search writes the position of the hit into idx; it counts within this loop's
                // points, not within the mesh, and has to pass through index_map before a normal
                // can be looked up.
                const TriMesh::TV q = lb.tree->closest_point(p, idx, ParticleTree<TriMesh::TV>::unlimited);
                sum += (q - p).length();
                QUILL_ASSERT(function, idx!=-1);
                const auto found = lb.index_map.find(idx);
                const VH cvh = found == lb.index_map.end() ? VH() : VH(found->second);
                QUILL_ASSERT(function, cvh.is_valid());
                agreement += n.dot(unit_normal(*m, cvh));
            }
            // The sum of the dot products has the same sign as their mean, so it need not be
            // divided. The distance is averaged over A's vertices, which makes loops with
            // different vertex counts comparable; B's vertices are not averaged in.
            cost[static_cast<size_t>(i)][static_cast<size_t>(k)] =
                agreement < 0 ? never : sum / static_cast<double>(abloops[static_cast<size_t>(i)].size());
        }
    }

    // Candidates by increasing cost, one per distinct cost (the lowest B loop
    // index wins a tie). The free set and the assignment map are ordered, so
    // the matching and the stitching order never depend on hashing.
    auto by_cost = [](const std::pair<int, double>& x, const std::pair<int, double>& y) { return x.second < y.second; };
    using Candidates = std::set<std::pair<int, double>, decltype(by_cost)>;
    std::vector<Candidates> candidates;
    std::set<int> free;
    for (int i = 0; i < nA; ++i) {
        free.insert(i);
        Candidates list(by_cost);
        for (int k = 0; k < nB; ++k) list.insert(std::make_pair(nA + k, cost[static_cast<size_t>(i)][static_cast<size_t>(k)]));
        candidates.push_back(std::move(list));
    }
    std::map<int, PairText> assignment;
    // Each turn lets the lowest-numbered free A loop try its B loops from the cheapest on. The
    // loop ends because a turn either leaves the hole unmatched for good, fills a new B loop or
    // strictly lowers the cost held by one.
    while (!free.empty()) {
        const int hole = *free.begin();
        free.erase(free.begin());
        for (const auto& candidate : candidates[static_cast<size_t>(hole)]) {
            const int bl = candidate.first;
            const double c = candidate.second;
            // Candidates are sorted by cost, so from here on there are only forbidden pairs; the
            // hole stays unmatched and is filled later.
            if (c == never) break;
            const auto held = assignment.find(bl);
            if (held == assignment.end()) {
                assignment[bl] = PairText{hole, c};
                std::cout << "assigned " << bl << " to " << PairText{hole, c} << std::endl;
                break;
            }
            // Only a strictly lower cost displaces the holder, so a tie keeps it. Say hole 0 costs
            // 3 and 5 to loops 2 and 3, hole 1 costs 2 and 7: hole 0 takes loop 2, hole 1
            // displaces it with 2 < 3, and hole 0 then settles for loop 3.
            if (held->second.cost > c) {
                // The displaced hole starts again at its cheapest candidate. This must happen
                // before held->second is overwritten, as that is the only record of who held the
                // loop.
                free.insert(held->second.loop);
                std::cout << "changed assignment for " << bl << " from " << held->second << " to " << PairText{hole, c}
                          << std::endl;
                held->second = PairText{hole, c};
                break;
            }
            std::cout << "hole " << hole << " would like assignment to " << bl << " but " << c << " > "
                      << held->second.cost << " (for " << held->second.loop << ")" << std::endl;
        }
    }
    std::cout << "computed " << assignment.size() << " assignments for " << nA << "/" << nB << " loops." << std::endl;

    // Keys are B loops and values their A loops, both numbered in the combined mesh. Adding bands
    // leaves the stored vertex handles usable, so no loop has to be collected again.
    for (const auto& entry : assignment) {
        std::vector<TriMesh::FaceHandle> new_faces;
        triangulate_cylinder(*m, loops[static_cast<size_t>(entry.first)].vertices,
                             loops[static_cast<size_t>(entry.second.loop)].vertices, new_faces, ShortEdgePriority(*m),
                             false);
    }
    // Filling has to follow the stitching: earlier, it would close the very holes the bands
    // connect. The infinite limit leaves no hole out for its size.
    m->fill_holes(std::numeric_limits<double>::infinity());

    // The band and the fills are new faces: give every face and vertex its
    // normal again, so nobody reads the stale values of the added elements.
    m->update_face_normals();
    m->update_vertex_normals();
    return m;
}

}  // namespace quill
