// The measuring mesh of the offset thickening: the edge length chosen from
// the face budget, the split rule at exactly 4e/3, subdivision templates with
// their boundary in order, and random closed meshes (coarse boxes, long thin
// boxes, bumpy spheres, two shells) that must stay closed, keep their volume
// and orientation and their own vertices, with no edge longer than 4e/3.

#include "quill/Vector.h"
#include "quill/Shapes.h"
#include "quill/thickness/MeasuringMesh.h"

#include "TestBoxes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace {

using print3dtest::add_box;
using print3dtest::V3;
using quill::make_ref;
using quill::Ref;
using quill::TriMesh;
using VH = OpenMesh::VertexHandle;

Ref<TriMesh> box(const V3& lo, const V3& hi)
{
    const auto mesh = make_ref<TriMesh>();
    add_box(*mesh, lo, hi);
    return mesh;
}

// The add_vertex calls are arguments of one call, so C++ leaves their order open. The winding a,
// b, c is certain, but vertex 0 need not be a.
Ref<TriMesh> triangle(const V3& a, const V3& b, const V3& c)
{
    const auto mesh = make_ref<TriMesh>();
    mesh->add_face(mesh->add_vertex(TriMesh::Point(a[0], a[1], a[2])),
                   mesh->add_vertex(TriMesh::Point(b[0], b[1], b[2])),
                   mesh->add_vertex(TriMesh::Point(c[0], c[1], c[2])));
    return mesh;
}

double longest_edge(const TriMesh& mesh)
{
    double longest = 0;
    for (const auto e : mesh.edges())
        longest = std::max(longest, mesh.calc_edge_length(e));
    return longest;
}

struct Budget
{
    double edge_length;
    int max_faces;
    double expected;
};

TEST(RemeshForThickening, EdgeLengthIsTheLargerOfTheAskedAndTheBudgetLength)
{
    // A unit box: area 6.
    const auto cube = box(V3(0, 0, 0), V3(1, 1, 1));
    // An equilateral triangle of side e has area sqrt(3)/4 e^2. Sharing the area 6 among 100 of
    // them gives e = sqrt(6 * 4 / sqrt(3) / 100), about 0.372. An asked length of 0.1 is therefore
    // raised to e0, while 1.0 stays.
    const double e0 = std::sqrt(6 * 4 / std::sqrt(3.0) / 100);
    for (const Budget& b : {Budget{0.1, 100, e0}, Budget{1.0, 100, 1.0}, Budget{e0, 100, e0}}) {
        testing::internal::CaptureStdout();
        const auto [measure, tree] = quill::remesh_for_thickening(*cube, b.edge_length, b.max_faces);
        const std::string out = testing::internal::GetCapturedStdout();
        std::ostringstream line;
        line << "setting measurement edge length to " << b.expected << "\n";
        // Position 0 demands that this line is the first thing printed. The expected text goes
        // through a stream so that the number gets default stream formatting; std::to_string would
        // write fixed decimals.
        EXPECT_EQ(out.find(line.str()), 0u) << out;
        EXPECT_NE(out.find("measurement faces: " + std::to_string(measure->n_faces()) + "\n"), std::string::npos)
            << out;
        EXPECT_LE(longest_edge(*measure), b.expected * 4 / 3 * (1 + 1e-12));
        EXPECT_EQ(tree->mesh->elements.size(), static_cast<int>(measure->n_faces()));
        EXPECT_EQ(tree->X.size(), static_cast<int>(measure->n_vertices()));
    }
}

