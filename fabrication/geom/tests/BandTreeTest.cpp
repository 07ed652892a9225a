// The level set's compact tree of triangles against the bounding-box tree of
// the same triangles: for every probe point, the nearest distance within the
// band and the inside answer must be those of abb_tree_t<3, 2>'s closest and
// point_in_mesh_tree, bit for bit, on the meshes users bring (coarse CAD
// boxes probed on their own faces, edges and corners, long thin triangles,
// broken soups with holes, flips, duplicates and overlapping shells, dense
// tori).

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "LevelSetTestUtil.h"
#include "MeshTestUtil.h"
#include "fab/basics/abb_tree.h"
#include "fab/basics/triangle.h"
#include "fab/narrow_band/detail/band_tree.h"
#include "fab/narrow_band/levelset.h"

namespace {

using quill::TriMesh;
using quillfab::triangle_t;
using Vec3 = quill::Vector<double, 3>;

// An axis-aligned box from lo to lo + size, 12 outward triangles.
void add_box(TriMesh& mesh, const Vec3& lo, const Vec3& size)
{
    std::vector<OpenMesh::VertexHandle> v;
    for (int k = 0; k < 8; ++k) {
        Vec3 p = lo;
        for (int i = 0; i < 3; ++i)
            if (k >> i & 1) p[i] += size[i];
        v.push_back(mesh.add_vertex(quill::to_ovec(p)));
    }
    const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                              {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (const auto& f : faces) mesh.add_face(v[f[0]], v[f[1]], v[f[2]]);
}

// A triangle with corners of its own (a soup's triangle).
void add_loose_triangle(TriMesh& mesh, const Vec3& a, const Vec3& b, const Vec3& c)
{
    mesh.add_face(mesh.add_vertex(quill::to_ovec(a)), mesh.add_vertex(quill::to_ovec(b)),
                  mesh.add_vertex(quill::to_ovec(c)));
}

// A download gone wrong: the triangles of two overlapping spheres as a soup,
// every seventh left out (holes), every fifth turned over, every eleventh
// twice.
void add_broken_download(TriMesh& mesh)
{
    for (const Vec3 centre : {Vec3(0, 0, 0), Vec3(0.6, 0.25, 0.125)}) {
        TriMesh sphere;
        geomtest::add_sphere(sphere, 14, 20, 1, centre);
        int k = 0;
        for (const auto f : sphere.faces()) {
            const triangle_t<3> t = quillfab::face_triangle(sphere, f);
            ++k;
            if (k % 7 == 0) continue;
            if (k % 5 == 0)
                add_loose_triangle(mesh, t.p0, t.p2, t.p1);
            else
                add_loose_triangle(mesh, t.p0, t.p1, t.p2);
            if (k % 11 == 0) add_loose_triangle(mesh, t.p0, t.p1, t.p2);
        }
    }
}

// Random triangles in the unit cube, half of their corners on an eighth grid
// (shared planes, edges and corners), some of them slivers.
void add_random_soup(TriMesh& mesh, unsigned seed, int count)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    auto corner = [&] {
        Vec3 p(unit(random), unit(random), unit(random));
        if (unit(random) < 0.5)
            for (int i = 0; i < 3; ++i) p[i] = std::floor(p[i] * 8) / 8;
        return p;
    };
    for (int i = 0; i < count; ++i) {
        const Vec3 a = corner(), b = corner();
        const Vec3 c = unit(random) < 0.3 ? a + 1e-3 * (b - a) + Vec3(0, 0, 1e-4) : corner();
        add_loose_triangle(mesh, a, b, c);
    }
}

struct band_tree_case
{
    const char* name;
    std::function<void(TriMesh&)> make;
    double snap;  // probes land on multiples of it half of the time
};

class BandTreeTest : public testing::TestWithParam<band_tree_case>
{
};

// The probes of one seed: random points around the mesh's box, half of them
// snapped to the case's grid, and the mesh's corners and edge midpoints.
std::vector<Vec3> probes(const TriMesh& mesh, double snap, unsigned seed, int count)
{
    Vec3 lo(1e300, 1e300, 1e300), hi(-1e300, -1e300, -1e300);
    for (const auto v : mesh.vertices()) {
        const Vec3 p = quill::to_vector(mesh.point(v));
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], p[i]);
            hi[i] = std::max(hi[i], p[i]);
        }
    }
    const Vec3 margin = 0.2 * (hi - lo) + Vec3(0.05, 0.05, 0.05);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<Vec3> out;
    for (int k = 0; k < count; ++k) {
        Vec3 p;
        for (int i = 0; i < 3; ++i) p[i] = lo[i] - margin[i] + unit(random) * (hi[i] - lo[i] + 2 * margin[i]);
        if (unit(random) < 0.5)
            for (int i = 0; i < 3; ++i) p[i] = std::round(p[i] / snap) * snap;
        out.push_back(p);
    }
    std::uniform_int_distribution<int> pick(0, static_cast<int>(mesh.n_faces()) - 1);
    for (int k = 0; k < count / 4; ++k) {
        const triangle_t<3> t = quillfab::face_triangle(mesh, OpenMesh::FaceHandle(pick(random)));
        out.push_back(k % 2 ? t.p0 : (t.p0 + t.p1) / 2);
    }
    return out;
}

