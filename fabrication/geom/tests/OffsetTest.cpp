// The explicit offsets (along vertex directions, to the offset face planes)
// and the level-set offsets and hollowing.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

#include "LevelSetTestUtil.h"
#include "MeshTestUtil.h"
#include "fab/narrow_band/levelset.h"
#include "fab/mesh/mesh_utils.h"
#include "fab/mesh/offset.h"
#include "quill/Debug.h"

namespace {

using geomtest::Vec3;
using quill::TriMesh;
using VH = OpenMesh::VertexHandle;

// Looks a vertex up by its index. Comparing a vertex before and after an offset this way relies on
// the offset keeping the indices of the existing vertices.
Vec3 position(const TriMesh& mesh, int v)
{
    return quill::to_vector(mesh.point(VH(v)));
}

// Copies the points in index order. all_vertices() also visits vertices marked deleted, so entry v
// of the result belongs to the handle with index v.
std::vector<Vec3> positions(const TriMesh& mesh)
{
    std::vector<Vec3> out;
    for (const auto v : mesh.all_vertices()) out.push_back(quill::to_vector(mesh.point(v)));
    return out;
}

// Fills the box from (0,0,0) to (1,1,1) with 12 triangles; make_cube takes the centre and the edge
// lengths.
void unit_cube(TriMesh& mesh)
{
    quillfab::make_cube(mesh, Vec3(0.5, 0.5, 0.5), Vec3(1, 1, 1), quill::TriMesh::Color(0, 0, 0, 255));
}

// == Along vertex directions =========================================================

struct steps_case
{
    // Zero and negative counts are valid input: the line is still written, with the number as
    // given, and nothing moves.
    int steps;
    const char* line;
};

class OffsetNormalStepsTest : public testing::TestWithParam<steps_case>
{
};

// Runs one offset of 0.5 over the unit cube for each step count and checks the written line, the
// face count and how far the corners went.
TEST_P(OffsetNormalStepsTest, WritesStepOrStepsAndMovesTheWholeDistance)
{
    const auto& c = GetParam();
    TriMesh mesh;
    unit_cube(mesh);
    const auto before = positions(mesh);
    // The last argument is the splitting angle. No cube edge comes near 179 degrees, so the mesh
    // must keep its 12 faces.
    const auto lines = geomtest::stdout_lines([&] { quillfab::offset_mesh_normal(mesh, 0.5, c.steps, 179); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], c.line);
    // Each step moves every vertex by distance / steps along a unit
    // direction computed from the positions at that moment. Cube corners are
    // not sharp at 175 degrees: the first one, moved before its neighbours,
    // goes along the angle-weighted mean of its face normals, the diagonal.
    EXPECT_EQ(mesh.n_faces(), 12u);
    const Vec3 first = position(mesh, 0);
    // Without a positive step count the expected distance is 0, and the two bounds at the end then
    // pin every corner to its old place.
    const double moved = c.steps > 0 ? 0.5 : 0.0;
    if (c.steps == 1) {
        // Vertex 0 starts at the origin, so its new position equals its displacement: 0.5 /
        // sqrt(3), about 0.289, along each negative axis.
        EXPECT_NEAR((first - Vec3(-1, -1, -1) * (0.5 / std::sqrt(3.0))).length(), 0, 1e-12) << first;
        for (size_t v = 0; v < before.size(); ++v)
            EXPECT_NEAR((position(mesh, static_cast<int>(v)) - before[v]).length(), 0.5, 1e-12);
    }
    // With several steps the direction is computed anew each time, so the path may bend. The
    // straight distance is then at most the sum of the steps, 0.5, and the test asks for at least
    // half of it.
    for (size_t v = 0; v < before.size(); ++v) {
        const double d = (position(mesh, static_cast<int>(v)) - before[v]).length();
        EXPECT_LE(d, moved + 1e-12);
        EXPECT_GE(d, moved / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, OffsetNormalStepsTest,
                         testing::Values(steps_case{1, "offset mesh in normal direction by 0.5 in 1 step."},
                                         steps_case{3, "offset mesh in normal direction by 0.5 in 3 steps."},
                                         steps_case{0, "offset mesh in normal direction by 0.5 in 0 steps."},
                                         steps_case{-2, "offset mesh in normal direction by 0.5 in -2 steps."}));

// A thin wedge: the edge A-B between two nearly folded faces has a dihedral
// angle of about 177.7 degrees.
void add_wedge(TriMesh& mesh)
{
    // The order of insertion matters: the sharp test reads A as vertex 0. C and D lie 0.02 above
    // and below the plane z = 0 at y = 1, so each face at A-B tilts by atan(0.02), about 1.15
    // degrees, and the normals are 180 - 2 * 1.15 = 177.7 degrees apart.
    const VH a = mesh.add_vertex(quill::to_ovec(Vec3(0, 0, 0)));
    const VH b = mesh.add_vertex(quill::to_ovec(Vec3(1, 0, 0)));
    const VH c = mesh.add_vertex(quill::to_ovec(Vec3(0.5, 1, 0.02)));
    const VH d = mesh.add_vertex(quill::to_ovec(Vec3(0.5, 1, -0.02)));
    // The four faces close the wedge with normals outward: each edge is run once in each
    // direction, as at A-B, which the first face runs from A to B and the second from B to A.
    mesh.add_face(a, b, c);
    mesh.add_face(a, d, b);
    mesh.add_face(a, c, d);
    mesh.add_face(b, d, c);
}

// One splitting angle handed to the offset and the face count expected from it. The movement
// checks are the same for every row, because the angle must not influence how a sharp vertex
// moves.
struct sharp_case
{
    double angle;
    size_t faces;  // after one step
};

class OffsetNormalSharpTest : public testing::TestWithParam<sharp_case>
{
};

TEST_P(OffsetNormalSharpTest, TheSharpTestUsesItsOwnAngleAndTheArgumentOnlySplits)
{
    const auto& c = GetParam();
    TriMesh mesh;
    add_wedge(mesh);
    const Vec3 a = position(mesh, 0);
    // One step of 0.1. The written line is captured only to keep it out of the test output.
    geomtest::stdout_lines([&] { quillfab::offset_mesh_normal(mesh, 0.1, 1, c.angle); });
    EXPECT_EQ(mesh.n_faces(), c.faces);
    EXPECT_EQ(geomtest::closed_manifold_fault(mesh), "");
    // A is sharp at 175 degrees: it moves away from B, C and D, weighted by
    // the corner angles; mostly away from B (the normals of its faces would
    // have sent it mostly along -y).
    const Vec3 move = position(mesh, 0) - a;
    EXPECT_NEAR(move.length(), 0.1, 1e-12);
    EXPECT_GT(-move.x() / 0.1, 0.8) << move;
    // The wedge is symmetric about z = 0, so the pulls of C and D cancel in z.
    EXPECT_NEAR(move.z(), 0, 1e-12);
}

// The wedge's 177.7 degrees lie between 177.5 and 178, so the rows hold the splitting limit from
// both sides: the lower one splits and doubles the 4 faces, the higher ones leave them alone.
INSTANTIATE_TEST_SUITE_P(Angles, OffsetNormalSharpTest,
                         testing::Values(sharp_case{179, 4},        // nothing reaches 179 degrees
                                         sharp_case{177.5, 4 + 4},  // the two faces at A-B split
                                         sharp_case{178, 4}));

// Runs the short form and the spelled-out form on equal spheres. The positions are compared
// exactly, so both calls have to do the same arithmetic in the same order.
TEST(OffsetNormalTest, OffsetMeshIsOneStepAtTheDefaultAngle)
{
    TriMesh a, b;
    geomtest::add_sphere(a, 6, 8, 1);
    geomtest::add_sphere(b, 6, 8, 1);
    const auto lines = geomtest::stdout_lines([&] { quillfab::offset_mesh(a, -0.2); });
    geomtest::stdout_lines([&] { quillfab::offset_mesh_normal(b, -0.2, 1, 178); });
    EXPECT_EQ(lines, std::vector<std::string>{"offset mesh in normal direction by -0.2 in 1 step."});
    EXPECT_EQ(positions(a), positions(b));
    // Vertex 0 is the pole (0, 0, 1); a negative distance moves it inward to 0.8.
    EXPECT_NEAR((position(a, 0) - Vec3(0, 0, 0.8)).length(), 0, 1e-12);
}

// == To the offset planes ============================================================

struct approximate_case
{
    const char* name;
    // The longest move allowed for a vertex, as a multiple of the offset distance.
    double limit_factor;
    double corner_distance;  // how far each cube corner moves
    bool exact_for_all;      // every corner along its diagonal
};

class OffsetApproximateCubeTest : public testing::TestWithParam<approximate_case>
{
};

// Meeting all three offset planes takes a cube corner 0.1 * sqrt(3), about 0.173, along its
// diagonal. Whether it may go that far depends on the limit factor.
TEST_P(OffsetApproximateCubeTest, ACubeCornerMovesToTheOffsetCubesCornerWithinTheLimit)
{
    const auto& c = GetParam();
    TriMesh mesh;
    unit_cube(mesh);
    const auto before = positions(mesh);
    // The fourth argument switches the progress line; with false nothing may be written.
    const auto lines =
        geomtest::stdout_lines([&] { quillfab::offset_mesh_approximate(mesh, 0.1, 1, false, c.limit_factor); });
    EXPECT_TRUE(lines.empty());
    // The planes come from the normals at the start of the step; the fallback
    // direction from the positions at the moment, so only the first corner,
    // moved before its neighbours, goes exactly along the diagonal then.
    for (size_t v = 0; v < before.size(); ++v) {
        // The direction from the cube's centre through the corner is the diagonal on which the
        // three offset planes meet.
        const Vec3 outward = (before[v] - Vec3(0.5, 0.5, 0.5)).unit_vector();
        const Vec3 after = position(mesh, static_cast<int>(v));
        if (c.exact_for_all || v == 0)
            EXPECT_NEAR((after - (before[v] + c.corner_distance * outward)).length(), 0, 1e-12) << v;
        else
            EXPECT_NEAR((after - before[v]).length(), c.corner_distance, 1e-12) << v;
    }
}

// Factor 2 allows 2 * 0.1 = 0.2, more than the 0.173 needed, so each corner reaches the offset
// cube. Factor 0.5 allows 0.05, and the corner moves just that far along its fallback direction.
INSTANTIATE_TEST_SUITE_P(
    Limits, OffsetApproximateCubeTest,
    testing::Values(approximate_case{"CornerWithinLimit", 2, 0.1 * std::sqrt(3.0), true},
                    approximate_case{"CornerBeyondLimit", 0.5, 0.05, false}),
    [](const testing::TestParamInfo<approximate_case>& info) { return std::string(info.param.name); });

// A square cut along A-C: A and C have three neighbours and move, B and D have two and must keep
// their exact positions through all three steps.
TEST(OffsetApproximateTest, VerticesOfValenceTwoStayAndFlatOnesMoveAlongTheNormal)
{
    TriMesh mesh;
    const VH a = mesh.add_vertex(quill::to_ovec(Vec3(0, 0, 0)));
    const VH b = mesh.add_vertex(quill::to_ovec(Vec3(1, 0, 0)));
    const VH c = mesh.add_vertex(quill::to_ovec(Vec3(1, 1, 0)));
    const VH d = mesh.add_vertex(quill::to_ovec(Vec3(0, 1, 0)));
    mesh.add_face(a, b, c);
    mesh.add_face(a, c, d);
    const auto lines = geomtest::stdout_lines([&] { quillfab::offset_mesh_approximate(mesh, 0.3, 3, true, 2); });
    EXPECT_EQ(lines, std::vector<std::string>{"offset mesh using face offsets by 0.3 in 3 steps."});
    EXPECT_EQ(position(mesh, 1), Vec3(1, 0, 0));
    EXPECT_EQ(position(mesh, 3), Vec3(0, 1, 0));
    // The flat corners of valence 3 have one plane: they move along their
    // direction, the normal, tilted only by the moves before them.
    EXPECT_NEAR((position(mesh, 0) - Vec3(0, 0, 0.3)).length(), 0, 1e-3);
    // C gets the wider tolerance because A has moved by the time C's turn comes in a step, which
    // tilts both faces that C takes its direction from.
    EXPECT_NEAR((position(mesh, 2) - Vec3(1, 1, 0.3)).length(), 0, 0.05);
    EXPECT_GT(position(mesh, 2).z(), 0.25);
}

TEST(OffsetApproximateTest, OneStepWritesStep)
{
    TriMesh mesh;
    unit_cube(mesh);
    const auto lines = geomtest::stdout_lines([&] { quillfab::offset_mesh_approximate(mesh, -0.1, 1, true, 2); });
    EXPECT_EQ(lines, std::vector<std::string>{"offset mesh using face offsets by -0.1 in 1 step."});
    // Vertex 7 is a corner on the side x = 1. Going inward by the full 0.173 along the diagonal
    // shifts it by 0.1 on each axis, to x = 0.9.
    EXPECT_NEAR(position(mesh, 7).x(), 0.9, 1e-12);
}

// == Through the level set ===========================================================

class ImplicitOffsetTest : public testing::Test
{
};

TEST_F(ImplicitOffsetTest, ASphereGrowsIntoAClosedOutwardSphereOfTheOffsetRadius)
{
    TriMesh mesh;
    geomtest::add_sphere(mesh, 24, 48, 1.0);
    // The tolerance is the diagonal of the sphere's bounding box divided by the resolution of 100,
    // about 0.035.
    const double h = 2 * std::sqrt(3.0) / 100;
    geomtest::stdout_lines([&] { quillfab::offset_mesh_implicit(mesh, 0.2, 100); });
    // Stops here on a nearly empty result, which the loop over the vertices below would otherwise
    // pass without testing much.
    ASSERT_GT(mesh.n_faces(), 1000u);
    EXPECT_EQ(geomtest::closed_manifold_fault(mesh), "");
    // A positive volume shows that the faces point outward.
    EXPECT_GT(quillfab::measure_volume(mesh), 0);
    for (const auto v : mesh.vertices()) ASSERT_NEAR(quill::to_vector(mesh.point(v)).length(), 1.2, h);
    EXPECT_TRUE(mesh.has_face_normals());
}

TEST_F(ImplicitOffsetTest, AnEmptyMeshIsReturnedAsItIs)
{
    TriMesh mesh;
    const auto lines = geomtest::stdout_lines([&] { quillfab::offset_mesh_implicit(mesh, 0.2, 100); });
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(mesh.n_vertices(), 0u);
}

TEST_F(ImplicitOffsetTest, AFlatMeshFailsCatchablyAndIsKept)
{
    // All corners in one point: the grid spacing is 0.
    TriMesh mesh;
    // Three separate vertices at one point: the face can be added, yet the bounding box has no
    // extent.
    const VH a = mesh.add_vertex(quill::to_ovec(Vec3(1, 1, 1)));
    const VH b = mesh.add_vertex(quill::to_ovec(Vec3(1, 1, 1)));
    const VH c = mesh.add_vertex(quill::to_ovec(Vec3(1, 1, 1)));
    mesh.add_face(a, b, c);
    EXPECT_THROW(geomtest::stdout_lines([&] { quillfab::offset_mesh_implicit(mesh, 0.2, 100); }),
                 quill::debug::assertion_error);
    // The face is still there after the exception, so the failure has to come before the input
    // mesh is replaced.
    EXPECT_EQ(mesh.n_faces(), 1u);
}

// A cube of edge 10 with a wall of 1 leaves a cavity of edge 8. Its surface is added with reversed
// faces, so its volume counts as -8^3 = -512.
TEST_F(ImplicitOffsetTest, HollowingACubeAppendsAReversedInnerCube)
{
    TriMesh mesh;
    quillfab::make_cube(mesh, Vec3(5, 5, 5), Vec3(10, 10, 10), quill::TriMesh::Color(0, 0, 0, 255));
    const auto before = positions(mesh);
    geomtest::stdout_lines([&] { quillfab::hollow(mesh, 1, 100); });
    ASSERT_GT(mesh.n_faces(), 12u);
    // The outer surface is not resampled: the first vertices keep both index and exact position,
    // and the cavity's vertices follow them.
    for (size_t v = 0; v < before.size(); ++v) EXPECT_EQ(position(mesh, static_cast<int>(v)), before[v]);
    EXPECT_EQ(geomtest::closed_manifold_fault(mesh), "");
    const auto components = quillfab::get_connected_components(mesh);
    ASSERT_EQ(components.size(), 2u);
    // Component 0 is the untouched cube, hence the tight tolerance. The cavity comes from a
    // sampled level set and may be off by 2 percent.
    EXPECT_NEAR(quillfab::measure_volume(mesh, components[0]), 1000, 1e-9);
    EXPECT_NEAR(quillfab::measure_volume(mesh, components[1]), -512, 0.02 * 512);
    const double h = 10 * std::sqrt(3.0) / 100;
    for (const auto f : components[1])
        for (const auto v : mesh.fv_range(f)) {
            const Vec3 p = quill::to_vector(mesh.point(v)) - Vec3(5, 5, 5);
            // Distance from the point to the nearest side of the cube. The cavity corner (9, 9, 9)
            // is (4, 4, 4) from the centre, so its depth is 5 - 4 = 1.
            const double depth = 5 - std::max({std::fabs(p.x()), std::fabs(p.y()), std::fabs(p.z())});
            ASSERT_NEAR(depth, 1, h);
        }
}

struct unchanged_case
{
    const char* name;
    // Builds the input into an empty mesh, so each row can bring its own shape.
    std::function<void(TriMesh&)> make;
    double thickness;
};

class HollowUnchangedTest : public ImplicitOffsetTest, public testing::WithParamInterface<unchanged_case>
{
};

// Meshes without a usable interior have to come back untouched: same positions, compared exactly,
// and the same number of faces.
TEST_P(HollowUnchangedTest, LeavesTheMeshAsItIs)
{
    const auto& c = GetParam();
    TriMesh mesh;
    c.make(mesh);
    const auto before = positions(mesh);
    const size_t faces = mesh.n_faces();
    geomtest::stdout_lines([&] { quillfab::hollow(mesh, c.thickness, 60); });
    EXPECT_EQ(positions(mesh), before);
    EXPECT_EQ(mesh.n_faces(), faces);
}

// The inside-out cube encloses a negative volume, the grid encloses nothing, and a wall of 0.6 in
// a cube of edge 1 leaves no cavity because two opposite walls would need 1.2.
INSTANTIATE_TEST_SUITE_P(
    Meshes, HollowUnchangedTest,
    testing::Values(unchanged_case{"Empty", [](TriMesh&) {}, 0.1},
                    unchanged_case{"InsideOut",
                                   [](TriMesh& m) {
                                       unit_cube(m);
                                       quillfab::flip_mesh(m);
                                   },
                                   0.1},
                    unchanged_case{"Open", [](TriMesh& m) { geomtest::add_open_grid(m, 3); }, 0.1},
                    unchanged_case{"WallThickerThanHalfTheSolid", unit_cube, 0.6}),
    [](const testing::TestParamInfo<unchanged_case>& info) { return std::string(info.param.name); });

}  // namespace
