/*
 * Cuts a closed mesh in two along a plane, closes both halves with flat caps and places connectors
 * across them. split_mesh first splits the crossing edges, so that every face can go wholly to one
 * side, then copies the positive side out and matches the two sides' holes. Each cut region is
 * triangulated in the frame's 2D coordinates by triangulate_planar and welded on, after which the
 * cap faces are looked up again by position. Connector search comes last, since it needs the cap
 * faces of both closed sides.
 */
#include "quill/split/SplitMesh.h"

#include "quill/model/CopyMaterial.h"
#include "quill/split/JoinPlacement.h"
#include "quill/split/SplitSection.h"

#include "fab/triangulation/delaunay_polygon.h"
#include "fab/basics/abb_tree.h"
#include "quill/SimplexTree.h"
#include "quill/Debug.h"
#include "quill/bridge/MeshProcessing.h"
#include "quill/bridge/PolygonUtilities.h"

#include <boost/unordered_map.hpp>

#include <algorithm>

#include <cmath>
#include <iostream>
#include <limits>
#include <map>
#include <set>

// The failed preconditions of a cut name the condition as written here.
#define SPLIT_MESH_CHECK(condition, text)                                                                         \
    ((condition) ? static_cast<void>(0)                                                                           \
                 : ::quill::debug::assertion_failed("quill::split::split_mesh", __FILE__, __LINE__, (text), nullptr))