TEST_P(BandTreeTest, NearestDistanceAndInsideAreThoseOfTheBoxTree)
{
    const auto& c = GetParam();
    TriMesh mesh;
    c.make(mesh);
    ASSERT_GT(mesh.n_faces(), 0u);
    std::vector<triangle_t<3>> triangles;
    for (const auto f : mesh.faces()) triangles.push_back(quillfab::face_triangle(mesh, f));
    const quillfab::abb_tree_t<3, 2> reference(triangles);
    const quillfab::detail::band_tree tree(mesh);
    EXPECT_LE(tree.bytes(), 44 * mesh.n_faces());

    const double reaches[] = {0.5 * c.snap, 3 * c.snap, 1e300};
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        int wrong = 0;
        for (const Vec3& x : probes(mesh, c.snap, seed, 400)) {
            for (const double reach : reaches) {
                const auto* leaf = reference.closest(x, reach);
                triangle_t<3> nearest;
                const bool found = tree.closest(x, reach, nearest);
                if (found != (leaf != nullptr)) {
                    ADD_FAILURE() << "found " << found << " at " << x << " within " << reach;
                    ++wrong;
                    continue;
                }
                if (found) {
                    const double expected = (x - quillfab::closest_point_on_triangle(x, leaf->primitive)).length();
                    const double got = (x - quillfab::closest_point_on_triangle(x, nearest)).length();
                    if (expected != got) {
                        ADD_FAILURE() << "distance " << got << " for " << expected << " at " << x;
                        ++wrong;
                    }
                }
            }
            if (quillfab::point_in_mesh_tree(reference, x) != tree.inside(x)) {
                ADD_FAILURE() << "inside differs at " << x;
                ++wrong;
            }
            if (wrong > 5) return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, BandTreeTest,
    testing::Values(
        band_tree_case{"CadBox", [](TriMesh& m) { add_box(m, Vec3(0.125, -0.5, 0.25), Vec3(2, 1, 0.5)); }, 0.125},
        band_tree_case{"TwoBoxesInOneFile",
                       [](TriMesh& m) {
                           add_box(m, Vec3(0, 0, 0), Vec3(1, 1, 1));
                           add_box(m, Vec3(0.5, 0.5, 0.5), Vec3(1, 1, 1));
                       },
                       0.25},
        band_tree_case{"LongThinTriangles", [](TriMesh& m) { add_box(m, Vec3(-25, 0, 0), Vec3(50, 0.01, 0.02)); },
                       0.005},
        band_tree_case{"BrokenDownload", add_broken_download, 0.0625},
        band_tree_case{"RandomSoup", [](TriMesh& m) { add_random_soup(m, 7, 300); }, 0.125},
        band_tree_case{"DenseTorus", [](TriMesh& m) { geomtest::add_torus(m, 1, 0.35, 160, 64); }, 0.03125}),
    [](const testing::TestParamInfo<band_tree_case>& info) { return std::string(info.param.name); });

TEST(BandTreeEmptyTest, AMeshWithoutFacesHasNoNearestTriangleAndNoInside)
{
    TriMesh mesh;
    mesh.add_vertex(TriMesh::Point(0, 0, 0));
    const quillfab::detail::band_tree tree(mesh);
    triangle_t<3> nearest;
    EXPECT_FALSE(tree.closest(Vec3(0, 0, 0), 1e300, nearest));
    EXPECT_FALSE(tree.inside(Vec3(0, 0, 0)));
}

}  // namespace
