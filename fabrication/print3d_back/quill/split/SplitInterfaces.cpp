/*
 * Turns the flat caps that cuts leave on region meshes into paired interfaces. For one cut,
 * plane_patches floods the faces lying in the plane into patches and projects their boundaries to
 * 2D polygons; collect_interfaces keeps the first side's caps pending and gives each cap of the
 * other side the first pending one whose overlap fits. collect_partition_interfaces repeats this
 * over the grid cuts, filling one growing list. Regions refer to interfaces by their position in
 * that list, so reordering or removing entries would break the regions' interface sets.
 */
#include "quill/split/SplitInterfaces.h"

#include "quill/TriMesh.h"

#include "fab/basics/bounding_box.h"
#include "fab/polygon/boolean.h"
#include "fab/polygon/chain.h"
#include "fab/polygon/polygon.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>

namespace quill {
namespace split {

namespace {

using Rings = std::vector<std::vector<Vector2>>;

Vector3 position(const TriMesh& mesh, TriMesh::VertexHandle v)
{
    const TriMesh::Point& p = mesh.point(v);
    return Vector3(p[0], p[1], p[2]);
}

// OpenMesh keeps a face marked deleted in its arrays until garbage collection, so the status
// decides whether a face may start a patch.
bool live(const TriMesh& mesh, TriMesh::FaceHandle f)
{
    return !mesh.status(f).deleted() && !mesh.status(f).hidden();
}

/// The rings with a positive signed area in total: every ring reversed when
/// the total is negative.
Rings counter_clockwise(Rings rings, double& signed_area)
{
    // The caller receives the sign from before any reversal. Reversing all rings together keeps
    // holes opposite to their outer rings: areas of -4 and +1 sum to -3 and become +4 and -1.
    signed_area = quillfab::signed_poly_area(rings);
    if (signed_area < 0) {
        for (auto& ring : rings)
            std::reverse(ring.begin(), ring.end());
    }
    return rings;
}

}  // namespace

bool face_on_plane(int face, const TriMesh& mesh, const CutPlane& plane, double tolerance)
{
    const TriMesh::HalfedgeHandle first = mesh.halfedge_handle(TriMesh::FaceHandle(face));
    TriMesh::HalfedgeHandle h = first;
    do {
        const Vector3 p = position(mesh, mesh.to_vertex_handle(h));
        // The negated <= makes a NaN distance count as off the plane. The dot product is a
        // distance only while plane.normal has unit length.
        if (!(std::fabs((p - plane.origin).dot(plane.normal)) <= tolerance))
            return false;
        h = mesh.next_halfedge_handle(h);
    } while (h != first);
    return true;
}

std::function<bool(int halfedge)> plane_crossing_test(const TriMesh& mesh, const CutPlane& plane, double tolerance)
{
    // The mesh is captured by reference and must outlive the returned function; the plane and the
    // tolerance are copied.
    return [&mesh, plane, tolerance](int halfedge) {
        const TriMesh::HalfedgeHandle h(halfedge);
        const TriMesh::FaceHandle f = mesh.face_handle(h);
        const TriMesh::FaceHandle g = mesh.face_handle(mesh.opposite_halfedge_handle(h));
        // Validity is tested first because face_on_plane needs a real face to walk around. An edge
        // at a mesh border can therefore not be crossed.
        return f.is_valid() && g.is_valid() && face_on_plane(f.idx(), mesh, plane, tolerance) &&
               face_on_plane(g.idx(), mesh, plane, tolerance);
    };
}

InterfaceSide flood_patch(const TriMesh& mesh, int seed, const std::function<bool(int halfedge)>& may_cross)
{
    // A face enters this set at the moment it is pushed, so it is expanded once even when several
    // neighbours reach it.
    std::set<int> faces{seed};
    std::vector<int> stack{seed};
    InterfaceSide side;
    while (!stack.empty()) {
        const TriMesh::FaceHandle f(stack.back());
        stack.pop_back();
        for (const TriMesh::HalfedgeHandle h : mesh.fh_range(f)) {
            const TriMesh::FaceHandle g = mesh.face_handle(mesh.opposite_halfedge_handle(h));
            // The halfedge recorded is the one belonging to the patch's own face, so the boundary
            // keeps the winding of the patch. It is recorded even if the face beyond is reached by
            // another route.
            if (!g.is_valid() || !may_cross(h.idx())) {
                side.boundary.insert(h.idx());
            } else if (faces.insert(g.idx()).second) {
                stack.push_back(g.idx());
            }
        }
    }
    side.faces.assign(faces.begin(), faces.end());
    return side;
}

std::vector<InterfacePatch> plane_patches(const TriMesh& mesh, const CutPlane& plane, double tolerance)
{
    const Vector3& n = plane.normal;
    // The coordinate dropped belongs to the first non-zero component of the normal: (0, 1, 0)
    // gives u = 0 and v = 2, which keeps (x, z).
    const int u = n.x() != 0 ? 1 : 0;
    const int v = n.x() != 0 || n.y() != 0 ? 2 : 1;
    const auto in_plane = [&](TriMesh::VertexHandle w) {
        const Vector3 p = position(mesh, w);
        const Vector3 q = p - n * (p - plane.origin).dot(n);
        return Vector2(q[u], q[v]);
    };
    const std::function<bool(int)> may_cross = plane_crossing_test(mesh, plane, tolerance);

    std::set<int> remaining;
    for (const TriMesh::FaceHandle f : mesh.faces()) {
        if (live(mesh, f))
            remaining.insert(f.idx());
    }
    std::vector<InterfacePatch> patches;
    while (!remaining.empty()) {
        // Seeds are taken in increasing face index, which makes the order of the patches
        // repeatable for the same mesh.
        const int f = *remaining.begin();
        remaining.erase(remaining.begin());
        if (!face_on_plane(f, mesh, plane, tolerance))
            continue;
        InterfaceSide side = flood_patch(mesh, f, may_cross);
        // Faces already in a patch must not seed again, or the same patch would be returned once
        // per face.
        for (const int g : side.faces)
            remaining.erase(g);
        // Two straight segments or fewer cannot enclose an area.
        if (side.boundary.size() <= 2)
            continue;
        std::vector<quillfab::segment_t<2>> segments;
        segments.reserve(side.boundary.size());
        // The set yields halfedges by index, not in loop order, so the segments still have to be
        // chained into polygons.
        for (const int h : side.boundary) {
            const TriMesh::HalfedgeHandle he(h);
            segments.push_back({in_plane(mesh.from_vertex_handle(he)), in_plane(mesh.to_vertex_handle(he))});
        }
        patches.push_back(
            {std::move(side.faces), std::move(side.boundary), quillfab::lines_to_polygons_parity(segments, 1e-10)});
    }
    return patches;
}

void collect_interfaces(const CutPlane& plane, const std::vector<int>& regions_a, const std::vector<int>& regions_b,
                        const std::vector<Ref<TriMesh>>& region_meshes, double plane_tolerance, double area_tolerance,
                        std::vector<Region>& regions, std::vector<Interface>& interfaces)
{
    // Side A's caps, and which of them still wait for a partner (cap
    // position -> position of its region in regions_a).
    std::vector<InterfacePatch> caps_a;
    // Being ordered by cap position, the map offers candidates in the order of regions_a, and the
    // first that fits wins.
    std::map<int, int> pending;
    for (int k = 0; k < static_cast<int>(regions_a.size()); ++k) {
        for (InterfacePatch& patch : plane_patches(*region_meshes[regions_a[k]], plane, plane_tolerance)) {
            pending[static_cast<int>(caps_a.size())] = k;
            caps_a.push_back(std::move(patch));
        }
    }

    for (const int j : regions_b) {
        for (InterfacePatch& cap_b : plane_patches(*region_meshes[j], plane, plane_tolerance)) {
            double area_b = 0;
            const Rings b = counter_clockwise(cap_b.polygon, area_b);
            area_b = std::fabs(area_b);
            const quillfab::box_t<2> box_b = quillfab::bounding_box<2>(b);
            auto match = pending.end();
            for (auto it = pending.begin(); it != pending.end(); ++it) {
                double area_a = 0;
                const Rings a = counter_clockwise(caps_a[it->first].polygon, area_a);
                const quillfab::box_t<2> overlap = box_b.intersect(quillfab::bounding_box<2>(a));
                // Disjoint boxes give an inverted overlap and skip the costlier polygon
                // intersection; boxes that just touch still go on.
                if (overlap.min.x() > overlap.max.x() || overlap.min.y() > overlap.max.y())
                    continue;
                const double area = quillfab::poly_area(quillfab::polygon_intersection(b, a));
                // The deviation is measured against the b cap's area: with area 100 and a
                // tolerance of 0.01, an overlap from 99 to 101 is accepted.
                if (std::fabs(area - area_b) <= area_b * area_tolerance) {
                    match = it;
                    break;
                }
            }
            if (match == pending.end()) {
                std::cout << "we have a lonely region with no friends" << std::endl;
                continue;
            }
            const InterfacePatch& cap_a = caps_a[match->first];
            Interface face;
            face.region_a = regions_a[match->second];
            face.region_b = j;
            face.sides[face.region_a] = {cap_a.faces, cap_a.boundary};
            // The faces can be moved out here because the polygon of cap_b has already been
            // compared.
            face.sides[face.region_b] = {std::move(cap_b.faces), std::move(cap_b.boundary)};
            face.plane = plane;
            // Each cap of side A serves one interface. The erase comes after the last use of
            // match; cap_a refers to caps_a and stays valid.
            pending.erase(match);
            // The index is read before the push_back below, so it is the position the new
            // interface will have.
            const int index = static_cast<int>(interfaces.size());
            regions[face.region_a].interfaces.insert(index);
            regions[face.region_b].interfaces.insert(index);
            interfaces.push_back(std::move(face));
        }
    }
}

std::vector<Interface> collect_partition_interfaces(const Partition& partition, const Vector3& bed_size,
                                                    std::vector<Region>& regions)
{
    // Tolerances grow with the bed: a bed of (3, 4, 12) has length 13, so corners may lie 1.3e-4
    // off the plane.
    const double d = bed_size.length();
    std::vector<Interface> interfaces;
    for (const GridCut& cut : partition.grid_cuts) {
        const auto a = partition.cell_regions.find(cut.cell_a);
        const auto b = partition.cell_regions.find(cut.cell_b);
        // The end iterators are ruled out before either is dereferenced. A cut with nothing on one
        // of its sides gives no interface.
        if (a == partition.cell_regions.end() || b == partition.cell_regions.end() || a->second.empty() ||
            b->second.empty()) {
            continue;
        }
        collect_interfaces(cut.plane, a->second, b->second, partition.region_meshes, 1e-5 * d, 1e-4 * d, regions,
                           interfaces);
    }
    return interfaces;
}

}  // namespace split
}  // namespace quill
