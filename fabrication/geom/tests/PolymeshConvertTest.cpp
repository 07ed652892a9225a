// polymesh_t from closed triangle meshes: CAD boxes of 12 triangles, cubes
// with finely subdivided, noisy sides, L-shaped and stepped prisms whose
// sides are long thin triangles, and open or broken meshes.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>
#include <stdexcept>

#include "MeshTestUtil.h"
#include "fab/plate/cluster_planes.h"
#include "fab/plate/polymesh.h"
#include "quill/TriMesh.h"

using quillfab::pm_face_t;
using quillfab::polymesh_t;
using V3 = quill::Vector<double, 3>;
using Faces = std::vector<std::vector<std::vector<int>>>;

namespace {

/// The unit cube with every side split into n x n squares of two triangles,
/// its vertices shared, each moved by up to `noise` on every axis.
void subdivided_cube(quill::TriMesh& mesh, int n, double noise, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-noise, noise);
    std::map<std::array<int, 3>, quill::TriMesh::VertexHandle> verts;
    // Returns the one mesh vertex of a lattice point, creating and jittering it on first use.
    // Squares that meet, also across a cube edge, thus get the same handle; separate vertices
    // would leave the sides unjoined and the mesh open.
    auto vertex = [&](std::array<int, 3> g) -> quill::TriMesh::VertexHandle {
        auto it = verts.find(g);
        if (it != verts.end()) return it->second;
        V3 p(double(g[0]) / n, double(g[1]) / n, double(g[2]) / n);
        for (int k = 0; k < 3; ++k) p[k] += jitter(rng);
        auto v = mesh.add_vertex(quill::TriMesh::Point(p[0], p[1], p[2]));
        verts[g] = v;
        return v;
    };
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            // Taking the next two axes cyclically keeps (a, b, axis) right-handed for all three
            // values of axis, so one winding rule serves every side.
            const int a = (axis + 1) % 3, b = (axis + 2) % 3;
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    auto g = [&](int di, int dj) {
                        std::array<int, 3> c;
                        c[axis] = side * n;
                        c[a] = i + di;
                        c[b] = j + dj;
                        return vertex(c);
                    };
                    auto v00 = g(0, 0), v10 = g(1, 0), v11 = g(1, 1), v01 = g(0, 1);
                    // (a, b, axis) is right-handed: the side at 0 faces -axis.
                    if (side == 1) {
                        mesh.add_face(v00, v10, v11);
                        mesh.add_face(v00, v11, v01);
                    } else {
                        // Both triangles are wound the other way round here, so that their normals
                        // point out of the cube. The diagonal v00 - v11 is the same as on the
                        // opposite side.
                        mesh.add_face(v00, v11, v10);
                        mesh.add_face(v00, v01, v11);
                    }
                }
        }
}

/// The prism over a counter-clockwise profile in z = 0 .. h, as polygons.
polymesh_t prism(const std::vector<std::array<double, 2>>& profile, double h)
{
    // Point i of the profile is vertex i at the bottom and n + i at the top.
    const int n = static_cast<int>(profile.size());
    std::vector<V3> p;
    for (double z : {0.0, h})
        for (const auto& c : profile) p.push_back(V3(c[0], c[1], z));
    Faces f;
    std::vector<int> bottom, top;
    // The bottom runs backwards so that its normal points down, away from the solid.
    for (int i = n - 1; i >= 0; --i) bottom.push_back(i);
    for (int i = 0; i < n; ++i) top.push_back(n + i);
    f.push_back({bottom});
    f.push_back({top});
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        // The wall runs along the bottom from i to j and returns along the top. Each of its edges
        // is thereby used in the opposite direction by the neighbouring face, as a closed oriented
        // mesh needs.
        f.push_back({{i, j, n + j, n + i}});
    }
    return polymesh_t(p, f);
}

// Both profiles are counter-clockwise, as prism() requires, and not convex: kL turns inward at (1,
// 1), kSteps at (4, 1) and (2, 2). Their areas are 6 and 12.
const std::vector<std::array<double, 2>> kL = {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}};
const std::vector<std::array<double, 2>> kSteps = {{0, 0}, {6, 0}, {6, 1}, {4, 1}, {4, 2}, {2, 2}, {2, 3}, {0, 3}};

}  // namespace

