/*
 * Sweeps selected faces of a mesh onto a plane across an up direction, adding a bottom and side
 * walls. A LowerHull object serves one call: its constructor checks the copy, places the plane and
 * selects faces, then run groups them, traces their borders and extrudes each group, in that
 * order, since each step reads what the previous one stored. polygon_lower_hull does the like for
 * polygons in the plane, and sampled_shadow_volume estimates a volume by casting rays without
 * building a mesh. partition_against_lower_hull uses the hull to split a mesh and then moves faces
 * between the two pieces.
 */
#include "quill/orient/LowerHull.h"

#include "quill/Random.h"
#include "quill/Sobol.h"
#include "quill/Debug.h"
#include "quill/Polygon.h"

#include "quill/bridge/MeshProcessing.h"

#include "fab/mesh/offset.h"
#include "fab/polygon/boolean.h"

#include <cmath>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quill {

namespace {

using TV = Vector<double, 3>;
using VH = TriMesh::VertexHandle;
using FH = TriMesh::FaceHandle;
using HH = TriMesh::HalfedgeHandle;

constexpr const char* k_function = "quill::lower_hull";

[[noreturn]] void fail(int line, const char* condition)
{
    debug::assertion_failed(k_function, "quill/bwk/print3d/back/lower_hull", line, condition, nullptr);
}

bool finite(const TV& p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

TV position(const TriMesh& m, VH v)
{
    return to_vector(m.point(v));
}

/// The plane across `up`: e1 by zeroing the smallest component of u,
/// swapping the other two and negating one; e2 = u x e1.
struct UpFrame
{
    // At least two thirds of the squared length of a unit u survives when its smallest component
    // is zeroed, so e never comes near zero length. For up = (0, 0, 1) the third branch gives e1 =
    // (-1, 0, 0) and e2 = (0, -1, 0).
    explicit UpFrame(const TV& up) : u(up.unit_vector())
    {
        const double x = std::fabs(u[0]), y = std::fabs(u[1]), z = std::fabs(u[2]);
        TV e;
        if (y > x && z > x) {
            e = TV(0.0, u[2], -u[1]);
        } else if (y > x) {
            e = TV(u[1], -u[0], 0.0);
        } else if (z > y) {
            e = TV(-u[2], 0.0, u[0]);
        } else {
            e = TV(u[1], -u[0], 0.0);
        }
        e1 = e.unit_vector();
        e2 = u.cross(e1);
    }
    Vector<double, 2> plane(const TV& p) const { return Vector<double, 2>(p.dot(e2), p.dot(e1)); }

    TV u, e1, e2;
};

/// Disjoint sets of face indices: union by rank, path compression.
struct FaceSets
{
    explicit FaceSets(size_t n) : parent(n, -1), rank(n, 0) {}
    int root(int f)
    {
        int r = f;
        while (parent[r] >= 0) r = parent[r];
        while (parent[f] >= 0) {
            const int next = parent[f];
            parent[f] = r;
            f = next;
        }
        return r;
    }
    void join(int a, int b)
    {
        a = root(a);
        b = root(b);
        if (a == b) return;
        // The lower rank goes under the higher, and rank grows only on a tie, so it stays within
        // log2 of the face count and fits an unsigned char.
        if (rank[a] < rank[b]) std::swap(a, b);
        parent[b] = a;
        if (rank[a] == rank[b]) ++rank[a];
    }
    std::vector<int> parent;
    std::vector<unsigned char> rank;
};

struct Component
{
    std::vector<int> faces;
    std::vector<std::vector<HH>> boundaries;
};

/// The state of one call: the working copy, the selection and its groups.
class LowerHull
{
public:
    LowerHull(const TriMesh& mesh, const TV& up, double overhang, double offset)
        : m_frame(up), m_copy(mesh.copy())
    {
        if (!(0 <= overhang && overhang < 90)) fail(__LINE__, "0<=overhang && overhang<90");
        const auto box = mesh.bounding_box();
        for (int i = 0; i < 3; ++i) m_scale = std::max(m_scale, box.max[i] - box.min[i]);
        if (mesh.n_vertices() == 0) m_scale = 0;
        check_positions();
        find_bottom(offset);
        choose_selection(overhang);
    }

    Ref<TriMesh> run()
    {
        // All joins must be done before trace_components asks for roots, because a root names a
        // component and later joins would change it.
        group_by_shared_vertices();
        trace_components();
        Ref<TriMesh> result = make_ref<TriMesh>();
        // The map walks components by root index, so pieces and the random shifts drawn for them
        // come in the same order for the same mesh.
        for (auto& [root, component] : m_components) extrude(component);
        for (const auto& piece : m_pieces) result->add_mesh(*piece);
        return result;
    }

private:
    void check_positions()
    {
        constexpr double mx = 1e30;
        for (const VH v : m_copy->vertices()) {
            const auto p = m_copy->point(v);
            // The test is negated so that NaN fails as well as infinities and huge values; the
            // minimum in find_bottom needs finite positions.
            if (!(std::abs(p[0]) < mx && std::abs(p[1]) < mx && std::abs(p[2]) < mx)) {
                fail(__LINE__, "abs(nm->point(v).x) < mx && abs(nm->point(v).y) < mx && abs(nm->point(v).z) < mx");
            }
        }
    }

    void find_bottom(double offset)
    {
        double lowest = std::numeric_limits<double>::infinity();
        for (const VH v : m_copy->vertices()) lowest = std::min(lowest, position(*m_copy, v).dot(m_frame.u));
        // A positive offset puts the plane below the lowest vertex, a negative one above it:
        // lowest 3 and offset -0.2 give 3.2.
        m_bottom = lowest - offset;
    }

    void choose_selection(double overhang)
    {
        double s = 0;
        TV d = m_frame.u;
        // Zero is a case of its own, not the limit of small angles: it selects faces whose normal
        // has no component against u. Other values select faces leaning down: 30 gives s = 0.5, so
        // the normal must be within 60 degrees of -u.
        if (overhang != 0) {
            s = std::sin(overhang * 0.017453292519943295);
            d = -m_frame.u;
        }
        m_copy->request_face_normals();
        m_copy->request_vertex_normals();
        m_copy->update_face_normals();
        m_copy->update_vertex_normals();
        m_selected.assign(m_copy->n_faces(), 0);
        for (const FH f : m_copy->faces()) m_selected[f.idx()] = s <= to_vector(m_copy->normal(f)).dot(d);
    }

    bool towards(FH f) const { return f.is_valid() && m_selected[f.idx()]; }

    // Faces that touch at a single vertex join too, not just those across an edge. The first
    // selected face found around a vertex serves as the hub and the others are joined to it.
    void group_by_shared_vertices()
    {
        m_sets = std::make_unique<FaceSets>(m_copy->n_faces());
        for (const VH v : m_copy->vertices()) {
            FH first;
            for (const HH h : m_copy->voh_range(v)) {
                const FH f = m_copy->face_handle(h);
                if (!towards(f)) continue;
                first = f;
                break;
            }
            if (!first.is_valid()) continue;
            for (const HH h : m_copy->voh_range(v)) {
                const FH g = m_copy->face_handle(h);
                if (towards(g) && g != first) m_sets->join(first.idx(), g.idx());
            }
        }
    }

    void trace_components()
    {
        for (const FH f : m_copy->faces()) {
            if (!towards(f)) continue;
            Component& component = m_components[m_sets->root(f.idx())];
            component.faces.push_back(f.idx());
            const HH h0 = m_copy->halfedge_handle(f);
            for (const HH h : {h0, m_copy->next_halfedge_handle(h0), m_copy->prev_halfedge_handle(h0)}) {
                // A border halfedge has a selected face on its own side and none across. Those
                // already walked as part of an earlier loop are skipped, so each loop is traced
                // once.
                if (towards(m_copy->face_handle(m_copy->opposite_halfedge_handle(h))) || m_visited.count(h.idx())) {
                    continue;
                }
                // This mark must come before the tracing: trace_loop knows it has come round by
                // meeting a visited halfedge, which has to be this one.
                m_visited.insert(h.idx());
                component.boundaries.push_back(trace_loop(h));
                drop_if_small(component);
            }
        }
    }

    // Follows the border of the selection. At the end vertex of e it turns across the unselected
    // faces to the next halfedge that has a selected face, and goes on from there until it is back
    // at e0.
    std::vector<HH> trace_loop(HH e0)
    {
        std::vector<HH> loop;
        HH e = e0;
        const size_t guard = 2 * m_copy->n_halfedges() + 8;
        for (;;) {
            loop.push_back(e);
            HH g = m_copy->opposite_halfedge_handle(e);
            size_t turns = 0;
            do {
                g = m_copy->opposite_halfedge_handle(m_copy->prev_halfedge_handle(g));
                if (++turns > guard) fail(__LINE__, "e==e0");
            } while (!towards(m_copy->face_handle(g)) && !m_visited.count(m_copy->opposite_halfedge_handle(g).idx()));
            const bool seen = !m_visited.insert(g.idx()).second;
            if (seen) {
                if (g != e0) fail(__LINE__, "e==e0");
                break;
            }
            e = g;
            if (loop.size() > guard) fail(__LINE__, "e==e0");
        }
        if (!(loop.size() > 2)) fail(__LINE__, "boundary.size()>2");
        return loop;
    }

    /// A loop that encloses almost no area seen along up: the unselected
    /// faces inside it join the component.
    void drop_if_small(Component& component)
    {
        const std::vector<HH>& loop = component.boundaries.back();
        std::vector<Vector<double, 2>> ring;
        for (const HH h : loop) ring.push_back(m_frame.plane(position(*m_copy, m_copy->to_vertex_handle(h))));
        const double area = polygon_area(RawArray<const Vector<double, 2>>(ring.data(), int(ring.size())));
        // With an extent of 100 the threshold is 1e-6. The area is that of the loop projected
        // along u, so a tall loop seen edge-on counts as small too.
        const double threshold = 1e-8 * m_scale;
        if (!(threshold > std::fabs(area))) return;
        std::cout << "removing small boundary component, size " << area << ", min " << threshold << "\n";
        const FH seed = m_copy->face_handle(m_copy->opposite_halfedge_handle(loop.front()));
        if (towards(seed)) fail(__LINE__, "!towards(seed)");
        component.boundaries.pop_back();
        if (!seed.is_valid() || m_absorbed.count(seed.idx())) return;
        std::vector<FH> stack{seed};
        // Marking a face when it is pushed keeps it from being stacked twice, and m_absorbed spans
        // all components, so no face is absorbed by two of them.
        m_absorbed.insert(seed.idx());
        while (!stack.empty()) {
            const FH f = stack.back();
            stack.pop_back();
            component.faces.push_back(f.idx());
            for (const HH h : m_copy->fh_range(f)) {
                const FH g = m_copy->face_handle(m_copy->opposite_halfedge_handle(h));
                if (!g.is_valid() || towards(g) || m_absorbed.count(g.idx())) continue;
                m_absorbed.insert(g.idx());
                stack.push_back(g);
            }
        }
    }

    void extrude(const Component& component)
    {
        std::vector<FH> faces;
        for (const int f : component.faces) {
            if (m_copy->status(FH(f)).deleted()) fail(__LINE__, "!nm->status(f).deleted()");
            faces.push_back(FH(f));
        }
        Ref<TriMesh> S = m_copy->extract_faces(faces);
        // Pinched vertices are split while the group is still one mesh, before it is taken apart
        // into pieces; collecting garbage matters because sweep fails on a deleted face.
        split_pinched_vertices(*S);
        S->garbage_collection();
        for (const Ref<TriMesh>& piece : S->component_meshes()) m_pieces.push_back(sweep(*piece));
    }

    void split_pinched_vertices(TriMesh& S)
    {
        std::vector<VH> pinched;
        std::unordered_set<int> seen;
        for (const auto& loop : S.boundary_loops()) {
            for (const HH h : loop) {
                const VH v = S.to_vertex_handle(h);
                if (!seen.insert(v.idx()).second) pinched.push_back(v);
            }
        }
        if (pinched.empty()) return;
        std::cout << "splitting nmverts..." << m_pieces.size() << "\n";
        for (const VH v : pinched) S.split_nonmanifold_vertex(v);
    }

    /// The piece's faces, their copies on the bottom plane facing the other
    /// way, and side walls along its borders.
    Ref<TriMesh> sweep(TriMesh& P)
    {
        // The loops are taken before any face is added, since the bottom faces bring borders of
        // their own.
        const auto loops = P.boundary_loops();
        std::unordered_map<int, VH> below;
        // Gives each top vertex a single bottom copy, however many faces share it, so the bottom
        // faces connect. The first request also moves the top vertex itself, by at most 1e-7 of
        // the extent in x and in y.
        const auto bottom_copy = [&](VH v) {
            const auto found = below.find(v.idx());
            if (found != below.end()) return found->second;
            const double r1 = m_random.uniform(-1, 1);
            const double r2 = m_random.uniform(-1, 1);
            const TV x = position(P, v) + TV(r2, r1, 0.0) * (1e-7 * m_scale);
            if (!finite(x)) fail(__LINE__, "isfinite(x)");
            P.set_point(v, to_ovec(x));
            // Since u has unit length, b lies at height m_bottom along u: with u = (0, 0, 1),
            // m_bottom = -2 and x = (1, 1, 5), b is (1, 1, -2).
            const TV b = x + m_frame.u * (m_bottom - x.dot(m_frame.u));
            if (!finite(b)) fail(__LINE__, "isfinite(bottom_x)");
            const VH copy = P.add_vertex(to_ovec(b));
            below.emplace(v.idx(), copy);
            return copy;
        };
        // add_face raises n_faces, so the count is fixed first; otherwise the bottom faces would
        // be swept as well.
        const size_t top_faces = P.n_faces();
        for (size_t i = 0; i < top_faces; ++i) {
            const FH f(static_cast<int>(i));
            if (P.status(f).deleted()) fail(__LINE__, "!extruded->status(f).deleted()");
            const auto corners = P.vertex_handles(f);
            VH b[3];
            for (int k = 0; k < 3; ++k) {
                if (P.status(corners[k]).deleted() || !finite(position(P, corners[k]))) {
                    fail(__LINE__, "!extruded->status(new_vs[i]).deleted() && isfinite(extruded->point(new_vs[i]))");
                }
                b[k] = bottom_copy(corners[k]);
            }
            P.add_face(b[0], b[2], b[1]);
        }
        for (const auto& loop : loops) {
            for (const HH h : loop) {
                const VH fv = P.from_vertex_handle(h), tv = P.to_vertex_handle(h);
                if (!(fv.is_valid() && tv.is_valid() && finite(position(P, fv)) && finite(position(P, tv)))) {
                    fail(__LINE__, "fv.is_valid() && tv.is_valid() && !extruded->status(fv).deleted() && "
                                   "!extruded->status(tv).deleted() && isfinite(extruded->point(fv)) && "
                                   "isfinite(extruded->point(tv))");
                }
                const auto lf = below.find(fv.idx()), lt = below.find(tv.idx());
                if (lf == below.end() || lt == below.end()) {
                    fail(__LINE__, "lfv.is_valid() && ltv.is_valid() && !extruded->status(lfv).deleted() && "
                                   "!extruded->status(ltv).deleted() && isfinite(extruded->point(lfv)) && "
                                   "isfinite(extruded->point(ltv))");
                }
                if (!P.add_face(fv, tv, lt->second).is_valid()) fail(__LINE__, "s1.is_valid()");
                if (!P.add_face(lt->second, lf->second, fv).is_valid()) fail(__LINE__, "s2.is_valid()");
            }
        }
        for (const VH v : P.vertices()) {
            if (!finite(position(P, v))) fail(__LINE__, "isfinite(p)");
        }
        return ref(P);
    }

    UpFrame m_frame;
    Ref<TriMesh> m_copy;
    double m_scale = 0;
    double m_bottom = 0;
    // Nonzero for a selected face, by face index. It stays as choose_selection left it, so
    // absorbed faces still count as unselected.
    std::vector<char> m_selected;
    std::unique_ptr<FaceSets> m_sets;
    std::map<int, Component> m_components;
    std::unordered_set<int> m_visited;
    std::unordered_set<int> m_absorbed;
    std::vector<Ref<TriMesh>> m_pieces;
    Random m_random{998};
};

}  // namespace

Ref<TriMesh> lower_hull(const TriMesh& mesh, const Vector<double, 3>& up, double overhang, double offset)
{
    return LowerHull(mesh, up, overhang, offset).run();
}

Nested<Vector<double, 2>> polygon_lower_hull(const Nested<Vector<double, 2>>& polygons, const Vector<double, 2>& up)
{
    using P2 = Vector<double, 2>;
    // The floor lies at the lowest height along up, but never above 0.
    double g = 0;
    for (const P2& p : polygons.flat) g = std::min(g, p.dot(up));
    // This is the coordinate across up; for up = (0, 1) it is x, so edges that run towards smaller
    // x, or straight up or down, count as upward. In a convex counter-clockwise ring these are the
    // top edges and the vertical sides.
    const auto side = [&](const P2& p) { return p[0] * up[1] - p[1] * up[0]; };
    const auto drop = [&](const P2& p) { return p + up * (g - p.dot(up)); };
    quillfab::polygon_set_t shadows;
    for (int k = 0; k < polygons.size(); ++k) {
        const RawArray<Vector<double, 2>> ring = polygons[k];
        const int n = ring.size();
        std::vector<char> upward(n);
        for (int i = 0; i < n; ++i) upward[i] = side(ring[i]) >= side(ring[(i + 1) % n]);
        // Starting the walk just after an edge that is not upward keeps a run from being cut in
        // two where the ring wraps around.
        int j = 0;
        while (j < n && upward[j]) ++j;
        if (j == n) continue;  // no edge faces down (or no edge at all)
        // Each run of upward edges: its chain, dropped onto the bottom line.
        int i = (j + 1) % n;
        while (i != j) {
            if (!upward[i]) {
                i = (i + 1) % n;
                continue;
            }
            quillfab::polygon_t shadow;
            int e = i;
            // For the ring (0,0), (1,0), (1,1), (0,1) with up = (0, 1), edges 1 to 3 are one run:
            // the shadow is (1,0), (1,1), (0,1), (0,0), then the dropped ends (0,0) and (1,0).
            shadow.push_back(ring[e]);
            while (upward[e] && e != j) {
                shadow.push_back(ring[(e + 1) % n]);
                e = (e + 1) % n;
            }
            shadow.push_back(drop(shadow.back()));
            shadow.push_back(drop(shadow.front()));
            shadows.push_back(std::move(shadow));
            i = e;
        }
    }
    if (shadows.empty()) return Nested<Vector<double, 2>>();
    return Nested<Vector<double, 2>>::from_lists(quillfab::polygon_union(shadows));
}

double sampled_shadow_volume(const TriangleTree& tree, const Rotation& R, int n)
{
    QUILL_ASSERT("quill::sampled_shadow_volume", n >= 1);
    // Extents are measured in the frame where up is z; R must have unit length for its conjugate
    // to undo it.
    const Rotation inverse = R.conjugate();
    TV lo(std::numeric_limits<double>::max()), hi(-std::numeric_limits<double>::max());
    for (const TV& p : tree.X) {
        const TV q = inverse * p;
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], q[i]);
            hi[i] = std::max(hi[i], q[i]);
        }
    }
    double largest = 0;
    for (int i = 0; i < 3; ++i) largest = std::max(largest, hi[i] - lo[i]);
    const double h = 1e-6 * largest;
    const double top = hi[2] + (hi[2] - lo[2]);
    Sobol sobol(Box<Vector<double, 2>>(Vector<double, 2>(lo[0], lo[1]), Vector<double, 2>(hi[0], hi[1])));
    const TV down = -(R * TV(0.0, 0.0, 1.0));
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const Vector<double, 2> ab = sobol.vector();
        Ray<TV> ray(R * TV(ab[0], ab[1], top), down);
        // Rays start one full height above the part. For heights 0 to 10 top is 20, and a ray
        // stopped after 12 adds 8; a miss adds nothing.
        if (tree.intersection(ray, h)) sum += top - ray.t_max - lo[2];
    }
    const double area = hi[0] >= lo[0] && hi[1] >= lo[1] ? (hi[0] - lo[0]) * (hi[1] - lo[1]) : 0;
    return area * sum / n;
}

