/*
 * Decides which pieces of a plane section are really cut and which vertices then lie on the
 * positive side. The section is chained into flat parts, each crossing mesh edge is assigned to
 * the part nearest its crossing point, and a disjoint-set structure over the vertices tracks what
 * stays connected without those edges. Parts that separate the same two sides as the reference
 * part are cut, and the others have their sides joined again. The steps depend on this order,
 * because the final side is read from the sets after all joins.
 */
#include "quill/split/SplitSection.h"

#include "fab/basics/abb_tree.h"
#include "fab/basics/plane.h"
#include "fab/cutting/part.h"
#include "fab/polygon/chain.h"
#include "fab/polygon/polygon.h"
#include "quill/Debug.h"
#include "quill/bridge/Conversions.h"

#include <limits>
#include <memory>
#include <numeric>

namespace quill {
namespace split {

namespace {

using Point2 = Vector<double, 2>;

/// Disjoint sets over 0..n-1.
class Components
{
public:
    explicit Components(int n) : m_parent(n) { std::iota(m_parent.begin(), m_parent.end(), 0); }

    int find(int x)
    {
        // Each step also points x at its grandparent, which shortens the path for later lookups.
        while (m_parent[x] != x) {
            m_parent[x] = m_parent[m_parent[x]];
            x = m_parent[x];
        }
        return x;
    }

