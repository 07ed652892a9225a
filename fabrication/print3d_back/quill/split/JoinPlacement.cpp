/*
 * Chooses the places and directions of connectors on the flat interface between two pieces. The
 * interface is cut out of mesh_a and laid into the plane z = 0, where its outline is shrunk to
 * find room for connectors. Candidates are then proposed one at a time, first near the centroid,
 * then at the surface vertex farthest from the earlier ones. Each is carried back to world space
 * and tried as a female connector in the larger piece, then in the smaller. It is accepted if it
 * brings no new edge-face intersections. Seeds and accepted joins carry over from one attempt to
 * the next, so the order of attempts shapes the result.
 */
#include "quill/split/JoinPlacement.h"

#include "quill/Nested.h"
#include "quill/SimplexTree.h"
#include "quill/SurfaceDistance.h"
#include "quill/TriMesh.h"
#include "quill/Debug.h"
#include "quill/ImplicitOffset.h"

#include "fab/intersections/edge_face_search.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <optional>
#include <set>

namespace quill {
namespace split {

namespace {

const char* const function_name = "quill::find_join_point";

using FaceHandle = TriMesh::FaceHandle;
using VertexHandle = TriMesh::VertexHandle;

Vector3 position(const TriMesh& mesh, VertexHandle v)
{
    const TriMesh::Point& p = mesh.point(v);
    return Vector3(p[0], p[1], p[2]);
}

bool live(const TriMesh& mesh, VertexHandle v)
{
    return !mesh.status(v).deleted() && !mesh.status(v).hidden();
}
bool live(const TriMesh& mesh, FaceHandle f)
{
    return !mesh.status(f).deleted() && !mesh.status(f).hidden();
}

std::vector<FaceHandle> handles(const std::vector<int>& faces)
{
    std::vector<FaceHandle> result;
    result.reserve(faces.size());
    for (const int f : faces)
        result.emplace_back(f);
    return result;
}

/// The mesh without the listed faces.
Ref<TriMesh> without_faces(const TriMesh& mesh, const std::vector<int>& faces)
{
    const std::set<int> left_out(faces.begin(), faces.end());
    std::vector<FaceHandle> kept;
    for (const FaceHandle f : mesh.faces()) {
        if (live(mesh, f) && !left_out.count(f.idx()))
            kept.push_back(f);
    }
    return mesh.extract_faces(kept);
}

Triangle<Vector3> corners(const TriMesh& mesh, FaceHandle f)
{
    const Vector<VertexHandle, 3> v = mesh.vertex_handles(f);
    return Triangle<Vector3>(position(mesh, v[0]), position(mesh, v[1]), position(mesh, v[2]));
}

/// The barycentric coordinates of p in the triangle; a vanishing determinant
/// counts as 1e-16.
Vector3 barycentric(const Triangle<Vector3>& t, const Vector3& p)
{
    // Solves for the weights with dot products. In the triangle (0,0,0), (1,0,0), (0,1,0), the
    // point (0.25, 0.25, 0) gives v = w = 0.25 and the weights (0.5, 0.25, 0.25). A point outside
    // gets a negative weight.
    const Vector3 e0 = t.x1 - t.x0, e1 = t.x2 - t.x0, e2 = p - t.x0;
    const double d00 = e0.dot(e0), d01 = e0.dot(e1), d11 = e1.dot(e1), d20 = e2.dot(e0), d21 = e2.dot(e1);
    const double det = d00 * d11 - d01 * d01;
    const double inverse = std::fabs(det) <= 1e-16 ? 1e16 : 1 / det;
    const double v = (d11 * d20 - d01 * d21) * inverse;
    const double w = (d00 * d21 - d01 * d20) * inverse;
    return Vector3(1 - v - w, v, w);
}

/// The seed at corner v of face f: 1 at that corner, 0 elsewhere (all 0
/// when v is not a corner of f).
SurfaceSeed corner_seed(const TriMesh& mesh, FaceHandle f, VertexHandle v)
{
    const Vector<VertexHandle, 3> c = mesh.vertex_handles(f);
    Vector3 weights(0, 0, 0);
    for (int k = 0; k < 3; ++k) {
        if (c[k] == v)
            weights[k] = 1;
    }
    return SurfaceSeed(weights, f);
}

/// The number of edge-face intersections of (a copy of) the mesh.
size_t intersection_count(const TriMesh& mesh)
{
    const Ref<TriMesh> copy = mesh.copy();
    return quillfab::find_edge_face_intersections(*copy, false).size();
}

/// connector_fits with the rest mesh's own count known.
bool fits(const TriMesh& rest, size_t rest_count, TriMesh& connector)
{
    // The connector must be counted before the rest is appended to it. With 2 intersections of its
    // own and 5 in the rest, a joint count of 7 fits and 8 does not.
    const size_t alone = intersection_count(connector);
    connector.add_mesh(rest);
    return alone + rest_count >= quillfab::find_edge_face_intersections(connector, false).size();
}

/// The point of the closed rings nearest to p.
Vector2 nearest_on_rings(const Nested<Vector2>& rings, const Vector2& p)
{
    double best = std::numeric_limits<double>::infinity();
    Vector2 nearest = p;
    for (int r = 0; r < rings.size(); ++r) {
        const RawArray<Vector2> ring = rings[r];
        for (int j = 0; j < ring.size(); ++j) {
            // The index wraps round, so the last point is joined to the first.
            const Vector2 a = ring[j], b = ring[(j + 1) % ring.size()];
            const Vector2 ab = b - a;
            const double length2 = ab.squared_length();
            // The clamp keeps the foot of the perpendicular on the edge: from (0,0) to (4,0), p =
            // (5,3) gives 20/16 = 1.25, cut to 1, hence the end (4,0). An edge of no length uses
            // its start point.
            const double t = length2 > 0 ? std::clamp((p - a).dot(ab) / length2, 0.0, 1.0) : 0.0;
            const Vector2 q = a + ab * t;
            const double d = (q - p).squared_length();
            if (d < best) {
                best = d;
                nearest = q;
            }
        }
    }
    return nearest;
}

// One direction for the socket: the turn that points the connector into a piece, and that piece
// without its interface faces. The count is filled in on first use and kept, as the same rest mesh
// is tested on every attempt.
struct Option
{
    Rotation rotation;
    Ref<TriMesh> rest;
    std::optional<size_t> rest_count;
};

}  // namespace

bool connector_fits(const TriMesh& rest, TriMesh& connector)
{
    return fits(rest, intersection_count(rest), connector);
}

std::vector<JoinPoint> find_join_point(const TriMesh& mesh_a, const TriMesh& mesh_b, const std::vector<int>& faces_a,
                                       const std::vector<int>& faces_b, Vector3 normal, const JoineryContext& context)
{
    const Rotation rot_pos = Rotation::align_directions(Vector3(0, 0, 1), normal);
    const Rotation rot_neg = Rotation::align_directions(Vector3(0, 0, 1), -normal);
    // The interface faces are left out because a connector placed on the plane would cross them
    // and never seem to fit.
    Option into_b{rot_pos, without_faces(mesh_b, faces_b), {}};
    Option into_a{rot_neg, without_faces(mesh_a, faces_a), {}};
    // The larger piece first; mesh_a on equal volumes.
    const bool b_first = mesh_a.volume() < mesh_b.volume();
    Option* options[2] = {b_first ? &into_b : &into_a, b_first ? &into_a : &into_b};

    const Ref<TriMesh> ext = mesh_a.extract_faces(handles(faces_a));
    QUILL_ASSERT(function_name, ext->n_vertices());
    Vector3 p0(0, 0, 0);
    for (const VertexHandle v : ext->vertices()) {
        if (live(*ext, v)) {
            p0 = position(*ext, v);
            break;
        }
    }
    // Built while ext is still in world position, as its answers are used as world points. From
    // the next line on ext is in local coordinates, and world = rot_pos * local + p0.
    const Ref<TriangleTree> world_tree = triangle_tree(*ext, 4);
    ext->translate(-p0);
    ext->rotate(rot_pos.conjugate(), Vector3(0, 0, 0));
    const Vector3 c = ext->centroid();

    // The contour kept join_radius + edge_offset inside the interface.
    const std::vector<std::vector<TriMesh::HalfedgeHandle>> loops = ext->boundary_loops();
    std::vector<std::vector<Vector2>> outline;
    for (const auto& loop : loops) {
        std::vector<Vector2> ring;
        // Boundary halfedges run against the direction of the faces beside them. Reading the loop
        // backwards gives outer rings counterclockwise and holes clockwise, seen from the side the
        // faces point to.
        for (auto it = loop.rbegin(); it != loop.rend(); ++it) {
            const Vector3 p = position(*ext, ext->from_vertex_handle(*it));
            ring.emplace_back(p.x(), p.y());
        }
        outline.push_back(std::move(ring));
    }
    const Nested<Vector2> contour =
        offset_implicit(Nested<Vector2>::from_lists(outline), -(context.join_radius + context.edge_offset), 100);
    if (contour.empty()) {
        std::cout << "could not find joins given current parameters due to no viable polygon interface after "
                     "offset...maybe try decreasing joinery_edge_offset?"
                  << std::endl;
        return {};
    }

    // The face nearest the centroid, and the point of it nearest.
    FaceHandle centre;
    double nearest = std::numeric_limits<double>::infinity();
    Vector3 m(0, 0, 0);
    for (const FaceHandle f : ext->faces()) {
        if (!live(*ext, f))
            continue;
        // The centroid itself may lie off the surface, for example in the hole of a ring-shaped
        // interface, so the nearest point on a face stands in for it.
        const Vector3 q = corners(*ext, f).closest_point(c);
        const double d = (q - c).length();
        if (d < nearest) {
            nearest = d;
            centre = f;
            m = q;
        }
    }
    QUILL_ASSERT(function_name, centre.is_valid());
    const Vector3 beta = barycentric(corners(*ext, centre), m);
    // If the weights do not put the point in its triangle, the centroid attempt is dropped. Its
    // seed stays, since the first distance field needs one to start from.
    bool centroid_first = std::min({beta.x(), beta.y(), beta.z()}) > -1e-7;
    std::vector<SurfaceSeed> join_seeds{SurfaceSeed(beta, centre)};

    std::vector<SurfaceSeed> boundary_seeds;
    for (const auto& loop : loops) {
        for (const TriMesh::HalfedgeHandle h : loop) {
            // The loop's halfedges lie on the open side and have no face; the face is on the
            // opposite halfedge.
            const FaceHandle f = ext->face_handle(ext->opposite_halfedge_handle(h));
            QUILL_ASSERT(function_name, f.is_valid());
            boundary_seeds.push_back(corner_seed(*ext, f, ext->from_vertex_handle(h)));
        }
    }

    std::vector<JoinPoint> joins;
    if (context.n_joins <= 0)
        return joins;
    // 0: no centroid join; 1: the centroid join is in the list; -1: it has
    // given way to a sampled one.
    int relay = 0;
    // Every attempt uses up a trial, the centroid's and the rejected ones included, so fewer than
    // n_joins joins may come back.
    for (int attempt = 0; attempt < context.trials; ++attempt) {
        Vector3 candidate(m.x(), m.y(), 0);
        if (!centroid_first) {
            const Hashtable<VertexHandle, double> field = geodesic_distance(*ext, join_seeds, boundary_seeds, false);
            VertexHandle farthest;
            double farthest_value = -std::numeric_limits<double>::infinity();
            for (const VertexHandle v : ext->vertices()) {
                const auto it = field.find(v);
                // Vertices the distance field does not hold are passed over; on equal distances
                // the first one found stays.
                if (it != field.end() && (!farthest.is_valid() || it->second > farthest_value)) {
                    farthest = v;
                    farthest_value = it->second;
                }
            }
            QUILL_ASSERT(function_name, farthest.is_valid());
            const Vector3 pv = position(*ext, farthest);
            // The vertex is moved onto the shrunken outline even if it lies inside it, so sampled
            // joins sit on the contour.
            const Vector2 q = nearest_on_rings(contour, Vector2(pv.x(), pv.y()));
            const auto incident = ext->vf_range(farthest);
            QUILL_ASSERT(function_name, incident.begin() != incident.end());
            const FaceHandle f = *incident.begin();
            QUILL_ASSERT(function_name, f.is_valid());
            // Added before the candidate is tested, so that a rejected vertex is also a source of
            // the next field and sampling moves on elsewhere.
            join_seeds.push_back(corner_seed(*ext, f, farthest));
            candidate = Vector3(q.x(), q.y(), 0);
        }

        int simplex = -1;
        const Vector3 s = world_tree->closest_point(rot_pos * candidate + p0, simplex);
        bool too_close = false;
        for (const JoinPoint& j : joins) {
            // Compares squares: with a radius of 3 the limit is 36, and two joins exactly 6 apart
            // still count as too close.
            if ((j.frame.t - s).squared_length() <= 4 * context.join_radius * context.join_radius)
                too_close = true;
        }
        if (joins.empty() || !too_close) {
            for (Option* option : options) {
                // A new copy for each try, because the fit test appends the rest mesh to it.
                const Ref<TriMesh> connector = context.female_offset_mesh->copy();
                connector->translate(s);
                connector->rotate(option->rotation, s);
                if (!option->rest_count)
                    option->rest_count = intersection_count(*option->rest);
                if (!fits(*option->rest, *option->rest_count, *connector))
                    continue;
                JoinPoint join;
                // The frame is set back from the surface by the tolerance, against the direction
                // of insertion: pointing along +z with 0.2, it sits at s - (0, 0, 0.2).
                join.frame = Frame3(s + context.tolerance * (option->rotation * Vector3(0, 0, -1)), option->rotation);
                join.weight = 1.0;
                join.male = option->rotation == rot_pos;
                // The centroid join is provisional: the first sampled join that fits replaces it,
                // and its seed, the first in the list, goes too. With n_joins = 2 the list runs
                // centroid, then s1, then s1 and s2. With n_joins = 1 the loop ends before this
                // and the centroid join stays.
                if (relay == 1) {
                    joins.pop_back();
                    join_seeds.erase(join_seeds.begin());
                    relay = -1;
                }
                joins.push_back(join);
                break;
            }
        }
        // The centroid gets a single attempt. If it was rejected, relay stays 0 and the sampled
        // joins are simply added.
        if (centroid_first) {
            if (!joins.empty() && relay == 0)
                relay = 1;
            centroid_first = false;
        }
        if (static_cast<int>(joins.size()) >= context.n_joins)
            break;
    }
    return joins;
}

}  // namespace split
}  // namespace quill