TEST(RemeshForThickening, AnEdgeOfExactlyFourThirdsEIsNotSplitALongerOneGetsItsMidpoint)
{
    // Sides 1, sqrt(1/2), sqrt(1/2): only the first can reach 4e/3 = 1.
    const auto t = triangle(V3(0, 0, 0), V3(1, 0, 0), V3(0.5, 0.5, 0));
    // In doubles 0.75 * 4 / 3 is exactly 1, the length of the long side, so the first call tests
    // equality itself. The second lowers the limit to just under 1, still far above the other
    // sides at 0.707. With area 0.25 and a million faces the budget length stays below 0.001, so
    // the asked length rules in both calls.
    testing::internal::CaptureStdout();
    const auto [same, tree1] = quill::remesh_for_thickening(*t, 0.75, 1000000);
    const auto [split, tree2] = quill::remesh_for_thickening(*t, 0.75 * (1 - 1e-9), 1000000);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(same->n_vertices(), 3u);
    EXPECT_EQ(same->n_faces(), 1u);
    ASSERT_EQ(split->n_vertices(), 4u);
    EXPECT_EQ(split->n_faces(), 2u);
    // The new vertex follows the three original ones, whatever order those were added in, and 0.5
    // is exact in binary, so plain equality works.
    EXPECT_EQ(split->X()[3], V3(0.5, 0, 0));
    // Both halves keep the triangle's upward normal.
    for (const auto f : split->faces()) {
        const auto tri = split->triangle(f);
        EXPECT_GT((tri.x1 - tri.x0).cross(tri.x2 - tri.x0)[2], 0);
    }
}

// Counts of the points strictly between the corners of each side: n0 lies between corners 0 and 1,
// n1 between 1 and 2, n2 between 2 and 0.
struct Triple
{
    int n0, n1, n2;
};