TEST(PolymeshConvertTest, CadBoxOfTwelveTriangles)
{
    quill::TriMesh tm;
    geomtest::add_cube(tm, geomtest::Vec3(0, 0, 0), 1);
    ASSERT_EQ(tm.n_faces(), 12u);
    polymesh_t m(tm, 1e-6, false);
    EXPECT_EQ(m.invariant_fault(), "");
    EXPECT_EQ(m.faces.size(), 6u);
    // Edges are counted once per face they bound: 6 faces of 4 edges give 24, twice the 12 edges
    // of a cube.
    EXPECT_EQ(m.edges.size(), 24u);
    EXPECT_EQ(m.compute_points().size(), 8u);
    for (const pm_face_t* f : m.faces) {
        ASSERT_EQ(f->loops.size(), 1u);
        int n = 0;
        const auto* e = f->loops[0];
        // A loop is a circular list through next, so the walk ends on returning to its first edge.
        // Four steps mean that no diagonal or extra vertex is left in the side.
        do {
            ++n;
            e = e->next;
        } while (e != f->loops[0]);
        EXPECT_EQ(n, 4);
    }
    EXPECT_NEAR(m.volume(), 1.0, 1e-9);
}

TEST(PolymeshConvertTest, NoisySubdividedCubeGivesSixFacesAndItsCorners)
{
    for (int n : {3, 8, 20}) {
        quill::TriMesh tm;
        subdivided_cube(tm, n, 1e-7, 17u + n);
        // The tolerance is a hundred times the noise, so the 2 n^2 triangles of a side should
        // count as one plane: for n = 20, 4800 triangles become 6 faces.
        polymesh_t m(tm, 1e-5, false);
        EXPECT_EQ(m.invariant_fault(), "") << n;
        EXPECT_EQ(m.faces.size(), 6u) << n;
        EXPECT_EQ(m.edges.size(), 24u) << n;
        const auto& pts = m.compute_points();
        ASSERT_EQ(pts.size(), 8u) << n;
        for (const auto& p : pts) {
            // Rounding finds the nearest cube corner. A leftover subdivision point, such as one at
            // 1/3, would round to a corner far beyond the 1e-6 allowed.
            V3 corner(std::round(p.second[0]), std::round(p.second[1]), std::round(p.second[2]));
            EXPECT_LE((p.second - corner).length(), 1e-6) << n;
        }
        EXPECT_NEAR(m.volume(), 1.0, 1e-5) << n;
    }
}

TEST(PolymeshConvertTest, PrismsOfThinTrianglesKeepTheirFaceCounts)
{
    struct Case
    {
        const char* name;
        std::vector<std::array<double, 2>> profile;
        double height;
        std::size_t faces;
    };
    // The expected count is one wall per profile point plus top and bottom: 6 + 2 for L, 8 + 2 for
    // the steps. The heights 50 and 0.05 stretch or flatten the wall triangles.
    const Case cases[] = {{"L", kL, 1, 8}, {"steps", kSteps, 1, 10}, {"tall L", kL, 50, 8}, {"flat steps", kSteps, 0.05, 10}};
    for (const Case& c : cases) {
        polymesh_t source = prism(c.profile, c.height);
        ASSERT_EQ(source.invariant_fault(), "") << c.name;
        quill::TriMesh tm;
        source.add_to_trimesh(tm, false);
        polymesh_t m(tm, 1e-6, false);
        EXPECT_EQ(m.invariant_fault(), "") << c.name;
        EXPECT_EQ(m.faces.size(), c.faces) << c.name;
        // The bound scales with the volume, which ranges from 0.6 for the flat steps to 300 for
        // the tall L.
        EXPECT_NEAR(m.volume(), source.volume(), 1e-9 * source.volume()) << c.name;
    }
}

TEST(PolymeshConvertTest, OpenMeshIsRefused)
{
    quill::TriMesh tm;
    geomtest::add_cube(tm, geomtest::Vec3(0, 0, 0), 1);
    // delete_face() marks elements through these status flags, so they must be requested first.
    // garbage_collection() then really removes the face and leaves a triangular opening.
    tm.request_face_status();
    tm.request_edge_status();
    tm.request_vertex_status();
    tm.delete_face(*tm.faces().begin(), false);
    tm.garbage_collection();
    try {
        polymesh_t m(tm, 1e-6, false);
        FAIL() << "an open mesh converted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "polymesh_t: meshes with boundary are not supported");
    }
}

