// Face depths on nested and reversed shells, the ray that passes through a
// shared edge, and the extraction of the components of one depth.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "MeshTestUtil.h"
#include "fab/intersections/face_depth.h"
#include "fab/mesh/mesh_utils.h"

namespace {

using namespace geomtest;
using Mesh = quill::TriMesh;
using FH = OpenMesh::FaceHandle;

std::vector<FH> all_faces(const Mesh& mesh)
{
    return std::vector<FH>(mesh.faces().begin(), mesh.faces().end());
}

// Shells added one after the other: a sphere, optionally turned inside out.
struct shell_t
{
    double radius;
    Vec3 centre;
    bool reversed;
};

// Adds the shells and returns, per face, the index of its shell.
std::vector<int> add_shells(Mesh& mesh, const std::vector<shell_t>& shells)
{
    std::vector<int> shell_of;
    for (size_t i = 0; i < shells.size(); ++i) {
        Mesh one;
        add_sphere(one, 8, 12, shells[i].radius, shells[i].centre);
        if (shells[i].reversed) quillfab::flip_mesh(one);
        mesh.add_mesh(one);
        shell_of.resize(mesh.n_faces(), int(i));
    }
    return shell_of;
}

struct DepthCase
{
    const char* name;
    std::vector<shell_t> shells;
    std::vector<int> depth_of_shell;  // face_depths, the same on every face of a shell
};

TEST(FaceDepthTest, DepthOfEveryFaceOfNestedAndReversedShells)
{
    const std::vector<DepthCase> cases = {
        {"lone outward sphere", {{1, Vec3(), false}}, {0}},
        {"lone inside-out sphere", {{1, Vec3(), true}}, {-1}},
        {"sphere in a sphere", {{2, Vec3(), false}, {1, Vec3(0.1, 0.2, 0), false}}, {0, 1}},
        {"three nested", {{3, Vec3(), false}, {2, Vec3(), false}, {1, Vec3(0.2, 0, 0), false}}, {0, 1, 2}},
        // A reversed inner shell is a cavity: its faces look into the empty
        // space it encloses.
        {"cavity", {{2, Vec3(), false}, {1, Vec3(), true}}, {0, 0}},
        {"two apart", {{1, Vec3(), false}, {1, Vec3(5, 0, 0), false}}, {0, 0}},
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        const std::vector<int> shell_of = add_shells(mesh, c.shells);
        const std::vector<int> depths = quillfab::face_depths(mesh, all_faces(mesh));
        ASSERT_EQ(mesh.n_faces(), depths.size());
        for (size_t f = 0; f < depths.size(); ++f) ASSERT_EQ(c.depth_of_shell[shell_of[f]], depths[f]) << f;
    }
}

TEST(FaceDepthTest, DepthsComeInTheOrderOfTheList)
{
    Mesh mesh;
    add_shells(mesh, {{2, Vec3(), false}, {1, Vec3(), false}});
    const FH inner(int(mesh.n_faces()) - 1);
    EXPECT_EQ((std::vector<int>{1, 0, 1}), quillfab::face_depths(mesh, {inner, FH(0), inner}));
    EXPECT_TRUE(quillfab::face_depths(mesh, {}).empty());
}

// A triangle in the middle of the cube [0, 3]^3 whose normal ray leaves
// through the centre of the top, exactly along the diagonal shared by the
// top's two triangles: counted naively, the one exit would count twice.
class EdgeRayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        quillfab::make_cube(mesh, Vec3(1.5, 1.5, 1.5), Vec3(3, 3, 3), quill::OVec<unsigned char, 4>(0, 0, 0, 255));
        const auto a = mesh.add_vertex(Mesh::Point(1, 1, 2));
        const auto b = mesh.add_vertex(Mesh::Point(2.5, 1, 2));
        const auto c = mesh.add_vertex(Mesh::Point(1, 2.5, 2));
        probe = mesh.add_face(a, b, c);
        ASSERT_TRUE(probe.is_valid());
    }

    Mesh mesh;
    FH probe;
};