Tuple<Ref<TriMesh>, Ref<TriMesh>> partition_against_lower_hull(const TriMesh& mesh, const Vector<double, 3>& up_in)
{
    const Vector<double, 3> up = up_in.unit_vector();
    const Box<Vector<double, 3>> box = mesh.bounding_box();
    bool empty = false;
    for (int i = 0; i < 3; ++i) empty = empty || box.min[i] > box.max[i];
    const double a = empty ? 0.0 : 0.001 * (box.max - box.min).length();

    // The offset is negative, so the hull's plane lies above the lowest point: with a box diagonal
    // of 100, a is 0.1 and the plane is 0.2 above it.
    Ref<TriMesh> hull = lower_hull(mesh, up, 0, -2 * a);
    quillfab::offset_mesh_normal(*hull, -0.5 * a, 1, 175);
    hull = csg_union(*hull);
    const Vector<Ref<TriMesh>, 2> pieces = partition_against(mesh, *hull);
    const Ref<TriMesh> first = pieces[0];
    const Ref<TriMesh> second = pieces[1];

    // Second-piece vertices by exact position; of several at one position the
    // last in index order.
    struct PositionHash
    {
        size_t operator()(const Vector<double, 3>& p) const
        {
            size_t h = 0;
            for (int i = 0; i < 3; ++i) h = h * 1000003u ^ std::hash<double>()(p[i]);
            return h;
        }
    };
    std::unordered_map<Vector<double, 3>, TriMesh::VertexHandle, PositionHash> at_position;
    for (const auto v : second->vertices()) {
        if (second->status(v).deleted()) continue;
        at_position[to_vector(second->point(v))] = v;
    }

    // Deleting only marks a face and leaves the indices alone until garbage_collection, so the
    // loop can run by index.
    const size_t faces = first->n_faces();
    for (size_t i = 0; i < faces; ++i) {
        const TriMesh::FaceHandle f(static_cast<int>(i));
        if (first->status(f).deleted()) continue;
        const Triangle<Vector<double, 3>> t = first->triangle(f);
        const Vector<double, 3> n = (t.x1 - t.x0).cross(t.x2 - t.x0);
        const double facing = n.dot(up) / n.length();
        // facing is the cosine between face normal and up, so faces pointing down, sideways or up
        // to about 0.6 degrees above sideways change pieces. A face without area gives NaN and
        // stays in first.
        if (!(facing < 0.01)) continue;
        const Vector<TriMesh::VertexHandle, 3> corners = first->vertex_handles(f);
        TriMesh::VertexHandle moved[3];
        for (int k = 0; k < 3; ++k) {
            const Vector<double, 3> p = to_vector(first->point(corners[k]));
            const auto found = at_position.find(p);
            moved[k] = found != at_position.end() ? found->second : second->add_vertex(to_ovec(p));
        }
        second->add_face(moved[0], moved[1], moved[2]);
        first->delete_face(f, true);
    }
    first->garbage_collection();
    return Tuple<Ref<TriMesh>, Ref<TriMesh>>(first, second);
}

}  // namespace quill