TEST(PolymeshConvertTest, RelativeToleranceFollowsTheMeshSize)
{
    quill::TriMesh tm;
    geomtest::add_cube(tm, geomtest::Vec3(-100, 0, 0), 200);
    double tol = 0, floor = 0;
    quillfab::cluster_tolerances(tm, 0.01, false, &tol, &floor);
    // With the flag false the tolerance scales with the cube's size, 0.01 * 200 = 2; with true,
    // below, 0.01 comes back unscaled.
    EXPECT_DOUBLE_EQ(tol, 2.0);
    EXPECT_DOUBLE_EQ(floor, 0.02);
    quillfab::cluster_tolerances(tm, 0.01, true, &tol, &floor);
    EXPECT_DOUBLE_EQ(tol, 0.01);
}

TEST(PolymeshConvertTest, TwoShellsConvertTogether)
{
    quill::TriMesh tm;
    geomtest::add_cube(tm, geomtest::Vec3(0, 0, 0), 1);
    geomtest::add_cube(tm, geomtest::Vec3(5, 0, 0), 2);
    polymesh_t m(tm, 1e-6, false);
    EXPECT_EQ(m.invariant_fault(), "");
    // The shells are disjoint, so nothing merges between them: 6 + 6 faces, and volumes 1 + 8 = 9.
    EXPECT_EQ(m.faces.size(), 12u);
    EXPECT_NEAR(m.volume(), 9.0, 1e-9);
}

TEST(PolymeshConvertTest, DenseScannedCube)
{
    // A scan-like cube: 30 x 30 squares per side, 10,800 triangles,
    // every vertex moved by up to 1e-7.
    quill::TriMesh tm;
    subdivided_cube(tm, 30, 1e-7, 5u);
    ASSERT_EQ(tm.n_faces(), 10800u);
    polymesh_t m(tm, 1e-5, false);
    EXPECT_EQ(m.invariant_fault(), "");
    EXPECT_EQ(m.faces.size(), 6u);
    EXPECT_EQ(m.edges.size(), 24u);
    const auto& pts = m.compute_points();
    ASSERT_EQ(pts.size(), 8u);
    for (const auto& p : pts) {
        V3 corner(std::round(p.second[0]), std::round(p.second[1]), std::round(p.second[2]));
        EXPECT_LE((p.second - corner).length(), 1e-6);
    }
    EXPECT_NEAR(m.volume(), 1.0, 1e-5);
    // Six quads need two triangles each. A higher count would mean that vertices of the scan
    // survived along the sides.
    EXPECT_EQ(m.triangulate(false).size(), 12u);
}

TEST(PolymeshConvertTest, CurvedSurfaceKeepsItsFacets)
{
    // A coarse scanned ball: no two neighbouring facets are coplanar except
    // the two triangles of each quad of the latitude-longitude grid.
    quill::TriMesh tm;
    geomtest::add_sphere(tm, 8, 12, 10.0);
    polymesh_t m(tm, 1e-6, false);
    EXPECT_EQ(m.invariant_fault(), "");
    EXPECT_LT(m.faces.size(), tm.n_faces());
    // One face per grid cell is the least allowed; fewer would mean that facets across a bend were
    // merged.
    EXPECT_GE(m.faces.size(), 8u * 12u);
    double tri_volume = 0;
    for (auto f : tm.faces()) {
        auto h = tm.halfedge_handle(f);
        const V3 a = tm.X()[tm.from_vertex_handle(h).idx()];
        h = tm.next_halfedge_handle(h);
        const V3 b = tm.X()[tm.from_vertex_handle(h).idx()];
        h = tm.next_halfedge_handle(h);
        const V3 c = tm.X()[tm.from_vertex_handle(h).idx()];
        // Signed volume of the tetrahedron from the origin to the triangle. Over a closed,
        // outward-wound mesh the sum is the enclosed volume, the right reference here because a
        // coarse ball holds less than the true sphere.
        tri_volume += a.dot(b.cross(c)) / 6;
    }
    EXPECT_NEAR(m.volume(), tri_volume, 1e-6 * tri_volume);
}