TEST_F(EdgeRayTest, RayThroughASharedEdgeIsCastAgain)
{
    quillfab::depth_query_t query(mesh);
    const auto t = mesh.triangle(probe);
    const quillfab::triangle_t<3> triangle{t.x0, t.x1, t.x2};
    // The straight ray meets the probe and both top triangles, those at the
    // same point.
    query.hits.clear();
    query.tree->ray_intersection(Vec3(1.5, 1.5, 2), Vec3(1.5, 1.5, 10), query.hits);
    ASSERT_EQ(3u, query.hits.size());

    EXPECT_EQ(1, quillfab::face_depth(mesh, probe, query));
    // With no retries left the depth is voted on by jittered rays.
    for (const int retries : {0, 1})
        EXPECT_EQ(1, quillfab::face_depth(triangle, mesh, probe.idx(), *query.tree, query.hits,
                                          query.face_to_triangle, query.triangle_to_face, retries))
            << retries;
    EXPECT_EQ(1, quillfab::face_depths(mesh, {probe})[0]);
}

TEST(FaceDepthTest, RayThatHitsNothingGivesZero)
{
    Mesh mesh;
    const auto a = mesh.add_vertex(Mesh::Point(0, 0, 0));
    const auto b = mesh.add_vertex(Mesh::Point(1, 0, 0));
    const auto c = mesh.add_vertex(Mesh::Point(0, 1, 0));
    mesh.add_face(a, b, c);
    EXPECT_EQ(std::vector<int>{0}, quillfab::face_depths(mesh, all_faces(mesh)));
    // Against an empty mesh (an empty tree) there is nothing to cross.
    const Mesh empty;
    quillfab::depth_query_t query(empty);
    EXPECT_EQ(0, quillfab::face_depth(quillfab::triangle_t<3>{Vec3(), Vec3(1, 0, 0), Vec3(0, 1, 0)}, empty, -1,
                                      *query.tree, query.hits, query.face_to_triangle, query.triangle_to_face));
}

struct ExtractCase
{
    const char* name;
    std::vector<shell_t> shells;
    int depth;
    std::vector<int> kept;  // shells in the result
};

TEST(FaceDepthTest, ExtractDepthKeepsWholeComponentsOfOneDepth)
{
    const std::vector<ExtractCase> cases = {
        {"outer of two nested", {{2, Vec3(), false}, {1, Vec3(), false}}, 0, {0}},
        {"inner of two nested", {{2, Vec3(), false}, {1, Vec3(), false}}, 1, {1}},
        {"nothing that deep", {{2, Vec3(), false}, {1, Vec3(), false}}, 2, {}},
        // Components are turned outward first, whatever their orientation.
        {"reversed inner", {{2, Vec3(), false}, {1, Vec3(), true}}, 1, {1}},
        {"reversed outer", {{2, Vec3(), true}, {1, Vec3(), false}}, 0, {0}},
        {"lone reversed", {{1, Vec3(), true}}, 0, {0}},
        {"two apart and one inside", {{2, Vec3(), false}, {1, Vec3(), false}, {1, Vec3(9, 0, 0), false}}, 0, {0, 2}},
    };
    for (const ExtractCase& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        add_shells(mesh, c.shells);
        const Mesh before = mesh;
        const quill::Ref<Mesh> result = quillfab::extract_depth(mesh, c.depth);
        EXPECT_EQ(before.n_faces(), mesh.n_faces());

        Mesh one;
        add_sphere(one, 8, 12, 1);
        EXPECT_EQ(c.kept.size() * one.n_faces(), result->n_faces());
        double expected_volume = 0;
        for (const int k : c.kept) {
            const double r = c.shells[k].radius;
            expected_volume += quillfab::measure_volume(one) * r * r * r;
        }
        EXPECT_NEAR(expected_volume, quillfab::measure_volume(*result), 1e-9 * (1 + expected_volume));
        EXPECT_EQ("", connectivity_fault(*result));
    }
}

// An open component facing inward is left as it is (turning only its faces
// would break its boundary), and still classified.
TEST(FaceDepthTest, ExtractDepthLeavesOpenComponentsUnturned)
{
    Mesh mesh;
    add_sphere(mesh, 8, 12, 1);
    mesh.delete_face(FH(int(mesh.n_faces()) / 2), true);
    mesh.garbage_collection();
    quillfab::flip_mesh(mesh);
    ASSERT_LT(quillfab::measure_volume(mesh), 0);
    const quill::Ref<Mesh> result = quillfab::extract_depth(mesh, -1);
    EXPECT_EQ(mesh.n_faces(), result->n_faces());
    EXPECT_LT(quillfab::measure_volume(*result), 0);
    EXPECT_EQ("", connectivity_fault(*result));
}

}  // namespace
