/*
 * Builds closed triangle meshes and measures flat parts, so that tests can compare slicer output
 * with known shapes. The mesh builders return a new mesh, which tree_of turns into a triangle
 * tree. The part helpers work straight from the rings: the area sums depend on ring orientation,
 * while the inside test ignores it. Nothing is shared between calls.
 */
#include "SlicerTestUtil.h"

#include <cmath>

#include "fab/basics/soup.h"
#include "fab/mesh/mesh_utils.h"
#include "fab/slicer/properties.h"

namespace slicertest {

using quill::TriMesh;
using VH = OpenMesh::VertexHandle;

void add_box(TriMesh& mesh, const Vec3& lo, const Vec3& hi)
{
    // make_cube is given a centre and a size, so lo (0, 0, 0) and hi (2, 4, 6) become (1, 2, 3)
    // and (2, 4, 6).
    quillfab::make_cube(mesh, (lo + hi) * 0.5, hi - lo, quill::OVec<unsigned char, 4>(255, 255, 255, 255));
}

quill::Ref<TriMesh> box_mesh(const Vec3& lo, const Vec3& hi)
{
    quill::Ref<TriMesh> mesh = quill::make_ref<TriMesh>();
    add_box(*mesh, lo, hi);
    return mesh;
}

quill::Ref<TriMesh> torus_mesh(double R, double r, int rings, int segments)
{
    quill::Ref<TriMesh> mesh = quill::make_ref<TriMesh>();
    std::vector<VH> v(size_t(rings) * segments);
    for (int i = 0; i < rings; ++i) {
        const double a = 2 * M_PI * (i + 0.5) / rings;  // around the z axis
        for (int j = 0; j < segments; ++j) {
            // The quarter step keeps every vertex off the plane z = 0, since j + 0.25 is never a
            // multiple of segments / 2.
            const double b = 2 * M_PI * (j + 0.25) / segments;  // around the tube
            const double w = R + r * std::cos(b);
            v[size_t(i) * segments + j] =
                mesh->add_vertex(TriMesh::Point(w * std::cos(a), w * std::sin(a), r * std::sin(b)));
        }
    }
    // Indices wrap both ways, so at(rings, 0) is at(0, 0) and the last quads close onto the first
    // vertices.
    auto at = [&](int i, int j) { return v[size_t((i + rings) % rings) * segments + (j + segments) % segments]; };
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < segments; ++j) {
            // Both triangles run counter-clockwise seen from outside, so the normals point out of
            // the tube.
            mesh->add_face(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            mesh->add_face(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
    return mesh;
}

quill::Ref<TriMesh> sphere_mesh(int rings, int segments, double radius, const Vec3& centre)
{
    quill::Ref<TriMesh> mesh = quill::make_ref<TriMesh>();
    const VH north = mesh->add_vertex(quill::to_ovec(centre + Vec3(0, 0, radius)));
    const VH south = mesh->add_vertex(quill::to_ovec(centre - Vec3(0, 0, radius)));
    std::vector<std::vector<VH>> row(rings - 1);
    for (int i = 1; i < rings; ++i) {
        // Rings a little off the even spacing, so no slice plane meets a
        // vertex row exactly.
        const double theta = M_PI * (i + 0.037) / (rings + 0.074);
        for (int s = 0; s < segments; ++s) {
            const double phi = 2 * M_PI * s / segments;
            const Vec3 u(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
            row[i - 1].push_back(mesh->add_vertex(quill::to_ovec(centre + radius * u)));
        }
    }
    for (int s = 0; s < segments; ++s) {
        const int t = (s + 1) % segments;
        mesh->add_face(north, row[0][s], row[0][t]);
        for (int i = 0; i + 1 < rings - 1; ++i) {
            mesh->add_face(row[i][s], row[i + 1][s], row[i + 1][t]);
            mesh->add_face(row[i][s], row[i + 1][t], row[i][t]);
        }
        // t comes before s here, the reverse of the north cap, to keep the normals outward. The
        // index rings - 2 needs at least two rings.
        mesh->add_face(south, row[rings - 2][t], row[rings - 2][s]);
    }
    return mesh;
}

std::unique_ptr<tree_t> tree_of(const TriMesh& mesh)
{
    return std::unique_ptr<tree_t>(new tree_t(quillfab::triangles(mesh)));
}

std::unique_ptr<quillfab::prop_manager> slicer_props()
{
    std::unique_ptr<quillfab::prop_manager> props(new quillfab::prop_manager());
    quillfab::slicer::install_properties(*props);
    return props;
}

double ring_area(const quillfab::part_t::ring_t& ring)
{
    double a = 0;
    for (size_t k = 0; k < ring.size(); ++k) {
        const Vec2& p = ring[k];
        const Vec2& q = ring[(k + 1) % ring.size()];
        a += p[0] * q[1] - q[0] * p[1];
    }
    return a / 2;
}

double part_area(const quillfab::part_t& part)
{
    double a = 0;
    // Holes must run clockwise to subtract: a 10 by 10 outer ring with a 6 by 6 hole gives 100 -
    // 36 = 64.
    for (const auto& ring : part.polygons) a += ring_area(ring);
    return a;
}

bool inside_part(const quillfab::part_t& part, const Vec2& p)
{
    bool inside = false;
    for (const auto& ring : part.polygons) {
        // m trails k by one vertex and starts at the last, so the closing edge is tested too.
        for (size_t k = 0, m = ring.size() - 1; k < ring.size(); m = k++) {
            const Vec2& a = ring[k];
            const Vec2& b = ring[m];
            // Counts edges crossed by a ray towards +x. The first test rejects horizontal edges,
            // so the division never meets a zero height, and a vertex level with p is not counted
            // twice where the outline passes through it.
            if ((a[1] > p[1]) != (b[1] > p[1]) && p[0] < (b[0] - a[0]) * (p[1] - a[1]) / (b[1] - a[1]) + a[0])
                inside = !inside;
        }
    }
    return inside;
}

}  // namespace slicertest