    // The root of a's set is hung under b's root, so a root found earlier may no longer be one
    // after a join and has to be looked up again. Joining two members of one set changes nothing.
    void join(int a, int b) { m_parent[find(a)] = find(b); }

private:
    std::vector<int> m_parent;
};

Vector3 point_of(const TriMesh& mesh, TriMesh::VertexHandle v)
{
    const TriMesh::Point& p = mesh.point(v);
    return Vector3(p[0], p[1], p[2]);
}

}  // namespace

Tuple<std::vector<std::vector<Vector3>>, VertexSet, std::vector<boost::shared_ptr<quillfab::part_t>>> split_data(
    const TriMesh& mesh, const Frame3& frame)
{
    using Result =
        Tuple<std::vector<std::vector<Vector3>>, VertexSet, std::vector<boost::shared_ptr<quillfab::part_t>>>;
    const Vector3 n = frame.r * Vector3(0, 0, 1);
    const Rotation inverse = frame.r.conjugate();
    const auto local = [&](const Vector3& p) {
        const Vector3 q = inverse * (p - frame.t);
        return Point2(q.x(), q.y());
    };
    const auto world = [&](const Point2& p) { return frame * Vector3(p.x(), p.y(), 0); };

    // The section, chained into rings and grouped into parts.
    std::vector<quillfab::segment_t<3>> cut;
    {
        const quillfab::abb_tree_t<3, 2> tree(quillfab_triangles(mesh));
        quillfab::plane_t plane;
        plane.x0 = frame.t;
        plane.n = n;
        tree.intersect_plane(plane, cut);
    }
    std::vector<quillfab::segment_t<2>> flat;
    flat.reserve(cut.size());
    for (const quillfab::segment_t<3>& s : cut)
        flat.push_back({local(s.p0), local(s.p1)});
    if (flat.empty())
        return Result();
    const quillfab::part_list_t parts = quillfab::make_parts(quillfab::lines_to_polygons<2>(flat), 0, 0, 0);
    if (parts.empty())
        return Result();

    // The reference part passes nearest the frame's origin.
    int reference = 0;
    double nearest = std::numeric_limits<double>::infinity();
    for (size_t p = 0; p < parts.size(); ++p) {
        // The frame's origin is (0, 0) in plane coordinates. On a tie the earlier part stays the
        // reference.
        const double distance = quillfab::polygon_distance<2>(parts[p]->polygons, Point2(0, 0));
        if (distance < nearest) {
            nearest = distance;
            reference = static_cast<int>(p);
        }
    }

    // Each part's contour; the section lies in the plane, so nearness is
    // measured in plane coordinates.
    std::vector<std::unique_ptr<quillfab::abb_tree_t<2, 1>>> contours;
    for (const auto& part : parts) {
        std::vector<quillfab::segment_t<2>> sides;
        for (const auto& ring : part->polygons) {
            // The index wraps so that the ring is closed: in a ring of four points, k = 0 gives
            // the side from point 3 to point 0.
            for (size_t k = 0; k < ring.size(); ++k)
                sides.push_back({ring[(k + ring.size() - 1) % ring.size()], ring[k]});
        }
        contours.push_back(std::make_unique<quillfab::abb_tree_t<2, 1>>(sides));
    }

    // Crossing edges, each under the part nearest its crossing point, with
    // the halfedge that runs from its negative to its positive end.
    const auto distance_of = [&](TriMesh::VertexHandle v) { return n.dot(point_of(mesh, v) - frame.t); };
    std::vector<char> crossing(mesh.n_edges(), 0);
    std::vector<std::vector<TriMesh::HalfedgeHandle>> crossings(parts.size());
    for (const TriMesh::EdgeHandle e : mesh.edges()) {
        if (mesh.status(e).deleted() || mesh.status(e).hidden())
            continue;
        const TriMesh::HalfedgeHandle h0 = mesh.halfedge_handle(e, 0);
        const Vector<TriMesh::VertexHandle, 2> ends = mesh.vertex_handles(h0);
        const double d0 = distance_of(ends[0]), d1 = distance_of(ends[1]);
        // A vertex exactly on the plane counts as positive, so an edge from it upwards does not
        // cross while one from it downwards does. Past this test one distance is negative and the
        // other is not, so the division below cannot be by zero.
        if ((d0 >= 0) == (d1 >= 0))
            continue;
        // Linear interpolation to distance zero: d0 = -1 and d1 = 3 give s = 0.25, a quarter of
        // the way from the first end.
        const double s = -d0 / (d1 - d0);
        const Point2 x = local((1 - s) * point_of(mesh, ends[0]) + s * point_of(mesh, ends[1]));
        int simplex = -1;
        double best = std::numeric_limits<double>::infinity();
        for (size_t p = 0; p < contours.size(); ++p) {
            const auto* leaf = contours[p]->closest(x, std::numeric_limits<double>::infinity());
            if (!leaf)
                continue;
            const double distance = leaf->primitive.distance(x);
            if (simplex == -1 || distance < best) {
                best = distance;
                simplex = static_cast<int>(p);
            }
        }
        QUILL_ASSERT("quill::split::split_data", simplex != -1);
        crossing[e.idx()] = 1;
        // Choosing the halfedge by the sign of d1 means that from is the negative end and to the
        // positive end wherever these lists are read.
        crossings[simplex].push_back(d1 >= 0 ? h0 : mesh.halfedge_handle(e, 1));
    }
    if (crossings[reference].empty())
        return Result();

    // Sides by connectivity: every cut region has one negative and one
    // positive component.
    Components components(static_cast<int>(mesh.n_vertices()));
    for (const TriMesh::EdgeHandle e : mesh.edges()) {
        if (mesh.status(e).deleted() || mesh.status(e).hidden() || crossing[e.idx()])
            continue;
        const Vector<TriMesh::VertexHandle, 2> ends = mesh.vertex_handles(e);
        components.join(ends[0].idx(), ends[1].idx());
    }
    for (const auto& list : crossings) {
        for (const TriMesh::HalfedgeHandle h : list) {
            // All negative ends of one part are joined, and likewise all positive ends. A part
            // with a hole needs this, since its outer and inner walls may share no mesh edge
            // although solid material connects them.
            components.join(mesh.from_vertex_handle(h).idx(), mesh.from_vertex_handle(list[0]).idx());
            components.join(mesh.to_vertex_handle(h).idx(), mesh.to_vertex_handle(list[0]).idx());
        }
    }

    // A part is cut when its two sides are those of the reference part;
    // otherwise its sides stay together.
    Result result;
    auto& [polygons, side, cut_parts] = result;
    const int a_ref = mesh.from_vertex_handle(crossings[reference][0]).idx();
    const int b_ref = mesh.to_vertex_handle(crossings[reference][0]).idx();
    for (size_t p = 0; p < parts.size(); ++p) {
        if (crossings[p].empty())
            continue;
        const int a = mesh.from_vertex_handle(crossings[p][0]).idx();
        const int b = mesh.to_vertex_handle(crossings[p][0]).idx();
        // Take a U standing on its base with both arms crossed: the negative side is the shared
        // base, but each arm has its own tip. Only the reference arm matches on both sides. A
        // closed ring crossed twice matches at both places, so both are cut.
        if (components.find(a) == components.find(a_ref) && components.find(b) == components.find(b_ref)) {
            cut_parts.push_back(parts[p]);
            for (const auto& ring : parts[p]->polygons) {
                std::vector<Vector3> points;
                for (const Point2& q : ring)
                    points.push_back(world(q));
                polygons.push_back(points);
            }
        } else {
            // In the U, this ties the other arm's tip back to the base, so that arm stays whole.
            // The join also affects the tests of the parts that follow.
            components.join(a, b);
        }
    }
    // Looked up only now, because the joins above can have replaced the root.
    const int positive = components.find(b_ref);
    for (const TriMesh::VertexHandle v : mesh.vertices()) {
        if (!mesh.status(v).deleted() && components.find(v.idx()) == positive)
            side.insert(v);
    }
    return result;
}

}  // namespace split
}  // namespace quill