namespace quill {
namespace split {

namespace {

using Point2 = Vector<double, 2>;
using VH = TriMesh::VertexHandle;
using FH = TriMesh::FaceHandle;
using HH = TriMesh::HalfedgeHandle;

Vector3 point_of(const TriMesh& mesh, VH v)
{
    const TriMesh::Point& p = mesh.point(v);
    return Vector3(p[0], p[1], p[2]);
}

// Applies the inverse of the frame and drops z, which is the point's distance from the cut plane
// and close to zero for points on the cut.
Point2 plane_point(const Frame3& frame, const Vector3& p)
{
    const Vector3 q = frame.r.conjugate() * (p - frame.t);
    return Point2(q.x(), q.y());
}

/// The loops' summed signed area, the polygons given as index lists into
/// the points.
std::vector<std::vector<Point2>> polygons_from_index_list(const std::vector<Point2>& points,
                                                          const std::vector<std::vector<int>>& polys)
{
    std::vector<std::vector<Point2>> rings;
    for (const std::vector<int>& loop : polys) {
        rings.emplace_back();
        for (const int i : loop)
            rings.back().push_back(points[i]);
    }
    return rings;
}

// The areas are signed, so a hole winding against its outer loop is subtracted: 10 and -2 give 8.
double polygon_area(const std::vector<std::vector<Point2>>& rings)
{
    double area = 0;
    for (const double a : polygon_areas(rings))
        area += a;
    return area;
}

/// The cap faces found again in the welded mesh by their centres, with the
/// halfedges that bound them.
InterfaceSide refind_faces(const TriMesh& welded, const std::vector<Vector3>& centres)
{
    InterfaceSide side;
    // Face handles do not carry over to the welded mesh, but a centre still lies on its own
    // triangle, which makes that triangle the closest one.
    const Ref<TriangleTree> tree = triangle_tree(welded, 4);
    std::set<int> faces;
    for (const Vector3& c : centres) {
        // The value stays -1 when the search finds nothing, and that centre is then skipped.
        int simplex = -1;
        tree->closest_point(c, simplex);
        if (simplex >= 0)
            faces.insert(simplex);
    }
    side.faces.assign(faces.begin(), faces.end());
    for (const int f : side.faces) {
        for (const HH h : welded.fh_range(FH(f))) {
            const FH other = welded.opposite_face_handle(h);
            // A halfedge bounds the cap when the face across it is outside the cap or does not
            // exist.
            if (!other.is_valid() || !faces.count(other.idx()))
                side.boundary.insert(h.idx());
        }
    }
    return side;
}

/// Caps the loops on one side, trying `flip` first and the other winding
/// when the kernel refuses a face, then welds the side; returns the cap's
/// faces in the welded mesh.
InterfaceSide cap_and_weld(Ref<TriMesh>& side, const std::vector<std::vector<VH>>& loops, const Frame3& frame,
                           bool flip)
{
    std::vector<FH> faces;
    triangulate_planar(*side, loops, faces, frame, flip);
    bool refused = false;
    for (const FH f : faces)
        refused = refused || !f.is_valid();
    // One refused face condemns the whole attempt, because a cap mixing both windings would not be
    // consistent. The accepted faces have to go before the second try, or they would occupy the
    // same edges.
    if (refused) {
        for (const FH f : faces) {
            // Passing false keeps vertices that lose their last face, so the handles in loops can
            // be used again for the second try.
            if (f.is_valid())
                side->delete_face(f, false);
        }
        side->garbage_collection();
        faces.clear();
        triangulate_planar(*side, loops, faces, frame, !flip);
    }
    // The centres are taken before welding, while the face handles still belong to this mesh.
    std::vector<Vector3> centres;
    for (const FH f : faces) {
        if (!f.is_valid())
            continue;
        Vector3 c(0, 0, 0);
        for (const VH v : side->fv_range(f))
            c += point_of(*side, v) / 3.0;
        centres.push_back(c);
    }
    // The reference now points to a new mesh, so face handles gathered above no longer apply to
    // side.
    side = weld_boundaries(*side, 1e-8, 1e-7);
    return refind_faces(*side, centres);
}

}  // namespace

std::vector<int> pair_holes(const std::vector<int>& twins, const std::vector<std::vector<HH>>& A_holes,
                            const TriMesh& B, const std::vector<std::vector<HH>>& B_holes)
{
    SPLIT_MESH_CHECK(A_holes.size() == B_holes.size(), "A_holes.size() == B_holes.size()");
    // The value -1 marks a hole of A that has no partner yet. As an example, with twins {7, 2}, if
    // B's hole 0 passes through vertex 2 and hole 1 through vertex 7, the result is {1, 0}.
    std::vector<int> B_hole_of(A_holes.size(), -1);
    std::vector<char> paired(B_holes.size(), 0);
    for (size_t i = 0; i < A_holes.size(); ++i) {
        const int w = twins[i];
        HH h;
        // A twin of -1 means the vertex was not copied to B; the range test keeps it from becoming
        // a handle.
        if (w >= 0 && w < static_cast<int>(B.n_vertices())) {
            for (const HH out : B.voh_range(VH(w))) {
                if (B.is_boundary(out)) {
                    h = out;
                    break;
                }
            }
        }
        // With h invalid the loop does not run at all, and the check after it reports the missing
        // twin.
        for (size_t j = 0; j < B_holes.size() && h.is_valid(); ++j) {
            if (paired[j] || std::find(B_holes[j].begin(), B_holes[j].end(), h) == B_holes[j].end())
                continue;
            // Both holes come from the same cut edges, so their lengths must agree.
            SPLIT_MESH_CHECK(B_holes[j].size() == A_holes[i].size(), "B_holes[j].size()==A_holes[i].size()");
            paired[j] = 1;
            B_hole_of[i] = static_cast<int>(j);
            break;
        }
        // A hole of A without its twin in B: the cut went wrong, and capping
        // it against another loop would make wrong geometry.
        SPLIT_MESH_CHECK(B_hole_of[i] >= 0, "B_hole_of[i] >= 0");
    }
    return B_hole_of;
}

int triangulate_planar(TriMesh& mesh, const std::vector<std::vector<VH>>& loops, std::vector<FH>& faces,
                       const Frame3& frame, bool flip)
{
    std::vector<Point2> points;
    std::vector<VH> vertex_of;
    boost::unordered_map<VH, int, Hasher> point_of_vertex;
    std::vector<std::vector<int>> polys;
    for (const std::vector<VH>& loop : loops) {
        polys.emplace_back();
        for (const VH v : loop) {
            // A vertex met again, in the same loop or another, reuses its point. Two points at one
            // position would otherwise enter the triangulation for a single mesh vertex.
            const auto found = point_of_vertex.find(v);
            if (found != point_of_vertex.end()) {
                polys.back().push_back(found->second);
                continue;
            }
            const int index = static_cast<int>(points.size());
            point_of_vertex[v] = index;
            points.push_back(plane_point(frame, point_of(mesh, v)));
            vertex_of.push_back(v);
            polys.back().push_back(index);
        }
    }
    // This runs before the mesh is touched, so a wrong winding leaves it unchanged.
    QUILL_ASSERT("quill::split::triangulate_planar", polygon_area(polygons_from_index_list(points,polys)) > 0);

    Array<Point2> given(static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
        given[static_cast<int>(i)] = points[i];
    const auto [triangles, X, constrained] = delaunay_polygon(given, polys, 0.0, 0.0, false);
    const int n = static_cast<int>(points.size());

    // The given points keep indices 0 to n - 1 in X; whatever follows was added by the
    // triangulation and has no mesh vertex yet.
    if (X.size() > n) {
        // Loop sides, each with the mesh vertices at its two ends.
        std::vector<quillfab::segment_t<2>> sides;
        std::vector<std::pair<VH, VH>> ends;
        for (const std::vector<int>& loop : polys) {
            for (size_t k = 0; k < loop.size(); ++k) {
                // The side closing the loop is included: in a loop of 4, k = 0 gives (0 + 3) % 4 =
                // 3, the last point.
                const int previous = loop[(k + loop.size() - 1) % loop.size()];
                sides.push_back({points[previous], points[loop[k]]});
                // Kept in step with sides, so that the id of a tree leaf indexes both lists.
                ends.emplace_back(vertex_of[previous], vertex_of[loop[k]]);
            }
        }
        const quillfab::abb_tree_t<2, 1> tree(sides);
        std::set<int> on_boundary;
        // Points that are ends of constrained edges lie on a loop side, while the other added
        // points lie inside the cap.
        for (const Vector<int, 2>& s : constrained) {
            on_boundary.insert(s[0]);
            on_boundary.insert(s[1]);
        }
        for (int d = n; d < X.size(); ++d) {
            const auto* leaf = tree.closest(X[d], std::numeric_limits<double>::infinity());
            const int c = leaf->id;
            const Vector3 p = frame * Vector3(X[d].x(), X[d].y(), 0);
            const VH v = mesh.add_vertex(TriMesh::Point(p[0], p[1], p[2]));
            const VH a = ends[c].first, b = ends[c].second;
            if (on_boundary.count(d)) {
                // A point on a loop side must also split the existing mesh edge. Otherwise the
                // neighbouring face would keep the long edge and the cap could not join it without
                // a gap.
                const TriMesh::EdgeHandle e = mesh.edge_handle(a, b);
                if (!e.is_valid())
                    std::cout << "added point on boundary, but original edge not found." << std::endl;
                else
                    mesh.split(e, v);
            }
            // The parameter runs from 0 at a to 1 at b: with s = 0.25, channel values 100 and 200
            // blend to 125.
            const double s = sides[c].t(X[d]);
            if (mesh.has_vertex_colors()) {
                const TriMesh::Color ca = mesh.color(a), cb = mesh.color(b);
                TriMesh::Color blend;
                for (int k = 0; k < 4; ++k)
                    blend[k] = static_cast<unsigned char>((1 - s) * ca[k] + s * cb[k]);
                mesh.set_color(v, blend);
            }
            if (mesh.has_vertex_texcoords2D()) {
                const auto ua = mesh.texcoord2D(a), ub = mesh.texcoord2D(b);
                mesh.set_texcoord2D(v, ua * (1 - s) + ub * s);
            }
            // Vertices are appended in the order of X, so vertex_of[d] remains the vertex of point
            // d for the triangles below.
            vertex_of.push_back(v);
        }
    }

    for (const Vector<int, 3>& t : triangles->elements) {
        const VH i = vertex_of[t[0]], j = vertex_of[t[1]], k = vertex_of[t[2]];
        // Swapping two corners reverses the winding and so the direction the face looks. OpenMesh
        // returns an invalid handle when a face would break the mesh's topology.
        faces.push_back(flip ? mesh.add_face(j, i, k) : mesh.add_face(i, j, k));
    }
    // Refused faces are included in this count; only the handles in faces tell them apart.
    return triangles->elements.size();
}

Tuple<SplitSide, SplitSide> split_mesh(const TriMesh& mesh, const Frame3& frame, const TriMesh& male_mesh,
                                       const TriMesh& female_mesh, double min_wall, int trials, double edge_offset,
                                       int n_joins)
{
    // The work is done on a copy, so the caller's mesh is not changed.
    Ref<TriMesh> A = mesh.copy();
    SPLIT_MESH_CHECK(!A->has_boundary(), "!A->has_boundary()");
    const VertexSet side = std::get<1>(split_data(*A, frame));
    const Box3 box = A->bounding_box();
    const double diagonal = (box.max - box.min).length();
    // The margin follows the size of the mesh: a diagonal of 100 gives 1e-4.
    const double eps = 1e-6 * diagonal;
    const Vector3 n = frame.r * Vector3(0, 0, 1);
    const auto distance_of = [&](VH v) { return n.dot(point_of(*A, v) - frame.t); };

    // Edges across the plane are split where they cross it, unless an end
    // lies within eps of it.
    std::set<VH> on_plane;
    std::map<int, VH> splits;
    for (const TriMesh::EdgeHandle e : A->edges()) {
        if (A->status(e).deleted())
            continue;
        const Vector<VH, 2> q = A->vertex_handles(e);
        // An edge with both ends on the same side does not cross the cut.
        if ((side.count(q[0]) > 0) == (side.count(q[1]) > 0))
            continue;
        const double d0 = distance_of(q[0]), d1 = distance_of(q[1]);
        // An end this close to the plane is taken as lying on it. Splitting next to it would
        // create sliver triangles.
        const bool near0 = std::fabs(d0) < eps, near1 = std::fabs(d1) < eps;
        if (near0)
            on_plane.insert(q[0]);
        if (near1)
            on_plane.insert(q[1]);
        if (!near0 && !near1) {
            // This is the zero of the distance interpolated along the edge: d0 = -1 and d1 = 3
            // give s = 0.25, a quarter of the way from q[0].
            const double s = -d0 / (d1 - d0);
            const Vector3 p = (1 - s) * point_of(*A, q[0]) + s * point_of(*A, q[1]);
            const VH v = A->add_vertex(TriMesh::Point(p[0], p[1], p[2]));
            on_plane.insert(v);
            splits[e.idx()] = v;
        }
    }
    // The splits wait until the loop over the edges is done, because each one adds edges to the
    // range being walked. A triangle crossed on two edges ends up as three, none of them spanning
    // the plane.
    for (const auto& [e, v] : splits)
        A->split(TriMesh::EdgeHandle(e), v);

    std::vector<FH> taken;
    for (const FH f : A->faces()) {
        bool inside = true;
        // A face goes to side B when none of its corners is strictly on A's side, so a face lying
        // entirely in the plane goes to B as well.
        for (const VH v : A->fv_range(f))
            inside = inside && (side.count(v) > 0 || on_plane.count(v) > 0);
        if (inside)
            taken.push_back(f);
    }
    const SplitSide nothing(make_ref<TriMesh>(), {}, {});
    // The whole mesh is returned as the first side even when every face was on the positive side.
    // Nothing has been removed from A at this point, and no connectors are sought.
    if (taken.empty() || taken.size() == A->n_faces()) {
        return Tuple<SplitSide, SplitSide>(SplitSide(copy_metadata(mesh, *A), {}, {}), nothing);
    }

    // Side B is taken out of A; each vertex copied remembers its copy.
    TriMesh::VertexMap copies;
    Ref<TriMesh> B = A->extract_faces(taken, copies);
    // Passing true also removes vertices left without faces; those along the cut survive because
    // A's remaining faces use them.
    for (const FH f : taken)
        A->delete_face(f, true);
    // Garbage collection renumbers A's vertices. A mesh property moves along with its vertex,
    // whereas the handles in copies would go stale, so the copies are recorded here before the
    // collection.
    OpenMesh::VPropHandleT<int> copy_of;
    A->add_property(copy_of, "<vprop>");
    for (const VH v : A->vertices())
        A->property(copy_of, v) = -1;
    for (const auto& [from, to] : copies)
        A->property(copy_of, from) = to.idx();
    A->garbage_collection();

    // Each hole of A pairs with the hole of B along the same cut.
    const std::vector<std::vector<HH>> A_holes = A->boundary_loops();
    const std::vector<std::vector<HH>> B_holes = B->boundary_loops();
    std::vector<int> twins;
    // The end of the first halfedge lies on the cut, so its copy in B identifies the matching
    // hole.
    for (const std::vector<HH>& hole : A_holes)
        twins.push_back(A->property(copy_of, A->to_vertex_handle(hole[0])));
    const std::vector<int> B_hole_of = pair_holes(twins, A_holes, *B, B_holes);
    A->remove_property(copy_of);

    // The cut regions: outer loops with the loops inside them.
    Rings2 rings;
    for (const std::vector<HH>& hole : A_holes) {
        rings.emplace_back();
        for (const HH h : hole)
            rings.back().push_back(plane_point(frame, point_of(*A, A->to_vertex_handle(h))));
    }
    const std::vector<double> areas = polygon_areas(rings);
    double total = 0;
    for (const double a : areas)
        total += a;
    // A's open loops run counter-clockwise seen from +z, the way a cap facing B has to wind, with
    // inner loops negative. A total that is not positive means the sides or the loops are the
    // wrong way round.
    SPLIT_MESH_CHECK(total > 0, "RawArray<const real>(areas).sum() > 0");
    const std::vector<std::vector<int>> regions = part_indices(polygon_parents(rings, areas));

    // Caps, region by region; A's loops as they run, B's reversed. The loops
    // name vertices, which welding renumbers: all loops are read first.
    std::vector<std::vector<std::vector<VH>>> A_loops, B_loops;
    for (const std::vector<int>& region : regions) {
        A_loops.emplace_back();
        B_loops.emplace_back();
        for (const int i : region) {
            std::vector<VH> a, b;
            for (const HH h : A_holes[i])
                a.push_back(A->to_vertex_handle(h));
            for (const HH h : B_holes[B_hole_of[i]])
                b.push_back(B->to_vertex_handle(h));
            A_loops.back().push_back(a);
            // B's loops run against A's along the same cut. Reversing them gives the positive area
            // that triangulate_planar demands.
            B_loops.back().push_back(std::vector<VH>(b.rbegin(), b.rend()));
        }
    }
    std::vector<InterfaceSide> A_caps, B_caps;
    for (size_t r = 0; r < regions.size(); ++r) {
        // An empty region still has its entry in A_loops and B_loops, so r matches all three
        // lists. The cap lists skip it together and stay parallel to each other.
        if (regions[r].empty())
            continue;
        A_caps.push_back(cap_and_weld(A, A_loops[r], frame, false));
        // B's loops now wind like A's, so flip turns this cap to face against the frame's z axis,
        // out of B.
        B_caps.push_back(cap_and_weld(B, B_loops[r], frame, true));
    }
    SPLIT_MESH_CHECK(!B->has_boundary(), "!B->has_boundary()");
    SPLIT_MESH_CHECK(!A->has_boundary(), "!A->has_boundary()");

    const Ref<const TriMesh> male = male_mesh.copy();
    const Ref<const TriMesh> female = female_mesh.copy();
    // The grown socket serves only the search for joins, which n_joins 0
    // skips.
    const Ref<const TriMesh> female_offset = n_joins > 0 ? grown_socket(female_mesh, min_wall) : female;
    JoineryContext context = make_joinery_context(Vector3(0, 0, 0), male, female, female_offset, trials, edge_offset,
                                                  n_joins);
    // The tolerance is scaled to the mesh being cut: a diagonal of 100 gives 1e-3.
    context.tolerance = 1e-5 * diagonal;

    SplitSide a_side(A, {}, {}), b_side(B, {}, {});
    for (size_t k = 0; k < A_caps.size(); ++k) {
        std::cout << "finding joins" << std::endl;
        // The normal n points from A into B, and the two face lists belong to the two caps of the
        // same region.
        const std::vector<JoinPoint> joins = find_join_point(*A, *B, A_caps[k].faces, B_caps[k].faces, n, context);
        if (joins.empty())
            std::cout << "no joins found for this split" << std::endl;
        for (const JoinPoint& join : joins) {
            const Ref<TriMesh> m = join.place_join_mesh(male_mesh, female_mesh);
            if (join.male) {
                std::get<1>(a_side).push_back(m);
            } else {
                // Negative volume shows that the socket is turned inside out, as a cavity has to
                // be.
                SPLIT_MESH_CHECK(m->volume() < 0, "m->volume() < 0");
                std::get<2>(a_side).push_back(m);
            }
            // The flipped join gives the counterpart for B, so each join adds one connector to
            // either side: a male on one and a socket on the other.
            const Ref<TriMesh> mopp = join.flipped().place_join_mesh(male_mesh, female_mesh);
            if (!join.male) {
                std::get<1>(b_side).push_back(mopp);
            } else {
                SPLIT_MESH_CHECK(mopp->volume() < 0, "mopp->volume() < 0");
                std::get<2>(b_side).push_back(mopp);
            }
        }
    }
    return Tuple<SplitSide, SplitSide>(a_side, b_side);
}

}  // namespace split
}  // namespace quill
