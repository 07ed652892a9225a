/*
 * Builds plates straight from box corners and appends triangle meshes of boxes to a mesh the
 * caller owns. The plate path lays a plane on one face of the box, projects that cross-section
 * onto the plane's own axes and adds the thickness. The voxel path first marks grid cells as
 * filled, then emits triangles only where a filled cell borders an empty one. Nothing is kept
 * between calls, so two voxel calls on one mesh do not share vertices.
 */
#include "PlateTestUtil.h"

#include <algorithm>

namespace platetest {

boost::shared_ptr<quillfab::plate_t> slab_plate(int id, const Vec3& lo, const Vec3& hi, int axis, bool flip)
{
    quillfab::plane_t plane;
    plane.n = Vec3(0, 0, 0);
    plane.n[axis] = flip ? -1 : 1;
    plane.x0 = flip ? hi : lo;
    const quillfab::plate_axes_t axes = quillfab::plane_axes(plane);
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    quillfab::polygon_t ring;
    for (const auto& c : {Vec2(lo[a], lo[b]), Vec2(hi[a], lo[b]), Vec2(hi[a], hi[b]), Vec2(lo[a], hi[b])}) {
        // p keeps lo[axis] even when flipped; that offset drops out of the projection as long as u
        // and v are perpendicular to the normal.
        Vec3 p = lo;
        p[a] = c[0];
        p[b] = c[1];
        ring.push_back(Vec2(axes.u().dot(p), axes.v().dot(p)));
    }
    // The corners run counter-clockwise in (a, b), but the plane's axes may mirror them, for
    // instance under a flipped normal; a negative area reveals that.
    if (quillfab::signed_poly_area(ring) < 0) std::reverse(ring.begin(), ring.end());
    return boost::shared_ptr<quillfab::plate_t>(
        new quillfab::plate_t(id, plane, axes, hi[axis] - lo[axis], {ring}));
}

}  // namespace platetest

#include <array>
#include <map>
#include <set>

#include "MeshTestUtil.h"
#include "quill/TriMesh.h"

namespace platetest {

void add_voxel_slabs(quill::TriMesh& mesh, const std::vector<cell_box_t>& boxes, double cell)
{
    // A set, so overlapping boxes count a cell once; a box with lo >= hi on some axis adds
    // nothing.
    std::set<std::array<int, 3>> filled;
    for (const auto& b : boxes)
        for (int i = b.lo[0]; i < b.hi[0]; ++i)
            for (int j = b.lo[1]; j < b.hi[1]; ++j)
                for (int k = b.lo[2]; k < b.hi[2]; ++k) filled.insert({i, j, k});
    // Keyed by integer grid position, so corners are shared exactly, without comparing rounded
    // coordinates.
    std::map<std::array<int, 3>, quill::TriMesh::VertexHandle> corners;
    auto corner = [&](const std::array<int, 3>& g) -> quill::TriMesh::VertexHandle {
        auto it = corners.find(g);
        if (it != corners.end()) return it->second;
        const auto v = mesh.add_vertex(quill::TriMesh::Point(g[0] * cell, g[1] * cell, g[2] * cell));
        corners[g] = v;
        return v;
    };
    for (const auto& c : filled)
        for (int axis = 0; axis < 3; ++axis)
            for (int side = 0; side < 2; ++side) {
                std::array<int, 3> n = c;
                n[axis] += side ? 1 : -1;
                if (filled.count(n)) continue;
                const int a = (axis + 1) % 3, b = (axis + 2) % 3;
                auto g = [&](int da, int db) {
                    std::array<int, 3> p = c;
                    // The upper side lies one grid step on: cell (2, 0, 0) with axis 0 and side 1
                    // has its corners at x = 3.
                    p[axis] += side;
                    p[a] += da;
                    p[b] += db;
                    return corner(p);
                };
                const auto v00 = g(0, 0), v10 = g(1, 0), v11 = g(1, 1), v01 = g(0, 1);
                // (a, b, axis) is right-handed: the side at +1 faces +axis.
                if (side) {
                    mesh.add_face(v00, v10, v11);
                    mesh.add_face(v00, v11, v01);
                } else {
                    mesh.add_face(v00, v11, v10);
                    mesh.add_face(v00, v01, v11);
                }
            }
}

void add_cad_box(quill::TriMesh& mesh, const Vec3& lo, const Vec3& hi)
{
    geomtest::add_cad_box(mesh, lo, hi);
}

}  // namespace platetest
