#include "fab/mesh/cleanup.h"
#include "fab/mesh/detail/garbage.h"
#include "fab/mesh/detail/cosine_bound.h"

#include <boost/random/mersenne_twister.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "fab/mesh/mesh_utils.h"

namespace quillfab {

using quill::TriMesh;
using VH = OpenMesh::VertexHandle;
using HH = OpenMesh::HalfedgeHandle;
using EH = OpenMesh::EdgeHandle;
using FH = OpenMesh::FaceHandle;

int remove_isolated_vertices(TriMesh& mesh)
{
    int count = 0;
    for (VH v : mesh.vertices()) {
        if (mesh.halfedge_handle(v).is_valid()) continue;
        mesh.delete_vertex(v);
        ++count;
    }
    detail::collect_garbage(mesh);
    return count;
}

int remove_twin_triangles(TriMesh& mesh)
{
    FaceList faces;
    for (VH v : mesh.vertices()) {
        const HH out = mesh.halfedge_handle(v);
        if (!out.is_valid() || !mesh.face_handle(out).is_valid() || mesh.valence(v) != 2) continue;
        for (HH h : mesh.voh_range(v))
            if (mesh.face_handle(h).is_valid()) faces.push_back(mesh.face_handle(h));
    }
    int count = 0;
    for (FH f : faces) {
        if (mesh.status(f).deleted()) continue;
        mesh.delete_face(f, true);
        ++count;
    }
    detail::collect_garbage(mesh);
    return count;
}

int remove_bubbles(TriMesh& mesh, double threshold)
{
    int count = 0;
    for (const FaceList& component : get_connected_components(mesh)) {
        if (!(std::fabs(measure_volume(mesh, component)) < threshold)) continue;
        for (FH f : component) mesh.delete_face(f, true);
        ++count;
    }
    detail::collect_garbage(mesh);
    return count;
}

int collapse_short_edges(TriMesh& mesh, double max_length)
{
    int count = 0;
    for (size_t i = 0; i < mesh.n_halfedges(); ++i) {
        const HH h(static_cast<int>(i));
        if (mesh.status(h).deleted()) continue;
        const FH f = mesh.face_handle(h);
        if (f.is_valid() && mesh.status(f).deleted()) continue;
        if (mesh.status(mesh.edge_handle(h)).deleted()) continue;
        const VH from = mesh.from_vertex_handle(h), to = mesh.to_vertex_handle(h);
        if (from == to) continue;
        const double length = (mesh.point(to) - mesh.point(from)).norm();
        if (length <= max_length && mesh.is_collapse_ok(h)) {
            mesh.collapse(h);
            ++count;
        }
    }
    detail::collect_garbage(mesh);
    return count;
}

namespace {

// Whether flipping e keeps the surface unfolded: both new triangles face the
// way the two old ones face together, each standing at least `thinnest` off
// its longest side. The quad's vector area is the same for either diagonal,
// so on a flat quad a flip that folds turns one new triangle against it, and
// a corner near the new diagonal leaves one without area (a cap, which the
// intersection stages would take for the surface touching itself). The old
// triangles are summed, as a sliver's own normal says little.
bool flip_keeps_surface(const TriMesh& mesh, EH e, double thinnest)
{
    const HH h = mesh.halfedge_handle(e, 0);
    const HH o = mesh.opposite_halfedge_handle(h);
    const TriMesh::Point& a = mesh.point(mesh.from_vertex_handle(h));
    const TriMesh::Point& b = mesh.point(mesh.to_vertex_handle(h));
    const TriMesh::Point& c = mesh.point(mesh.to_vertex_handle(mesh.next_halfedge_handle(h)));
    const TriMesh::Point& d = mesh.point(mesh.to_vertex_handle(mesh.next_halfedge_handle(o)));
    const auto quad = (b - a).cross(c - a) + (a - b).cross(d - b);
    const double size = quad.norm();
    if (!(size > 0)) return false;
    const auto stands = [&](const TriMesh::Point& p, const TriMesh::Point& q, const TriMesh::Point& r) {
        const double longest = std::max({(q - p).norm(), (r - q).norm(), (p - r).norm()});
        const double height = (q - p).cross(r - p).dot(quad) / size / longest;
        return height > thinnest;
    };
    // Old: (a, b, c) and (b, a, d); new: (a, d, c) and (d, b, c).
    return stands(a, d, c) && stands(d, b, c);
}

double box_diagonal(const TriMesh& mesh)
{
    const auto box = mesh.bounding_box();
    for (int i = 0; i < 3; ++i)
        if (box.min[i] > box.max[i]) return 0;
    return (box.max - box.min).length();
}

// mesh.calc_sector_angle(h) > threshold with the same operations, the acos
// of an inner sector's clamped cosine replaced by comparing the cosine with
// the threshold's cosine bound when there is one.
bool sector_above(const TriMesh& mesh, HH h, double threshold, double bound)
{
    if (mesh.is_boundary(h) || !(bound == bound)) return mesh.calc_sector_angle(h) > threshold;
    TriMesh::Normal v0, v1;
    mesh.calc_sector_vectors(h, v0, v1);
    const double denom = OpenMesh::norm(v0) * OpenMesh::norm(v1);
    if (denom == 0) return 0 > threshold;
    return OpenMesh::sane_aarg(OpenMesh::dot(v0, v1) / denom) < bound;
}

}  // namespace

int flip_skinny_triangles(TriMesh& mesh, double angle, int max_passes, bool)
{
    const double threshold = angle * M_PI / 180;
    const double bound = detail::cosine_bound(threshold);
    // No thinner than the intersection stages' near-contact distance.
    const double thinnest = 1e-8 * box_diagonal(mesh);
    int count = 0;
    for (int pass = 0; pass < max_passes; ++pass) {
        int flipped = 0;
        auto skinny = [&](EH e, int side) {
            return sector_above(mesh, mesh.next_halfedge_handle(mesh.halfedge_handle(e, side)), threshold, bound);
        };
        for (EH e : mesh.edges()) {
            // An edge with no skinny angle opposite it stays as it is; the
            // costlier flip check is left for the others.
            const bool first = skinny(e, 0);
            if (!first && !skinny(e, 1)) continue;
            if (!mesh.is_flip_ok(e)) continue;
            for (int side = 0; side < 2; ++side) {
                if ((side == 0 ? first : skinny(e, 1)) && flip_keeps_surface(mesh, e, thinnest)) {
                    mesh.flip(e);
                    ++flipped;
                }
            }
        }
        count += flipped;
        if (flipped == 0) return count;
    }
    return -count;
}

int split_nonmanifold_vertices(TriMesh& mesh)
{
    // In vertex order, so the copies are numbered the same way on every
    // platform; the copies themselves have one fan each.
    int split = 0;
    const int n = static_cast<int>(mesh.n_vertices());
    for (int i = 0; i < n; ++i) {
        const VH v(i);
        if (!mesh.status(v).deleted() && mesh.split_nonmanifold_vertex(v) > 0) ++split;
    }
    detail::collect_garbage(mesh);
    return split;
}

int check_degenerate_triangles(TriMesh&)
{
    return 0;
}

bool fill_hole(TriMesh& mesh, const std::vector<HH>& loop, double max_perimeter)
{
    return !mesh.fill_hole(loop, max_perimeter).empty();
}

int fill_holes(TriMesh& mesh, double max_perimeter)
{
    return mesh.fill_holes(max_perimeter);
}

void jitter_positions(TriMesh& mesh, double radius)
{
    boost::random::mt19937 random;  // seed 5489 at every call
    for (size_t i = 0; i < mesh.n_vertices(); ++i) {
        const VH v(static_cast<int>(i));
        mesh.set_point(v, quill::to_ovec(jitter_position<3>(quill::to_vector(mesh.point(v)), radius, random)));
    }
}

}  // namespace quillfab