TEST(SubdivisionTemplate, BoundaryComesFirstInOrderAndTheInsideIsCoveredOnce)
{
    for (const Triple& c : {Triple{0, 0, 1}, Triple{0, 0, 5}, Triple{1, 2, 3}, Triple{2, 2, 2}, Triple{0, 3, 3},
                            Triple{3, 4, 9}, Triple{0, 1, 1}}) {
        const std::string name = std::to_string(c.n0) + "," + std::to_string(c.n1) + "," + std::to_string(c.n2);
        const auto T = quill::subdivision_template(c.n0, c.n1, c.n2);
        const int boundary = c.n0 + c.n1 + c.n2 + 3;
        ASSERT_GE(static_cast<int>(T->n_vertices()), boundary) << name;
        // The boundary's weights: corner, its side's points, next corner, ...
        std::vector<V3> expected;
        const int counts[3] = {c.n0, c.n1, c.n2};
        // Only one component of each corner is set, so this relies on V3 starting at zero. The
        // loop stops before the end corner, which the next side adds. For 0,0,1 the last side
        // gives (0,0,1) and then (0.5,0,0.5), and the list has 4 entries.
        for (int side = 0; side < 3; ++side) {
            V3 from, to;
            from[side] = 1;
            to[(side + 1) % 3] = 1;
            for (int j = 0; j <= counts[side]; ++j)
                expected.push_back(from + (to - from) * (static_cast<double>(j) / (counts[side] + 1)));
        }
        const auto W = T->X();
        for (int i = 0; i < boundary; ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(W[i][k], expected[static_cast<size_t>(i)][k], 1e-12) << name << " vertex " << i;
        double area = 0;
        for (const auto f : T->faces()) {
            const auto t = T->triangle(f);
            // The second and third weights serve as plane coordinates, putting the corners at
            // (0,0), (1,0) and (0,1), a triangle of area 0.5. Faces that are all positive and sum
            // to 0.5 leave no room for a flipped face or a surplus overlap.
            const double a = 0.5 * ((t.x1[1] - t.x0[1]) * (t.x2[2] - t.x0[2]) - (t.x1[2] - t.x0[2]) * (t.x2[1] - t.x0[1]));
            EXPECT_GT(a, 0) << name;
            area += a;
        }
        EXPECT_NEAR(area, 0.5, 1e-12) << name;
        for (int i = 0; i < static_cast<int>(T->n_vertices()); ++i)
            EXPECT_NEAR(W[i][0] + W[i][1] + W[i][2], 1, 1e-12) << name;
        // The boundary loop is the polygon itself: one loop, vertex i to i + 1.
        const auto loops = T->boundary_loops();
        ASSERT_EQ(loops.size(), 1u) << name;
        ASSERT_EQ(static_cast<int>(loops[0].size()), boundary) << name;
        // A boundary halfedge has the hole on its side and runs opposite to its face's edge, so
        // the indices fall along the loop. With 4 boundary vertices, the one ending at 3 starts at
        // 0.
        for (const auto h : loops[0]) {
            const int from = T->from_vertex_handle(h).idx(), to = T->to_vertex_handle(h).idx();
            EXPECT_LT(from, boundary) << name;
            EXPECT_EQ(from, (to + 1) % boundary) << name << ": the hole runs against the faces";
        }
    }
}

// Closed meshes as users bring them, with a fixed seed: coarse boxes, long
// thin boxes, bumpy spheres and two shells in one mesh.
std::vector<Ref<TriMesh>> random_closed_meshes()
{
    // The standard fixes the engine's sequence for a seed but not how the distributions turn it
    // into numbers, so the shapes can differ between standard libraries.
    std::mt19937 random(213);
    std::uniform_real_distribution<double> size(0.2, 3.0), bump(0.7, 1.3);
    std::vector<Ref<TriMesh>> meshes;
    for (int i = 0; i < 3; ++i)
        meshes.push_back(box(V3(0, 0, 0), V3(size(random), size(random), size(random))));
    meshes.push_back(box(V3(0, 0, 0), V3(40, 0.3, 0.1)));
    for (int level = 0; level < 3; ++level) {
        const auto sphere = quill::sphere_mesh(level, V3(0, 0, 0), 1.5);
        // Each vertex moves along its ray from the centre by a positive factor. The connectivity
        // stays, and the surface remains closed without crossing itself.
        for (const auto v : sphere->vertices())
            sphere->set_point(v, sphere->point(v) * bump(random));
        meshes.push_back(sphere);
    }
    const auto two = box(V3(0, 0, 0), V3(1, 2, 3));
    add_box(*two, V3(5, 0, 0), V3(5.5, 0.5, 9));
    meshes.push_back(two);
    return meshes;
}

TEST(RemeshForThickening, RandomClosedMeshesStayClosedWithTheirVolumeAndShortEdges)
{
    std::mt19937 random(4100);
    std::uniform_real_distribution<double> length(0.1, 0.6);
    for (const Ref<TriMesh>& mesh : random_closed_meshes()) {
        const double e = length(random);
        testing::internal::CaptureStdout();
        // The budget must not take over here, or the edge limit below would no longer follow from
        // e. Even a 3 x 3 x 3 box, area 54, has a budget length of about 0.011, well under the
        // smallest e of 0.1.
        const auto [measure, tree] = quill::remesh_for_thickening(*mesh, e, 1000000);
        testing::internal::GetCapturedStdout();
        const std::string name = std::to_string(mesh->n_faces()) + " faces at e = " + std::to_string(e);
        EXPECT_FALSE(measure->has_boundary()) << name;
        for (const auto v : measure->vertices())
            EXPECT_TRUE(measure->is_manifold(v)) << name;
        // The tolerance is relative for volumes above 1 and absolute below, so small boxes are not
        // held to rounding noise.
        EXPECT_NEAR(measure->volume(), mesh->volume(), 1e-9 * std::max(1.0, std::abs(mesh->volume()))) << name;
        EXPECT_NEAR(measure->area(), mesh->area(), 1e-9 * mesh->area()) << name;
        EXPECT_LE(longest_edge(*measure), e * 4 / 3 * (1 + 1e-9)) << name;
        // Original vertices must keep their indices as well as their exact positions, with new
        // ones only after them.
        for (int i = 0; i < static_cast<int>(mesh->n_vertices()); ++i)
            EXPECT_EQ(measure->X()[i], mesh->X()[i]) << name;
        // This needs at least one edge over 4e/3 in every mesh, a limit that can reach 0.8. Keep
        // that in mind when changing a seed or adding a small mesh.
        EXPECT_GT(measure->n_faces(), mesh->n_faces()) << name;
    }
}

}  // namespace
